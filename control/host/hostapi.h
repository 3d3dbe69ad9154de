// hostapi.h - the custom-control host as the control sees it: handles, the Host…
// operations, the host messages, and the control model with its property and event
// descriptors. The host implements the operations; the library exports the entry points at
// the end of this file. Addresses in the records are native pointers; every other field
// keeps its width and order.
#pragma once

#include "win16.h"

#include <cstdint>

// ---- Handles --------------------------------------------------------------------------

using HCTL = uint32_t; // a control instance (opaque)
using HSTR = uint32_t; // a host string, 0 = none
using HSZ = uint32_t;  // a display string of a property value
using ERR = int32_t;   // 0 or a Visual Basic error number

// A host string handle kept in a packed record: its address may be unaligned, and the
// pointer type says so.
typedef uint32_t __attribute__((aligned(1))) HSTRFIELD;

// ---- Host messages --------------------------------------------------------------------

constexpr UINT HM_CREATED = 0x1000;
constexpr UINT HM_INITIALIZE = 0x1002;
constexpr UINT HM_GETPROPERTY = 0x1003;   // wp property index; lp address receiving the value
constexpr UINT HM_SETPROPERTY = 0x1005;   // wp property index; lp the new value (32 bits)
constexpr UINT HM_INITPROPPOPUP = 0x1009; // wp property index; result the popup window
constexpr UINT HM_METHOD = 0x1011;        // wp method number
constexpr UINT HM_HELP = 0x1022;          // low byte of wp: 1 property, 2 event; high: index

// Modes of HostGetMode
constexpr WORD MODE_DESIGN = 1;
constexpr WORD MODE_RUN = 2;

constexpr WORD HELPKIND_PROPERTY = 1;
constexpr WORD HELPKIND_EVENT = 2;

// Control flags of HostSetControlFlags
constexpr LONG CTLFLG_DATACHANGED = 0x10;

// Visual Basic error numbers
constexpr ERR ERR_OUTOFMEMORY = 7;
constexpr ERR ERR_INVPROPVAL = 380;
constexpr ERR ERR_NORUNTIMESET = 382;
constexpr ERR ERR_NOSETPROP = 383; // read-only
constexpr ERR ERR_NOPROPERTY = 438;

// ---- Control model --------------------------------------------------------------------

