// properties.cpp - properties by name as Basic code sets and reads them: the look-up in the
// model's property list, and the custom properties through the record (PF_SETDATA,
// PF_GETDATA) or the control (HM_SETPROPERTY, HM_GETPROPERTY). Offers SetProperty and
// GetProperty, and the record fields and value decoding that form files share; the standard
// properties are in standard.cpp.
#include "vbinternal.h"

#include <cstring>
#include <vector>

namespace vb {
namespace detail {
namespace {

struct PropRef {
    WORD index = 0;
    int std = -1;
    const PROPINFO* info = nullptr;
};

// Whether two names differ at their first character for certain: both ASCII letters that
// are not the same letter (lstrcmpi folds A-Z to a-z as well); a quick test before it.
bool FirstLettersDiffer(const char* a, const char* b) {
    const auto fold = [](char c) { return static_cast<char>(c | 0x20); };
    const auto isLetter = [fold](char c) { return fold(c) >= 'a' && fold(c) <= 'z'; };
    return isLetter(a[0]) && isLetter(b[0]) && fold(a[0]) != fold(b[0]);
}

// The names of the control's properties in model order (null for an unnamed one), listed
// on its first look-up by name.
const std::vector<const char*>& PropertyNames(Control& c) {
    if (c.propertyNames.empty()) {
        for (const PROPENTRY* p = c.model->pPropList; p != nullptr && *p != nullptr; ++p) {
            int std = StdNumber(*p);
            c.propertyNames.push_back(std >= 0 ? StdPropName(std) : (*p)->pszName);
        }
    }
    return c.propertyNames;
}

// The property at the index of the model's list.
PropRef PropAt(const Control& c, size_t index) {
    const PROPENTRY entry = c.model->pPropList[index];
    const int std = StdNumber(entry);
    return PropRef{static_cast<WORD>(index), std, std >= 0 ? nullptr : entry};
}

// The last name found is kept with its index: Basic code reads the same property again and
// again.
bool FindProperty(Control& c, const std::string& name, PropRef* ref) {
    if (!c.lastPropertyName.empty() && name == c.lastPropertyName) {
        *ref = PropAt(c, c.lastPropertyIndex);
        return true;
    }
    const std::vector<const char*>& names = PropertyNames(c);
    const char* text = name.c_str();
    for (size_t i = 0; i < names.size(); ++i) {
        const char* propName = names[i];
        if (propName != nullptr && !FirstLettersDiffer(text, propName) &&
            lstrcmpi(text, propName) == 0) {
            c.lastPropertyName = name;
            c.lastPropertyIndex = i;
            *ref = PropAt(c, i);
            return true;
        }
    }
    return false;
}

bool IsWord(DWORD type) {
    return type == PTYPE_SHORT || type == PTYPE_BOOL || type == PTYPE_ENUM;
}

} // namespace

int32_t ReadRecordValue(const Control& c, const PROPINFO& info) {
    if (IsWord(info.fl & PTYPE_MASK)) {
        int16_t word;
        std::memcpy(&word, c.record.get() + info.offData, 2);
        return word;
    }
    int32_t value;
    std::memcpy(&value, c.record.get() + info.offData, 4);
    return value;
}

void WriteRecordValue(Control& c, const PROPINFO& info, int32_t value) {
    if (IsWord(info.fl & PTYPE_MASK)) {
        auto word = static_cast<int16_t>(value);
        std::memcpy(c.record.get() + info.offData, &word, 2);
    } else {
        std::memcpy(c.record.get() + info.offData, &value, 4);
    }
}

namespace {

// The value as 32 bits for the record and HM_SETPROPERTY (words sign-extended, a real as
// its bits); a text type's value is left in *text as text, which a text value is already.
ERR Encode(DWORD type, const Value& value, int32_t* raw, const std::string** text,
           std::string* converted) {
    switch (type) {
    case PTYPE_SHORT:
    case PTYPE_BOOL:
    case PTYPE_ENUM: {
        int16_t n = 0;
        ERR err = ToInt16(value, &n);
        *raw = n;
        return err;
    }
    case PTYPE_LONG: return ToInt32(value, raw);
    case PTYPE_REAL: {
        float f = 0;
        ERR err = ToSingle(value, &f);
        std::memcpy(raw, &f, 4);
        return err;
    }
    default:
        *text = std::get_if<std::string>(&value);
        if (*text == nullptr) {
            *converted = ToText(value);
            *text = converted;
        }
        return 0;
    }
}

} // namespace

Value DecodeValue(DWORD type, int32_t raw, bool owned) {
    switch (type) {
    case PTYPE_SHORT:
    case PTYPE_ENUM: return int32_t{static_cast<int16_t>(raw)};
    case PTYPE_BOOL: return static_cast<int16_t>(raw) != 0;
    case PTYPE_LONG: return raw;
    case PTYPE_REAL: {
        float f;
        std::memcpy(&f, &raw, 4);
        return f;
    }
    case PTYPE_HSTR: {
        auto hstr = static_cast<HSTR>(raw);
        return owned ? TakeString(hstr) : StringText(hstr);
    }
    default: {
        auto hsz = static_cast<HSZ>(raw);
        std::string text = HszText(hsz);
        if (owned)
            FreeHsz(hsz);
        return text;
    }
    }
}

namespace {

ERR SetCustom(Control& c, const PropRef& ref, const Value& value) {
    const PROPINFO& info = *ref.info;
    DWORD type = info.fl & PTYPE_MASK;
    if ((info.fl & (PF_SETDATA | PF_SETMSG)) == 0)
        return ERR_NOSETPROP;
    if (State().mode == MODE_RUN && (info.fl & PF_NORUNTIMEW))
        return ERR_NORUNTIMESET;
    int32_t raw = 0;
    const std::string* text = nullptr;
    std::string converted;
    if (ERR err = Encode(type, value, &raw, &text, &converted))
        return err;
    bool isString = type == PTYPE_HSTR || type == PTYPE_HSZ;
    uint32_t temporary = 0; // a string that lives only for the message
    if (isString) {
        uint32_t fresh = type == PTYPE_HSTR ? NewString(*text) : NewHsz(c.handle, *text);
        if (fresh == 0)
            return ERR_OUTOFMEMORY;
        raw = static_cast<int32_t>(fresh);
        if ((info.fl & PF_SETDATA) == 0)
            temporary = fresh;
    }
    if (info.fl & PF_SETDATA) {
        auto old = static_cast<uint32_t>(ReadRecordValue(c, info));
        WriteRecordValue(c, info, raw);
        if (type == PTYPE_HSTR)
            FreeString(old);
        else if (type == PTYPE_HSZ)
            FreeHsz(old);
    }
    ERR err = 0;
    if (info.fl & PF_SETMSG)
        err = CallControl(c, c.hwnd, HM_SETPROPERTY, ref.index, static_cast<LPARAM>(raw));
    if (temporary != 0 && type == PTYPE_HSTR)
        FreeString(temporary);
    else if (temporary != 0)
        FreeHsz(temporary);
    return err;
}

ERR GetCustom(Control& c, const PropRef& ref, Value* value) {
    const PROPINFO& info = *ref.info;
    DWORD type = info.fl & PTYPE_MASK;
    if (info.fl & PF_GETMSG) {
        alignas(4) unsigned char buffer[4] = {};
        ERR err =
            CallControl(c, c.hwnd, HM_GETPROPERTY, ref.index, reinterpret_cast<LPARAM>(buffer));
        if (err != 0)
            return err;
        int32_t raw;
        if (IsWord(type)) {
            int16_t word;
            std::memcpy(&word, buffer, 2);
            raw = word;
        } else {
            std::memcpy(&raw, buffer, 4);
        }
        *value = DecodeValue(type, raw, true);
        return 0;
    }
    if (info.fl & PF_GETDATA) {
        *value = DecodeValue(type, ReadRecordValue(c, info), false);
        return 0;
    }
    return ERR_WRITEONLY;
}

} // namespace
} // namespace detail

using namespace detail;

ERR SetProperty(HCTL hctl, const std::string& name, const Value& value) {
    Control* c = Find(hctl);
    if (c == nullptr || !IsAlive(*c))
        return ERR_UNLOADED;
    ControlUse use(hctl);
    PropRef ref;
    if (!FindProperty(*c, name, &ref))
        return ERR_NOPROPERTY;
    return ref.std >= 0 ? SetStandard(*c, ref.std, value) : SetCustom(*c, ref, value);
}

ERR GetProperty(HCTL hctl, const std::string& name, Value* value) {
    Control* c = Find(hctl);
    if (c == nullptr || !IsAlive(*c))
        return ERR_UNLOADED;
    if (value == nullptr)
        return ERR_INVALIDCALL;
    ControlUse use(hctl);
    PropRef ref;
    if (!FindProperty(*c, name, &ref))
        return ERR_NOPROPERTY;
    return ref.std >= 0 ? GetStandard(*c, ref.std, value) : GetCustom(*c, ref, value);
}

} // namespace vb
