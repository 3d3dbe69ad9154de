// parsetext.h - the Text parser's own door, shared by parse.cpp and its tests alone: the parse
// with its shortcuts switched on or off, so that a test can prove the two give one result.
// The rest of the control calls ParseDateTimeText in dateedit.h.
#pragma once

#include "dateedit.h"

// ParseDateTimeText, without its shortcuts when fShortcut is FALSE: a text of numbers alone
// (a date, a time, both) is then read by the forms, and a text whose beginning no form can
// read is tried in every form, with the same result.
BOOL ParseDateTimeTextWith(LPCSTR pszText, int iDate, int idLanguage, DATETIMEREC* pResult,
                           BOOL fShortcut);
