#include "cursor/CursorModelSettings.h"

#include <utility>

CCursorModelSettings g_cursorSettings;
bool ResizeFilterActive = false;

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
