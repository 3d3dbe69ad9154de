// select.cpp - format selection: CompileFormat rebuilds a control's field list from its
// Format text and renders it; ReadIntlSettings reads the date order from WIN.INI;
// SetLanguageProp chooses the language named by the Language property.
#include "dateedit.h"

namespace {

constexpr int PROPTEXT_SIZE = 80; // 79 characters and a zero

} // namespace

void CompileFormat(HCTL hctl) {
    DATEEDITDATA* pData = DerefData(hctl);
    if (pData->idLanguage == 0) {
        LPCSTR pszLanguage =
            pData->hstrLanguage != 0 ? HostDerefString(pData->hstrLanguage) : nullptr;
        int16_t idLanguage = FindLanguage(pszLanguage);
        DerefData(hctl)->idLanguage = idLanguage;
    }

    char szFormat[PROPTEXT_SIZE];
    GetFormatText(hctl, szFormat, sizeof szFormat);
    pData = DerefData(hctl);
    pData->fNoSeconds = 1;
    ClearFields(pData);
    // What was typed belonged to a field of the old list.
    ClearTyped(pData);
    CompileText(pData, szFormat);

    RenderFields(hctl);
    InvalidateLayout(hctl);
}

void ReadIntlSettings(HCTL hctl) {
    DerefData(hctl)->iDate = static_cast<int16_t>(GetProfileInt("intl", "iDate", 0));
}

void SetLanguageProp(HCTL hctl) {
    char szLanguage[PROPTEXT_SIZE];
    GetLanguageText(hctl, szLanguage, sizeof szLanguage);
    int16_t idLanguage = FindLanguage(szLanguage);
    DATEEDITDATA* pData = DerefData(hctl);
    if (idLanguage == pData->idLanguage)
        return;
    pData->idLanguage = idLanguage;
    CompileFormat(hctl);
}
