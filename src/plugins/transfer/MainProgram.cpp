#include "plugins/transfer/MainProgram.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "util/TempFiles.h"

namespace {

constexpr const char* kProgramName = "Orvanet";
// The running program answers on a socket named after its window class.
constexpr const char* kWindowClass = "VTOrvanetClass";

bool IsProgramFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool FindMainProgram(bool& running, std::string& programPath) {
    running = false;
    programPath.clear();
    std::string folder;
    if (GetTempFolder(folder)) {
        const std::string socketPath = folder + kWindowClass;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socketPath.size() < sizeof address.sun_path) {
            std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd >= 0) {
                running = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
                ::close(fd);
            }
        }
    }
    if (running) return true;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        // Only absolute folders: a relative one would depend on the host's working folder.
        if (dir.empty() || dir[0] != '/') continue;
        const std::string candidate = dir + "/" + kProgramName;
        if (IsProgramFile(candidate)) {
            programPath = candidate;
            return true;
        }
    }
    return false;
}

bool StartMainProgram(const std::string& programPath, const std::string& file, int& error) {
    // Prepared before forking: the child only calls what is safe there.
    std::string program = programPath;
    std::string argument = file;
    char* argv[] = {program.data(), argument.data(), nullptr};
    // The grandchild writes the reason of a failed exec into a pipe that a successful exec closes.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        // A grandchild runs the program, so the host never has to reap it.
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            ::execv(argv[0], argv);
            const int why = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &why, sizeof why);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int why = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &why, sizeof why);
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe ends when the program runs (its exec closed it) or with the reason it did not.
    int why = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &why, sizeof why);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof why)) {
        error = why ? why : ENOEXEC;
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = ECHILD;
        return false;
    }
    error = 0;
    return true;
}

std::string StartFailureMessage(const std::string& programPath, int error) {
    return "Unable to start Vantrel Orvanet (" + programPath + "): " + std::strerror(error) + ".\nTransfer Aborted.";
}
