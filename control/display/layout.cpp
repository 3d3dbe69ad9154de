// layout.cpp - the control's geometry: LayoutControl divides the client area into the text
// area and the spin-button strip; MeasureFields gives every field the width of the widest
// text it can show and places the run by Alignment.
#include "dateedit.h"

namespace {

struct Extent {
    int cx;
    int cy;
};

Extent TextExtent(HDC hdc, LPCSTR psz) {
    DWORD dw = GetTextExtent(hdc, psz, lstrlen(psz));
    return {LOWORD(dw), HIWORD(dw)};
}

// The widest of a list of names (widths compared unsigned); the height goes with it.
Extent WidestName(HDC hdc, NAMEPROC pfnName, int idBase, int cNames) {
    Extent best = {0, 0};
    for (int i = 0; i < cNames; ++i) {
        Extent e = TextExtent(hdc, pfnName(idBase, i));
        if (static_cast<unsigned>(e.cx) > static_cast<unsigned>(best.cx))
            best = e;
    }
    return best;
}

Extent MeasureField(HDC hdc, const DATEEDITDATA* pData, const FIELDREC& field) {
    const FIELDKIND& kind = FieldKindOf(field.nKind);
    if (kind.pszSample != nullptr)
        return TextExtent(hdc, kind.pszSample);
    if (kind.pfnList != nullptr)
        return WidestName(hdc, kind.pfnList, pData->idLanguage, kind.cNames);
    return TextExtent(hdc, field.szText);
}

} // namespace

void LayoutControl(HCTL hctl, HWND hwnd) {
    DATEEDITDATA* pData = DerefData(hctl);
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (pData->fShowButtons) {
        int half = (rc.right - rc.left) / 2;
        // In int: a 16-bit product wraps negative from a height of 8192 and would put the
        // text area outside the control.
        int w = ((rc.bottom - rc.top) * 4) / 5;
        if (w > half)
            w = half;
        if (w % 2 == 0)
            w = w + 1;
        int mid = (rc.top + rc.bottom) / 2;
        SetRect(&pData->rcSpinUp, rc.right - w, rc.top, rc.right, mid);
        SetRect(&pData->rcSpinDown, rc.right - w, rc.top + rc.bottom - mid, rc.right, rc.bottom);
        SetRect(&pData->rcText, rc.left, rc.top, rc.right - w - 1, rc.bottom);
    } else {
        SetRectEmpty(&pData->rcSpinUp);
        SetRectEmpty(&pData->rcSpinDown);
        CopyRect(&pData->rcText, &rc);
    }
    InvalidateLayout(hctl);
    HostInvalidate(hctl, nullptr, TRUE);
}

void MeasureFields(HCTL hctl, HDC hdc) {
    DATEEDITDATA* pData = DerefData(hctl);
    int x = 2;
    for (int i = 0; i < pData->cFields; ++i) {
        FIELDREC& field = pData->aFields[i];
        Extent e = MeasureField(hdc, pData, field);
        SetRect(&field.rc, x, 2, x + e.cx, 2 + e.cy);
        x = x + e.cx;
    }
    int dx = 0;
    if (pData->nAlignment == 1)
        dx = pData->rcText.right - x - 2;
    else if (pData->nAlignment == 2)
        dx = (pData->rcText.right - x) / 2;
    if (dx != 0) {
        for (int i = 0; i < pData->cFields; ++i)
            OffsetRect(&pData->aFields[i].rc, dx, 0);
    }
}
