/*
 * Moves whole cursor files between disk and memory and keeps two notes of the image bytes that
 * readings build. A budget leaves its notes when it is destroyed: the largest count is shared by
 * all threads, the size of a refusal belongs to its own thread. Taking a note resets it to 0, so
 * it must be taken after the budget's scope has ended.
 */
#include "cursor/CursorFileIo.h"

#include <atomic>
#include <new>
#include <utility>

#include "platform/core/AtomicSave.h"

namespace orv {

namespace {
std::atomic<uint64_t> g_largestReading{0};
thread_local uint64_t t_sizeRefusal = 0;
}  // namespace

CursorImageBudget::~CursorImageBudget() {
    uint64_t seen = g_largestReading.load(std::memory_order_relaxed);
    // A failed exchange reloads `seen`, so the loop ends as soon as another thread has recorded at
    // least m_used.
    while (m_used > seen && !g_largestReading.compare_exchange_weak(seen, m_used, std::memory_order_relaxed)) {
    }
    if (Spent()) t_sizeRefusal = m_unmade > UINT64_MAX - m_used ? UINT64_MAX : m_used + m_unmade;
}

bool CursorImageBudget::Take(uint64_t bytes) {
    // Sticks at the maximum instead of wrapping to a small total, which would make a spent budget
    // usable again.
    m_used = bytes > UINT64_MAX - m_used ? UINT64_MAX : m_used + bytes;
    return !Spent();
}

uint64_t TakeLargestCursorImageReading() { return g_largestReading.exchange(0, std::memory_order_relaxed); }

uint64_t TakeCursorSizeRefusal() { return std::exchange(t_sizeRefusal, 0); }

bool ReadRestOfHandle(FileHandle handle, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const int64_t pos = GetFilePosition(handle);
    const int64_t end = pos < 0 ? -1 : SeekFileEnd(handle, 0);
    if (end < pos || SeekFileBegin(handle, pos) != pos) return false;
    const auto n = static_cast<uint64_t>(end - pos);
    if (n > kMaxCursorFileBytes) return false;
    try {
        bytes.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return ReadFileExact(handle, bytes.data(), bytes.size());
}

bool ReadCursorFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const FileHandle handle = OpenFileForRead(path);
    if (handle == kInvalidFileHandle) return false;
    const bool ok = ReadRestOfHandle(handle, bytes);
    CloseFileHandle(handle);
    return ok;
}

bool SaveCursorFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    AtomicSaveFile file(path);
    // Commit is reached only after the complete write has succeeded.
    return file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

}  // namespace orv
