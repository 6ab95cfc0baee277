#pragma once
// Facts about the system that the program reads to choose between code paths. Here the program
// always behaves as on the newest system the facts describe: Windows Vista or later with
// common controls 6.0.

#include <cstdint>

extern bool g_bWinNt4OrOlder;
extern bool g_bWin2000;
extern bool g_bWinXpOrLater;
extern bool g_bVistaOrLater;
extern bool g_bWinMe;
extern uint16_t g_wComCtl32Major;  // 0 until InitCommonControlsCheck ran
extern uint16_t g_wComCtl32Minor;

// Sets the version flags (XP or later, Vista or later); always true here.
bool DetectWindowsVersion();

// Sets the common-controls version (6.0) on its first call; always true here.
bool InitCommonControlsCheck();

bool IsComCtl32v581();       // version 5.81 or later
bool IsComCtl32Before470();  // version below 4.70, or no common controls
bool IsComCtl32v472();       // version 4.72 or later
bool IsWin98OrMe();          // never here
