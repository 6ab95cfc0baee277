/*
 * Keeps a folder of cached files within a size limit, or empties it. Both jobs walk the
 * sub-folders through one helper and delete through another, working from an open descriptor of
 * the cache folder. A trim first adds up the sizes and, only if there is too much, walks again to
 * collect the files, sorts them and deletes from the front. The trimmer class runs such a pass on
 * its own thread, and a shared atomic flag ends it early.
 */
#include "desktop/TempCacheTrim.h"

#include <cerrno>

#include <QThread>

#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// The cache's sub-folder letters in their order.
std::string TempCacheFolderChars() {
    std::string s;
    // In ASCII this range also holds the six characters ':' to '?', which are skipped; '@' follows
    // them and stays, giving 10 + 1 + 26 letters.
    for (char c = '0'; c <= 'Z'; ++c)
        if (c < ':' || c > '?') s += c;
    return s;
}

// The last write minute packed as year<<20 | month<<16 | day<<11 | hour<<6 | minute (local time).
uint32_t TempCacheMinuteKey(time_t t) {
    struct tm lt {};
    if (!localtime_r(&t, &lt)) return 0;
    const uint32_t year = static_cast<uint32_t>(std::max(0, lt.tm_year + 1900));
    // Each field fits below the next, so comparing keys compares times: 2024-03-05 14:07 gives
    // 2122525575, and one minute later gives one more. A time that cannot be converted gets 0
    // above and so sorts as the oldest.
    return (year << 20) + (static_cast<uint32_t>(lt.tm_mon + 1) << 16) + (static_cast<uint32_t>(lt.tm_mday) << 11) +
           (static_cast<uint32_t>(lt.tm_hour) << 6) + static_cast<uint32_t>(lt.tm_min);
}

struct TempCacheEntry {
    uint32_t minute = 0;
    uint64_t size = 0;
    std::string name;
    char folder = 0;
    bool operator<(const TempCacheEntry& o) const {
        return std::tie(minute, size, name) < std::tie(o.minute, o.size, o.name);
    }
};

bool TempCacheStopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

// A sub-folder opened without following a link; -1 when absent or not a real folder.
int OpenTempCacheFolder(int rootFd, char c) {
    const char name[2] = {c, 0};
    return openat(rootFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Calls `fn(dirFd, folder, name, stat)` for each regular file of each sub-folder; false when stopped.
template <typename Fn>
bool ForEachTempCacheFile(int rootFd, const std::atomic<bool>* stop, Fn fn) {
    for (char c : TempCacheFolderChars()) {
        const int fd = OpenTempCacheFolder(rootFd, c);
        if (fd < 0) continue;
        // The stream takes over the descriptor it is given and closedir() closes it, so it gets a
        // duplicate, while fd stays for fstatat() and is closed separately.
        const int listFd = dup(fd);
        DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
        if (!dir) {
            if (listFd >= 0) close(listFd);
            close(fd);
            continue;
        }
        bool stopped = false;
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            struct stat st {};
            if (!name.empty() && name != "." && name != ".." && fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(st.st_mode))
                fn(c, name, st);
            if (TempCacheStopped(stop)) {
                stopped = true;
                break;
            }
        }
        closedir(dir);
        close(fd);
        if (stopped) return false;
    }
    return true;
}

// Deletes a regular file of a sub-folder, never through a link. `error` takes why it failed.
bool DeleteTempCacheFile(int rootFd, char folder, const std::string& name, int* error = nullptr) {
    // The folder is opened and the file's type checked afresh, since the entry may have changed
    // after the walk that found it.
    const int fd = OpenTempCacheFolder(rootFd, folder);
    if (fd < 0) {
        if (error) *error = errno;
        return false;
    }
    struct stat st {};
    bool ok = fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
              unlinkat(fd, name.c_str(), 0) == 0;
    if (!ok && error) *error = errno ? errno : EIO;
    close(fd);
    return ok;
}

}  // namespace

uint64_t TempCacheLimit(int tempSpace) {
    // The value is widened before multiplying. For example, 5 gives 52428800 bytes, while 0 is
    // raised to 1 and gives 10485760.
    return static_cast<uint64_t>(std::clamp(tempSpace, 1, 21)) * 10 * 1024 * 1024;
}

