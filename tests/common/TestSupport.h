#pragma once
// Small helpers shared by the test executables.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvtest {

// A fresh empty folder, removed with everything in it when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Makes a folder, and the files of it named, read-only for everyone while the object lives, root
// included: a normal user loses the write rights on them; root (as CI runs) gets the folder bound
// read-only onto itself in a private mount namespace of the calling thread, so the file system
// refuses every change in it. ok() is false (errno says why) when neither could be done.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& files = {});
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool ok() const { return m_ok; }

private:
    std::filesystem::path m_folder;
    std::vector<std::pair<std::filesystem::path, std::filesystem::perms>> m_restore;
    int m_nFormerMounts = -1;  // the thread's mount namespace before, gone back to at the end
    bool m_mounted = false;
    bool m_ok = false;
};

std::vector<uint8_t> ReadAll(const std::filesystem::path& file);
void WriteAll(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
void WriteText(const std::filesystem::path& file, const std::string& text);

// What another program does to a file while a question about it is open: puts another file
// with `otherContent` at its name, makes it read-only (0444), removes it, or puts a folder there.
// False, with errno, when it could not.
enum class Meanwhile { replaced, madeReadOnly, removed, becameFolder };
inline constexpr Meanwhile kEveryMeanwhile[] = {Meanwhile::replaced, Meanwhile::madeReadOnly, Meanwhile::removed,
                                                Meanwhile::becameFolder};
const char* MeanwhileName(Meanwhile meanwhile);
bool ActMeanwhile(Meanwhile meanwhile, const std::filesystem::path& file, const std::string& otherContent);

// tests/data/<name>
std::filesystem::path DataFile(const std::string& name);

// Runs `work` in a child process (as another instance of the program runs), which ends with what
// it returns; the child's id.
int StartChild(const std::function<int()>& work);
// Waits until the child ends: its exit code, or 128 + the signal that ended it.
int ExitCodeOf(int pid);

// Runs a command line through the shell; returns its exit status and fills `output` with what it
// printed on standard output. Used to let independent tools (Pillow, ImageMagick, icotool) judge
// files the program wrote.
int RunCommand(const std::string& commandLine, std::string* output = nullptr);

// True when the program is on PATH (e.g. "convert", "icotool").
bool HasProgram(const std::string& name);

// The interpreter the tests' helper servers and readers run on, chosen by the build.
inline constexpr const char* kPython3 = ORV_TEST_PYTHON3;

// A python3 that has Pillow, or empty when none is installed.
std::string PythonWithPillow();

// Pixels an independent reader printed as "width height rrggbbaa..." (the RGBA bytes in one hex
// string, top row first).
struct PixelDump {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[4 * (static_cast<size_t>(y) * width + x)]; }
};
// Runs `commandLine` and reads its dump; false when it failed or printed something else, with
// what it printed in `output`.
bool RunPixelDump(const std::string& commandLine, PixelDump& dump, std::string* output);

// The page count of a PDF as its page tree says (/Root, its /Pages, their /Count), read by a
// small python3 reader independent of the writer; -1 when it cannot be read.
int PdfPageCount(const std::filesystem::path& path);

}  // namespace orvtest
