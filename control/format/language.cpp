// language.cpp - the language blocks of the string table and the AM/PM designators: offers
// FindLanguage (a block from a language text or the Windows setting), the day and month name
// getters behind process-wide caches, and GetAmPmString (read once per process from WIN.INI)
// with GetAmPmName and GetAmPmOfHour, the designators as names.
#include "dateedit.h"

namespace {

constexpr char kszIntl[] = "intl";
constexpr int ID_FIRST_BLOCK = 40;
constexpr int CIDS_BLOCK = 40;
constexpr int ID_ENGLISH = 120;
constexpr int NAMELINE_SIZE = 80; // 79 characters and a zero
constexpr int SETTING_SIZE = 40;  // "sLanguage": 39 characters and a zero
constexpr int DESIGNATOR_SIZE = 8;

bool SameTextAscii(const char* pchA, int cchA, const char* pszB) {
    int i = 0;
    for (; i < cchA; ++i) {
        if (pszB[i] == '\0' || FoldCase(pchA[i]) != FoldCase(pszB[i]))
            return false;
    }
    return pszB[i] == '\0';
}

bool SameTextAscii(const char* pszA, const char* pszB) {
    return SameTextAscii(pszA, lstrlen(pszA), pszB);
}

// Whether one comma-separated piece of a name line is the text.
bool NameLineHolds(const char* pszLine, const char* pszText) {
    const char* pPiece = pszLine;
    for (;;) {
        const char* pEnd = pPiece;
        while (*pEnd != '\0' && *pEnd != ',')
            ++pEnd;
        if (SameTextAscii(pPiece, static_cast<int>(pEnd - pPiece), pszText))
            return true;
        if (*pEnd == '\0')
            return false;
        pPiece = pEnd + 1;
    }
}

// The name caches: each holds the names of one block (idBase 0: none yet), one slot a name.
// Never cleared: a cache is reloaded when it is asked for another block.
struct NAMECACHE {
    int idBase;
    int idFirst; // the first name's id relative to the base
    int cSlots;
    int cbSlot; // a slot keeps cbSlot - 2 characters
    char* pchSlots;
    DWORD dwInitials; // the letters the names begin with, a-z folded: bit 0 for 'a'
};

char g_aszDayNames[7][16];
char g_aszDayAbbrs[7][8];
char g_aszMonthNames[12][16];
char g_aszMonthAbbrs[12][8];
NAMECACHE g_cacheDayNames = {0, 1, 7, 16, &g_aszDayNames[0][0], 0};
NAMECACHE g_cacheDayAbbrs = {0, 8, 7, 8, &g_aszDayAbbrs[0][0], 0};
NAMECACHE g_cacheMonthNames = {0, 15, 12, 16, &g_aszMonthNames[0][0], 0};
NAMECACHE g_cacheMonthAbbrs = {0, 27, 12, 8, &g_aszMonthAbbrs[0][0], 0};

// A name of a block through its cache, reloaded when the cache holds another block. The
// index is taken as an unsigned 16-bit number modulo the slot count. A base id that is no
// language block (0: none chosen yet) has no names and reads as an empty text, as does a
// string missing from the resources.
void LoadCache(NAMECACHE* pCache, int idBase) {
    if (pCache->idBase == idBase)
        return;
    pCache->dwInitials = 0;
    for (int i = 0; i < pCache->cSlots; ++i) {
        LPSTR pszSlot = pCache->pchSlots + i * pCache->cbSlot;
        LoadString(g_hInstance, static_cast<UINT>(idBase + pCache->idFirst + i), pszSlot,
                   pCache->cbSlot - 1);
        char chFirst = FoldCase(pszSlot[0]);
        if (chFirst >= 'a' && chFirst <= 'z')
            pCache->dwInitials |= 1u << (chFirst - 'a');
    }
    pCache->idBase = idBase;
}

LPCSTR CachedName(NAMECACHE* pCache, int idBase, int iName) {
    if (idBase <= 0)
        return "";
    LoadCache(pCache, idBase);
    return pCache->pchSlots + (static_cast<WORD>(iName) % pCache->cSlots) * pCache->cbSlot;
}

DWORD CachedInitials(NAMECACHE* pCache, int idBase) {
    if (idBase <= 0)
        return 0;
    LoadCache(pCache, idBase);
    return pCache->dwInitials;
}

// The designators, read from WIN.INI at their first use and never cleared: a change of s1159
// or s2359 shows in the next process.
BOOL g_fDesignatorsRead = FALSE;
char g_szMorning[DESIGNATOR_SIZE];
char g_szAfternoon[DESIGNATOR_SIZE];

void ReadDesignator(LPCSTR pszKey, LPCSTR pszDefault, LPSTR pszDesignator) {
    GetProfileString(kszIntl, pszKey, pszDefault, pszDesignator, DESIGNATOR_SIZE);
    if (pszDesignator[0] == '\0')
        lstrcpy(pszDesignator, pszDefault);
}

} // namespace

int16_t FindLanguage(LPCSTR pszLanguage) {
    char szSetting[SETTING_SIZE];
    LPCSTR pszText = pszLanguage;
    if (pszText == nullptr || pszText[0] == '\0' || SameTextAscii(pszText, "default")) {
        GetProfileString(kszIntl, "sLanguage", "enu", szSetting, sizeof szSetting);
        pszText = szSetting;
    }
    if (SameTextAscii(pszText, "english") || SameTextAscii(pszText, "enu") ||
        SameTextAscii(pszText, "eng"))
        return ID_ENGLISH;

    char szLine[NAMELINE_SIZE];
    for (int idBase = ID_FIRST_BLOCK; idBase <= 0xFFFF; idBase += CIDS_BLOCK) {
        if (LoadString(g_hInstance, static_cast<UINT>(idBase), szLine, sizeof szLine) == 0)
            break;
        if (NameLineHolds(szLine, pszText))
            return static_cast<int16_t>(idBase);
    }
    return ID_ENGLISH;
}

LPCSTR GetDayName(int idBase, int iDay) {
    return CachedName(&g_cacheDayNames, idBase, iDay);
}

LPCSTR GetDayAbbr(int idBase, int iDay) {
    return CachedName(&g_cacheDayAbbrs, idBase, iDay);
}

LPCSTR GetMonthName(int idBase, int iMonth) {
    return CachedName(&g_cacheMonthNames, idBase, iMonth);
}

LPCSTR GetMonthAbbr(int idBase, int iMonth) {
    return CachedName(&g_cacheMonthAbbrs, idBase, iMonth);
}

LPCSTR GetAmPmString(BOOL fAfternoon) {
    if (!g_fDesignatorsRead) {
        ReadDesignator("s1159", "AM", g_szMorning);
        ReadDesignator("s2359", "PM", g_szAfternoon);
        g_fDesignatorsRead = TRUE;
    }
    return fAfternoon ? g_szAfternoon : g_szMorning;
}

LPCSTR GetAmPmName(int, int i) {
    return GetAmPmString(i != 0);
}

LPCSTR GetAmPmOfHour(int, int i) {
    return GetAmPmString(i >= 12);
}

DWORD GetDayNameInitials(int idBase) {
    return CachedInitials(&g_cacheDayNames, idBase);
}

DWORD GetDayAbbrInitials(int idBase) {
    return CachedInitials(&g_cacheDayAbbrs, idBase);
}

DWORD GetMonthNameInitials(int idBase) {
    return CachedInitials(&g_cacheMonthNames, idBase);
}

DWORD GetMonthAbbrInitials(int idBase) {
    return CachedInitials(&g_cacheMonthAbbrs, idBase);
}
