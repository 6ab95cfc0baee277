/*
 * Chooses a private temporary folder, hands out new files and clears them away again.
 * GetTempFolderPath remembers the folder once the search has found one. CreateUniqueFile does the
 * creating for the other file makers, and so for the write test of the search itself. Files that
 * must wait are listed until DeletePendingTempFiles gets rid of them. CleanTempFolder works only
 * after SetPrimaryInstance(true) and once the folder is known. The remembered folders, the primary
 * flag and the list are shared between threads under one mutex.
 */
#include "util/TempFiles.h"

#include "platform/core/AtomicSave.h"
#include "util/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kMakerFolder = "Vantrel";

std::mutex g_tempMutex;
std::string g_tempFolder;     // the program's temporary folder, with final '/'
std::string g_tempSubFolder;  // g_tempFolder + "vtov/"
bool g_primary = false;
std::vector<std::string> g_filesToDelete;

// An empty text stays empty, so a missing folder does not turn into the root folder.
std::string WithSlash(std::string text) {
    if (!text.empty() && text.back() != '/')
        text += '/';
    return text;
}

// An environment folder, taken only when it is absolute (as the XDG rules ask).
std::string EnvFolder(const char* name) {
    const char* value = std::getenv(name);
    return (value != nullptr && value[0] == '/') ? std::string(value) : std::string();
}

// Creates the folder (and missing parents) with mode 0700 and makes sure it is a real folder
// of this user that nobody else can enter. The last component is opened without following a
// link and checked and tightened through that descriptor, so nothing can be swapped in between.
bool EnsurePrivateFolder(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty() || path[0] != '/')
        return false;
    for (size_t i = 1; i <= path.size(); ++i) {
        // Stops at each slash and at the end: /a/b is handled as /a, then /a/b. Parents that exist
        // keep their mode. EEXIST is accepted below because another process may create the part
        // between lstat and mkdir.
        if (i < path.size() && path[i] != '/')
            continue;
        const std::string part = path.substr(0, i);
        struct stat st {};
        if (::lstat(part.c_str(), &st) == 0)
            continue;
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

// A candidate passes when a file can be created in it and deleted again.
bool PassesWriteTest(const std::string& folder) {
    if (!EnsurePrivateFolder(folder))
        return false;
    std::string test;
    if (!CreateTestFile(folder, kTempPrefix, test))
        return false;
    // The file must be there before the unlink and gone after it; a folder that allows one but not
    // the other is refused.
    const bool existed = IsExistingFile(test);
    ::unlink(test.c_str());
    return existed && !FileExists(test);
}

// Call with g_tempMutex held. The search inside makes its test file through CreateUniqueFile,
// which takes no lock as long as it is given a folder; std::mutex is not recursive, so reaching
// GetTempFolderPath from there would deadlock.
std::string TempFolderLocked() {
    if (g_tempFolder.empty()) {
        std::string folder;
        if (GetTempFolder(folder))
            g_tempFolder = folder;
    }
    // A sub-folder that cannot be made leaves its name empty without spoiling the main folder, and
    // the next call tries again.
    if (!g_tempFolder.empty() && g_tempSubFolder.empty()) {
        const std::string sub = g_tempFolder + std::string(kTempPrefix) + "/";
        if (EnsurePrivateFolder(sub))
            g_tempSubFolder = sub;
    }
    return g_tempFolder;
}

}  // namespace

bool GetTempFolder(std::string& folder) {
    std::vector<std::string> candidates;
    if (const std::string runtime = EnvFolder("XDG_RUNTIME_DIR"); !runtime.empty())
        candidates.push_back(WithSlash(runtime) + std::string(kMakerFolder) + "/");
    std::string cache = EnvFolder("XDG_CACHE_HOME");
    if (cache.empty()) {
        if (const std::string home = EnvFolder("HOME"); !home.empty())
            cache = WithSlash(home) + ".cache";
    }
    if (!cache.empty())
        candidates.push_back(WithSlash(cache) + std::string(kMakerFolder) + "/");
    std::string system = EnvFolder("TMPDIR");
    if (system.empty())
        system = "/tmp";
    // The user id keeps users apart in a shared folder: with none of the variables set, user 1000
    // gets /tmp/Vantrel-1000/.
    candidates.push_back(WithSlash(system) + std::string(kMakerFolder) + "-" + std::to_string(::geteuid()) + "/");

    for (const std::string& candidate : candidates) {
        if (PassesWriteTest(candidate)) {
            folder = candidate;
            return true;
        }
    }
    return false;
}

