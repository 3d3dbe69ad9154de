// fake_control.h - a small control library of the host tests' own, so that the host is proven
// without the DateEdit control: a model with standard properties, custom properties of every
// type and flag combination, a Change event, a log of what its control procedure receives,
// and the test fixture that loads it.
#pragma once

#include "hostapi.h"
#include "vbhost.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fake {

#pragma pack(push, 1)
struct FAKEDATA {
    LONG lReserved;      // position 0 means "not stored"
    HSTRFIELD hstrTitle; // Title: HSTR, stored by the host, then announced
    int16_t nCount;      // Count: SHORT, the host's own record value, default 7
    int16_t fFlag;       // Flag: BOOL, read from the record, set through the control, default 1
    int16_t nMode;     // Mode: ENUM 0..2, read from the record, set through the control, default 2
    LONG lBig;         // Big: LONG, default 100000
    float rRatio;      // Ratio: REAL, default 1.5
    int16_t nLocked;   // Locked: SHORT, not settable at run time, no default
    float rValue;      // Value: REAL, kept by the control itself
    char szText[16];   // Text: HSTR, kept by the control itself
    int16_t nSecret;   // Secret: SHORT, write-only
    int16_t nInitSeen; // set by HM_INITIALIZE
    int16_t nCountCreated; // nCount as HM_CREATED found it
};
#pragma pack(pop)

// Property indices in the model's list.
enum : WORD {
    IPROP_TITLE = 29,
    IPROP_COUNT,
    IPROP_FLAG,
    IPROP_MODE,
    IPROP_BIG,
    IPROP_RATIO,
    IPROP_LOCKED,
    IPROP_VALUE,
    IPROP_TEXT,
    IPROP_SECRET,
    IPROP_SERIAL,
    IPROP_INFO,
};
constexpr WORD IEVENT_CHANGE = 6;
constexpr ERR ERR_BADTEXT = 30001;
constexpr LONG kSerialNumber = 42;

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

// What the control procedure saw, and the handles it handed out or received.
struct Trace {
    std::vector<Logged> log;
    uint32_t lastSetHandle = 0; // the string handle of the last HM_SETPROPERTY of a string
    uint32_t lastGetHandle = 0; // the string handle it returned for the last HM_GETPROPERTY
    std::string titleAtMessage; // Title's text in the record when HM_SETPROPERTY arrived
    HWND popup = 0;             // the window it made for HM_INITPROPPOPUP
    int exitCalls = 0;
    BOOL runtimeFlag = -1; // as VBINITCC received it
    WORD modeAtInit = 0;   // HostGetMode during VBINITCC
};
Trace& Seen();

const MODEL& Model();
vb::Library Library();

// The messages of the log that are in the list, in order.
std::vector<UINT> Messages(const std::vector<UINT>& wanted);
const FAKEDATA& Record(HCTL hctl);

// Every test starts with a fresh host on a virtual clock.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads the fake library; fails the test when it is refused.
    void Load(bool runtime = true);
    HCTL Create(const std::string& name = "Fake1", int x = 10, int y = 20, int width = 100,
                int height = 24);
    vb::Value Get(HCTL hctl, const std::string& name);
};

} // namespace fake
