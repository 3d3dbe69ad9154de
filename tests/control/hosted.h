// hosted.h - a fixture with one DateEdit control in the host stand-in: the library loaded in
// run mode, the control created with its defaults, Change events counted, and helpers that
// set the value, the Format and the selection and read the record and the display text.
#pragma once

#include "dateedit.h"
#include "vbhost.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

class HostedControl : public testing::Test {
protected:
    void SetUp() override {
        vb::Reset();
        const vb::Library library = {&VeskotResources, VeskotLibMain, VBINITCC, WEP};
        ASSERT_TRUE(vb::LoadLibrary(library, 0x0300, true));
        std::string strError;
        hctl_ = vb::CreateControl("DateEdit", "Date1", 0, 0, 200, 24, &strError);
        ASSERT_NE(hctl_, 0u) << strError;
        vb::SetEventSink([this](HCTL, const std::string& strEvent) {
            if (strEvent != "Change")
                return;
            ++cChanges_;
            if (onChange_)
                onChange_();
        });
    }
    void TearDown() override {
        vb::SetEventSink(nullptr);
        vb::Reset();
    }

    DATEEDITDATA* Data() const { return DerefData(hctl_); }
    HWND Window() const { return vb::ControlWindow(hctl_); }

    void SetProp(const char* pszName, const vb::Value& value) {
        ASSERT_EQ(vb::SetProperty(hctl_, pszName, value), 0) << pszName;
    }
    void SetFormat(const std::string& strFormat) { SetProp("Format", strFormat); }

    // Stores a value as the Text property would and renders it.
    void SetValue(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond) {
        DATETIMEREC dt = {};
        dt.nYear = static_cast<int16_t>(nYear - 1900);
        dt.nMonth = static_cast<int16_t>(nMonth - 1);
        dt.nDay = static_cast<int16_t>(nDay);
        dt.nHour = static_cast<int16_t>(nHour);
        dt.nMinute = static_cast<int16_t>(nMinute);
        dt.nSecond = static_cast<int16_t>(nSecond);
        NormaliseDateTime(&dt);
        Data()->dtValue = dt;
        Data()->fHasValue = 1;
        RenderFields(hctl_);
    }

    std::string DisplayText() const {
        char szText[128];
        GetDisplayText(hctl_, szText, sizeof szText);
        return szText;
    }

    int CurrentField() const { return Data()->iCurField; }

    // Gives every field a rectangle of its own, 10 pixels a field, and validates the window,
    // so that what is invalidated next can be read back.
    void PlaceFields() {
        DATEEDITDATA* pData = Data();
        for (int i = 0; i < pData->cFields; ++i) {
            RECT rc = {static_cast<int16_t>(i * 10), 0, static_cast<int16_t>(i * 10 + 8), 10};
            pData->aFields[i].rc = rc;
        }
        ValidateRect(Window(), nullptr);
    }

    // The bounding box of what waits to be repainted; empty when nothing does.
    RECT UpdateRect() const {
        RECT rc = {};
        if (!GetUpdateRect(Window(), &rc, FALSE))
            rc = RECT{};
        return rc;
    }

    HCTL hctl_ = 0;
    int cChanges_ = 0;
    std::function<void()> onChange_;
};

inline bool operator==(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != 0;
}

inline std::ostream& operator<<(std::ostream& os, const RECT& rc) {
    return os << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
}