TempCacheTrimResult TrimTempCache(const std::string& cacheDir, uint64_t limit, const std::atomic<bool>* stop) {
    TempCacheTrimResult r;
    if (cacheDir.empty()) return r;
    const int rootFd = open(cacheDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) return r;
    // The margin on both sides keeps a cache near its limit from being trimmed at each small
    // growth: with a limit of 10485760, trimming begins at 11534336 and ends at 9437184 or less.
    const uint64_t tenth = limit / 10;
    uint64_t total = 0;
    r.stopped = !ForEachTempCacheFile(rootFd, stop, [&](char, const std::string&, const struct stat& st) {
        total += static_cast<uint64_t>(st.st_size);
    });
    r.sizeBefore = r.sizeAfter = total;
    if (r.stopped || total < limit + tenth) {
        close(rootFd);
        return r;
    }
    std::vector<TempCacheEntry> entries;
    entries.reserve(1000);
    r.stopped = !ForEachTempCacheFile(rootFd, stop, [&](char c, const std::string& name, const struct stat& st) {
        entries.push_back({TempCacheMinuteKey(st.st_mtime), static_cast<uint64_t>(st.st_size), name, c});
    });
    if (!r.stopped) {
        std::sort(entries.begin(), entries.end());
        for (const TempCacheEntry& e : entries) {
            if (total <= limit - tenth) break;
            // The total comes from the first walk and the sizes from the second, so a file that
            // grew in between could exceed what is left; the minimum keeps the unsigned total from
            // wrapping.
            total -= std::min(total, e.size);
            if (DeleteTempCacheFile(rootFd, e.folder, e.name)) ++r.deleted;
            if (TempCacheStopped(stop)) {
                r.stopped = true;
                break;
            }
        }
    }
    r.sizeAfter = total;
    close(rootFd);
    return r;
}

TempCacheEmptied EmptyTempCache(const std::string& cacheDir) {
    TempCacheEmptied r;
    if (cacheDir.empty()) return r;
    const int rootFd = open(cacheDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        // A folder that is not there holds nothing to delete.
        if (errno != ENOENT) r.error = errno;
        return r;
    }
    // No order matters here, so each file is deleted during the walk, right after its entry was
    // read.
    ForEachTempCacheFile(rootFd, nullptr, [&](char c, const std::string& name, const struct stat&) {
        int error = 0;
        if (DeleteTempCacheFile(rootFd, c, name, &error)) {
            ++r.deleted;
            return;
        }
        ++r.failed;
        // A failed deletion always reports a nonzero error, so zero means no failure is recorded
        // yet and later ones only add to the count.
        if (r.error == 0) {
            r.error = error;
            r.firstFailed = cacheDir + (cacheDir.ends_with('/') ? "" : "/") + c + '/' + name;
        }
    });
    close(rootFd);
    return r;
}

CTempCacheTrimmer::CTempCacheTrimmer() = default;

// The worker reads m_stop through this object, so it must have ended before the members go.
CTempCacheTrimmer::~CTempCacheTrimmer() { Stop(); }

void CTempCacheTrimmer::Start(const std::string& cacheDir, int tempSpace) {
    if (IsRunning()) return;
    m_stop = false;
    const uint64_t limit = TempCacheLimit(tempSpace);
    // Folder and limit are copied into the worker, so the caller's string may go away. Replacing
    // the pointer also frees the thread object of a pass that ended by itself.
    m_thread.reset(QThread::create([this, cacheDir, limit] { TrimTempCache(cacheDir, limit, &m_stop); }));
    m_thread->start(QThread::IdlePriority);
}

void CTempCacheTrimmer::Stop() {
    if (!m_thread) return;
    // The flag must be set before waiting, or the wait would last for the whole pass.
    m_stop = true;
    m_thread->wait();
    m_thread.reset();
    m_stop = false;
}

void CTempCacheTrimmer::Wait() {
    if (m_thread) m_thread->wait();
}

bool CTempCacheTrimmer::IsRunning() const { return m_thread && m_thread->isRunning(); }
