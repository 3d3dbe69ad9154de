// paint.cpp - drawing the control: PaintControl draws the text area in the parent's
// colours, the spin buttons and their separating lines, then the field texts with the
// selected field highlighted (run time) or every field as a token box (design mode);
// DrawSpinButton draws one raised or sunken 3-D button with its arrow. Every brush and
// region made here is deleted here, and every object selected is put back.
#include "dateedit.h"

namespace {

// Numbers (first byte '9' or below: digits, blank, common punctuation) stand at the right
// of their measured width, names at its left.
UINT AlignmentOf(LPCSTR pszText) {
    return static_cast<BYTE>(pszText[0]) <= 0x39 ? DT_RIGHT : DT_LEFT;
}

void DrawFieldText(HDC hdc, FIELDREC& field) {
    RECT rc = field.rc;
    DrawText(hdc, field.szText, -1, &rc, DT_NOCLIP | AlignmentOf(field.szText));
}

// Whether drawing inside the rectangle, grown by the margin on every side, can reach the DC's
// clip box: a paint of a few fields leaves the rest of the control undrawn.
BOOL MayShow(HDC hdc, const RECT* prc, int nMargin) {
    RECT rcClip, rcGrown, rcCommon;
    int nKind = GetClipBox(hdc, &rcClip);
    if (nKind == NULLREGION)
        return FALSE;
    if (nKind == ERROR)
        return TRUE; // no clip to go by: everything is drawn
    CopyRect(&rcGrown, prc);
    InflateRect(&rcGrown, nMargin, nMargin);
    return IntersectRect(&rcCommon, &rcClip, &rcGrown);
}

// A field's text with the glyphs that reach past their cells: a cell height on every side.
BOOL FieldMayShow(HDC hdc, const FIELDREC& field) {
    return MayShow(hdc, &field.rc, field.rc.bottom - field.rc.top);
}

// Design mode: literals as they are, every other field a highlighted box with its token.
void PaintTokens(HDC hdc, DATEEDITDATA* pData) {
    HBRUSH hbrHighlight = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    for (int i = 0; i < pData->cFields; ++i) {
        FIELDREC& field = pData->aFields[i];
        RECT rc = field.rc;
        if (field.nKind == FLD_LITERAL) {
            DrawText(hdc, field.szText, -1, &rc, DT_NOCLIP | DT_LEFT);
            continue;
        }
        FillRect(hdc, &rc, hbrHighlight);
        COLORREF crOldText = SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        COLORREF crOldBk = SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
        DrawText(hdc, FieldKindToken(field.nKind), -1, &rc, DT_CENTER);
        SetTextColor(hdc, crOldText);
        SetBkColor(hdc, crOldBk);
    }
    DeleteObject(hbrHighlight);
}

// Run time: the field texts, the selected one again in the highlight colours.
void PaintValue(HDC hdc, DATEEDITDATA* pData) {
    for (int i = 0; i < pData->cFields; ++i) {
        if (FieldMayShow(hdc, pData->aFields[i]))
            DrawFieldText(hdc, pData->aFields[i]);
    }
    if (pData->fHasFocus && pData->iCurField >= 0 &&
        FieldMayShow(hdc, pData->aFields[pData->iCurField])) {
        COLORREF crOldText = SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        COLORREF crOldBk = SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
        DrawFieldText(hdc, pData->aFields[pData->iCurField]);
        SetTextColor(hdc, crOldText);
        SetBkColor(hdc, crOldBk);
    }
}

} // namespace

