/*
 * Keeps one set of hooks for the whole process, plus a per-thread pointer that diverts the
 * out-of-memory warning into a record instead of calling the hook. Each holder saves the pointer
 * it replaces, so nested holders must end in reverse order.
 */
#include "cursor/CursorHooks.h"

#include <utility>

namespace orv {
namespace {
CursorHooks& Hooks() {
    static CursorHooks hooks;
    return hooks;
}
thread_local HeldCursorWarnings* t_held = nullptr;
}  // namespace

void SetCursorHooks(CursorHooks hooks) { Hooks() = std::move(hooks); }

void CursorWarnOutOfMemory() {
    if (t_held) t_held->outOfMemory = true;
    else if (Hooks().outOfMemory) Hooks().outOfMemory();
}

HoldCursorWarnings::HoldCursorWarnings(HeldCursorWarnings& held) : m_saved(std::exchange(t_held, &held)) {}

HoldCursorWarnings::~HoldCursorWarnings() { t_held = m_saved; }

void SayHeldCursorWarnings(const HeldCursorWarnings& held) {
    if (held.outOfMemory) CursorWarnOutOfMemory();
}

uint32_t CursorWindowColor() { return Hooks().windowColor ? Hooks().windowColor() : 0x00FFFFFFu; }

}  // namespace orv
