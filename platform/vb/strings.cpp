// strings.cpp - the strings the host owns: host strings (HSTR) and display strings (HSZ), each
// in a table of slots whose handles carry a generation count, so a freed handle names no
// string; and the error messages, Basic's own and those the control registers. Offers the
// string Host… operations and ErrorMessage.
#include "vbinternal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace vb::detail {
namespace {

struct HszEntry {
    std::string text;
    HCTL owner = 0;
};

struct StringState {
    bool failNextCreation = false;
    std::map<ERR, std::string> errorTexts; // registered by the control
};

// The strings by handle. A freed string's slot keeps its bytes' storage: a property read
// that makes and frees a string allocates nothing. Emptied by ResetStrings.
VB_CONSTINIT SlotTable<std::unique_ptr<std::string>> g_stringTable;
VB_CONSTINIT SlotTable<std::unique_ptr<HszEntry>> g_hszTable;

// The record of a slot just taken, made the first time the slot is.
template <typename Record> Record* Made(std::unique_ptr<Record>* slot) {
    if (slot == nullptr)
        return nullptr;
    if (*slot == nullptr)
        *slot = std::make_unique<Record>();
    return slot->get();
}

template <typename Record> Record* Found(SlotTable<std::unique_ptr<Record>>& table, uint32_t h) {
    std::unique_ptr<Record>* slot = table.Find(h);
    return slot != nullptr ? slot->get() : nullptr;
}

// Made on first use; its pointer needs no initialisation at start-up (as the host state's).
StringState* g_strings = nullptr;

StringState& MakeStrings() {
    static StringState state;
    g_strings = &state;
    return state;
}

StringState& Strings() {
    return g_strings != nullptr ? *g_strings : MakeStrings();
}

} // namespace

HSTR NewString(std::string_view text) {
    auto [hstr, slot] = g_stringTable.Take();
    if (std::string* string = Made(slot))
        string->assign(text);
    return hstr;
}

void FreeString(HSTR hstr) {
    g_stringTable.Free(hstr);
}

std::string StringText(HSTR hstr) {
    const std::string* string = Found(g_stringTable, hstr);
    return string != nullptr ? *string : std::string();
}

std::string TakeString(HSTR hstr) {
    std::string text = StringText(hstr);
    FreeString(hstr);
    return text;
}

HSZ NewHsz(HCTL owner, std::string_view text) {
    auto [hsz, slot] = g_hszTable.Take();
    if (HszEntry* entry = Made(slot)) {
        entry->text.assign(text);
        entry->owner = owner;
    }
    return hsz;
}

void FreeHsz(HSZ hsz) {
    g_hszTable.Free(hsz);
}

std::string HszText(HSZ hsz) {
    const HszEntry* entry = Found(g_hszTable, hsz);
    return entry != nullptr ? entry->text : std::string();
}

void FreeOwnedHszs(HCTL owner) {
    g_hszTable.ForEach([owner](HSZ hsz, const std::unique_ptr<HszEntry>& entry) {
        if (entry->owner == owner)
            g_hszTable.Free(hsz);
    });
}

void ResetStrings() {
    g_stringTable.Clear();
    g_hszTable.Clear();
    Strings() = StringState{};
}

} // namespace vb::detail

namespace vb {

int LiveStringCount() {
    return static_cast<int>(detail::g_stringTable.size() + detail::g_hszTable.size());
}

void FailNextStringCreation() {
    detail::Strings().failNextCreation = true;
}

std::string ErrorMessage(ERR err) {
    const auto& registered = detail::Strings().errorTexts;
    if (auto it = registered.find(err); it != registered.end())
        return it->second;
    switch (err) {
    case detail::ERR_INVALIDCALL: return "Invalid procedure call";
    case detail::ERR_OVERFLOW: return "Overflow";
    case ERR_OUTOFMEMORY: return "Out of memory";
    case detail::ERR_TYPEMISMATCH: return "Type mismatch";
    case detail::ERR_NOTARRAY: return "Object not an array";
    case detail::ERR_UNLOADED: return "Object was unloaded";
    case ERR_INVPROPVAL: return "Invalid property value";
    case ERR_NORUNTIMESET: return "Property cannot be set at run time";
    case ERR_NOSETPROP: return "Property is read-only";
    case detail::ERR_WRITEONLY: return "Property is write-only";
    case ERR_NOPROPERTY: return "Object doesn't support this property or method";
    default: return "Application-defined or object-defined error";
    }
}

} // namespace vb

// ---- Host operations ------------------------------------------------------------------

using namespace vb::detail;

HSTR HostCreateString(LPCSTR bytes, WORD length) {
    StringState& st = Strings();
    if (st.failNextCreation) {
        st.failNextCreation = false;
        return 0;
    }
    return NewString(bytes ? std::string_view(bytes, length) : std::string_view());
}

ERR HostSetString(HSTRFIELD* phstr, LPCSTR bytes, WORD length) {
    if (phstr == nullptr)
        return ERR_INVPROPVAL;
    // The new string is made before the old one goes: the bytes may be the old text.
    HSTR fresh = NewString(bytes ? std::string_view(bytes, length) : std::string_view());
    if (fresh == 0)
        return ERR_OUTOFMEMORY;
    HSTR old;
    std::memcpy(&old, phstr, sizeof old);
    std::memcpy(phstr, &fresh, sizeof fresh);
    FreeString(old);
    return 0;
}

WORD HostCopyString(HSTR hstr, LPSTR buffer, WORD max) {
    if (buffer == nullptr)
        return 0;
    const std::string* string = Found(g_stringTable, hstr);
    size_t count = string == nullptr ? 0 : std::min<size_t>(string->size(), max);
    if (count > 0)
        std::memcpy(buffer, string->data(), count);
    buffer[count] = 0;
    return static_cast<WORD>(count);
}

LPSTR HostDerefString(HSTR hstr) {
    if (std::string* string = Found(g_stringTable, hstr))
        return string->data();
    static char empty[1];
    empty[0] = 0; // whatever a caller wrote into it before
    return empty;
}

HSZ HostCreateHsz(HCTL owner, LPCSTR text) {
    return NewHsz(owner, text ? text : "");
}

void HostSetErrorMessage(ERR err, LPCSTR text) {
    Strings().errorTexts[err] = text ? text : "";
}