using CTLPROC = LRESULT (*)(HCTL hctl, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Property data types (low byte of the flags)
constexpr DWORD PTYPE_HSZ = 1;   // display string handle
constexpr DWORD PTYPE_SHORT = 2; // 16-bit integer
constexpr DWORD PTYPE_LONG = 3;  // 32-bit integer
constexpr DWORD PTYPE_BOOL = 4;  // 16-bit Boolean
constexpr DWORD PTYPE_ENUM = 6;  // 16-bit enumeration with value texts
constexpr DWORD PTYPE_REAL = 7;  // single-precision real
constexpr DWORD PTYPE_HSTR = 13; // host string handle
constexpr DWORD PTYPE_MASK = 0xFF;

// Property handling bits
constexpr DWORD PF_SETDATA = 0x200;     // host writes the value into the record
constexpr DWORD PF_SETMSG = 0x400;      // host sends HM_SETPROPERTY
constexpr DWORD PF_NOSHOW = 0x800;      // not in the design-time property window
constexpr DWORD PF_NORUNTIMEW = 0x1000; // not settable at run time
constexpr DWORD PF_GETDATA = 0x2000;    // host reads the value from the record
constexpr DWORD PF_GETMSG = 0x4000;     // host sends HM_GETPROPERTY
constexpr DWORD PF_SAVEDATA = 0x10000;  // saved with the form
constexpr DWORD PF_DEFVAL = 0x400000;   // the default is the initial value

#pragma pack(push, 1)

struct PROPINFO {
    LPCSTR pszName;
    DWORD fl;       // data type in the low byte, handling bits above
    BYTE offData;   // position of the stored value in the instance record, 0 = none
    BYTE infoData;  // always 0
    LONG lDefault;  // initial value with PF_DEFVAL
    LPCSTR pszEnum; // value texts 0 .. bEnumMax, each zero-terminated, one after another
    BYTE bEnumMax;
};

struct EVENTINFO {
    LPCSTR pszName;
    WORD cParams;
    WORD cwParams;
    const void* pParamTypes;
    LPCSTR pszParamProfile;
    DWORD fl;
};

// A property or event list entry: the address of a custom descriptor, or a standard
// property or event of the host, written PROP_STD(n) / EVENT_STD(n) (the value 0xFFFF - n).
using PROPENTRY = const PROPINFO*;
using EVENTENTRY = const EVENTINFO*;
inline PROPENTRY PROP_STD(int n) {
    return reinterpret_cast<PROPENTRY>(uintptr_t(0xFFFF - n));
}
inline EVENTENTRY EVENT_STD(int n) {
    return reinterpret_cast<EVENTENTRY>(uintptr_t(0xFFFF - n));
}
// The standard number of an entry, or -1 for a custom descriptor.
inline int StdNumber(const void* entry) {
    uintptr_t v = reinterpret_cast<uintptr_t>(entry);
    return v > 0xFF00 && v <= 0xFFFF ? static_cast<int>(0xFFFF - v) : -1;
}

// Model flags
constexpr DWORD MODEL_ARROWS = 0x01;  // the control takes the arrow keys itself
constexpr DWORD MODEL_FOCUSOK = 0x02; // it can take the input focus
constexpr DWORD MODEL_INITMSG = 0x10; // the host sends HM_INITIALIZE
constexpr DWORD MODEL_LOADMSG = 0x20; // a further load notification

struct MODEL {
    WORD usVersion;
    DWORD flModel;
    CTLPROC pfnCtlProc;
    WORD fsClassStyle;
    DWORD flWndStyle;
    WORD cbInstance;
    WORD idBmpToolbox;
    LPCSTR pszDefName;
    LPCSTR pszClassName;
    LPCSTR pszParentClass;
    const PROPENTRY* pPropList;   // ended by a null entry
    const EVENTENTRY* pEventList; // ended by a null entry
    BYTE nDefProp;
    BYTE nDefEvent;
    BYTE nValueProp;
    WORD usCtlVersion;
};

#pragma pack(pop)

// ---- Host operations (implemented by the host) ----------------------------------------

BOOL HostRegisterModel(HINSTANCE hInstance, const MODEL* model);
LPVOID HostDerefControl(HCTL hctl);
LRESULT HostDefControlProc(HCTL hctl, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
ERR HostFireEvent(HCTL hctl, WORD idEvent, LPVOID params);
HSZ HostCreateHsz(HCTL owner, LPCSTR text);
WORD HostGetMode(); // MODE_DESIGN or MODE_RUN
HSTR HostCreateString(LPCSTR bytes, WORD length);
ERR HostSetString(HSTRFIELD* phstr, LPCSTR bytes, WORD length);
void HostSetErrorMessage(ERR err, LPCSTR text);
void HostSetControlFlags(HCTL hctl, LONG mask, LONG value);
BOOL HostIsControlEnabled(HCTL hctl);
void HostInvalidate(HCTL hctl, const RECT* rect, BOOL erase); // rect null: the whole control
// Copies at most max bytes of the string and a terminating zero; returns the bytes copied.
WORD HostCopyString(HSTR hstr, LPSTR buffer, WORD max);
LPSTR HostDerefString(HSTR hstr);

// ---- Library entry points (exported by the control library) ---------------------------

extern const MODULERESOURCES VeskotResources; // what the host loads as the module
BOOL VeskotLibMain(HINSTANCE hInstance);      // the load procedure
BOOL VBINITCC(WORD usVersion, BOOL fRuntime);
int WEP(int exitCode);
LRESULT DATECTLPROC(HCTL hctl, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