std::string GetTempFolderPath() {
    std::lock_guard lock(g_tempMutex);
    return TempFolderLocked();
}

std::string GetTempSubFolder() {
    std::lock_guard lock(g_tempMutex);
    return g_tempSubFolder;
}

int CreateUniqueFile(std::string& path, std::string_view ext, std::string_view folder, std::string_view prefix) {
    path.clear();
    std::string dir = folder.empty() ? GetTempFolderPath() : WithSlash(std::string(folder));
    if (dir.empty())
        return -1;
    std::string lowerExt(ext);
    for (char& c : lowerExt)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // With folder /x, extension TMP and no prefix, the first name tried is /x/vtov0001.tmp. An
    // empty extension leaves the dot at the end.
    const std::string base = dir + std::string(prefix.empty() ? kTempPrefix : prefix);
    for (int n = 1; n <= 9999; ++n) {
        char counter[8];
        std::snprintf(counter, sizeof counter, "%04d", n);
        std::string name = base + counter + "." + lowerExt;
        // Exclusive creation reserves the name; O_NOFOLLOW with O_EXCL never writes through a link.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            path = std::move(name);
            return fd;
        }
        // A taken name leads on to the next number. Other errors, such as a missing folder, would
        // meet the next names too, so the search ends.
        if (errno != EEXIST) {
            orv::NoteFileError(errno, dir, true);
            return -1;
        }
    }
    return -1;
}

std::string MakeUniqueFileName(std::string_view ext, std::string_view folder, std::string_view prefix) {
    std::string path;
    const int fd = CreateUniqueFile(path, ext, folder, prefix);
    if (fd >= 0)
        ::close(fd);
    return path;
}

bool CreateTestFile(const std::string& folder, std::string_view prefix, std::string& path) {
    std::string name = MakeUniqueFileName("tmp", folder, prefix);
    if (name.empty())
        return false;
    path = std::move(name);
    return true;
}

bool CleanTempFolder(const std::string& folder) {
    const std::string dir = WithSlash(folder);
    {
        // The lock covers the check alone and is released before the deleting. The folder is
        // compared as text, so another spelling of the same folder is refused.
        std::lock_guard lock(g_tempMutex);
        if (!g_primary || dir.empty() || dir != g_tempFolder)
            return false;
    }
    // The program's own leftovers in its private folder: what cannot be deleted now is tried
    // again at the next start, and no one else reads it.
    (void)DeleteMatchingFiles(dir + std::string(kTempPrefix) + "*.*");
    (void)DeleteMatchingFiles(dir + std::string(kTempPrefix) + "/*.*");
    return true;
}

void SetPrimaryInstance(bool primary) {
    std::lock_guard lock(g_tempMutex);
    g_primary = primary;
}

bool IsPrimaryInstance() {
    std::lock_guard lock(g_tempMutex);
    return g_primary;
}

void AddTempFileToDelete(std::string path) {
    if (path.empty())
        return;
    std::lock_guard lock(g_tempMutex);
    g_filesToDelete.push_back(std::move(path));
}

void DeletePendingTempFiles() {
    std::lock_guard lock(g_tempMutex);
    // Runs backwards because erase moves the later entries down; those still to be visited keep
    // their index.
    for (size_t i = g_filesToDelete.size(); i-- > 0;) {
        const std::string& path = g_filesToDelete[i];
        DeleteFileForce(path);
        struct stat st {};
        // lstat decides here, not the result of the delete call. It looks at a link itself, so a
        // link whose target is gone stays listed until the link is removed.
        if (::lstat(path.c_str(), &st) != 0)
            g_filesToDelete.erase(g_filesToDelete.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::vector<std::string> GetPendingTempFiles() {
    std::lock_guard lock(g_tempMutex);
    return g_filesToDelete;
}

void CleanUpTempFilesAtExit() {
    std::string folder;
    {
        // CleanTempFolder takes the same mutex, so the name is copied and the lock dropped before
        // the call.
        std::lock_guard lock(g_tempMutex);
        folder = g_tempFolder;
    }
    if (!folder.empty())
        CleanTempFolder(folder);
    DeletePendingTempFiles();
}

namespace orv {

void SetTempFolder(std::string folder) {
    std::lock_guard lock(g_tempMutex);
    g_tempFolder = WithSlash(std::move(folder));
    // The old sub-folder lies in the old folder; once its name is cleared, the next
    // GetTempFolderPath makes one under the new folder.
    g_tempSubFolder.clear();
}

}  // namespace orv
