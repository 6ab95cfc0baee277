#pragma once
// A key pressed in one window belongs to that window. When its press closes the window (Enter on
// a message's OK, Escape, Enter on a menu item), the window that comes up under it must not see
// the rest of that key: its repeats while it is held and its release are dropped there, so a
// window that acts on either never takes the answer to a message for a key of its own. Modifier
// keys are let through (their release ends Ctrl+Tab switching and drag states).

namespace orv::ui {

// Installs the guard on the application once; later calls do nothing.
void InstallClosingKeyGuard();

}  // namespace orv::ui
