// presenting.h - what both presenters (presenter.cpp with SDL, webpresenter.cpp in the web
// page) do alike with the input they are given: screen points, the mouse keys held, double
// clicks and typed characters. Defined in presenting.cpp.
#pragma once

#include "win16.h"

#include <string_view>

namespace win::detail {

// The screen pixel under a point of a presenter that shows every pixel scale x scale, kept
// inside the screen of width x height.
POINT PresentedPoint(int x, int y, int scale, int width, int height);
// The MK_ flags of a mouse message: the button when held, and Shift and Ctrl as the key
// state has them.
WPARAM PresentedMouseKeys(bool held);
// The message of a button press at pt, the clicks-th in a row: a second click on a window
// whose class asks for double clicks arrives as one.
UINT PresentedButtonDown(POINT pt, int clicks);
// Characters a key typed (UTF-8) as character messages, but for letters, digits and the
// blank, which come from the key messages (TranslateMessage).
void InjectTyped(std::string_view utf8);
// Tells the observer OnPresentedFrame set, if any, that the frames-th frame was shown.
void NotePresentedFrame(long frames);

} // namespace win::detail
