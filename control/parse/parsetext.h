// parsetext.h - the Text parser's own door, shared by parse.cpp and its tests alone: the parse
// with its shortcut switched on or off, so that a test can prove the two give one result.
// The rest of the control calls ParseDateTimeText in dateedit.h.
#pragma once

#include "dateedit.h"

// ParseDateTimeText, without its shortcut when fShortcut is FALSE: a text whose beginning no
// form can read is then tried in every form, with the same result.
BOOL ParseDateTimeTextWith(LPCSTR pszText, int iDate, int idLanguage, DATETIMEREC* pResult,
                           BOOL fShortcut);
