#include "platform/core/AtomicSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace orv {

namespace {

thread_local FileErrorNote t_fileError;
thread_local bool t_guardChanges = false;
std::function<void(const std::filesystem::path&)> g_beforePutInPlace;

bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            if (done == 0) errno = ENOSPC;
            return false;
        }
        p += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

// Copies everything `from` holds (from its start) to `to` at its current offset.
bool CopyAll(int from, int to) {
    std::vector<uint8_t> buffer(1 << 16);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!WriteAll(to, buffer.data(), static_cast<size_t>(got))) return false;
        at += got;
    }
}

// An unnamed file of this user's in a temporary folder: nothing is left behind whatever happens.
int OpenUnnamedTemporary() {
    std::vector<std::string> folders;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
        if (const char* value = std::getenv(name); value && *value) folders.emplace_back(value);
    folders.emplace_back("/tmp");
    for (const std::string& folder : folders) {
        int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        std::string name = folder + "/.save.XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            ::unlink(name.c_str());
            return fd;
        }
    }
    return -1;
}

}  // namespace

std::string HiddenNameBeside(std::string_view fileName, std::string_view shortForm) {
    std::string name = "." + std::string(fileName) + ".XXXXXX";
    return name.size() > NAME_MAX ? std::string(shortForm) : name;
}

std::string TemporaryNameBeside(std::string_view fileName) {
    // A name near the longest a folder takes keeps no room for more: the short form then.
    std::string name = HiddenNameBeside(fileName, ".save.XXXXXX");
    static thread_local std::random_device rd;
    char random[16];
    std::snprintf(random, sizeof random, "%06x", static_cast<unsigned>(rd()) & 0xFFFFFFu);
    name.replace(name.size() - 6, 6, random);
    return name;
}

void NoteFileError(int error, const std::filesystem::path& path, bool writing, bool partlyWritten) {
    t_fileError = {error, path.string(), writing, partlyWritten, false, {}};
}

const FileErrorNote& LastFileError() { return t_fileError; }

void ClearFileError() { t_fileError = {}; }

void SetFileErrorNote(const FileErrorNote& note) { t_fileError = note; }

std::string FileErrorWords(int error) {
    return error == 0 ? std::string() : std::error_code(error, std::generic_category()).message();
}

void AtomicSaveFile::MarkFailed() { Fail(errno); }

GuardAgainstChangesMeanwhile::GuardAgainstChangesMeanwhile() : m_saved(t_guardChanges) { t_guardChanges = true; }
GuardAgainstChangesMeanwhile::~GuardAgainstChangesMeanwhile() { t_guardChanges = m_saved; }

void SetBeforePutInPlaceHook(std::function<void(const std::filesystem::path&)> hook) { g_beforePutInPlace = std::move(hook); }

bool PutKeptSaveInPlace(const std::filesystem::path& kept, const std::filesystem::path& target) {
    if (::rename(kept.c_str(), target.c_str()) == 0) return true;
    NoteFileError(errno, target, true);
    return false;
}

AtomicSaveFile::TargetSeen AtomicSaveFile::LookAt(const std::filesystem::path& target) {
    TargetSeen seen;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return seen;
    seen.exists = true;
    seen.device = st.st_dev;
    seen.inode = st.st_ino;
    seen.size = st.st_size;
    seen.modified = st.st_mtim;
    seen.changed = st.st_ctim;
    return seen;
}

bool AtomicSaveFile::ChangedMeanwhile() const {
    if (!t_guardChanges || !m_seen.exists) return false;
    if (g_beforePutInPlace) g_beforePutInPlace(m_target);
    const TargetSeen now = LookAt(m_target);
    if (!now.exists) return false;  // gone: nothing of anyone's is written over
    const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return now.device != m_seen.device || now.inode != m_seen.inode || now.size != m_seen.size ||
           !same(now.modified, m_seen.modified) || !same(now.changed, m_seen.changed);
}

