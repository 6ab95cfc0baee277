/*
 * Turns a typed destination into a normalized absolute path, creates the folders it lacks and
 * writes cursors there as new files, without replacing an existing one. Files are created and
 * removed relative to an open folder descriptor, which the caller of OpenDestinationFolder must
 * close. A caller that wants to undo its work collects the names returned by InstallCursorFile and
 * the folders put in `made`, and hands both to RemoveInstalled while the descriptor is still open.
 */
#include "installer/core/CursorInstall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "util/BinaryIo.h"
#include "util/FileUtils.h"

namespace {

// Links are not followed, so a dangling link counts as a taken name too.
bool EntryExists(int folderFd, const std::string& name) {
    struct stat st {};
    return ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// 1: written; 0: the name is taken; -1: failure, with its system error in `error`.
int WriteNew(int folderFd, const std::string& name, const std::vector<uint8_t>& data, int& error) {
    // O_EXCL makes the check and the creation one step: a name taken a moment earlier gives EEXIST
    // instead of being overwritten.
    const int fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return error == EEXIST ? 0 : -1;
    }
    bool ok = WriteFileExact(fd, data.data(), data.size());
    // Saved before close can change errno; EIO stands in when none was set, so a failure always
    // carries a nonzero error.
    if (!ok) error = errno ? errno : EIO;
    // Close can report a late write error, but an earlier one is kept.
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    // The file was created by this call, so removing the partial copy touches nobody else's file.
    if (!ok) {
        ::unlinkat(folderFd, name.c_str(), 0);
        return -1;
    }
    return 1;
}

// Length of the UTF-8 sequence starting with byte c (1 for a stray byte).
size_t SequenceLength(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

}  // namespace

// Drops control characters and slashes, then leading dots: "../a/b" becomes "..ab" and then "ab".
// The result can be empty, as for "...", and the caller must supply a name then.
std::string MakeSafeFileName(std::string_view utf8Name) {
    std::string name;
    for (size_t i = 0; i < utf8Name.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8Name[i]);
        // A sequence cut off at the end of the input is limited to the bytes that are there.
        size_t length = std::min(SequenceLength(c), utf8Name.size() - i);
        const bool control = c < 0x20 || c == 0x7F ||
                             // U+0080 .. U+009F
                             (c == 0xC2 && length == 2 && static_cast<unsigned char>(utf8Name[i + 1]) < 0xA0);
        if (!control && c != '/' && c != '\\') {
            // Cuts before the first character that does not fit, so no sequence is split. The
            // limit covers the base only; number and extension are added later.
            if (name.size() + length > kMaxFileBaseBytes) break;
            name.append(utf8Name.substr(i, length));
        }
        i += length;
    }
    // A leading dot would hide the file (and "." and ".." are no names at all).
    const size_t first = name.find_first_not_of('.');
    name.erase(0, first == std::string::npos ? name.size() : first);
    return name;
}

std::string StripNumberSuffix(std::string base) {
    // Only the form the numbering below writes: a blank, then a number in brackets. Brackets of
    // the cursor's own name ("Arrow(2)", "Hand (busy)") are part of it.
    if (base.size() < 4 || base.back() != ')') return base;
    const size_t open = base.rfind('(');
    // For "Arrow (2)" `open` is 6 and the result is "Arrow". Empty brackets are kept, and open ==
    // 0 is tested before the byte in front is read.
    if (open == std::string::npos || open == 0 || base[open - 1] != ' ' || open + 2 == base.size()) return base;
    for (size_t i = open + 1; i + 1 < base.size(); ++i)
        if (base[i] < '0' || base[i] > '9') return base;
    base.resize(open - 1);
    return base;
}

