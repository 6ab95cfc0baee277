/*
 * Keeps the screen's dots per inch in two globals, filled from the primary screen or by an
 * explicit call and read by the size helpers; 96 replaces a value that is not positive.
 */
#include "ui/ScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

int g_nScreenDpiX = 96;
int g_nScreenDpiY = 96;

void InitScreenDpi() {
    if (auto* screen = QGuiApplication::primaryScreen()) {
        g_nScreenDpiX = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
        g_nScreenDpiY = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    }
    if (g_nScreenDpiX <= 0) g_nScreenDpiX = 96;
    if (g_nScreenDpiY <= 0) g_nScreenDpiY = 96;
}

void SetScreenDpi(int dpiX, int dpiY) {
    g_nScreenDpiX = dpiX > 0 ? dpiX : 96;
    g_nScreenDpiY = dpiY > 0 ? dpiY : 96;
}

bool IsLargeFontScreen() { return g_nScreenDpiX >= 100; }

// The fraction is dropped: 5 at 120 dpi gives 6.
int ScaleForDpiX(int value) { return value * g_nScreenDpiX / 96; }