bool AtomicSaveFile::KeepForTheUser() {
    // Refused: the working file (closed and on the disk) stays beside the target under its own
    // name; a save in place has none to keep.
    NoteFileError(EBUSY, m_target, true);
    t_fileError.changedMeanwhile = true;
    t_fileError.keptPath = m_tempPath.string();
    m_noted = true;
    m_failed = true;
    m_tempPath.clear();
    Discard();
    return false;
}

AtomicSaveFile::AtomicSaveFile(const std::filesystem::path& target) : m_target(target), m_seen(LookAt(target)) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    int error = 0;
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        std::filesystem::path candidate = folder / TemporaryNameBeside(target.filename().string());
        // 0666 lets the umask decide, as for any new file.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_tempPath = std::move(candidate);
        } else if (errno != EEXIST) {
            error = errno;
            break;
        }
    }
    if (m_fd < 0) {
        if ((error == EACCES || error == EPERM) && OpenElsewhere()) return;
        Fail(error ? error : EEXIST);
        return;
    }
    struct stat st;
    m_targetExisted = ::lstat(target.c_str(), &st) == 0;
    if (m_targetExisted && S_ISLNK(st.st_mode) && ::stat(target.c_str(), &st) != 0) return;
    if (m_targetExisted && S_ISREG(st.st_mode)) ::fchmod(m_fd, st.st_mode & 07777);
}

bool AtomicSaveFile::OpenElsewhere() {
    // Only an existing plain file that takes writes is saved in place. O_NONBLOCK: a pipe under
    // that name must not hold the program.
    int fd = ::open(m_target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == EACCES) fd = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = OpenUnnamedTemporary();
    if (m_fd < 0) {
        ::close(fd);
        return false;
    }
    m_targetFd = fd;
    return true;
}

AtomicSaveFile::~AtomicSaveFile() {
    if (!m_committed) Discard();
}

void AtomicSaveFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_targetFd >= 0) {
        ::close(m_targetFd);
        m_targetFd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

void AtomicSaveFile::Fail(int err) {
    m_failed = true;
    if (!m_noted) NoteFileError(err ? err : EIO, m_target, true);
    m_noted = true;
}

bool AtomicSaveFile::Write(const void* data, size_t n) {
    if (m_fd < 0 || m_failed) return false;
    m_synced = false;
    if (!WriteAll(m_fd, static_cast<const uint8_t*>(data), n)) {
        Fail(errno);
        return false;
    }
    return true;
}

bool AtomicSaveFile::CopyInPlace() {
    // The old content is kept aside first, so that a write cut short (a full disk) can put it
    // back; a file whose old content cannot be kept is not written at all.
    struct stat before {};
    int backup = -1;
    int error = 0;
    if (::fstat(m_targetFd, &before) != 0) {
        error = errno;
    } else if (!(::fcntl(m_targetFd, F_GETFL) & O_RDWR)) {
        error = EACCES;  // written but not read: its content cannot be kept aside
    } else if ((backup = OpenUnnamedTemporary()) < 0) {
        error = errno;
    } else if (!CopyAll(m_targetFd, backup)) {
        error = errno;
        ::close(backup);
        backup = -1;
    }
    if (backup < 0) {
        NoteFileError(error ? error : EIO, m_target, true);
        m_noted = true;
        return false;
    }
    bool ok = ::ftruncate(m_targetFd, 0) == 0 && ::lseek(m_targetFd, 0, SEEK_SET) == 0 && CopyAll(m_fd, m_targetFd) &&
              ::fsync(m_targetFd) == 0;
    if (!ok) {
        error = errno;
        const bool restored = ::ftruncate(m_targetFd, 0) == 0 && ::lseek(m_targetFd, 0, SEEK_SET) == 0 &&
                        CopyAll(backup, m_targetFd) && ::fsync(m_targetFd) == 0;
        // The old content back with its old time: to whoever holds the file (this program's own
        // windows included) it is the file they read.
        if (restored) {
            const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
            ::futimens(m_targetFd, times);
        }
        NoteFileError(error ? error : EIO, m_target, true, !restored);
        m_noted = true;
    }
    ::close(backup);
    return ok;
}

bool AtomicSaveFile::Sync() {
    if (m_fd < 0 || m_failed || m_syncError) return false;
    if (m_targetFd >= 0) return true;  // a save in place waits for the disk as it copies
    if (::fsync(m_fd) != 0) {
        m_syncError = errno ? errno : EIO;
        return false;
    }
    m_synced = true;
    return true;
}

void AtomicSaveFile::SyncAll(std::span<AtomicSaveFile* const> saves) {
    std::vector<AtomicSaveFile*> waiting;
    struct stat first {};
    bool oneDisk = true;
    for (AtomicSaveFile* save : saves) {
        if (save->m_fd < 0 || save->m_failed || save->m_syncError || save->m_targetFd >= 0) continue;
        struct stat st {};
        if (::fstat(save->m_fd, &st) != 0) oneDisk = false;
        if (waiting.empty()) first = st;
        oneDisk = oneDisk && st.st_dev == first.st_dev;
        waiting.push_back(save);
    }
    if (waiting.empty()) return;
    // syncfs writes out every file of the disk, waits for it, and reports a write lost on that
    // disk since the descriptor it is given was opened: the first save's, before the others'.
    if (oneDisk && waiting.size() > 1 && ::syncfs(waiting.front()->m_fd) == 0) {
        for (AtomicSaveFile* save : waiting) save->m_synced = true;
        return;
    }
    for (AtomicSaveFile* save : waiting) save->Sync();
}

bool AtomicSaveFile::Commit() {
    if (m_fd < 0 || m_committed) return false;
    if (m_syncError) Fail(m_syncError);
    if (m_failed) {
        Discard();
        return false;
    }
    if (m_targetFd >= 0) {
        if (ChangedMeanwhile()) return KeepForTheUser();
        const bool ok = CopyInPlace();
        const bool closed = ::close(m_targetFd) == 0;
        const int error = errno;
        m_targetFd = -1;
        if (ok && !closed) NoteFileError(error, m_target, true);
        Discard();
        m_committed = ok && closed;
        return m_committed;
    }
    if (!m_synced && ::fsync(m_fd) != 0) {
        Fail(errno);
        Discard();
        return false;
    }
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0) {
        Fail(errno);
        Discard();
        return false;
    }
    if (ChangedMeanwhile()) return KeepForTheUser();
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        Fail(errno);
        Discard();
        return false;
    }
    m_committed = true;
    m_tempPath.clear();
    return true;
}

bool AtomicSaveFile::CommitNew() {
    if (m_targetExisted || m_targetFd >= 0 || m_tempPath.empty() || m_fd < 0 || m_committed || m_failed || m_syncError)
        return Commit();
    if (::renameat2(AT_FDCWD, m_tempPath.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE) != 0) {
        // EEXIST: a file came meanwhile. EINVAL: a file system that cannot rename so.
        if (errno == EEXIST || errno == EINVAL) {
            m_targetExisted = true;
            return Commit();
        }
        Fail(errno);
        Discard();
        return false;
    }
    m_tempPath.clear();
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0) {
        // The file put there may not hold what was written: the name goes back to nothing.
        Fail(errno);
        ::unlink(m_target.c_str());
        return false;
    }
    m_committed = true;
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
    // Through a symbolic link the file it points to is replaced, not the link.
    std::error_code ec;
    std::filesystem::path real = target;
    if (std::filesystem::is_symlink(target, ec)) {
        real = std::filesystem::canonical(target, ec);
        if (ec) {
            NoteFileError(ec.value(), target, true);
            return false;
        }
    }
    AtomicSaveFile file(real);
    return file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

}  // namespace orv
