/*
 * Holds the numeric constants with which dialog code reads a control's style word and tells
 * commands apart. The low bits of a style word depend on the kind of control: 0x80 is BS_BITMAP on
 * a button, SS_NOPREFIX on a static, ES_AUTOHSCROLL on an edit and UDS_NOTHOUSANDS on an up-down
 * control. So the kind must be known before the low bits are tested. Some low bits form a number
 * rather than separate flags, and these must be masked and compared as a whole.
 */
#pragma once
// Style bits, command identifiers and notification codes of dialog controls, with the values
// Windows gives them. Dialog templates store each control's style word as the dynamic property
// "ctrlStyle", so that the toolkit decides by the same bits the templates were written for.

#include <cstdint>

// Window styles
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
// Belongs to the extended style word, which Windows keeps apart from the ordinary one, so it must
// not be tested against the ordinary style.
inline constexpr uint32_t WS_EX_CONTEXTHELP = 0x00000400;

// Buttons
inline constexpr uint32_t BS_PUSHBUTTON = 0x0;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr uint32_t BS_CHECKBOX = 0x2;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
inline constexpr uint32_t BS_RADIOBUTTON = 0x4;
inline constexpr uint32_t BS_3STATE = 0x5;
inline constexpr uint32_t BS_AUTO3STATE = 0x6;
inline constexpr uint32_t BS_GROUPBOX = 0x7;
inline constexpr uint32_t BS_USERBUTTON = 0x8;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
inline constexpr uint32_t BS_OWNERDRAW = 0xB;
// The button types are values from 0 to 0xB, not flags, so a test masks first: 0x2003 & 0xF gives
// 3, an automatic check box with BS_MULTILINE set. Testing for BS_DEFPUSHBUTTON with a plain AND
// would also hit types 3, 5, 7, 9 and 0xB.
inline constexpr uint32_t BS_TYPEMASK = 0xF;
inline constexpr uint32_t BS_LEFTTEXT = 0x20;
inline constexpr uint32_t BS_ICON = 0x40;
inline constexpr uint32_t BS_BITMAP = 0x80;
inline constexpr uint32_t BS_MULTILINE = 0x2000;
inline constexpr uint32_t BS_NOTIFY = 0x4000;

// Statics
inline constexpr uint32_t SS_LEFT = 0x0;
inline constexpr uint32_t SS_CENTER = 0x1;
inline constexpr uint32_t SS_RIGHT = 0x2;
inline constexpr uint32_t SS_ICON = 0x3;
inline constexpr uint32_t SS_BLACKRECT = 0x4;
inline constexpr uint32_t SS_GRAYRECT = 0x5;
inline constexpr uint32_t SS_WHITERECT = 0x6;
inline constexpr uint32_t SS_BLACKFRAME = 0x7;
inline constexpr uint32_t SS_ETCHEDHORZ = 0x10;
inline constexpr uint32_t SS_ETCHEDVERT = 0x11;
inline constexpr uint32_t SS_ETCHEDFRAME = 0x12;
// Covers five bits because the etched types start at 0x10. SS_ETCHEDFRAME, 0x12, contains the bit
// of SS_RIGHT, so alignment too has to be compared after masking.
inline constexpr uint32_t SS_TYPEMASK = 0x1F;
inline constexpr uint32_t SS_NOPREFIX = 0x80;
inline constexpr uint32_t SS_NOTIFY = 0x100;
inline constexpr uint32_t SS_SUNKEN = 0x1000;

// Edits
inline constexpr uint32_t ES_LEFT = 0x0;
inline constexpr uint32_t ES_CENTER = 0x1;
inline constexpr uint32_t ES_RIGHT = 0x2;
inline constexpr uint32_t ES_MULTILINE = 0x4;
inline constexpr uint32_t ES_PASSWORD = 0x20;
inline constexpr uint32_t ES_AUTOVSCROLL = 0x40;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x80;
inline constexpr uint32_t ES_READONLY = 0x800;
inline constexpr uint32_t ES_WANTRETURN = 0x1000;
inline constexpr uint32_t ES_NUMBER = 0x2000;

// Combo and list boxes
inline constexpr uint32_t CBS_SIMPLE = 0x1;
inline constexpr uint32_t CBS_DROPDOWN = 0x2;
// Equals CBS_SIMPLE | CBS_DROPDOWN, so a plain AND with either of them also matches this one.
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x3;
inline constexpr uint32_t CBS_SORT = 0x100;
inline constexpr uint32_t LBS_NOTIFY = 0x1;
inline constexpr uint32_t LBS_SORT = 0x2;
inline constexpr uint32_t LBS_MULTIPLESEL = 0x8;
inline constexpr uint32_t LBS_EXTENDEDSEL = 0x800;

// Track bars and up-down controls
inline constexpr uint32_t TBS_AUTOTICKS = 0x1;
inline constexpr uint32_t TBS_VERT = 0x2;
inline constexpr uint32_t TBS_BOTH = 0x8;
inline constexpr uint32_t TBS_NOTICKS = 0x10;
inline constexpr uint32_t UDS_WRAP = 0x1;
inline constexpr uint32_t UDS_SETBUDDYINT = 0x2;
inline constexpr uint32_t UDS_ALIGNRIGHT = 0x4;
inline constexpr uint32_t UDS_ALIGNLEFT = 0x8;
inline constexpr uint32_t UDS_AUTOBUDDY = 0x10;
inline constexpr uint32_t UDS_ARROWKEYS = 0x20;
inline constexpr uint32_t UDS_HORZ = 0x40;
inline constexpr uint32_t UDS_NOTHOUSANDS = 0x80;

// Dialog results and the standard command ids
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDHELP = 9;

// Notification codes carried by a command
inline constexpr int BN_CLICKED = 0;
inline constexpr int BN_DOUBLECLICKED = 5;
inline constexpr int CBN_SELCHANGE = 1;
// Same number as CBN_SELCHANGE: the code alone does not tell a list box from a combo box, so the
// control or its id must settle it.
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;
inline constexpr int EN_CHANGE = 0x300;
