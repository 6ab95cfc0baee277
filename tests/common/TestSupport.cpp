/*
 * Gives tests scratch folders, write-protected folders, outside changes to a file, child processes
 * and the output of shell commands. The two folder classes undo their work in their destructors,
 * so a ReadOnlyFolder inside a TempDir has to be declared after it and go first, or the removal
 * meets a folder that refuses changes. Reading a PDF, reading pixels and looking for programs go
 * through RunCommand, whose exit status decides whether the output is looked at. A child begun
 * with StartChild is collected with ExitCodeOf.
 */
#include "common/TestSupport.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sched.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvtest {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("orvtest-" + std::to_string(rd()) + std::to_string(attempt));
        std::error_code ec;
        // False also when the name already exists, so a folder left by another run is never taken
        // over; the next attempt draws a new name.
        if (std::filesystem::create_directory(candidate, ec)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary test folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken the write right from the folder itself, which would keep its entries
    // from being removed. The error_code forms keep the destructor from throwing.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

ReadOnlyFolder::ReadOnlyFolder(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& files)
    : m_folder(folder) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) {
        // The files first: a folder without its write right still lets them change mode.
        m_ok = true;
        for (const fs::path& entry : files) {
            std::error_code ec;
            m_restore.emplace_back(entry, fs::status(entry, ec).permissions());
            fs::permissions(entry, fs::perms::owner_read, ec);
            m_ok = m_ok && !ec;
        }
        std::error_code ec;
        m_restore.emplace_back(folder, fs::status(folder, ec).permissions());
        // The right to enter stays, so files can still be opened by name, but none can be created,
        // renamed or removed.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec, ec);
        m_ok = m_ok && !ec;
        return;
    }
    // Only this thread moves to the private namespace: it goes back at the end, so that what later
    // tests mount is seen by it and by the threads it starts.
    m_nFormerMounts = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (m_nFormerMounts < 0) return;
    // Without MS_PRIVATE the mounts below could spread back to the namespace the thread came from.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    // Set before the remount, so that the destructor releases the bind even when the next step
    // fails.
    m_mounted = true;
    // The first bind does not take the read-only flag; it needs this second call.
    m_ok = ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // Before going back: the mount exists only in the private namespace.
    if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    if (m_nFormerMounts >= 0) {
        ::setns(m_nFormerMounts, CLONE_NEWNS);
        ::close(m_nFormerMounts);
    }
    // Backwards, so the folder, stored last, gets its rights back before its files.
    for (auto it = m_restore.rbegin(); it != m_restore.rend(); ++it) {
        std::error_code ec;
        std::filesystem::permissions(it->first, it->second, ec);
    }
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

const char* MeanwhileName(Meanwhile meanwhile) {
    switch (meanwhile) {
        case Meanwhile::replaced: return "replaced";
        case Meanwhile::madeReadOnly: return "made read-only";
        case Meanwhile::removed: return "removed";
        case Meanwhile::becameFolder: return "became a folder";
    }
    return "";
}

bool ActMeanwhile(Meanwhile meanwhile, const std::filesystem::path& file, const std::string& otherContent) {
    switch (meanwhile) {
        case Meanwhile::replaced: {
            // Another file renamed over it, as programs that save safely do.
            const std::filesystem::path beside = file.string() + ".new";
            WriteText(beside, otherContent);
            return ::rename(beside.c_str(), file.c_str()) == 0;
        }
        case Meanwhile::madeReadOnly: return ::chmod(file.c_str(), 0444) == 0;
        case Meanwhile::removed: return ::unlink(file.c_str()) == 0;
        // mkdir cannot replace a file, so the file goes first; if mkdir then fails, nothing is
        // left at the name.
        case Meanwhile::becameFolder: return ::unlink(file.c_str()) == 0 && ::mkdir(file.c_str(), 0755) == 0;
    }
    return false;
}

std::filesystem::path DataFile(const std::string& name) {
    return std::filesystem::path(ORV_TEST_DATA_DIR) / name;
}

// -1 stands for a shell that could not be started or was ended by a signal; a command the shell
// cannot find gives 127.
int RunCommand(const std::string& commandLine, std::string* output) {
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer{};
    std::string text;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
    int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HasProgram(const std::string& name) {
    return RunCommand("command -v " + name + " >/dev/null 2>&1") == 0;
}

std::string PythonWithPillow() {
    // Debian's python3 carries python3-pil; a python3 earlier on PATH may not.
    for (const char* py : {kPython3, "python3"}) {
        if (RunCommand(std::string(py) + " -c 'import PIL' >/dev/null 2>&1") == 0) return py;
    }
    return {};
}

bool RunPixelDump(const std::string& commandLine, PixelDump& dump, std::string* output) {
    std::string out;
    const int status = RunCommand(commandLine, &out);
    if (output) *output = out;
    if (status != 0) return false;
    std::istringstream in(out);
    std::string hex;
    // Eight hex digits for each pixel: a 2 x 1 image needs 16, which become 8 bytes.
    if (!(in >> dump.width >> dump.height >> hex) || dump.width <= 0 || dump.height <= 0 ||
        hex.size() != 8 * static_cast<size_t>(dump.width) * dump.height)
        return false;
    dump.rgba.resize(hex.size() / 2);
    for (size_t i = 0; i < dump.rgba.size(); ++i)
        dump.rgba[i] = static_cast<uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return true;
}

int PdfPageCount(const std::filesystem::path& path) {
    // The last /Root counts, since an updated PDF appends a newer trailer. The look-behind keeps
    // object 2 from matching inside "12 0 obj".
    static const char* kReader = R"(
import re, sys
data = open(sys.argv[1], 'rb').read()
def obj(n):
    return re.search(rb'(?<![0-9])%d 0 obj(.*?)endobj' % n, data, re.S).group(1)
root = int(re.findall(rb'/Root\s+(\d+)\s+0\s+R', data)[-1])
pages = int(re.search(rb'/Pages\s+(\d+)\s+0\s+R', obj(root)).group(1))
print(int(re.search(rb'/Count\s+(\d+)', obj(pages)).group(1)))
)";
    std::string quoted = "'";
    // A quote in the path closes the string, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    for (const char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    std::string output;
    // The quoted end word keeps the shell from expanding anything in the script, which python
    // reads from standard input.
    if (RunCommand(std::string(kPython3) + " - " + quoted + " <<'ORV_PDF_READER'" + kReader + "ORV_PDF_READER\n", &output) != 0) return -1;
    try {
        return std::stoi(output);
    } catch (const std::exception&) {
        return -1;
    }
}

int StartChild(const std::function<int()>& work) {
    const pid_t pid = ::fork();
    // _Exit skips exit handlers and static destructors, and keeps the child from flushing output
    // buffers copied from the parent.
    if (pid == 0) std::_Exit(work());
    return pid;
}

int ExitCodeOf(int pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace orvtest
