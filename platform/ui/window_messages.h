// Message numbers, notification codes and result values of the handheld's
// window system, kept with their original values so that code written against
// them reads the same on our Qt stand-in. Screens dispatch on these numbers;
// nothing here depends on Qt.
#pragma once

#include <cstdint>

namespace veltrano::ui {

// The three parameter types every message carries.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr std::uint16_t LOWORD(WPARAM value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
constexpr std::uint16_t HIWORD(WPARAM value) { return static_cast<std::uint16_t>((value >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(std::uint16_t low, std::uint16_t high) {
  return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}

// Window messages.
inline constexpr std::uint32_t WM_NULL = 0x0000;
inline constexpr std::uint32_t WM_SIZE = 0x0005;
inline constexpr std::uint32_t WM_SETFOCUS = 0x0007;
inline constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_NOTIFY = 0x004E;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_CHAR = 0x0102;
inline constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr std::uint32_t WM_SYSCHAR = 0x0106;
inline constexpr std::uint32_t WM_INITDIALOG = 0x0110;
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr std::uint32_t WM_TIMER = 0x0113;
inline constexpr std::uint32_t WM_HSCROLL = 0x0114;
inline constexpr std::uint32_t WM_VSCROLL = 0x0115;
inline constexpr std::uint32_t WM_MENUCHAR = 0x0120;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_IME_CHAR = 0x0286;
inline constexpr std::uint32_t WM_HOTKEY = 0x0312;
inline constexpr std::uint32_t WM_USER = 0x0400;

// Private messages of the handheld: posted from the device threads to the
// screen that registered as their owner (wParam 0, lParam 0). 0x7FF4 is a
// private message of the work-list screens, not a reader message.
inline constexpr std::uint32_t WM_READER_OPEN = 0x7FF0;   // to the reader thread: open the port
inline constexpr std::uint32_t WM_READER_STATE = 0x7FF1;  // link state or battery changed
inline constexpr std::uint32_t WM_READER_TAG = 0x7FF2;    // a tag was read
inline constexpr std::uint32_t WM_IO_LINE = 0x7FF3;       // a text line from the I/O device
inline constexpr std::uint32_t WM_WORKLIST_PRIVATE = 0x7FF4;
inline constexpr std::uint32_t WM_READER_KEY = 0x7FF5;    // a key was pressed on the reader

// Dialog results and the standard command ids of the dialog buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Message-box types (the button set; the icon bits are accepted and shown).
inline constexpr unsigned MB_OK = 0x0000;
inline constexpr unsigned MB_OKCANCEL = 0x0001;
inline constexpr unsigned MB_YESNOCANCEL = 0x0003;
inline constexpr unsigned MB_YESNO = 0x0004;
inline constexpr unsigned MB_TYPEMASK = 0x000F;
inline constexpr unsigned MB_ICONHAND = 0x0010;
inline constexpr unsigned MB_ICONERROR = MB_ICONHAND;
inline constexpr unsigned MB_ICONQUESTION = 0x0020;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONASTERISK = 0x0040;
inline constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr unsigned MB_ICONMASK = 0x00F0;

// The class library's select-all command.
inline constexpr int ID_EDIT_SELECT_ALL = 57642;

// Command codes in the high word of WM_COMMAND's wParam.
inline constexpr std::uint16_t BN_CLICKED = 0;
inline constexpr std::uint16_t BN_SETFOCUS = 6;
inline constexpr std::uint16_t BN_KILLFOCUS = 7;
inline constexpr std::uint16_t STN_CLICKED = 0;
inline constexpr std::uint16_t STN_DBLCLK = 1;
inline constexpr std::uint16_t EN_SETFOCUS = 0x0100;
inline constexpr std::uint16_t EN_KILLFOCUS = 0x0200;
inline constexpr std::uint16_t EN_CHANGE = 0x0300;
inline constexpr std::uint16_t EN_MAXTEXT = 0x0501;
inline constexpr std::uint16_t CBN_SELCHANGE = 1;
inline constexpr std::uint16_t CBN_DBLCLK = 2;
inline constexpr std::uint16_t CBN_SETFOCUS = 3;
inline constexpr std::uint16_t CBN_KILLFOCUS = 4;
inline constexpr std::uint16_t CBN_EDITCHANGE = 5;
inline constexpr std::uint16_t LBN_SELCHANGE = 1;
inline constexpr std::uint16_t LBN_DBLCLK = 2;
inline constexpr std::uint16_t LBN_SETFOCUS = 4;
inline constexpr std::uint16_t LBN_KILLFOCUS = 5;

// Notification codes of WM_NOTIFY.
inline constexpr std::int32_t NM_CLICK = -2;
inline constexpr std::int32_t NM_DBLCLK = -3;
// The shell's tap-and-hold gesture, reflected to the control it happened on.
inline constexpr std::int32_t NM_TAPANDHOLD = 1000;
// An up-down (spin) control is about to change its position.
inline constexpr std::int32_t UDN_DELTAPOS = -722;

// WM_MENUCHAR answers (high word of the result).
inline constexpr LRESULT MNC_IGNORE = 0;
inline constexpr LRESULT MNC_CLOSE = 1;

// WM_VSCROLL / WM_HSCROLL request codes (low word of wParam).
inline constexpr std::uint16_t SB_LINEUP = 0;
inline constexpr std::uint16_t SB_LINELEFT = 0;
inline constexpr std::uint16_t SB_LINEDOWN = 1;
inline constexpr std::uint16_t SB_LINERIGHT = 1;
inline constexpr std::uint16_t SB_PAGEUP = 2;
inline constexpr std::uint16_t SB_PAGELEFT = 2;
inline constexpr std::uint16_t SB_PAGEDOWN = 3;
inline constexpr std::uint16_t SB_PAGERIGHT = 3;
inline constexpr std::uint16_t SB_THUMBPOSITION = 4;
inline constexpr std::uint16_t SB_THUMBTRACK = 5;
inline constexpr std::uint16_t SB_TOP = 6;
inline constexpr std::uint16_t SB_LEFT = 6;
inline constexpr std::uint16_t SB_BOTTOM = 7;
inline constexpr std::uint16_t SB_RIGHT = 7;
inline constexpr std::uint16_t SB_ENDSCROLL = 8;

// Stylus/key flags passed with the button messages (wParam).
inline constexpr std::uint32_t MK_LBUTTON = 0x0001;
inline constexpr std::uint32_t MK_SHIFT = 0x0004;
inline constexpr std::uint32_t MK_CONTROL = 0x0008;

// WM_GETDLGCODE answers, for custom controls that tell the dialog which keys
// they want.
inline constexpr std::uint32_t DLGC_WANTARROWS = 0x0001;
inline constexpr std::uint32_t DLGC_WANTTAB = 0x0002;
inline constexpr std::uint32_t DLGC_WANTALLKEYS = 0x0004;
inline constexpr std::uint32_t DLGC_WANTCHARS = 0x0080;

// The program-wide background colour of every screen (red, green, blue 192).
inline constexpr std::uint32_t kBackgroundColour = 0xC0C0C0;

}  // namespace veltrano::ui
