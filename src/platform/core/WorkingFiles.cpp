#include "platform/core/WorkingFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/core/AtomicSave.h"

namespace orv {

namespace {

std::function<void()> g_saveStep;

}  // namespace

bool WriteFully(int fd, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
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

namespace {

struct WriteInPlace {
    std::string target;
    int64_t newSize = 0;
};

// This run's note: its working files that have a name, and the old content of each file it
// writes in place. Entries end in NUL (names may hold any other byte): "W" and a working file's
// name; "R", the old content's file, the target and the new content's size. The note stands only
// while it lists something: a run that ends leaves nothing beside the profile.
struct WorkingFileNotes {
    std::mutex lock;
    int fd = -1;
    std::filesystem::path folder, file;
    pid_t owner = 0;  // a forked child's notes are its parent's: it keeps none
    std::set<std::string> names;
    std::map<std::string, WriteInPlace> inPlace;  // by the old content's file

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

    bool Rewrite() {
        if (names.empty() && inPlace.empty()) {
            Close();
            return true;
        }
        if (!Open()) return false;
        std::string text;
        for (const std::string& name : names) text += 'W' + name + '\0';
        for (const auto& [kept, write] : inPlace)
            text += 'R' + kept + '\0' + write.target + '\0' + std::to_string(write.newSize) + '\0';
        return ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
               ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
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

std::string ReadNote(int note) {
    std::string text;
    std::vector<char> buffer(1 << 14);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(note, buffer.data(), buffer.size(), at);
        if (got <= 0) break;
        text.append(buffer.data(), static_cast<size_t>(got));
        at += got;
    }
    return text;
}

// Whether two open files hold the same bytes.
bool SameContent(int a, int b) {
    struct stat sa {}, sb {};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
    std::vector<char> ba(1 << 16), bb(1 << 16);
    for (off_t at = 0; at < sa.st_size;) {
        const ssize_t ga = ::pread(a, ba.data(), ba.size(), at);
        if (ga <= 0 || ::pread(b, bb.data(), static_cast<size_t>(ga), at) != ga ||
            std::memcmp(ba.data(), bb.data(), static_cast<size_t>(ga)) != 0)
            return false;
        at += ga;
    }
    return true;
}

// Settles one write in place of a run that ended in the middle of it: the file is left as it is
// when it is whole (its new size reached, as the copy only appends, or its old content still
// there), else the old content is put back with its old time. True when the old content's file
// is no longer needed.
bool SettleWriteInPlace(const std::filesystem::path& kept, const std::filesystem::path& target, int64_t newSize) {
    const int old = ::open(kept.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (old < 0) return errno == ENOENT;  // nothing was kept yet: the file was not touched
    const int file = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat st {}, oldSt {};
    bool settled = false;
    if (file >= 0 && ::fstat(file, &st) == 0 && S_ISREG(st.st_mode) && ::fstat(old, &oldSt) == 0) {
        settled = st.st_size == newSize || SameContent(file, old);
        if (!settled && ::ftruncate(file, 0) == 0 && ::lseek(file, 0, SEEK_SET) == 0 && CopyFileContent(old, file) &&
            ::fsync(file) == 0) {
            const timespec times[2] = {{0, UTIME_OMIT}, oldSt.st_mtim};
            ::futimens(file, times);
            settled = true;
        }
    }
    if (file >= 0) ::close(file);
    ::close(old);
    return settled;
}

// Settles what a note of a run that ended lists: writes in place first, then the working files
// (only hidden plain files, which is all the saves make) save the old contents that stay.
void SettleNote(int note, std::vector<OldContentKept>& kept) {
    const std::string text = ReadNote(note);
    std::vector<std::string> fields;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::set<std::string> stay;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i].starts_with('R') || i + 2 >= fields.size()) continue;
        const std::filesystem::path old = fields[i].substr(1), target = fields[i + 1];
        const int64_t size = std::strtoll(fields[i + 2].c_str(), nullptr, 10);
        i += 2;
        if (SettleWriteInPlace(old, target, size)) continue;
        stay.insert(old.string());
        kept.push_back({target, old});
    }
    for (const std::string& field : fields) {
        if (!field.starts_with('W')) continue;
        const std::filesystem::path file = field.substr(1);
        struct stat st {};
        if (!stay.contains(file.string()) && file.filename().string().starts_with('.') &&
            ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(file.c_str());
    }
}

}  // namespace

WorkingFile MakeWorkingFile(const std::filesystem::path& folder, std::string_view fileName, mode_t mode) {
    WorkingFile made;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && made.fd < 0 && error == EEXIST; ++attempt) {
        std::filesystem::path candidate = folder / TemporaryNameBeside(fileName);
        made.fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (made.fd >= 0)
            made.path = std::move(candidate);
        else
            error = errno;
    }
    if (made.fd < 0) {
        errno = error;
        return made;
    }
    NoteWorkingFile(made.path);
    return made;
}

void RemoveWorkingFile(const std::filesystem::path& file) {
    ::unlink(file.c_str());
    ForgetWorkingFile(file);
}

void ForgetWorkingFile(const std::filesystem::path& file) {
    WorkingFileNotes& notes = Notes();
    const std::lock_guard hold(notes.lock);
    if (notes.Kept() && notes.names.erase(file.string()) > 0) notes.Rewrite();
}

std::filesystem::path NotesFolder() {
    WorkingFileNotes& notes = Notes();
    const std::lock_guard hold(notes.lock);
    if (!notes.Kept()) return {};
    std::error_code ec;
    std::filesystem::create_directories(notes.folder, ec);
    return notes.folder;
}

void NoteWriteInPlace(const std::filesystem::path& target, const std::filesystem::path& oldContent, int64_t newSize) {
    WorkingFileNotes& notes = Notes();
    const std::lock_guard hold(notes.lock);
    if (!notes.Kept()) return;
    notes.inPlace[oldContent.string()] = {target.string(), newSize};
    if (notes.Rewrite()) ::fsync(notes.fd);
}

void EndWriteInPlace(const std::filesystem::path& oldContent) {
    WorkingFileNotes& notes = Notes();
    const std::lock_guard hold(notes.lock);
    std::vector<std::string> ended{oldContent.string()};
    if (const auto it = notes.inPlace.find(oldContent.string()); it != notes.inPlace.end())
        for (const auto& [kept, write] : notes.inPlace)
            if (write.target == it->second.target && kept != it->first) ended.push_back(kept);
    for (const std::string& kept : ended) {
        ::unlink(kept.c_str());
        notes.inPlace.erase(kept);
        notes.names.erase(kept);
    }
    if (notes.Kept()) notes.Rewrite();
}

std::vector<OldContentKept> KeepWorkingFileNotesIn(const std::filesystem::path& folder) {
    std::vector<OldContentKept> kept;
    // Notes nobody holds locked are those of runs that ended: what they list is left over.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (!name.ends_with(".saving")) continue;
            const std::filesystem::path note = folder / name;
            const int fd = ::open(note.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd < 0) continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                SettleNote(fd, kept);
                ::unlink(note.c_str());
            }
            ::close(fd);
        }
        ::closedir(dir);
        ::rmdir(folder.c_str());
    }
    WorkingFileNotes& notes = Notes();
    const std::lock_guard hold(notes.lock);
    if (notes.Kept() && notes.folder == folder) return kept;
    if (notes.fd >= 0) {
        // Another folder from now on; a forked child leaves its parent's note as it is.
        if (notes.owner == ::getpid()) ::unlink(notes.file.c_str());
        ::close(notes.fd);
        notes.fd = -1;
    }
    notes.names.clear();
    notes.inPlace.clear();
    notes.folder = folder;
    notes.owner = ::getpid();
    return kept;
}

bool CopyFileContent(int from, int to) {
    std::vector<uint8_t> buffer(1 << 16);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!WriteFully(to, buffer.data(), static_cast<size_t>(got))) return false;
        at += got;
        SaveStep();
    }
}

void SetSaveStepHook(std::function<void()> hook) { g_saveStep = std::move(hook); }

void SaveStep() {
    if (g_saveStep) g_saveStep();
}

}  // namespace orv
