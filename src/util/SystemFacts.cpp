/*
 * Supplies fixed version facts through process-wide globals. The common-controls checks fill their
 * numbers on first use, while the Windows flags stay false until DetectWindowsVersion runs.
 */
#include "util/SystemFacts.h"

bool g_bWinNt4OrOlder = false;
bool g_bWin2000 = false;
bool g_bWinXpOrLater = false;
bool g_bVistaOrLater = false;
bool g_bWinMe = false;
uint16_t g_wComCtl32Major = 0;
uint16_t g_wComCtl32Minor = 0;

namespace {

bool VersionAtLeast(unsigned major, unsigned minor) {
    // The minor number counts only when the major ones are equal: 6.0 passes for 5.81 although 0
    // is below 81.
    return g_wComCtl32Major > major || (g_wComCtl32Major == major && g_wComCtl32Minor >= minor);
}

}  // namespace

bool DetectWindowsVersion() {
    g_bWinXpOrLater = true;
    g_bVistaOrLater = true;
    return true;
}

bool InitCommonControlsCheck() {
    static const bool available = [] {
        g_wComCtl32Major = 6;
        g_wComCtl32Minor = 0;
        return true;
    }();
    return available;
}

bool IsComCtl32v581() {
    return InitCommonControlsCheck() && VersionAtLeast(5, 81);
}

bool IsComCtl32Before470() {
    return !InitCommonControlsCheck() || !VersionAtLeast(4, 70);
}

bool IsComCtl32v472() {
    return InitCommonControlsCheck() && VersionAtLeast(4, 72);
}

bool IsWin98OrMe() {
    return false;
}
