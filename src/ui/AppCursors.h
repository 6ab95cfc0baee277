#pragma once
// The program's own mouse cursors (drag and drop, hand, colour tools, image buttons), loaded once
// into a small cache, and the standard cursors of the system.

#include <QCursor>

// Loads a program cursor by its resource id (the installed resource lookup first, e.g. a
// language pack, then the program's own); the arrow when the resource is missing.
QCursor LoadAppCursor(int id, bool* found = nullptr);
// Fills every slot of the cache; FreeAppCursors empties it.
void LoadAppCursors();
void FreeAppCursors();
// True when the slot of that id holds a cursor.
bool IsAppCursorLoaded(int id);

QCursor GetDragMoveCursor();      // 5195
QCursor GetDragCopyCursor();      // 5196
QCursor GetDragMoveManyCursor();  // 5198
QCursor GetDragCopyManyCursor();  // 5197
QCursor GetHandCursor();          // 5199
QCursor GetAppCursor5200();
QCursor GetAppCursor5222();
QCursor GetAppCursor1442();
QCursor GetAppCursor5229();
QCursor GetAppCursor5221();
QCursor GetAppCursor5223();

QCursor GetStdCursorArrow();
QCursor GetStdCursorIBeam();
QCursor GetStdCursorWait();
QCursor GetStdCursorCross();
QCursor GetStdCursorUpArrow();
QCursor GetStdCursorSizeNWSE();
QCursor GetStdCursorSizeNESW();
QCursor GetStdCursorSizeWE();
QCursor GetStdCursorSizeNS();
QCursor GetStdCursorSizeAll();
QCursor GetStdCursorNo();
QCursor GetStdCursorAppStarting();
QCursor GetStdCursorHelp();

// Makes BeginBusyCursor / EndBusyCursor change the application's mouse cursor.
void InstallBusyCursorHook();
