// The opens of this process pass through here: the executable's own open comes before the C
// library's for every caller, the program's and Qt's alike.
#undef _FORTIFY_SOURCE
#include "FileArrival.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <string>

#include <QFile>

namespace {

using OpenFunction = int (*)(const char*, int, ...);

std::mutex g_lock;
std::string g_path;
std::string g_content;
std::atomic<bool> g_armed{false};
std::atomic<bool> g_put{false};

void PutIfAsked(const char* path, OpenFunction next) {
    if (!g_armed.load()) return;
    std::string content;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        if (!g_armed.load() || g_path != path) return;
        g_armed = false;
        content = g_content;
    }
    const int file = next(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0) return;
    const bool written = ::write(file, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(file);
    g_put = written;
}

int OpenThrough(OpenFunction next, const char* path, int flags, va_list args) {
    const bool hasMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    const mode_t mode = hasMode ? va_arg(args, mode_t) : 0;
    PutIfAsked(path, next);
    return next(path, flags, mode);
}

OpenFunction Next(const char* name) { return reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, name)); }

}  // namespace

extern "C" __attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
    static const OpenFunction next = Next("open");
    va_list args;
    va_start(args, flags);
    const int file = OpenThrough(next, path, flags, args);
    va_end(args);
    return file;
}

// The same call under its large-file name (one function in the C library of 64-bit systems).
extern "C" __attribute__((visibility("default"), alias("open"))) int open64(const char* path, int flags, ...);

void PutFileAtNextOpen(const QString& path, const QByteArray& content) {
    const std::lock_guard<std::mutex> hold(g_lock);
    g_path = QFile::encodeName(path).toStdString();
    g_content = content.toStdString();
    g_put = false;
    g_armed = true;
}

bool FilePutAtOpen() { return g_put.load(); }