void DrawSpinButton(HDC hdc, const RECT* prc, BOOL fUp, BOOL fPressed, BOOL fEnabled) {
    COLORREF crFace = GetSysColor(COLOR_BTNFACE);
    COLORREF crArrow = GetSysColor(COLOR_BTNTEXT);
    if (!fEnabled) {
        crArrow = GetSysColor(COLOR_GRAYTEXT);
        if (crArrow == crFace) {
            // Grey text would vanish on the face: each colour byte 20 darker, wrapping.
            crArrow = RGB(static_cast<BYTE>(GetRValue(crFace) - 20),
                          static_cast<BYTE>(GetGValue(crFace) - 20),
                          static_cast<BYTE>(GetBValue(crFace) - 20)) |
                      (crFace & 0xFF000000);
        }
    }
    HBRUSH hbrFace = CreateSolidBrush(crFace);
    HBRUSH hbrShadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    HBRUSH hbrLight = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
    HBRUSH hbrArrow = CreateSolidBrush(crArrow);

    const int L = prc->left, T = prc->top, R = prc->right, B = prc->bottom;
    RECT rcInner, rcLeft, rcTop, rcRight, rcBottom;
    SetRect(&rcInner, L + 1, T + 1, R - 1, B - 1);
    SetRect(&rcLeft, L, T, L + 1, B);
    SetRect(&rcTop, L, T, R - 1, T + 1);
    SetRect(&rcRight, R - 1, T, R, B);
    SetRect(&rcBottom, L + 1, B - 1, R, B);
    FillRect(hdc, &rcInner, hbrFace);

    int cx = (rcInner.left + rcInner.right) / 2;
    int x1 = rcInner.left + 1;
    int x2 = 2 * cx - x1;
    int s = (x2 - x1) / 2;
    int h = rcInner.bottom - rcInner.top;
    POINT apt[3];
    if (fUp) {
        int ty = (h - s) / 2 + rcInner.top;
        apt[0] = {static_cast<int16_t>(cx), static_cast<int16_t>(ty - 1)};
        apt[1] = {static_cast<int16_t>(x1 - 1), static_cast<int16_t>(ty + s)};
        apt[2] = {static_cast<int16_t>(x2 + 1), static_cast<int16_t>(ty + s)};
    } else {
        int ay = (s - h) / 2 + rcInner.bottom;
        apt[0] = {static_cast<int16_t>(cx), static_cast<int16_t>(ay)};
        apt[1] = {static_cast<int16_t>(x1), static_cast<int16_t>(ay - s)};
        apt[2] = {static_cast<int16_t>(x2), static_cast<int16_t>(ay - s)};
    }

    HBRUSH hbrTopLeft = fPressed ? hbrShadow : hbrLight;
    HBRUSH hbrBottomRight = fPressed ? hbrLight : hbrShadow;
    FillRect(hdc, &rcLeft, hbrTopLeft);
    FillRect(hdc, &rcTop, hbrTopLeft);
    FillRect(hdc, &rcRight, hbrBottomRight);
    FillRect(hdc, &rcBottom, hbrBottomRight);
    if (fPressed) {
        for (POINT& pt : apt) {
            pt.x = static_cast<int16_t>(pt.x + 1);
            pt.y = static_cast<int16_t>(pt.y + 1);
        }
    }

    HRGN hrgn = CreatePolygonRgn(apt, 3, WINDING);
    if (hrgn) {
        FillRgn(hdc, hrgn, hbrArrow);
        DeleteObject(hrgn);
    }
    DeleteObject(hbrFace);
    DeleteObject(hbrShadow);
    DeleteObject(hbrLight);
    DeleteObject(hbrArrow);
}

void PaintControl(HCTL hctl, HWND hwnd, HDC hdc) {
    HBRUSH hbrParent = static_cast<HBRUSH>(
        SendMessage(GetParent(hwnd), WM_CTLCOLOR, hdc, MAKELPARAM(hwnd, CTLCOLOR_MSGBOX)));
    HBRUSH hbrOld = hbrParent ? static_cast<HBRUSH>(SelectObject(hdc, hbrParent)) : 0;
    BOOL fEnabled = HostIsControlEnabled(hctl);
    DATEEDITDATA* pData = DerefData(hctl);
    HFONT hfontOld = static_cast<HFONT>(
        SelectObject(hdc, pData->hFont ? pData->hFont : GetStockObject(SYSTEM_FONT)));
    COLORREF crOldText = 0;
    if (!fEnabled)
        crOldText = SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    if (hbrParent)
        FillRect(hdc, &pData->rcText, hbrParent);

    if (pData->fShowButtons) {
        MoveTo(hdc, pData->rcText.right, pData->rcText.top);
        LineTo(hdc, pData->rcText.right, pData->rcText.bottom);
        MoveTo(hdc, pData->rcSpinUp.left, pData->rcSpinUp.bottom);
        LineTo(hdc, pData->rcSpinUp.right, pData->rcSpinUp.bottom);
        if (MayShow(hdc, &pData->rcSpinUp, 0))
            DrawSpinButton(hdc, &pData->rcSpinUp, TRUE, pData->fUpPressed, fEnabled);
        if (MayShow(hdc, &pData->rcSpinDown, 0))
            DrawSpinButton(hdc, &pData->rcSpinDown, FALSE, pData->fDownPressed, fEnabled);
        ExcludeClipRect(hdc, pData->rcText.right, pData->rcText.top, pData->rcSpinDown.right,
                        pData->rcSpinDown.bottom);
    }

    if (pData->fLayoutStale) {
        MeasureFields(hctl, hdc);
        pData = DerefData(hctl);
        pData->fLayoutStale = 0;
    }

    if (HostGetMode() == MODE_DESIGN)
        PaintTokens(hdc, pData);
    else if (pData->fHasValue)
        PaintValue(hdc, pData);

    if (hbrParent)
        SelectObject(hdc, hbrOld);
    SelectObject(hdc, hfontOld);
    if (!fEnabled)
        SetTextColor(hdc, crOldText);
}
