#include "platform/core/BusyCursor.h"

#include <mutex>
#include <thread>

namespace {

std::mutex g_busyMutex;
orv::BusyCursorHook* g_busyHook = nullptr;
// The hook that saved a cursor, null when none is saved. Restoring goes to that hook even when
// another was installed in between.
orv::BusyCursorHook* g_savedBy = nullptr;
bool g_saved = false;
// The cursor belongs to the thread that installed the hook: work on a worker thread (a long
// image command, a thumbnail) leaves it alone.
std::thread::id g_hookThread;

bool OffTheHookThread() { return g_busyHook != nullptr && std::this_thread::get_id() != g_hookThread; }

}  // namespace

namespace orv {

void SetBusyCursorHook(BusyCursorHook* hook) {
    std::lock_guard lock(g_busyMutex);
    if (hook == g_busyHook)
        return;
    // A busy cursor shown through the old hook is taken down before that hook goes away.
    if (g_savedBy != nullptr)
        g_savedBy->Restore();
    g_savedBy = nullptr;
    g_saved = false;
    g_busyHook = hook;
    g_hookThread = std::this_thread::get_id();
}

}  // namespace orv

void BeginBusyCursor(bool appStarting) {
    std::lock_guard lock(g_busyMutex);
    if (g_saved || OffTheHookThread())
        return;
    g_saved = true;
    g_savedBy = g_busyHook;
    if (g_busyHook != nullptr)
        g_busyHook->Begin(appStarting);
}

void EndBusyCursor() {
    std::lock_guard lock(g_busyMutex);
    if (!g_saved || OffTheHookThread())
        return;
    g_saved = false;
    if (g_savedBy != nullptr)
        g_savedBy->Restore();
    g_savedBy = nullptr;
}