// On failure the attempted name is still returned, so callers must look at `error`, not at the
// name. On success `error` is left untouched and has to be set to 0 beforehand.
std::string InstallCursorFile(int folderFd, const CursorEntry& entry, int* error) {
    int failure = 0;
    const auto failed = [&](const std::string& name) {
        if (error) *error = failure;
        return name;
    };
    const std::string ext = entry.animated ? "ani" : "cur";
    std::string base = MakeSafeFileName(entry.name);
    if (base.empty()) base = "Untitled";
    std::string name = base + "." + ext;
    // Only a shortcut: if the name gets taken after this check, WriteNew returns 0 and the
    // numbering takes over.
    if (!EntryExists(folderFd, name)) {
        const int result = WriteNew(folderFd, name, entry.data, failure);
        if (result > 0) return name;
        if (result < 0) return failed(name);
    }
    base = StripNumberSuffix(base);
    // A base such as " (2)" is empty once its suffix is stripped.
    if (base.empty()) base = "Untitled";
    // With "Arrow (2).cur" taken, the same cursor tries "Arrow.cur", then "Arrow (2).cur", then
    // "Arrow (3).cur".
    for (int n = 1; n <= 99999; ++n) {
        name = n == 1 ? base + "." + ext : base + " (" + std::to_string(n) + ")." + ext;
        const int result = WriteNew(folderFd, name, entry.data, failure);
        if (result > 0) return name;
        if (result < 0) return failed(name);
    }
    failure = EEXIST;
    return failed(base + "." + ext);
}

std::string InstallCursorFile(int folderFd, const CursorEntry& entry) {
    int error = 0;
    std::string name = InstallCursorFile(folderFd, entry, &error);
    return error ? std::string() : name;
}

std::string ResolveDestination(std::string_view typed, const std::string& home) {
    while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
    while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
    std::string path(typed);
    if (path == "~" || path.starts_with("~/")) {
        if (home.empty() || home.front() != '/') return {};
        // With home "/home/u", "~/x/../y" becomes "/home/u//x/../y", which normalizes to
        // "/home/u/y". Forms like "~name" are not expanded and fail the next check.
        path = home + "/" + path.substr(1);
    }
    if (path.empty() || path.front() != '/') return {};
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::string NearestExistingFolder(const std::string& folder) {
    std::filesystem::path path(folder);
    if (!path.is_absolute()) return {};
    while (!DirectoryExists(path.string())) {
        // Only the root is left here, so the climb ends.
        if (!path.has_relative_path()) return {};
        path = path.parent_path();
    }
    return path.string();
}

int OpenDestinationFolder(const std::string& destination) {
    if (destination.size() <= 2 || !CreateFolderPath(destination)) return -1;
    return ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int OpenDestinationFolder(const std::string& destination, std::vector<std::string>& made, int& error) {
    error = 0;
    if (destination.size() <= 2 || destination.front() != '/') {
        error = EINVAL;
        return -1;
    }
    std::string path = destination;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Visits each prefix that ends at a slash or at the end: "/a/b" gives "/a", then "/a/b".
    // Starting at 1 skips the root.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        struct stat st {};
        if (::stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                error = ENOTDIR;
                return -1;
            }
            continue;
        }
        if (::mkdir(part.c_str(), 0777) == 0) {
            // Only folders created here are recorded, parents first, also when a later step fails.
            // One that appeared in the meantime is accepted but not listed, so an undo leaves it
            // alone.
            made.push_back(part);
        } else if (errno != EEXIST || !DirectoryExists(part)) {
            error = errno;
            return -1;
        }
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) error = errno;
    return fd;
}

std::vector<KeptFile> RemoveInstalled(int folderFd, const std::vector<std::string>& files,
                                      const std::vector<std::string>& made) {
    std::vector<KeptFile> kept;
    for (const std::string& name : files) {
        // A file already gone counts as removed. Without a descriptor each file is reported as
        // kept, yet the folders are still tried.
        if (folderFd < 0) kept.push_back({name, EBADF});
        else if (::unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT) kept.push_back({name, errno});
    }
    // Innermost first; a folder that holds anything else stays.
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
    return kept;
}

// Stops at the first failure and leaves the files written so far in place. `progress` may be
// empty; it gets a count from 1 after each written file.
bool InstallCursors(const std::string& destination, const std::vector<CursorEntry>& cursors,
                    const std::function<void(size_t, const std::string&)>& progress) {
    const int folderFd = OpenDestinationFolder(destination);
    if (folderFd < 0) return false;
    bool ok = true;
    for (size_t k = 0; k < cursors.size() && ok; ++k) {
        const std::string name = InstallCursorFile(folderFd, cursors[k]);
        ok = !name.empty();
        if (ok && progress) progress(k + 1, name);
    }
    ::close(folderFd);
    return ok;
}
