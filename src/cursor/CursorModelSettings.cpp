#include "cursor/CursorModelSettings.h"

#include <utility>

CCursorModelSettings g_cursorSettings;
bool ResizeFilterActive = false;

namespace orv {
namespace {
CursorEditHooks& Hooks() {
    static CursorEditHooks hooks;
    return hooks;
}
}  // namespace

void SetCursorEditHooks(CursorEditHooks hooks) { Hooks() = std::move(hooks); }

ColorCode CursorBackgroundColor() {
    return Hooks().backgroundColor ? Hooks().backgroundColor() : CLRCODE_TRANSPARENT;
}

bool CursorCtrlOrAltDown() { return Hooks().ctrlOrAltDown ? Hooks().ctrlOrAltDown() : false; }

}  // namespace orv
