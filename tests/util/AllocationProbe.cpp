/*
 * Keeps the size of the largest heap allocation seen while armed, fed by a hook in the
 * AddressSanitizer allocator. The constructor installs the hook, clears the record and arms it;
 * the destructor disarms it. The flag and the record are shared by the whole process, so probes
 * must not overlap: a second one would clear the first one's record and disarm it on leaving.
 */
#include "AllocationProbe.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define ORV_PROBE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_PROBE_ASAN 1
#endif
#endif

#ifdef ORV_PROBE_ASAN
// Exported by the AddressSanitizer run time (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace {
std::atomic<bool> g_armed{false};
std::atomic<size_t> g_largest{0};

[[maybe_unused]] void OnMalloc(const volatile void*, size_t size) {
    if (!g_armed.load(std::memory_order_relaxed)) return;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads `seen`, so the loop ends once this size is stored or another
    // thread has stored one at least as large.
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}
[[maybe_unused]] void OnFree(const volatile void*) {}

bool InstallHooks() {
#ifdef ORV_PROBE_ASAN
    // The static makes the registration happen once, however many probes are created.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
#else
    return false;
#endif
}
}  // namespace

namespace orvtest {
AllocationProbe::AllocationProbe() {
    InstallHooks();
    // Cleared before arming, so nothing from an earlier probe is carried over.
    g_largest = 0;
    g_armed = true;
}
AllocationProbe::~AllocationProbe() { g_armed = false; }
bool AllocationProbe::Available() { return InstallHooks(); }
size_t AllocationProbe::Largest() const { return g_largest.load(); }
}  // namespace orvtest
