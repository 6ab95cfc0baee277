/*
 * Makes instances of the program take turns through flock on a lock file, and counts repeated
 * holds within the process in a map. The constructor looks for a hold of this process first, then
 * opens the lock file and tries the lock without blocking, polling until the deadline. The
 * destructor gives back one hold. The map is touched only under its mutex, which is not kept
 * during the sleep, so other threads can release meanwhile.
 */
#include "platform/core/SharedFile.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <thread>

namespace orv {

namespace {

// The lock files this process holds and how often each is held.
struct HeldLock {
    int fd = -1;
    int count = 0;
};
std::mutex g_heldMutex;
std::map<std::string, HeldLock> g_held;

// "cfg/a.ini" gives "cfg/.a.ini.lock"; this text is also the key in g_held.
std::string LockFileOf(const std::filesystem::path& file) {
    return (file.parent_path() / ("." + file.filename().string() + ".lock")).string();
}

bool SameFile(int fd, const std::string& path) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace

SharedFileLock::SharedFileLock(const std::filesystem::path& file, std::chrono::milliseconds wait) {
    const std::string lockFile = LockFileOf(file);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        {
            const std::lock_guard guard(g_heldMutex);
            const auto held = g_held.find(lockFile);
            if (held != g_held.end()) {
                ++held->second.count;
                m_lockFile = lockFile;
                return;
            }
        }
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EINTR) continue;
        // Leaves both members empty: nothing is held, yet Refusal() gives the caller no reason to
        // stop.
        if (fd < 0) return;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before removes the file as it lets go: a lock on a file no longer there
            // holds nothing.
            if (!SameFile(fd, lockFile)) {
                ::close(fd);
                continue;
            }
            const std::lock_guard guard(g_heldMutex);
            g_held[lockFile] = {fd, 1};
            m_lockFile = lockFile;
            return;
        }
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK && error != EINTR) return;
        // Checked after an attempt, so even a zero wait tries once.
        if (std::chrono::steady_clock::now() >= deadline) {
            m_refusal = "another instance of the program held it for more than " +
                        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) + " seconds";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

SharedFileLock::~SharedFileLock() {
    if (m_lockFile.empty()) return;
    const std::lock_guard guard(g_heldMutex);
    const auto held = g_held.find(m_lockFile);
    // Only the last holder gets past this. The name is removed before the lock is released, so a
    // waiter that then locks the old file fails SameFile and opens a new one.
    if (held == g_held.end() || --held->second.count > 0) return;
    ::unlink(m_lockFile.c_str());
    ::close(held->second.fd);
    g_held.erase(held);
}

}  // namespace orv
