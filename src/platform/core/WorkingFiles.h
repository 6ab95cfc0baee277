#pragma once
// The files a save makes besides the one it writes, and what a run killed in the middle of a save
// leaves of them. Each run lists its working files, and the old content of each file it writes in
// place, in a note of its own in the profile's folder (locked while it runs); the next start reads
// the notes of runs that ended without removing them, puts each old content back over a file that
// was cut, and removes the working files.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace orv {

struct WorkingFile {
    int fd = -1;  // open for reading and writing; -1 (errno set) when none could be made
    std::filesystem::path path;
};
// A new working file in `folder` under a hidden name beside `fileName`, made exclusively and never
// through a link, with `mode` (less the umask), listed in this run's note while it lives.
WorkingFile MakeWorkingFile(const std::filesystem::path& folder, std::string_view fileName, mode_t mode);
// Removes a working file: its name, and its line in the note.
void RemoveWorkingFile(const std::filesystem::path& file);
// A working file that was put in place no longer is one.
void ForgetWorkingFile(const std::filesystem::path& file);

// The folder that holds this run's note, where a save keeps what it cannot keep beside its file
// (a folder that takes no new file), made when asked for. Empty when this run keeps no notes.
std::filesystem::path NotesFolder();

// A write over `target` in place is about to begin: `oldContent` (a working file, on the disk)
// holds what the file held, and the new content is `newSize` bytes (-1 once the old content is
// being put back). Until EndWriteInPlace, the next start puts the old content back over a file
// that a kill left neither old nor new. A run whose note cannot be written (a profile on a full or
// read-only disk) saves all the same: the old content's file still outlives it.
void NoteWriteInPlace(const std::filesystem::path& target, const std::filesystem::path& oldContent, int64_t newSize);
// The write in place ended (written, or the old content put back): the old content's file is
// removed, with every earlier one of the same target.
void EndWriteInPlace(const std::filesystem::path& oldContent);

// The old content of a file a killed save left cut, which the start could not put back.
struct OldContentKept {
    std::filesystem::path file;    // the file that was being written
    std::filesystem::path keptAt;  // where its old content is
};
// Called at start with the profile's folder for notes: settles what the notes of runs that ended
// without removing them list, then keeps this run's notes there.
[[nodiscard]] std::vector<OldContentKept> KeepWorkingFileNotesIn(const std::filesystem::path& folder);

// Writes all n bytes (errno set when that is not possible).
bool WriteFully(int fd, const void* data, size_t n);
// Copies everything `from` holds (from its start) to `to` at its current offset.
bool CopyFileContent(int from, int to);

// Runs at each point of a save where a kill can come (tests end the process there). Empty: nothing.
void SetSaveStepHook(std::function<void()> hook);
void SaveStep();

}  // namespace orv
