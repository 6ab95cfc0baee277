#pragma once
// Trimming of the thumbnail cache: once it holds at least the limit plus a tenth, its oldest
// files (smaller first within a minute) are deleted until it is at most the limit less a tenth.
// Only regular files directly in the 37 one-letter sub-folders ("0"-"9", "@", "A"-"Z") count;
// links are neither followed nor deleted.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class QThread;

struct TempCacheTrimResult {
    uint64_t sizeBefore = 0;   // the measured cache
    uint64_t sizeAfter = 0;    // less every file taken (deleted or not)
    int deleted = 0;
    bool stopped = false;
};

// The limit in bytes for the preference (clamped to 1..21 steps of 10 MiB).
uint64_t TempCacheLimit(int tempSpace);

// One pass over the cache folder; `stop` is read after every directory entry and deletion.
TempCacheTrimResult TrimTempCache(const std::string& cacheDir, uint64_t limit, const std::atomic<bool>* stop);

// Deletes every file a trim looks at, whatever the limit: how many went, how many could not be
// deleted, and the first of those with its error (or the folder's, when it could not be opened).
struct TempCacheEmptied {
    int deleted = 0;
    int failed = 0;
    int error = 0;
    std::string firstFailed;
};
[[nodiscard]] TempCacheEmptied EmptyTempCache(const std::string& cacheDir);

// The idle-priority worker that runs one pass; Stop() sets its stop flag and waits for it.
class CTempCacheTrimmer {
public:
    CTempCacheTrimmer();
    ~CTempCacheTrimmer();
    CTempCacheTrimmer(const CTempCacheTrimmer&) = delete;
    CTempCacheTrimmer& operator=(const CTempCacheTrimmer&) = delete;

    // Starts a pass unless one runs.
    void Start(const std::string& cacheDir, int tempSpace);
    void Stop();
    bool IsRunning() const;
    // Waits for a running pass to end by itself (tests).
    void Wait();

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
};
