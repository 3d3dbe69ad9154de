// model.cpp - the DateEdit control model: its 49 properties and 13 events with their types,
// flags, record positions, defaults and value texts; the library's load procedure,
// VBINITCC and WEP. Offers g_hInstance, VeskotLibMain, VBINITCC and WEP.
#include "dateedit.h"

#include <array>
#include <cstddef>
#include <iterator>

HINSTANCE g_hInstance = 0;

namespace {

BOOL fPopupClassRegistered = FALSE;

constexpr char kszPopupClass[] = "VeskotVbx_ClassAboutDlg";
constexpr WORD IDS_NEEDVB2 = 1;
constexpr WORD IDS_LOADERROR = 2;
constexpr WORD VERSION_VB2 = 0x0200;

// ---- Custom property descriptors ------------------------------------------------------

constexpr BYTE OffsetOf(size_t offset) {
    return static_cast<BYTE>(offset);
}

// The handling of each kind of property, with the value the model table has always had.
// Text and (About): asked for and set through the control, Text hidden from the window.
constexpr DWORD FL_TEXT = PF_SETMSG | PF_NOSHOW | PF_GETMSG;
constexpr DWORD FL_ABOUT = PF_SETMSG | PF_GETMSG;
// Kept in the record, saved, with a default: set by the host alone, or also told.
constexpr DWORD FL_STORED = PF_SETDATA | PF_GETDATA | PF_SAVEDATA | PF_DEFVAL;
constexpr DWORD FL_STORED_TOLD = PF_SETMSG | PF_GETDATA | PF_SAVEDATA | PF_DEFVAL;
// FormatOption: the control stores it; read from the record, hidden, not saved.
constexpr DWORD FL_FORMATOPTION = PF_SETMSG | PF_NOSHOW | PF_GETDATA;
// Format and Language: the host stores the text and tells the control; saved, no default.
constexpr DWORD FL_STRING = PF_SETDATA | PF_SETMSG | PF_GETDATA | PF_SAVEDATA;
// The value's parts: asked for through the control, hidden, not settable at run time.
constexpr DWORD FL_COMPONENT = PF_NOSHOW | PF_NORUNTIMEW | PF_GETMSG;
static_assert(FL_TEXT == 0x4C00 && FL_ABOUT == 0x4400 && FL_STORED == 0x412200 &&
              FL_STORED_TOLD == 0x412400 && FL_FORMATOPTION == 0x2C00 && FL_STRING == 0x12600 &&
              FL_COMPONENT == 0x5800);

constexpr PROPINFO kpropText = {"Text", PTYPE_HSTR | FL_TEXT, 0, 0, 0, nullptr, 0};
constexpr PROPINFO kpropAbout = {"(About)", PTYPE_HSZ | FL_ABOUT, 0, 0, 0, nullptr, 0};
constexpr PROPINFO kpropTimeStep = {
    "TimeStep", PTYPE_SHORT | FL_STORED, OffsetOf(offsetof(DATEEDITDATA, nTimeStep)), 0, 1, nullptr,
    0};
constexpr PROPINFO kpropAlignment = {"Alignment",
                                     PTYPE_ENUM | FL_STORED_TOLD,
                                     OffsetOf(offsetof(DATEEDITDATA, nAlignment)),
                                     0,
                                     0,
                                     "0 - Left Justify\0"
                                     "1 - Right Justify\0"
                                     "2 - Centre\0",
                                     2};
constexpr PROPINFO kpropFormatOption = {"FormatOption",
                                        PTYPE_ENUM | FL_FORMATOPTION,
                                        OffsetOf(offsetof(DATEEDITDATA, nFormatOption)),
                                        0,
                                        0,
                                        "0 - Date and Time\0"
                                        "1 - Date Only\0"
                                        "2 - Time Only\0",
                                        2};
constexpr PROPINFO kpropTimeResolution = {"TimeResolution",
                                          PTYPE_ENUM | FL_STORED_TOLD,
                                          OffsetOf(offsetof(DATEEDITDATA, nTimeResolution)),
                                          0,
                                          0,
                                          "0 - Seconds\0"
                                          "1 - Minutes\0",
                                          1};
constexpr PROPINFO kpropFormat = {
    "Format", PTYPE_HSTR | FL_STRING, OffsetOf(offsetof(DATEEDITDATA, hstrFormat)), 0, 0, nullptr,
    0};
constexpr PROPINFO kpropShowButtons = {"ShowButtons",
                                       PTYPE_BOOL | FL_STORED_TOLD,
                                       OffsetOf(offsetof(DATEEDITDATA, fShowButtons)),
                                       0,
                                       1,
                                       nullptr,
                                       0};
constexpr PROPINFO kpropKeyboardEntry = {"KeyboardEntry",
                                         PTYPE_BOOL | FL_STORED,
                                         OffsetOf(offsetof(DATEEDITDATA, fKeyboardEntry)),
                                         0,
                                         1,
                                         nullptr,
                                         0};
constexpr PROPINFO kpropWrapAround = {"WrapAround",
                                      PTYPE_BOOL | FL_STORED,
                                      OffsetOf(offsetof(DATEEDITDATA, fWrapAround)),
                                      0,
                                      0,
                                      nullptr,
                                      0};
constexpr PROPINFO kpropLanguage = {"Language",
                                    PTYPE_HSTR | FL_STRING,
                                    OffsetOf(offsetof(DATEEDITDATA, hstrLanguage)),
                                    0,
                                    0,
                                    nullptr,
                                    0};
constexpr PROPINFO kpropDateSerial = {"DateSerial", PTYPE_LONG | FL_COMPONENT, 0, 0, 0, nullptr, 0};
constexpr PROPINFO kpropTimeSerial = {"TimeSerial", PTYPE_REAL | FL_COMPONENT, 0, 0, 0, nullptr, 0};
constexpr PROPINFO kpropDayOfWeek = {"DayOfWeek", PTYPE_SHORT | FL_COMPONENT, 0, 0, 0, nullptr, 0};
constexpr PROPINFO kpropDayOfMonth = {
    "DayOfMonth", PTYPE_SHORT | FL_COMPONENT, 0, 0, 0, nullptr, 0};
constexpr PROPINFO kpropMonth = {"Month", PTYPE_SHORT | FL_COMPONENT, 0, 0, 0, nullptr, 0};
constexpr PROPINFO kpropYear = {"Year", PTYPE_SHORT | FL_COMPONENT, 0, 0, 0, nullptr, 0};
constexpr PROPINFO kpropHour = {"Hour", PTYPE_SHORT | FL_COMPONENT, 0, 0, 0, nullptr, 0};
constexpr PROPINFO kpropMinute = {"Minute", PTYPE_SHORT | FL_COMPONENT, 0, 0, 0, nullptr, 0};
constexpr PROPINFO kpropSecond = {"Second", PTYPE_SHORT | FL_COMPONENT, 0, 0, 0, nullptr, 0};

static_assert(kpropText.fl == 0x4C0D);
static_assert(kpropTimeStep.offData == 22 && kpropAlignment.offData == 12);
static_assert(kpropTimeResolution.offData == 16 && kpropFormatOption.offData == 20);
static_assert(kpropFormat.offData == 4 && kpropLanguage.offData == 8);
static_assert(kpropShowButtons.offData == 58 && kpropKeyboardEntry.offData == 62);
static_assert(kpropWrapAround.offData == 64);

// ---- Property list --------------------------------------------------------------------

// One row of the list: a standard property of the host (nStd >= 0) or a custom descriptor.
struct PropSlot {
    int nStd;
    const PROPINFO* pInfo;
};

constexpr PropSlot Std(int n) {
    return {n, nullptr};
}
constexpr PropSlot Custom(const PROPINFO& info) {
    return {-1, &info};
}

constexpr PropSlot kPropSlots[] = {
    /*  0 Name           */ Std(0),
    /*  1 Index          */ Std(1),
    /*  2 Left           */ Std(5),
    /*  3 Top            */ Std(6),
    /*  4 Height         */ Std(8),
    /*  5 Width          */ Std(7),
    /*  6 Parent         */ Std(20),
    /*  7 Tag            */ Std(25),
    /*  8 hWnd           */ Std(2),
    /*  9 Enabled        */ Std(9),
    /* 10 Visible        */ Std(10),
    /* 11 HelpContextID  */ Std(31),
    /* 12 MousePointer   */ Std(11),
    /* 13 TabIndex       */ Std(19),
    /* 14 Text           */ Custom(kpropText),
    /* 15 (About)        */ Custom(kpropAbout),
    /* 16 TimeStep       */ Custom(kpropTimeStep),
    /* 17 TabStop        */ Std(24),
    /* 18 BorderStyle    */ Std(28),
    /* 19 Alignment      */ Custom(kpropAlignment),
    /* 20 FontBold       */ Std(14),
    /* 21 FontItalic     */ Std(15),
    /* 22 FontName       */ Std(13),
    /* 23 FontSize       */ Std(18),
    /* 24 FontStrikethru */ Std(16),
    /* 25 FontUnderline  */ Std(17),
    /* 26 BackColor      */ Std(3),
    /* 27 ForeColor      */ Std(4),
    /* 28 FormatOption   */ Custom(kpropFormatOption),
    /* 29 TimeResolution */ Custom(kpropTimeResolution),
    /* 30 Format         */ Custom(kpropFormat),
    /* 31 ShowButtons    */ Custom(kpropShowButtons),
    /* 32 KeyboardEntry  */ Custom(kpropKeyboardEntry),
    /* 33 WrapAround     */ Custom(kpropWrapAround),
    /* 34 DataSource     */ Std(40),
    /* 35 DataField      */ Std(41),
    /* 36 DataChanged    */ Std(42),
    /* 37 Language       */ Custom(kpropLanguage),
    /* 38 DateSerial     */ Custom(kpropDateSerial),
    /* 39 TimeSerial     */ Custom(kpropTimeSerial),
    /* 40 DayOfWeek      */ Custom(kpropDayOfWeek),
    /* 41 DayOfMonth     */ Custom(kpropDayOfMonth),
    /* 42 Month          */ Custom(kpropMonth),
    /* 43 Year           */ Custom(kpropYear),
    /* 44 Hour           */ Custom(kpropHour),
    /* 45 Minute         */ Custom(kpropMinute),
    /* 46 Second         */ Custom(kpropSecond),
    /* 47 DragIcon       */ Std(22),
    /* 48 DragMode       */ Std(21),
};
static_assert(std::size(kPropSlots) == CPROPERTIES);
static_assert(kPropSlots[IPROP_TEXT].pInfo == &kpropText);
static_assert(kPropSlots[IPROP_ABOUT].pInfo == &kpropAbout);
static_assert(kPropSlots[IPROP_TIMESTEP].pInfo == &kpropTimeStep);
static_assert(kPropSlots[IPROP_ALIGNMENT].pInfo == &kpropAlignment);
static_assert(kPropSlots[IPROP_FORMATOPTION].pInfo == &kpropFormatOption);
static_assert(kPropSlots[IPROP_TIMERESOLUTION].pInfo == &kpropTimeResolution);
static_assert(kPropSlots[IPROP_FORMAT].pInfo == &kpropFormat);
static_assert(kPropSlots[IPROP_SHOWBUTTONS].pInfo == &kpropShowButtons);
static_assert(kPropSlots[IPROP_KEYBOARDENTRY].pInfo == &kpropKeyboardEntry);
static_assert(kPropSlots[IPROP_WRAPAROUND].pInfo == &kpropWrapAround);
static_assert(kPropSlots[IPROP_LANGUAGE].pInfo == &kpropLanguage);
static_assert(kPropSlots[IPROP_DATESERIAL].pInfo == &kpropDateSerial);
static_assert(kPropSlots[IPROP_TIMESERIAL].pInfo == &kpropTimeSerial);
static_assert(kPropSlots[IPROP_DAYOFWEEK].pInfo == &kpropDayOfWeek);
static_assert(kPropSlots[IPROP_SECOND].pInfo == &kpropSecond);

// ---- Event list -----------------------------------------------------------------------

constexpr EVENTINFO keventChange = {"Change", 0, 0, nullptr, "", 0};

struct EventSlot {
    int nStd;
    const EVENTINFO* pInfo;
};

constexpr EventSlot kEventSlots[] = {
    /*  0 Click     */ {0, nullptr},
    /*  1 DblClick  */ {1, nullptr},
    /*  2 GotFocus  */ {4, nullptr},
    /*  3 KeyDown   */ {5, nullptr},
    /*  4 KeyPress  */ {6, nullptr},
    /*  5 KeyUp     */ {7, nullptr},
    /*  6 LostFocus */ {8, nullptr},
    /*  7 Change    */ {-1, &keventChange},
    /*  8 MouseDown */ {9, nullptr},
    /*  9 MouseMove */ {10, nullptr},
    /* 10 MouseUp   */ {11, nullptr},
    /* 11 DragDrop  */ {2, nullptr},
    /* 12 DragOver  */ {3, nullptr},
};
static_assert(std::size(kEventSlots) == CEVENTS);
static_assert(kEventSlots[IEVENT_CHANGE].pInfo == &keventChange);

// The lists the host reads: one entry a row, ended by a null entry.
const std::array<PROPENTRY, CPROPERTIES + 1> kPropList = [] {
    std::array<PROPENTRY, CPROPERTIES + 1> list{};
    for (int i = 0; i < CPROPERTIES; ++i)
        list[i] = kPropSlots[i].pInfo ? kPropSlots[i].pInfo : PROP_STD(kPropSlots[i].nStd);
    return list;
}();

const std::array<EVENTENTRY, CEVENTS + 1> kEventList = [] {
    std::array<EVENTENTRY, CEVENTS + 1> list{};
    for (int i = 0; i < CEVENTS; ++i)
        list[i] = kEventSlots[i].pInfo ? kEventSlots[i].pInfo : EVENT_STD(kEventSlots[i].nStd);
    return list;
}();

constexpr DWORD FL_MODEL = MODEL_ARROWS | MODEL_FOCUSOK | MODEL_INITMSG | MODEL_LOADMSG;
static_assert(FL_MODEL == 0x33);

const MODEL kModel = {
    0x0300, // model version
    FL_MODEL,
    DATECTLPROC,
    CS_VREDRAW | CS_HREDRAW,
    WS_BORDER,
    sizeof(DATEEDITDATA),
    8000, // toolbox bitmaps 8000, 8001, 8003 and 8006
    "Date",
    "DateEdit",
    nullptr,
    kPropList.data(),
    kEventList.data(),
    0,             // default property
    IEVENT_CHANGE, // default event
    IPROP_TEXT,    // value property
    0,             // control version
};

} // namespace

BOOL VeskotLibMain(HINSTANCE hInstance) {
    g_hInstance = hInstance;
    fPopupClassRegistered = FALSE;
    return TRUE;
}

BOOL VBINITCC(WORD usVersion, BOOL fRuntime) {
    if (!fRuntime && !fPopupClassRegistered) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = ABOUTPOPUPWNDPROC;
        wc.hInstance = g_hInstance;
        wc.lpszClassName = kszPopupClass;
        if (!RegisterClass(&wc))
            return FALSE;
        fPopupClassRegistered = TRUE;
    }
    if (usVersion < VERSION_VB2) {
        char szText[128];
        char szCaption[80];
        LoadString(g_hInstance, IDS_NEEDVB2, szText, sizeof szText);
        LoadString(g_hInstance, IDS_LOADERROR, szCaption, sizeof szCaption);
        MessageBox(0, szText, szCaption, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    return HostRegisterModel(g_hInstance, &kModel);
}

int WEP(int) {
    return 1;
}
