// mouse.cpp - TrackMouse: presses, releases and moves of the pointer press and release the
// spin buttons (stepping at once on a press) and select the field under the pointer; the
// auto-repeat timers are driven from the control procedure.
#include "dateedit.h"

namespace {

// Presses or releases one spin button by where the pointer is; returns whether it was
// pressed just now.
bool TrackButton(HWND hwnd, RECT rcButton, int16_t* pfPressed, POINT pt, int fDown) {
    if (PtInRect(&rcButton, pt)) {
        if (*pfPressed != fDown) {
            *pfPressed = static_cast<int16_t>(fDown);
            InvalidateRect(hwnd, &rcButton, TRUE);
            return fDown == 1;
        }
    } else if (*pfPressed) {
        *pfPressed = 0;
        InvalidateRect(hwnd, &rcButton, TRUE);
    }
    return false;
}

} // namespace

void TrackMouse(HCTL hctl, HWND hwnd, int x, int y, int fDown) {
    DATEEDITDATA* pData = DerefData(hctl);
    fDown = pData->cFields == 0 ? 0 : (fDown != 0 ? 1 : 0);
    POINT pt = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    if (pData->fShowButtons) {
        int16_t fPressed = pData->fUpPressed;
        bool fStep = TrackButton(hwnd, pData->rcSpinUp, &fPressed, pt, fDown);
        pData->fUpPressed = fPressed;
        if (fStep)
            StepField(hctl, 1);
        pData = DerefData(hctl);
        fPressed = pData->fDownPressed;
        fStep = TrackButton(hwnd, pData->rcSpinDown, &fPressed, pt, fDown);
        pData->fDownPressed = fPressed;
        if (fStep)
            StepField(hctl, -1);
        pData = DerefData(hctl);
    }
    if (fDown && PtInRect(&pData->rcText, pt)) {
        for (int i = 0; i < pData->cFields; ++i) {
            if (PtInRect(&pData->aFields[i].rc, pt) && pData->aFields[i].nKind != FLD_LITERAL) {
                SelectField(hctl, i);
                break;
            }
        }
    }
}
