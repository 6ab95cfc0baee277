#include "platform/core/AtomicSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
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

// The working files of this run that have a name, listed in a note of the run's own (locked
// while it runs) so that the next start clears those a killed run left. The note stands only
// while a working file does: a run that ends leaves nothing beside the profile.
struct WorkingFileNotes {
    std::mutex lock;
    int fd = -1;
    std::filesystem::path folder, file;
    pid_t owner = 0;  // a forked child's notes are its parent's: it keeps none
    std::set<std::string> names;

    bool Kept() const { return !folder.empty() && owner == ::getpid(); }

    bool Open() {
        if (fd >= 0) return true;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        file = folder / (std::to_string(::getpid()) + "-" + TemporaryNameBeside("n").substr(3) + ".saving");
        const int made = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (made < 0) return false;
        if (::flock(made, LOCK_EX | LOCK_NB) != 0) {
            ::close(made);
            ::unlink(file.c_str());
            return false;
        }
        fd = made;
        return true;
    }

    void Close() {
        if (fd < 0) return;
        ::unlink(file.c_str());
        ::close(fd);
        fd = -1;
        ::rmdir(folder.c_str());  // fails while another run's note is there
    }

    void Rewrite() {
        if (names.empty()) return Close();
        if (!Open()) return;
        std::string text;
        for (const std::string& name : names) text += name + '\n';
        if (::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
            ::ftruncate(fd, static_cast<off_t>(text.size())) == 0)
            return;
    }
};

WorkingFileNotes& Notes() {
    static WorkingFileNotes notes;
    return notes;
}

void NoteWorkingFile(const std::filesystem::path& file) {
    WorkingFileNotes& notes = Notes();
    const std::lock_guard hold(notes.lock);
    if (!notes.Kept()) return;
    notes.names.insert(file.string());
    notes.Rewrite();
}

// Removes a working file: its name, and its line in the note.
void RemoveWorkingFile(const std::filesystem::path& file) {
    ::unlink(file.c_str());
    WorkingFileNotes& notes = Notes();
    const std::lock_guard hold(notes.lock);
    if (notes.Kept() && notes.names.erase(file.string()) > 0) notes.Rewrite();
}

// A working file that was put in place no longer is one.
void ForgetWorkingFile(const std::filesystem::path& file) {
    WorkingFileNotes& notes = Notes();
    const std::lock_guard hold(notes.lock);
    if (notes.Kept() && notes.names.erase(file.string()) > 0) notes.Rewrite();
}

// Removes the working files a note lists: only hidden plain files, which is all the saves make.
void ClearListedWorkingFiles(int note) {
    std::string text;
    std::vector<char> buffer(1 << 14);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(note, buffer.data(), buffer.size(), at);
        if (got <= 0) break;
        text.append(buffer.data(), static_cast<size_t>(got));
        at += got;
    }
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::filesystem::path file(text.substr(start, end - start));
        start = end + 1;
        struct stat st {};
        if (file.filename().string().starts_with('.') && ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(file.c_str());
    }
}

}  // namespace

void KeepWorkingFileNotesIn(const std::filesystem::path& folder) {
    // Notes nobody holds locked are those of runs that ended: what they list is left over.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (!name.ends_with(".saving")) continue;
            const std::filesystem::path note = folder / name;
            const int fd = ::open(note.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd < 0) continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                ClearListedWorkingFiles(fd);
                ::unlink(note.c_str());
            }
            ::close(fd);
        }
        ::closedir(dir);
        ::rmdir(folder.c_str());
    }
    WorkingFileNotes& notes = Notes();
    const std::lock_guard hold(notes.lock);
    if (notes.Kept() && notes.folder == folder) return;
    if (notes.fd >= 0) {
        // Another folder from now on; a forked child leaves its parent's note as it is.
        if (notes.owner == ::getpid()) ::unlink(notes.file.c_str());
        ::close(notes.fd);
        notes.fd = -1;
    }
    notes.names.clear();
    notes.folder = folder;
    notes.owner = ::getpid();
}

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

// Copies `from` over the content of `target` (open for reading and writing), in place: the old
// content is kept aside first and put back, with its old time, when the copy is cut short (a full
// disk); a file whose old content cannot be kept is not written at all. The cause is noted.
bool CopyOverInPlace(int from, int target, const std::filesystem::path& name) {
    struct stat before {};
    int backup = -1;
    int error = 0;
    if (::fstat(target, &before) != 0) {
        error = errno;
    } else if (!(::fcntl(target, F_GETFL) & O_RDWR)) {
        error = EACCES;  // written but not read: its content cannot be kept aside
    } else if ((backup = OpenUnnamedTemporary()) < 0) {
        error = errno;
    } else if (!CopyAll(target, backup)) {
        error = errno;
        ::close(backup);
        backup = -1;
    }
    if (backup < 0) {
        NoteFileError(error ? error : EIO, name, true);
        return false;
    }
    bool ok = ::ftruncate(target, 0) == 0 && ::lseek(target, 0, SEEK_SET) == 0 && CopyAll(from, target) &&
              ::fsync(target) == 0;
    if (!ok) {
        error = errno;
        const bool restored = ::ftruncate(target, 0) == 0 && ::lseek(target, 0, SEEK_SET) == 0 &&
                              CopyAll(backup, target) && ::fsync(target) == 0;
        // The old content back with its old time: to whoever holds the file (this program's own
        // windows included) it is the file they read.
        if (restored) {
            const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
            ::futimens(target, times);
        }
        NoteFileError(error ? error : EIO, name, true, !restored);
    }
    ::close(backup);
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

// Whether `file` has attributes a new file would not carry: an access list, or attributes of the
// user's own (tags, where a download came from). Security labels come from the folder either way.
bool CarriesAttributesOfItsOwn(const std::filesystem::path& file) {
    char names[4096];
    const ssize_t size = ::llistxattr(file.c_str(), names, sizeof names);
    if (size < 0) return errno == ERANGE;  // too many to list: some are
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1)
        if (std::strncmp(names + at, "security.", 9) != 0) return true;
    return false;
}

