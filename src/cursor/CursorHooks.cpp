#include "cursor/CursorHooks.h"

#include <utility>

namespace orv {
namespace {
CursorHooks& Hooks() {
    static CursorHooks hooks;
    return hooks;
}
}  // namespace

void SetCursorHooks(CursorHooks hooks) { Hooks() = std::move(hooks); }

void CursorWarnOutOfMemory() {
    if (Hooks().outOfMemory) Hooks().outOfMemory();
}

uint32_t CursorWindowColor() { return Hooks().windowColor ? Hooks().windowColor() : 0x00FFFFFFu; }

}  // namespace orv
