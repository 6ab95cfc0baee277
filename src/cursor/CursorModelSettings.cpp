/*
 * Hands out the settings in force through a pointer that starts at built-in defaults, and answers
 * two interface questions through replaceable hooks that have fallbacks.
 */
#include "cursor/CursorModelSettings.h"

#include <utility>

bool ResizeFilterActive = false;

namespace {
CCursorModelSettings& Defaults() {
    static CCursorModelSettings defaults;
    return defaults;
}
// Function-local statics are built on first use, so the defaults exist even when another file's
// static initialiser asks for them.
CCursorModelSettings*& SettingsInForce() {
    static CCursorModelSettings* settings = &Defaults();
    return settings;
}
}  // namespace

CCursorModelSettings& CursorModelSettings() { return *SettingsInForce(); }

void SetCursorModelSettings(CCursorModelSettings* settings) { SettingsInForce() = settings ? settings : &Defaults(); }

namespace orv {
namespace {
CursorEditHooks& EditHooks() {
    static CursorEditHooks hooks;
    return hooks;
}
}  // namespace

void SetCursorEditHooks(CursorEditHooks hooks) { EditHooks() = std::move(hooks); }

ColorCode CursorBackgroundColor() {
    return EditHooks().backgroundColor ? EditHooks().backgroundColor() : CLRCODE_TRANSPARENT;
}

bool CursorCtrlOrAltDown() { return EditHooks().ctrlOrAltDown ? EditHooks().ctrlOrAltDown() : false; }

}  // namespace orv
