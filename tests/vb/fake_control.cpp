// fake_control.cpp - the host tests' own control library: its model and lists, its control
// procedure that answers its custom properties and raises Change, and the test fixture.
#include "fake_control.h"

#include <cstddef>
#include <cstring>

namespace fake {
namespace {

// Supplies the small library that the host tests load, and the fixture that loads it. FakeLibMain
// keeps the instance handle, which FakeInitCC then needs to register the popup class and the
// model, so they must run in that order. The model's tables tell the host which properties it
// handles in the record and which go through FakeCtlProc, which logs every message, sends property
// messages to SetProp and GetProp, and leaves what it does not answer to HostDefControlProc. Tests
// read the results from the shared trace and from the record.
HINSTANCE g_instance = 0;
constexpr char kPopupClass[] = "FakePopup";

// The tables hold a field's position in one byte, so it must stay below 256: 260 would silently
// become 4.
constexpr BYTE At(size_t offset) {
    return static_cast<BYTE>(offset);
}

// A REAL travels as its bit pattern in a LONG. Copying the bytes turns 0x3FC00000 into 1.5; a cast
// would give 1069547520.
float RealBits(LONG bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

constexpr LONG kRatioBits = 0x3FC00000; // 1.5f

// With both set flags the host stores the string first and then sends HM_SETPROPERTY, so SetProp
// finds the new title in the record.
const PROPINFO kTitle = {"Title",
                         PTYPE_HSTR | PF_SETDATA | PF_SETMSG | PF_GETDATA,
                         At(offsetof(FAKEDATA, hstrTitle)),
                         0,
                         0,
                         nullptr,
                         0};
// Without a message flag the control procedure is not asked: the host reads and writes the field
// itself.
const PROPINFO kCount = {"Count",
                         PTYPE_SHORT | PF_SETDATA | PF_GETDATA | PF_DEFVAL,
                         At(offsetof(FAKEDATA, nCount)),
                         0,
                         7,
                         nullptr,
                         0};
// Reads come straight from the record but sets arrive as messages, so SetProp must write the field
// or reads would keep giving the old value.
const PROPINFO kFlag = {"Flag",
                        PTYPE_BOOL | PF_GETDATA | PF_SETMSG | PF_DEFVAL,
                        At(offsetof(FAKEDATA, fFlag)),
                        0,
                        1,
                        nullptr,
                        0};
// Each choice ends with a null, and the literal's own terminator closes the list. A new choice
// also needs a wider range check in SetProp.
const PROPINFO kMode = {"Mode",
                        PTYPE_ENUM | PF_GETDATA | PF_SETMSG | PF_DEFVAL,
                        At(offsetof(FAKEDATA, nMode)),
                        0,
                        2,
                        "0 - Off\0"
                        "1 - On\0"
                        "2 - Auto\0",
                        2};
const PROPINFO kBig = {"Big",
                       PTYPE_LONG | PF_SETDATA | PF_GETDATA | PF_DEFVAL,
                       At(offsetof(FAKEDATA, lBig)),
                       0,
                       100000,
                       nullptr,
                       0};
const PROPINFO kRatio = {"Ratio",
                         PTYPE_REAL | PF_SETDATA | PF_GETDATA | PF_DEFVAL,
                         At(offsetof(FAKEDATA, rRatio)),
                         0,
                         kRatioBits,
                         nullptr,
                         0};
const PROPINFO kLocked = {"Locked",
                          PTYPE_SHORT | PF_SETDATA | PF_GETDATA | PF_NORUNTIMEW,
                          At(offsetof(FAKEDATA, nLocked)),
                          0,
                          0,
                          nullptr,
                          0};
// The position is 0 because the host does not store this value; both directions go through
// messages.
const PROPINFO kValue = {"Value", PTYPE_REAL | PF_GETMSG | PF_SETMSG, 0, 0, 0, nullptr, 0};
const PROPINFO kText = {"Text", PTYPE_HSTR | PF_GETMSG | PF_SETMSG, 0, 0, 0, nullptr, 0};
const PROPINFO kSecret = {"Secret", PTYPE_SHORT | PF_SETMSG, 0, 0, 0, nullptr, 0};
const PROPINFO kSerial = {"Serial", PTYPE_LONG | PF_GETMSG | PF_NORUNTIMEW, 0, 0, 0, nullptr, 0};
const PROPINFO kInfo = {"(Info)", PTYPE_HSZ | PF_GETMSG | PF_SETMSG, 0, 0, 0, nullptr, 0};

// The order fixes the indices: 29 standard entries, 0 to 28, put kTitle at 29, which is
// IPROP_TITLE. The custom entries must keep the order of the IPROP_ values, and the null ends the
// list.
const PROPENTRY kProps[] = {
    PROP_STD(0),  PROP_STD(1),  PROP_STD(5),  PROP_STD(6),  PROP_STD(7),  PROP_STD(8),
    PROP_STD(20), PROP_STD(25), PROP_STD(2),  PROP_STD(9),  PROP_STD(10), PROP_STD(31),
    PROP_STD(11), PROP_STD(19), PROP_STD(24), PROP_STD(28), PROP_STD(14), PROP_STD(15),
    PROP_STD(13), PROP_STD(18), PROP_STD(16), PROP_STD(17), PROP_STD(3),  PROP_STD(4),
    PROP_STD(40), PROP_STD(41), PROP_STD(42), PROP_STD(22), PROP_STD(21), &kTitle,
    &kCount,      &kFlag,       &kMode,       &kBig,        &kRatio,      &kLocked,
    &kValue,      &kText,       &kSecret,     &kSerial,     &kInfo,       nullptr,
};

const EVENTINFO kChange = {"Change", 0, 0, nullptr, "", 0};

// Every standard event but KeyUp, and Change at index 6.
const EVENTENTRY kEvents[] = {
    EVENT_STD(0), EVENT_STD(1), EVENT_STD(4),  EVENT_STD(5),  EVENT_STD(6), EVENT_STD(8),
    &kChange,     EVENT_STD(9), EVENT_STD(10), EVENT_STD(11), nullptr,
};

LRESULT FakeCtlProc(HCTL hctl, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// CS_DBLCLKS is needed for the window to receive WM_LBUTTONDBLCLK at all.
const MODEL kModel = {0x0300,      MODEL_INITMSG | MODEL_FOCUSOK,
                      FakeCtlProc, CS_DBLCLKS,
                      WS_BORDER,   sizeof(FAKEDATA),
                      0,           "Fake",
                      "FakeEdit",  nullptr,
                      kProps,      kEvents,
                      0,           IEVENT_CHANGE,
                      IPROP_TEXT,  0};

const MODULERESOURCES kResources = [] {
    MODULERESOURCES resources{};
    resources.moduleName = "FAKE.VBX";
    return resources;
}();

// The pointer holds only until the record moves, as it may in any event, so fetch it again after
// HostFireEvent. It is null once the control is gone.
FAKEDATA* Data(HCTL hctl) {
    return static_cast<FAKEDATA*>(HostDerefControl(hctl));
}

LRESULT SetProp(HCTL hctl, HWND hwnd, WPARAM index, LPARAM lp) {
    auto value = static_cast<LONG>(lp);
    switch (index) {
    case IPROP_TITLE:
        Seen().lastSetHandle = static_cast<uint32_t>(value);
        Seen().titleAtMessage = HostDerefString(Data(hctl)->hstrTitle);
        return 0;
    case IPROP_FLAG: Data(hctl)->fFlag = static_cast<int16_t>(LOWORD(value)); return 0;
    case IPROP_MODE: {
        auto mode = static_cast<int16_t>(LOWORD(value));
        // The cast to int16_t keeps the sign, so 0xFFFF arrives as -1 and is refused, as is 3; the
        // old mode then stays.
        if (mode < 0 || mode > 2)
            return ERR_INVPROPVAL;
        Data(hctl)->nMode = mode;
        return 0;
    }
    case IPROP_VALUE:
        // Stored before the event, so code in Change already reads the new value, unlike Text
        // below.
        Data(hctl)->rValue = RealBits(value);
        return HostFireEvent(hctl, IEVENT_CHANGE, nullptr);
    case IPROP_TEXT: {
        auto hstr = static_cast<HSTR>(value);
        Seen().lastSetHandle = hstr;
        char text[sizeof(FAKEDATA::szText)];
        // The limit of 15 leaves the last of the 16 bytes for the terminator that strcmp relies
        // on.
        HostCopyString(hstr, text, sizeof text - 1);
        // Refused before the event and before the store: no Change is raised and the old text
        // stays.
        if (std::strcmp(text, "bad") == 0) {
            HostSetErrorMessage(ERR_BADTEXT, "Bad text: bad");
            return ERR_BADTEXT;
        }
        // The Basic code of Change may move the record: it is fetched again after.
        HostFireEvent(hctl, IEVENT_CHANGE, nullptr);
        // A Text set from within Change is overwritten here by the outer one.
        std::memcpy(Data(hctl)->szText, text, sizeof text);
        return 0;
    }
    case IPROP_SECRET: Data(hctl)->nSecret = static_cast<int16_t>(LOWORD(value)); return 0;
    default: return HostDefControlProc(hctl, hwnd, HM_SETPROPERTY, static_cast<WPARAM>(index), lp);
    }
}

LRESULT GetProp(HCTL hctl, HWND hwnd, WPARAM index, LPARAM lp) {
    // lp is the address where the host wants the result; its type depends on the property, so the
    // bytes are copied.
    void* out = reinterpret_cast<void*>(lp);
    switch (index) {
    case IPROP_VALUE: std::memcpy(out, &Data(hctl)->rValue, sizeof(float)); return 0;
    case IPROP_TEXT: {
        const char* text = Data(hctl)->szText;
        HSTR hstr = HostCreateString(text, static_cast<WORD>(std::strlen(text)));
        // On failure nothing is written to out, and the host gets the error code instead.
        if (hstr == 0)
            return ERR_OUTOFMEMORY;
        Seen().lastGetHandle = hstr;
        std::memcpy(out, &hstr, sizeof hstr);
        return 0;
    }
    case IPROP_SERIAL: std::memcpy(out, &kSerialNumber, sizeof kSerialNumber); return 0;
    case IPROP_INFO: {
        HSZ hsz = HostCreateHsz(hctl, "Press for info");
        Seen().lastGetHandle = hsz;
        std::memcpy(out, &hsz, sizeof hsz);
        return 0;
    }
    default: return HostDefControlProc(hctl, hwnd, HM_GETPROPERTY, static_cast<WPARAM>(index), lp);
    }
}

LRESULT FakeCtlProc(HCTL hctl, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Logged before it is handled, so messages sent from within an event follow the one that
    // caused them.
    Seen().log.push_back({hwnd, msg, wp, lp});
    switch (msg) {
    case HM_INITIALIZE: Data(hctl)->nInitSeen = 1; break;
    // Keeps a copy of Count at this moment, so a test can tell whether it was set before
    // HM_CREATED. The break still lets the host's default run.
    case HM_CREATED: Data(hctl)->nCountCreated = Data(hctl)->nCount; break;
    case HM_SETPROPERTY: return SetProp(hctl, hwnd, wp, lp);
    case HM_GETPROPERTY: return GetProp(hctl, hwnd, wp, lp);
    case HM_HELP:
        if (LOBYTE(wp) == HELPKIND_PROPERTY && HIBYTE(wp) == IPROP_TEXT)
            return 0; // help of its own
        break;
    case HM_INITPROPPOPUP:
        if (wp == IPROP_INFO) {
            Seen().popup =
                CreateWindow(kPopupClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0, g_instance, nullptr);
            return Seen().popup;
        }
        break;
    default: break;
    }
    return HostDefControlProc(hctl, hwnd, msg, wp, lp);
}

BOOL FakeLibMain(HINSTANCE instance) {
    g_instance = instance;
    return TRUE;
}

// Registers the model first and refuses old hosts after, so a refusal must undo it.
BOOL FakeInitCC(WORD version, BOOL runtime) {
    Seen().runtimeFlag = runtime;
    Seen().modeAtInit = HostGetMode();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = g_instance;
    wc.lpszClassName = kPopupClass;
    RegisterClass(&wc);
    BOOL registered = HostRegisterModel(g_instance, &kModel);
    // The 0x0300 that HostTest::Load passes is accepted and 0x01FF is refused; a failed
    // registration gives FALSE for any version.
    return version >= 0x0200 ? registered : FALSE;
}

int FakeWep(int) {
    ++Seen().exitCalls;
    return 1;
}

} // namespace

Trace& Seen() {
    // One trace for the whole program; HostTest::SetUp replaces its contents, so references to it
    // stay valid.
    static Trace trace;
    return trace;
}

const MODEL& Model() {
    return kModel;
}

vb::Library Library() {
    return vb::Library{&kResources, FakeLibMain, FakeInitCC, FakeWep};
}

std::vector<UINT> Messages(const std::vector<UINT>& wanted) {
    std::vector<UINT> found;
    for (const Logged& m : Seen().log) {
        // Runs in log order, repeats included: a log of A, B, A with A wanted gives A, A.
        for (UINT w : wanted) {
            if (m.msg == w)
                found.push_back(m.msg);
        }
    }
    return found;
}

const FAKEDATA& Record(HCTL hctl) {
    // The control must still exist, and the reference must not be kept across an event, which may
    // move the record.
    return *static_cast<const FAKEDATA*>(vb::ControlRecord(hctl));
}

void HostTest::SetUp() {
    vb::Reset();
    win::UseVirtualClock(true);
    // Emptied last, so anything logged during the reset is dropped.
    Seen() = Trace{};
}

void HostTest::TearDown() {
    // Cleared before the reset, so no event raised while controls go away can reach a test's
    // lambda.
    vb::SetEventSink(nullptr);
    vb::Reset();
}

void HostTest::Load(bool runtime) {
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(vb::LoadLibrary(Library(), 0x0300, runtime));
}

HCTL HostTest::Create(const std::string& name, int x, int y, int width, int height) {
    std::string error;
    HCTL hctl = vb::CreateControl("FakeEdit", name, x, y, width, height, &error);
    // Not fatal: on failure the test goes on with handle 0.
    EXPECT_NE(hctl, 0u) << error;
    return hctl;
}

vb::Value HostTest::Get(HCTL hctl, const std::string& name) {
    vb::Value value;
    ERR err = vb::GetProperty(hctl, name, &value);
    EXPECT_EQ(err, 0) << name << ": " << vb::ErrorMessage(err);
    return value;
}

} // namespace fake
