#include "platform/core/AtomicSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace orv {

namespace {

thread_local FileErrorNote t_fileError;
thread_local bool t_guardChanges = false;
std::function<void(const std::filesystem::path&)> g_beforePutInPlace;

// By the mode bits, not by access(): a privileged user may write anything, yet a file made
// read-only says that it is not to be written over.
bool IsReadOnlyMode(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// The file that symbolic links at `name` itself lead to (its folders are taken as they are); a
// link to nothing gives the name its file would be made under. Empty for a loop of links.
std::filesystem::path FileBehindLinks(const std::filesystem::path& name) {
    std::filesystem::path at = name;
    for (int hop = 0; hop < 40; ++hop) {
        std::vector<char> to(PATH_MAX + 1);
        const ssize_t n = ::readlink(at.c_str(), to.data(), to.size() - 1);
        if (n < 0) return at;  // not a link, or nothing there
        std::filesystem::path next(std::string(to.data(), static_cast<size_t>(n)));
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return {};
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
    t_fileError = {};
    t_fileError.error = error;
    t_fileError.path = path.string();
    t_fileError.writing = writing;
    t_fileError.partlyWritten = partlyWritten;
}

const FileErrorNote& LastFileError() { return t_fileError; }

void ClearFileError() { t_fileError = {}; }

void SetFileErrorNote(const FileErrorNote& note) { t_fileError = note; }

std::string FileErrorWords(int error) {
    return error == 0 ? std::string() : std::error_code(error, std::generic_category()).message();
}

std::string FileRefusalWords(const FileErrorNote& note) {
    if (note.changedMeanwhile) return "another program changed it while it was being written, and it was not written over";
    if (note.madeReadOnly) return "it was made read-only meanwhile: it was not written over";
    if (note.notAFile && note.error == EISDIR) return "it is a folder, not a file";
    return FileErrorWords(note.error);
}

void AtomicSaveFile::MarkFailed() { Fail(errno); }

GuardAgainstChangesMeanwhile::GuardAgainstChangesMeanwhile() : m_saved(t_guardChanges) { t_guardChanges = true; }
GuardAgainstChangesMeanwhile::~GuardAgainstChangesMeanwhile() { t_guardChanges = m_saved; }

void SetBeforePutInPlaceHook(std::function<void(const std::filesystem::path&)> hook) { g_beforePutInPlace = std::move(hook); }

namespace {

// Copies `from` over the content of `target` (open for reading and writing), in place. The old
// content is first kept in a working file on the disk (beside the file, else in the folder of this
// run's notes) and noted, so that a kill during the copy leaves the next start something to put
// back; a copy cut short here (a full disk) puts it back at once, with the old time. A file whose
// old content cannot be kept is not written at all. The cause is noted under `name`.
bool CopyOverInPlace(int from, int target, const std::filesystem::path& file, const std::filesystem::path& name) {
    struct stat before {}, fresh {};
    WorkingFile kept;
    int error = 0;
    if (::fstat(target, &before) != 0 || ::fstat(from, &fresh) != 0) {
        error = errno;
    } else if (!(::fcntl(target, F_GETFL) & O_RDWR)) {
        error = EACCES;  // written but not read: its content cannot be kept aside
    } else {
        kept = MakeWorkingFile(file.parent_path(), file.filename().string(), 0600);
        if (kept.fd < 0 && !NotesFolder().empty()) kept = MakeWorkingFile(NotesFolder(), file.filename().string(), 0600);
        const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
        if (kept.fd < 0 || !CopyFileContent(target, kept.fd) || ::futimens(kept.fd, times) != 0 ||
            ::fsync(kept.fd) != 0)
            error = errno ? errno : EIO;
        else
            NoteWriteInPlace(file, kept.path, fresh.st_size);
    }
    if (error != 0) {
        if (kept.fd >= 0) ::close(kept.fd);
        if (!kept.path.empty()) RemoveWorkingFile(kept.path);
        NoteFileError(error, name, true);
        return false;
    }
    SaveStep();
    bool ok = ::ftruncate(target, 0) == 0 && ::lseek(target, 0, SEEK_SET) == 0 && CopyFileContent(from, target) &&
              ::fsync(target) == 0;
    SaveStep();
    bool restored = false;
    if (!ok) {
        error = errno;
        // From here the file is whole only with its old content back, whatever its size.
        NoteWriteInPlace(file, kept.path, -1);
        restored = ::ftruncate(target, 0) == 0 && ::lseek(target, 0, SEEK_SET) == 0 &&
                   CopyFileContent(kept.fd, target) && ::fsync(target) == 0;
        // The old content back with its old time: to whoever holds the file (this program's own
        // windows included) it is the file they read.
        if (restored) {
            const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
            ::futimens(target, times);
        }
        NoteFileError(error ? error : EIO, name, true, !restored);
    }
    ::close(kept.fd);
    // Old content that could not be put back stays noted: the next start tries again.
    if (ok || restored) EndWriteInPlace(kept.path);
    return ok;
}

// The existing plain file at `name`, open to be written in place (-1 otherwise). O_NONBLOCK: a
// pipe under that name must not hold the program.
int OpenTargetInPlace(const std::filesystem::path& name) {
    int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0 && errno == EACCES) fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Gives `fresh` the attributes of `file` that a new file does not carry by itself: its access
// list and the attributes of the user's own (tags, where a download came from). Security labels
// come from the folder either way. False when one of them cannot be given.
bool CarryAttributes(const std::filesystem::path& file, int fresh) {
    const ssize_t listed = ::llistxattr(file.c_str(), nullptr, 0);
    if (listed <= 0) return listed == 0 || errno == ENOTSUP;
    std::vector<char> names(static_cast<size_t>(listed));
    const ssize_t size = ::llistxattr(file.c_str(), names.data(), names.size());
    if (size < 0) return false;
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        const char* attribute = names.data() + at;
        if (std::strncmp(attribute, "security.", 9) == 0) continue;
        const ssize_t length = ::lgetxattr(file.c_str(), attribute, nullptr, 0);
        if (length < 0) return false;
        std::vector<char> value(static_cast<size_t>(length));
        if (::lgetxattr(file.c_str(), attribute, value.data(), value.size()) != length ||
            ::fsetxattr(fresh, attribute, value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

// Makes `fresh` what the file at `target` (as `old` describes it) is, so that a rename puts it in
// place unchanged: its owner and group, its mode, its access list and attributes. False where a
// rename would still change what the file is: another name of it (a hard link) would keep the old
// content, or an owner, group or attribute cannot be given.
bool CarryOver(int fresh, const std::filesystem::path& target, const struct stat& old) {
    if (old.st_nlink > 1) return false;
    struct stat now {};
    if (::fstat(fresh, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fresh, old.st_uid, old.st_gid) != 0)
        return false;
    // After the owner: a change of owner clears the set-user and set-group bits. Before the access
    // list, which sets the group bits to its mask.
    ::fchmod(fresh, old.st_mode & 07777);
    return CarryAttributes(target, fresh);
}

void NoteRefusal(const std::filesystem::path& name, const struct stat& now) {
    const bool folder = S_ISDIR(now.st_mode);
    NoteFileError(folder ? EISDIR : S_ISREG(now.st_mode) ? EACCES : EINVAL, name, true);
    t_fileError.notAFile = !S_ISREG(now.st_mode);
    t_fileError.madeReadOnly = S_ISREG(now.st_mode);
}

// Puts the finished file `fresh` (open, named `freshPath`) over the plain file `target` in place.
bool PutOverInPlace(int fresh, const std::filesystem::path& target, const std::filesystem::path& name) {
    const int fd = OpenTargetInPlace(target);
    if (fd < 0) {
        NoteFileError(errno, name, true);
        return false;
    }
    bool ok = CopyOverInPlace(fresh, fd, target, name);
    if (::close(fd) != 0 && ok) {
        NoteFileError(errno, name, true);
        ok = false;
    }
    return ok;
}

}  // namespace

bool PutKeptSaveInPlace(const std::filesystem::path& kept, const std::filesystem::path& name) {
    const std::filesystem::path target = FileBehindLinks(name).empty() ? name : FileBehindLinks(name);
    struct stat st {};
    const bool there = ::lstat(target.c_str(), &st) == 0;
    if (there && S_ISDIR(st.st_mode)) {
        NoteRefusal(name, st);
        RemoveWorkingFile(kept);
        return false;
    }
    const int fresh = ::open(kept.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fresh < 0) {
        NoteFileError(errno, name, true);
        RemoveWorkingFile(kept);
        return false;
    }
    const bool plainFile = there && S_ISREG(st.st_mode);
    bool renamed = false, ok = false;
    if (!plainFile || CarryOver(fresh, target, st)) {
        renamed = ::rename(kept.c_str(), target.c_str()) == 0;
        const int error = errno;
        // Kept in another folder, or in one that refuses the rename: written in place.
        if (renamed)
            ForgetWorkingFile(kept);
        else if (plainFile && (error == EXDEV || error == EPERM || error == EACCES))
            ok = PutOverInPlace(fresh, target, name);
        else
            NoteFileError(error, name, true);
    } else {
        ok = PutOverInPlace(fresh, target, name);
    }
    ::close(fresh);
    if (!renamed) RemoveWorkingFile(kept);
    return renamed || ok;
}

void DiscardKeptSave(const std::filesystem::path& kept) { RemoveWorkingFile(kept); }

AtomicSaveFile::TargetSeen AtomicSaveFile::LookAt(const std::filesystem::path& target) {
    TargetSeen seen;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return seen;
    seen.exists = true;
    seen.device = st.st_dev;
    seen.inode = st.st_ino;
    seen.size = st.st_size;
    seen.mode = st.st_mode;
    seen.modified = st.st_mtim;
    seen.changed = st.st_ctim;
    return seen;
}

bool AtomicSaveFile::RefusedByWhatIsThere() {
    if (g_beforePutInPlace) g_beforePutInPlace(m_target);
    struct stat now {};
    if (::lstat(m_target.c_str(), &now) != 0) return false;  // gone: it is made again
    // A folder is never replaced, nor is a file made read-only since the save began.
    const bool madeReadOnly = S_ISREG(now.st_mode) && m_seen.exists && S_ISREG(m_seen.mode) &&
                              !IsReadOnlyMode(m_seen.mode) && IsReadOnlyMode(now.st_mode);
    if (!S_ISDIR(now.st_mode) && !madeReadOnly) return false;
    NoteRefusal(m_name, now);
    m_noted = true;
    m_failed = true;
    return true;
}

bool AtomicSaveFile::ChangedMeanwhile() const {
    if (!t_guardChanges || !m_seen.exists) return false;
    const TargetSeen now = LookAt(m_target);
    if (!now.exists) return false;  // gone: nothing of anyone's is written over
    const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return now.device != m_seen.device || now.inode != m_seen.inode || now.size != m_seen.size ||
           !same(now.modified, m_seen.modified) || !same(now.changed, m_seen.changed);
}

bool AtomicSaveFile::KeepForTheUser() {
    // Refused: the working file (closed and on the disk) stays under its own name, for the user's
    // answer.
    NoteFileError(EBUSY, m_name, true);
    t_fileError.changedMeanwhile = true;
    t_fileError.keptPath = m_tempPath.string();
    m_noted = true;
    m_failed = true;
    m_tempPath.clear();
    Discard();
    return false;
}

AtomicSaveFile::AtomicSaveFile(const std::filesystem::path& target) : m_name(target), m_target(FileBehindLinks(target)) {
    // Through a symbolic link the file it points to is written, and the link stays.
    if (m_target.empty()) {
        m_target = target;
        Fail(ELOOP);
        return;
    }
    m_seen = LookAt(m_target);
    struct stat st {};
    m_targetExisted = ::lstat(m_target.c_str(), &st) == 0;
    const bool plainFile = m_targetExisted && S_ISREG(st.st_mode);
    // A file with other names is written in place at once: a new file would leave them behind.
    // One that takes no writes (read-only) is refused as it is, not replaced apart from them.
    if (plainFile && st.st_nlink > 1) {
        if (OpenInPlace()) return;
        if (::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM)) {
            Fail(errno);
            return;
        }
    }
    const std::filesystem::path folder = m_target.has_parent_path() ? m_target.parent_path() : ".";
    // 0666 lets the umask decide, as for any new file.
    WorkingFile made = MakeWorkingFile(folder, m_target.filename().string(), 0666);
    if (made.fd < 0) {
        const int error = errno;
        if ((error == EACCES || error == EPERM) && OpenInPlace()) return;
        Fail(error);
        return;
    }
    m_fd = made.fd;
    m_tempPath = std::move(made.path);
    // Another owner or group that cannot be given back, or an attribute that cannot be carried:
    // the file is written in place, when it takes writes (else the new file is the saver's, as it
    // was before).
    if (plainFile && !CarryOver(m_fd, m_target, st)) {
        m_targetFd = OpenTargetInPlace(m_target);
        if (m_targetFd < 0) ::fchmod(m_fd, st.st_mode & 07777);
    }
}

bool AtomicSaveFile::OpenInPlace() {
    const int target = OpenTargetInPlace(m_target);
    if (target < 0) return false;
    // The new content beside the file, else in the folder of this run's notes: a disk of the
    // user's, not a small memory folder.
    const std::string name = m_target.filename().string();
    WorkingFile fresh = MakeWorkingFile(m_target.parent_path(), name, 0600);
    if (fresh.fd < 0 && !NotesFolder().empty()) fresh = MakeWorkingFile(NotesFolder(), name, 0600);
    if (fresh.fd < 0) {
        const int error = errno;
        ::close(target);
        errno = error;
        return false;
    }
    m_fd = fresh.fd;
    m_tempPath = std::move(fresh.path);
    m_targetFd = target;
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
        RemoveWorkingFile(m_tempPath);
        m_tempPath.clear();
    }
}

void AtomicSaveFile::Fail(int err) {
    m_failed = true;
    if (!m_noted) NoteFileError(err ? err : EIO, m_name, true);
    m_noted = true;
}

bool AtomicSaveFile::Write(const void* data, size_t n) {
    if (m_fd < 0 || m_failed) return false;
    m_synced = false;
    SaveStep();
    if (!WriteFully(m_fd, data, n)) {
        Fail(errno);
        return false;
    }
    return true;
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
    if (m_failed || RefusedByWhatIsThere()) {
        Discard();
        return false;
    }
    SaveStep();
    if (m_targetFd >= 0) {
        if (ChangedMeanwhile()) return KeepForTheUser();
        const bool ok = CopyOverInPlace(m_fd, m_targetFd, m_target, m_name);
        const bool closed = ::close(m_targetFd) == 0;
        const int error = errno;
        m_targetFd = -1;
        if (ok && !closed) NoteFileError(error, m_name, true);
        m_noted = true;
        Discard();
        m_committed = ok && closed;
        return m_committed;
    }
    // The file's mode as it is now, not as it was when the write began.
    struct stat now {};
    if (::lstat(m_target.c_str(), &now) == 0 && S_ISREG(now.st_mode)) ::fchmod(m_fd, now.st_mode & 07777);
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
        const int error = errno;
        // A folder that refuses the rename (a sticky one, the file another user's) while the
        // file itself takes writes: written in place.
        if ((error == EPERM || error == EACCES) && WriteKeptInPlace()) return true;
        Fail(error);
        Discard();
        return false;
    }
    SaveStep();
    ForgetWorkingFile(m_tempPath);
    m_committed = true;
    m_tempPath.clear();
    return true;
}

bool AtomicSaveFile::WriteKeptInPlace() {
    const int fresh = ::open(m_tempPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fresh < 0) return false;
    const bool ok = PutOverInPlace(fresh, m_target, m_name);
    ::close(fresh);
    m_noted = m_noted || !ok;
    RemoveWorkingFile(m_tempPath);
    m_tempPath.clear();
    m_committed = ok;
    m_failed = !ok;
    return ok;
}

bool AtomicSaveFile::CommitNew() {
    if (m_targetExisted || m_targetFd >= 0 || m_tempPath.empty() || m_fd < 0 || m_committed || m_failed || m_syncError)
        return Commit();
    SaveStep();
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
    ForgetWorkingFile(m_tempPath);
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

bool IsReadOnlyFile(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    return IsReadOnlyMode(st.st_mode) || ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
    AtomicSaveFile file(target);
    return file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

}  // namespace orv
