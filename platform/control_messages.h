#pragma once
// Class names, styles, messages and notification codes of the system's
// standard controls, for portable code that drives them through CWnd::Send
// (natively there are no windows and every send answers 0).
#include <cstdint>

namespace ctl {

inline constexpr const char* kEditClass = "EDIT";
inline constexpr const char* kComboBoxClass = "COMBOBOX";
inline constexpr const char* kButtonClass = "BUTTON";
inline constexpr const char* kTrackBarClass = "msctls_trackbar32";
inline constexpr const char* kUpDownClass = "msctls_updown32";

enum : uint32_t {
    WS_BORDER = 0x00800000u,
    WS_TABSTOP = 0x00010000u,
    ES_AUTOHSCROLL = 0x0080u,
    ES_READONLY = 0x0800u,
    CBS_DROPDOWNLIST = 0x0003u,
    BS_PUSHBUTTON = 0x0000u,
    BS_OWNERDRAW = 0x000Bu,
    TBS_AUTOTICKS = 0x0001u,
    TBS_VERT = 0x0002u,
    UDS_SETBUDDYINT = 0x0002u,
    UDS_ARROWKEYS = 0x0020u,
};

enum : uint32_t {
    WM_SETFOCUS = 0x0007u,
    WM_KILLFOCUS = 0x0008u,
    WM_DRAWITEM = 0x002Bu,
    WM_NOTIFY = 0x004Eu,
    WM_SETTEXT = 0x000Cu,
    WM_GETTEXT = 0x000Du,
    WM_USER = 0x0400u,
    EM_SETSEL = 0x00B1u,
    EM_SCROLLCARET = 0x00B7u,
    EM_SETREADONLY = 0x00CFu,
    EM_SETMARGINS = 0x00D3u,
    EC_LEFTMARGIN = 0x1u,
    EC_RIGHTMARGIN = 0x2u,
    CB_ADDSTRING = 0x0143u,
    CB_GETCOUNT = 0x0146u,
    CB_GETCURSEL = 0x0147u,
    CB_RESETCONTENT = 0x014Bu,
    CB_SETCURSEL = 0x014Eu,
    CB_GETITEMDATA = 0x0150u,
    CB_SETITEMDATA = 0x0151u,
    TBM_GETPOS = WM_USER,
    TBM_GETRANGEMAX = WM_USER + 2,
    TBM_SETPOS = WM_USER + 5,
    TBM_SETRANGE = WM_USER + 6,
    TBM_SETTICFREQ = WM_USER + 20,
    UDM_SETBUDDY = WM_USER + 105,
    UDM_SETRANGE32 = WM_USER + 111,
    UDM_SETPOS32 = WM_USER + 113,
    UDM_GETPOS32 = WM_USER + 114,
    // Notification codes (high word of a command's wparam).
    EN_CHANGE = 0x0300u,
    CBN_SELCHANGE = 0x0001u,
    BN_CLICKED = 0x0000u,
};

constexpr intptr_t make_lparam(int32_t low, int32_t high) {
    return static_cast<intptr_t>((static_cast<uint32_t>(high & 0xFFFF) << 16) | static_cast<uint32_t>(low & 0xFFFF));
}

}  // namespace ctl
