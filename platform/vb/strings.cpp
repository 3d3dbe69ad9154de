// strings.cpp - the strings the host owns: host strings (HSTR) and display strings (HSZ), each
// in a table of handles that are never reused while live, and the error messages, Basic's
// own and those the control registers. Offers the string Host… operations and ErrorMessage.
#include "internal.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vb::detail {
namespace {

struct HszEntry {
    std::string text;
    HCTL owner = 0;
};

using StringTable = std::map<HSTR, std::string>;

// Freed strings leave up to this many table entries, text storage included, for the next
// ones: a property read that makes and frees a string allocates nothing.
constexpr size_t kSpareStrings = 16;

struct StringState {
    StringTable strings;
    std::vector<StringTable::node_type> spareStrings;
    std::map<HSZ, HszEntry> hszs;
    uint32_t nextString = 1 + win::HandleOffset();
    uint32_t nextHsz = 1 + win::HandleOffset();
    bool failNextCreation = false;
    std::map<ERR, std::string> errorTexts; // registered by the control
};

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

// The next handle not in use, counting on from the last one; 0 once all are taken. One
// above every handle in use (nearly always, as they count up) is free without a look-up.
template <typename Table> uint32_t NextHandle(const Table& table, uint32_t* next) {
    if (table.size() >= UINT32_MAX - 1)
        return 0;
    const auto inUse = [&table](uint32_t handle) {
        return !table.empty() && table.rbegin()->first >= handle && table.count(handle) != 0;
    };
    while (*next == 0 || inUse(*next))
        ++*next;
    return (*next)++;
}

} // namespace

HSTR NewString(std::string_view text) {
    StringState& st = Strings();
    HSTR hstr = NextHandle(st.strings, &st.nextString);
    if (hstr == 0)
        return 0;
    if (st.spareStrings.empty()) {
        st.strings.emplace(hstr, std::string(text));
        return hstr;
    }
    StringTable::node_type node = std::move(st.spareStrings.back());
    st.spareStrings.pop_back();
    node.key() = hstr;
    node.mapped().assign(text);
    st.strings.insert(st.strings.end(), std::move(node)); // at the end, mostly: no search
    return hstr;
}

namespace {

void FreeStringAt(StringState& st, StringTable::iterator it) {
    if (st.spareStrings.size() < kSpareStrings)
        st.spareStrings.push_back(st.strings.extract(it));
    else
        st.strings.erase(it);
}

} // namespace

void FreeString(HSTR hstr) {
    StringState& st = Strings();
    auto it = st.strings.find(hstr);
    if (it != st.strings.end())
        FreeStringAt(st, it);
}

std::string StringText(HSTR hstr) {
    auto& strings = Strings().strings;
    auto it = strings.find(hstr);
    return it == strings.end() ? std::string() : it->second;
}

std::string TakeString(HSTR hstr) {
    StringState& st = Strings();
    auto it = st.strings.find(hstr);
    if (it == st.strings.end())
        return std::string();
    std::string text = it->second;
    FreeStringAt(st, it);
    return text;
}

HSZ NewHsz(HCTL owner, std::string_view text) {
    StringState& st = Strings();
    HSZ hsz = NextHandle(st.hszs, &st.nextHsz);
    if (hsz != 0)
        st.hszs.emplace(hsz, HszEntry{std::string(text), owner});
    return hsz;
}

void FreeHsz(HSZ hsz) {
    Strings().hszs.erase(hsz);
}

std::string HszText(HSZ hsz) {
    auto& hszs = Strings().hszs;
    auto it = hszs.find(hsz);
    return it == hszs.end() ? std::string() : it->second.text;
}

void FreeOwnedHszs(HCTL owner) {
    std::erase_if(Strings().hszs, [owner](const auto& item) { return item.second.owner == owner; });
}

void ResetStrings() {
    Strings() = StringState{};
}

} // namespace vb::detail

namespace vb {

int LiveStringCount() {
    const detail::StringState& st = detail::Strings();
    return static_cast<int>(st.strings.size() + st.hszs.size());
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
    auto& strings = Strings().strings;
    auto it = strings.find(hstr);
    size_t count = it == strings.end() ? 0 : std::min<size_t>(it->second.size(), max);
    if (count > 0)
        std::memcpy(buffer, it->second.data(), count);
    buffer[count] = 0;
    return static_cast<WORD>(count);
}

LPSTR HostDerefString(HSTR hstr) {
    auto& strings = Strings().strings;
    if (auto it = strings.find(hstr); it != strings.end())
        return it->second.data();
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
