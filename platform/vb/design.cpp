// design.cpp - what the design environment's windows need to know about a control: its
// property list as the property window shows it (names, handling flags, value texts, the
// host's standard properties included) and the module that registered its class. Offers
// ModelProperties and ModelInstance.
#include "vbinternal.h"

namespace vb {
namespace detail {
namespace {

const std::vector<std::string>& BoolTexts() {
    static const std::vector<std::string> texts{"False", "True"};
    return texts;
}

// A standard property as the design environment describes it: its type, whether the property
// window shows it, and the value texts of an enumeration.
PropertyDesc StandardDesc(WORD index, int n) {
    PropertyDesc d{index, StdPropName(n), PTYPE_SHORT, {}, true};
    switch (n) {
    case STDPROP_NAME:
    case STDPROP_TAG:
    case STDPROP_FONTNAME:
    case STDPROP_DATASOURCE:
    case STDPROP_DATAFIELD: d.flags = PTYPE_HSTR; break;
    case STDPROP_HWND:
    case STDPROP_PARENT:
    case STDPROP_DATACHANGED: d.flags |= PF_NOSHOW; break; // run-time only
    case STDPROP_ENABLED:
    case STDPROP_VISIBLE:
    case STDPROP_TABSTOP:
    case STDPROP_FONTBOLD:
    case STDPROP_FONTITALIC:
    case STDPROP_FONTSTRIKETHRU:
    case STDPROP_FONTUNDERLINE:
        d.flags = PTYPE_BOOL;
        d.valueTexts = BoolTexts();
        break;
    case STDPROP_BACKCOLOR:
    case STDPROP_FORECOLOR:
    case STDPROP_HELPCONTEXTID: d.flags = PTYPE_LONG; break;
    case STDPROP_FONTSIZE: d.flags = PTYPE_REAL; break;
    case STDPROP_BORDERSTYLE:
        d.flags = PTYPE_ENUM;
        d.valueTexts = {"0 - None", "1 - Fixed Single"};
        break;
    case STDPROP_DRAGMODE:
        d.flags = PTYPE_ENUM;
        d.valueTexts = {"0 - Manual", "1 - Automatic"};
        break;
    case STDPROP_MOUSEPOINTER:
        d.flags = PTYPE_ENUM;
        d.valueTexts = {"0 - Default",    "1 - Arrow",    "2 - Cross",      "3 - I-Beam",
                        "4 - Icon",       "5 - Size",     "6 - Size NE SW", "7 - Size N S",
                        "8 - Size NW SE", "9 - Size W E", "10 - Up Arrow",  "11 - Hourglass",
                        "12 - No Drop"};
        break;
    default: break;
    }
    return d;
}

PropertyDesc CustomDesc(WORD index, const PROPINFO& info) {
    PropertyDesc d{index, info.pszName ? info.pszName : "", info.fl, {}, false};
    DWORD type = info.fl & PTYPE_MASK;
    if (type == PTYPE_BOOL) {
        d.valueTexts = BoolTexts();
    } else if (type == PTYPE_ENUM && info.pszEnum != nullptr) {
        const char* text = info.pszEnum;
        for (int i = 0; i <= info.bEnumMax; ++i) {
            d.valueTexts.emplace_back(text);
            text += d.valueTexts.back().size() + 1;
        }
    }
    return d;
}

} // namespace
} // namespace detail

using namespace detail;

std::vector<PropertyDesc> ModelProperties(const MODEL* model) {
    std::vector<PropertyDesc> list;
    if (model == nullptr)
        return list;
    WORD index = 0;
    for (const PROPENTRY* p = model->pPropList; p != nullptr && *p != nullptr; ++p, ++index) {
        int n = StdNumber(*p);
        if (n < 0)
            list.push_back(CustomDesc(index, **p));
        else if (StdPropName(n) != nullptr)
            list.push_back(StandardDesc(index, n));
    }
    return list;
}

HINSTANCE ModelInstance(const MODEL* model) {
    for (const auto& entry : State().models) {
        if (entry->model == model)
            return entry->instance;
    }
    return 0;
}

} // namespace vb