// Whether putting a new file at `target`, as `fresh` (open) is, would change what the file there
// is: another name of it (a hard link) would keep the old content, or it would lose its access
// list, attributes, owner or group. Where only owner and group differ and can be given back,
// they are, and the mode follows.
bool RenameWouldChangeIt(int fresh, const std::filesystem::path& target, const struct stat& old) {
    if (old.st_nlink > 1 || CarriesAttributesOfItsOwn(target)) return true;
    struct stat now {};
    if (::fstat(fresh, &now) != 0) return true;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fresh, old.st_uid, old.st_gid) != 0) return true;
    // After the owner: a change of owner clears the set-user and set-group bits.
    ::fchmod(fresh, old.st_mode & 07777);
    return false;
}

void NoteRefusal(const std::filesystem::path& target, const struct stat& now) {
    const bool folder = S_ISDIR(now.st_mode);
    NoteFileError(folder ? EISDIR : S_ISREG(now.st_mode) ? EACCES : EINVAL, target, true);
    t_fileError.notAFile = !S_ISREG(now.st_mode);
    t_fileError.madeReadOnly = S_ISREG(now.st_mode);
}

}  // namespace

bool PutKeptSaveInPlace(const std::filesystem::path& kept, const std::filesystem::path& name) {
    const std::filesystem::path target = FileBehindLinks(name).empty() ? name : FileBehindLinks(name);
    struct stat st {};
    const bool there = ::lstat(target.c_str(), &st) == 0;
    if (there && S_ISDIR(st.st_mode)) {
        NoteRefusal(target, st);
        RemoveWorkingFile(kept);
        return false;
    }
    const int fresh = ::open(kept.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fresh < 0) {
        NoteFileError(errno, target, true);
        RemoveWorkingFile(kept);
        return false;
    }
    if (there && S_ISREG(st.st_mode) && RenameWouldChangeIt(fresh, target, st)) {
        const int fd = OpenTargetInPlace(target);
        const bool ok = fd >= 0 ? CopyOverInPlace(fresh, fd, target) : (NoteFileError(errno, target, true), false);
        if (fd >= 0) ::close(fd);
        ::close(fresh);
        RemoveWorkingFile(kept);
        return ok;
    }
    ::close(fresh);
    if (::rename(kept.c_str(), target.c_str()) == 0) {
        ForgetWorkingFile(kept);
        return true;
    }
    NoteFileError(errno, target, true);
    RemoveWorkingFile(kept);
    return false;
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
    NoteRefusal(m_target, now);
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

AtomicSaveFile::AtomicSaveFile(const std::filesystem::path& target) : m_target(FileBehindLinks(target)) {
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
    int error = 0;
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        std::filesystem::path candidate = folder / TemporaryNameBeside(m_target.filename().string());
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
        if ((error == EACCES || error == EPERM) && OpenInPlace()) return;
        Fail(error ? error : EEXIST);
        return;
    }
    NoteWorkingFile(m_tempPath);
    // Another owner or group that cannot be given back, or an access list: the file is written in
    // place, when it takes writes (else the new file is the saver's, as it was before).
    if (plainFile && RenameWouldChangeIt(m_fd, m_target, st)) {
        const int fresh = m_fd;
        const std::filesystem::path freshPath = m_tempPath;
        m_fd = -1;
        if (OpenInPlace()) {
            ::close(fresh);
            RemoveWorkingFile(freshPath);
            m_tempPath.clear();
            return;
        }
        m_fd = fresh;
        ::fchmod(m_fd, st.st_mode & 07777);
    }
}

bool AtomicSaveFile::OpenInPlace() {
    const int target = OpenTargetInPlace(m_target);
    if (target < 0) return false;
    const int fresh = OpenUnnamedTemporary();
    if (fresh < 0) {
        ::close(target);
        return false;
    }
    m_fd = fresh;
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
    const bool ok = CopyOverInPlace(m_fd, m_targetFd, m_target);
    if (!ok) m_noted = true;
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
    if (m_failed || RefusedByWhatIsThere()) {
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
    ForgetWorkingFile(m_tempPath);
    m_committed = true;
    m_tempPath.clear();
    return true;
}

bool AtomicSaveFile::WriteKeptInPlace() {
    const int target = OpenTargetInPlace(m_target);
    if (target < 0) return false;
    const int fresh = ::open(m_tempPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    bool ok = fresh >= 0 && CopyOverInPlace(fresh, target, m_target);
    if (fresh >= 0) ::close(fresh);
    const bool closed = ::close(target) == 0;
    if (ok && !closed) NoteFileError(errno, m_target, true);
    m_noted = m_noted || !ok || !closed;
    ok = ok && closed;
    RemoveWorkingFile(m_tempPath);
    m_tempPath.clear();
    m_committed = ok;
    m_failed = !ok;
    return ok;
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
