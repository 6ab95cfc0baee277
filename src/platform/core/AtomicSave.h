#pragma once
// Saving without harming the old file, and keeping what the file is: the bytes go to a new
// working file in the target's folder, which is given the target's owner, group, mode, access list
// and attributes and renamed over the target only when everything was written. Until Commit
// succeeds the target is untouched; a writer destroyed without Commit removes its working file.
// Through a symbolic link the file it points to is written and the link stays. Where a rename
// would change what the file is (it has other names, hard links; its owner, group or an attribute
// cannot be given to a new file; the folder refuses the rename, as a shared sticky one does) while
// the file itself takes writes, it is written in place: the whole new content is written to a
// working file first, then the old content is kept in another on the disk and noted
// (WorkingFiles.h), and only then is the new content copied over the file. A copy cut short puts
// the old content back with its old time; a kill during it leaves the next start to do that (a
// file whose old content cannot be kept is not written at all; one with other names that takes
// no writes is refused). A folder found at the name when the file is put in place, or a file made
// read-only since the save began, is refused and noted in words. Failures are noted under the
// name the save was given (a link's, not its file's).

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <span>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/core/WorkingFiles.h"

namespace orv {

class AtomicSaveFile {
public:
    // Creates the working file (exclusively, never through a link) beside the file `target` is or
    // points to. IsOpen() tells whether that worked. An existing target's owner, group and
    // permissions are carried over.
    explicit AtomicSaveFile(const std::filesystem::path& target);
    ~AtomicSaveFile();
    AtomicSaveFile(const AtomicSaveFile&) = delete;
    AtomicSaveFile& operator=(const AtomicSaveFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The temporary file's descriptor, for code that writes itself (-1 when not open).
    int Fd() const { return m_fd; }
    // The working file that holds the new content.
    const std::filesystem::path& TempPath() const { return m_tempPath; }
    // Whether Commit copies the new content over the file in place rather than renaming it there.
    bool WritesInPlace() const { return m_targetFd >= 0; }

    // Writes all n bytes; false (and the save marked failed) when that is not possible.
    [[nodiscard]] bool Write(const void* data, size_t n);
    // Marks the save failed, for writers that use Fd() directly (errno tells why).
    void MarkFailed();

    // Waits until what was written is on the disk, so that several saves can wait side by side;
    // Commit then has no wait of its own left unless more was written since through Write (a
    // writer that uses Fd() syncs after its last write). It may run on another thread than the
    // save's (one at a time); Commit reports its failure.
    bool Sync();
    // Sync for many saves at once: one wait for the whole disk where the saves share one (their
    // writes go out together), else each in turn. Saves that failed are left to their Commit.
    static void SyncAll(std::span<AtomicSaveFile* const> saves);

    // Closes the temporary file and renames it over the target. False when any write failed, the
    // file could not be closed or the rename failed; the target is then as it was (a save in
    // place that could not put the old content back notes that the file was written in part).
    [[nodiscard]] bool Commit();
    // Commit for a file made where there was none when the save began: it is put at the name
    // without waiting for the disk, since a machine that stops first loses nothing the user had
    // (many-file exports spent most of their time in those waits). A file that appeared at the
    // name meanwhile is replaced only as Commit replaces it, after the wait.
    [[nodiscard]] bool CommitNew();
    // The target was there when the save began (Commit then waits for the disk before replacing it).
    bool ReplacesAFile() const { return m_targetExisted; }

private:
    // What the target was when the save began, to tell whether another program wrote or
    // replaced it while the new content was being written.
    struct TargetSeen {
        bool exists = false;
        uint64_t device = 0, inode = 0;
        int64_t size = 0;
        mode_t mode = 0;
        timespec modified{}, changed{};
    };
    static TargetSeen LookAt(const std::filesystem::path& target);
    bool ChangedMeanwhile() const;
    bool RefusedByWhatIsThere();
    bool KeepForTheUser();
    void Discard();
    bool OpenInPlace();
    bool WriteKeptInPlace();
    void Fail(int err);

    std::filesystem::path m_name;    // as the save was given it
    std::filesystem::path m_target;  // the file it names, through links
    std::filesystem::path m_tempPath;
    int m_fd = -1;
    int m_targetFd = -1;  // a save in place: the target, open for writing
    bool m_failed = false;
    bool m_committed = false;
    bool m_noted = false;
    bool m_synced = false;
    int m_syncError = 0;
    bool m_targetExisted = false;
    TargetSeen m_seen;
};

// While one lives on a thread, the saves of that thread look at their target again as they put
// the new file in place (as GIO's replace does with an entity tag): a file another program wrote
// or replaced since the save began is not written over. The new content is then kept beside it,
// under the working file's hidden name, and the note of the refusal (LastFileError) names both,
// so that the user can be asked (PutKeptSaveInPlace); the asking code removes it otherwise.
// A file that is gone meanwhile is simply made again.
class GuardAgainstChangesMeanwhile {
public:
    GuardAgainstChangesMeanwhile();
    ~GuardAgainstChangesMeanwhile();
    GuardAgainstChangesMeanwhile(const GuardAgainstChangesMeanwhile&) = delete;
    GuardAgainstChangesMeanwhile& operator=(const GuardAgainstChangesMeanwhile&) = delete;

private:
    bool m_saved;
};

// A finished working file put at `target` (through links, to the file they point to): the kept
// file of a refused save put in place after all (the user's Yes), or a file another writer made
// beside it. In place where a
// rename would change what the file is: false, with the cause noted, when it cannot be (the kept
// file is then removed).
[[nodiscard]] bool PutKeptSaveInPlace(const std::filesystem::path& kept, const std::filesystem::path& target);
// The kept file of a refused save that the user did not want.
void DiscardKeptSave(const std::filesystem::path& kept);

// Runs on the saving thread right before a guarded save looks at its target again: tests change
// the file there, as another program would while a long write goes on. Empty: nothing.
void SetBeforePutInPlaceHook(std::function<void(const std::filesystem::path& target)> hook);

// A file the user's Save does not write over but asks a new name for, as a read-only one: its
// mode gives no write to anyone (whoever runs the program, root included), or this user may not
// write it. False when nothing is there.
bool IsReadOnlyFile(const std::filesystem::path& file);
// How a save of a file the user does not name (swatches, file types) tells that it left such a
// file as it is.
inline constexpr const char* kReadOnlyRefusal = "it is read-only: it was not written over";

// Writes `bytes` through an AtomicSaveFile; through a symbolic link the file it points to is
// written, not the link. On failure the target is as it was and no temporary file is left.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes);

// The name template (for mkstemp or QTemporaryFile) of a hidden working file beside `fileName`:
// ".name.XXXXXX", or `shortForm` when that is longer than a folder takes a name.
std::string HiddenNameBeside(std::string_view fileName, std::string_view shortForm);
// One concrete such name, its X's random: any name a folder takes leaves room for it.
std::string TemporaryNameBeside(std::string_view fileName);

// Why the last file operation of this thread was refused, kept for the message that reports it:
// the system's error number, the file, whether it was a write, and whether the file was left
// written in part. A later note replaces an earlier one.
struct FileErrorNote {
    int error = 0;
    std::string path;
    bool writing = false;
    bool partlyWritten = false;
    // A guarded save refused because another program changed the file meanwhile; `keptPath`
    // holds what was to be written (empty when it could not be kept).
    bool changedMeanwhile = false;
    std::string keptPath;
    // Refused by what stood at the name when the file was to be put in place: a file made
    // read-only since the save began, or a folder.
    bool madeReadOnly = false;
    bool notAFile = false;
};
void NoteFileError(int error, const std::filesystem::path& path, bool writing, bool partlyWritten = false);
// The note, or one with error 0 when there is none.
const FileErrorNote& LastFileError();
void ClearFileError();
// Puts a note taken on another thread in place on this one (work run beside the window).
void SetFileErrorNote(const FileErrorNote& note);
// The system's words for an error number ("Permission denied").
std::string FileErrorWords(int error);
// Why a file was not written or read, in the words of its note: another program changed it
// meanwhile, it was made read-only meanwhile, a folder stands at its name, else the system's
// words for the error.
std::string FileRefusalWords(const FileErrorNote& note);

}  // namespace orv
