#pragma once
// The screen resolution the interface is laid out for. Read once at start from the primary
// screen; sizes of the toolkit have a small-font value and a large-font value (100 dpi or more).

extern int g_nScreenDpiX;
extern int g_nScreenDpiY;

// Reads the logical resolution of the primary screen into g_nScreenDpiX/Y (96 without a screen).
void InitScreenDpi();

// Sets the resolution explicitly (start-up options and tests).
void SetScreenDpi(int dpiX, int dpiY);

// True on a large-font screen: g_nScreenDpiX of 100 or more.
bool IsLargeFontScreen();

// Scales a size given for 96 dpi to the horizontal resolution (integer arithmetic).
int ScaleForDpiX(int value);
