#include "plugins/transfer/MainProgram.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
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

bool StartMainProgram(const std::string& programPath, const std::string& file) {
    // Prepared before forking: the child only calls what is safe there.
    std::string program = programPath;
    std::string argument = file;
    char* argv[] = {program.data(), argument.data(), nullptr};
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // A grandchild runs the program, so the host never has to reap it.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
