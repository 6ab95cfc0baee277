#pragma once
// Files the program reads at its start and writes again later, which another instance of the
// program over the same profile may write meanwhile (the settings go through CProfileStore, which
// merges the same way). A save reads the file as it is now and puts over it only what this run
// changed since it read the file, value by value; a file there that does not read whole is left
// as it is and the save is refused with the cause in words. One instance at a time holds the
// file from that read to the rename of the new file (SharedFileLock), so that two instances that
// end together keep both their changes.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/AtomicSave.h"
#include "platform/core/RegularFile.h"

namespace orv {

// One value: this run's when it changed it, else the file's as it is now.
template <class T>
const T& MergedValue(const T& read, const T& mine, const T& now) {
    return mine == read ? now : mine;
}

// A list: this run's, less the entries another instance removed since this run read it, with the
// entries it added placed after the entry they follow there; at most `limit` entries. Entries
// may repeat: each is counted.
template <class T>
std::vector<T> MergedList(const std::vector<T>& read, const std::vector<T>& mine, const std::vector<T>& now,
                          size_t limit = SIZE_MAX) {
    const auto count = [](const std::vector<T>& list, const T& entry) {
        return static_cast<size_t>(std::count(list.begin(), list.end(), entry));
    };
    std::vector<T> merged;
    for (const T& entry : mine) {
        const size_t gone = count(read, entry) > count(now, entry) ? count(read, entry) - count(now, entry) : 0;
        if (count(merged, entry) + gone < count(mine, entry)) merged.push_back(entry);
    }
    const std::vector<T> kept = merged;
    for (size_t k = 0; k < now.size(); ++k) {
        const T& entry = now[k];
        const size_t seen = static_cast<size_t>(std::count(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(k) + 1, entry));
        if (seen <= std::max(count(read, entry), count(kept, entry))) continue;
        size_t at = 0;
        for (size_t p = k; p-- > 0;) {
            const auto found = std::find(merged.begin(), merged.end(), now[p]);
            if (found != merged.end()) {
                at = static_cast<size_t>(found - merged.begin()) + 1;
                break;
            }
        }
        merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(at), entry);
    }
    if (merged.size() > limit) merged.resize(limit);
    return merged;
}

// How long a save waits for another instance that holds the file before it gives up.
inline constexpr std::chrono::milliseconds kSharedFileLockWait{5000};

// Holds `file` for this process while it lives: a lock on a hidden file beside it (".name.lock"),
// which another instance of the program takes before it reads the file to write it again. The
// system lets go of the lock of a process that ends in any way, even killed; the last holder
// removes the lock file. Held again by the same process it only counts (a batch of writes holds
// the file around each of them). Where no lock can be made (a folder that takes no file, a file
// system without locks) the write goes on and meets the folder's own fault.
class SharedFileLock {
public:
    explicit SharedFileLock(const std::filesystem::path& file, std::chrono::milliseconds wait = kSharedFileLockWait);
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;
    // Why the file may not be written now (another instance held it past the wait), or empty.
    const std::string& Refusal() const { return m_refusal; }

private:
    std::string m_lockFile;  // empty when nothing is held
    std::string m_refusal;
};

// The file as it is now: its bytes, or why it was not read (empty when it was read or is not there).
struct SharedFileNow {
    bool there = false;
    std::vector<uint8_t> bytes;
    std::string unread;
};

inline SharedFileNow ReadSharedFileNow(const std::filesystem::path& file, uint64_t maxBytes = kMaxConfigFileBytes) {
    SharedFileNow now;
    std::error_code ec;
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) return now;
    now.there = true;
    now.unread = UnreadableFileWords(file, maxBytes);
    if (!now.unread.empty()) return now;
    const int fd = OpenRegularFileForRead(file);
    if (fd < 0) {
        now.unread = FileErrorWords(errno);
        return now;
    }
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) now.unread = FileErrorWords(errno);
        if (n <= 0) break;
        now.bytes.insert(now.bytes.end(), buffer, buffer + n);
        if (now.bytes.size() > maxBytes) {
            now.unread = "it is larger than such a file may be";
            break;
        }
    }
    ::close(fd);
    return now;
}

struct SharedSaveResult {
    enum Outcome { written, unchanged, refused, failed } outcome = unchanged;
    std::string cause;  // refused: why the file there was not read; failed: why it was not written
    explicit operator bool() const { return outcome == written || outcome == unchanged; }
};

// Saves `mine`, read from the file as `read`: nothing when this run changed nothing; otherwise
// `merge` (read, mine, now) over the file as it is now, written whole and atomically, the file
// held from that read to the write. A file
// there that cannot be read, or that `parse` does not take whole, is left as it is (refused).
template <class Content>
SharedSaveResult SaveSharedFile(const std::filesystem::path& file, const Content& read, const Content& mine,
                                const std::function<std::optional<Content>(std::span<const uint8_t>)>& parse,
                                const std::function<Content(const Content&, const Content&, const Content&)>& merge,
                                const std::function<std::vector<uint8_t>(const Content&)>& serialize) {
    const std::vector<uint8_t> mineBytes = serialize(mine);
    if (mineBytes == serialize(read)) return {};
    const SharedFileLock lock(file);
    if (!lock.Refusal().empty()) return {SharedSaveResult::refused, lock.Refusal()};
    const SharedFileNow now = ReadSharedFileNow(file);
    if (!now.unread.empty()) return {SharedSaveResult::refused, now.unread};
    // The user's mark that the file stays as it is: the new file would go in through the folder.
    if (now.there && IsReadOnlyFile(file)) return {SharedSaveResult::failed, kReadOnlyRefusal};
    std::vector<uint8_t> bytes = mineBytes;
    if (now.there) {
        const std::optional<Content> onDisk = parse(now.bytes);
        if (!onDisk) return {SharedSaveResult::refused, "it is damaged or cut short"};
        bytes = serialize(merge(read, mine, *onDisk));
        if (bytes == now.bytes) return {};
    }
    if (!WriteFileAtomically(file, bytes)) {
        const std::string words = FileRefusalWords(LastFileError());
        return {SharedSaveResult::failed, words.empty() ? FileErrorWords(EIO) : words};
    }
    return {SharedSaveResult::written, {}};
}

}  // namespace orv
