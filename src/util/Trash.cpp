#include "util/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "util/FileUtils.h"

namespace {

constexpr const char kInfoSuffix[] = ".trashinfo";
constexpr size_t kNameMax = NAME_MAX;
// Names tried before the trash counts as unwritable: "name", "name.2" ... "name.1000".
constexpr int kMaxAttempts = 1000;

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return path;
    return std::string(buffer) + "/" + path;
}

// Folders made for the trash by one call, taken away again (when still empty) if it fails.
class MadeFolders {
public:
    ~MadeFolders() {
        if (m_bKeep) return;
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) ::rmdir(it->c_str());
    }
    void Keep() { m_bKeep = true; }
    // `followLink`: a link to a folder counts as the folder (the home trash, which users and the
    // desktop's tools keep as a link to a folder elsewhere).
    bool Make(const std::string& folder, bool followLink = false) {
        if (::mkdir(folder.c_str(), 0700) == 0) {
            m_made.push_back(folder);
            return true;
        }
        const int error = errno;
        if (error != EEXIST) return false;
        struct stat st {};
        const int found = followLink ? ::stat(folder.c_str(), &st) : ::lstat(folder.c_str(), &st);
        if (found == 0 && S_ISDIR(st.st_mode)) return true;
        // A link that leads nowhere says why; anything else there is no folder.
        if (found == 0 || !followLink) errno = ENOTDIR;
        return false;
    }

private:
    std::vector<std::string> m_made;
    bool m_bKeep = false;
};

// The real path of a folder (links resolved); empty when it cannot be resolved.
std::string RealFolder(const std::string& folder) {
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real) return {};
    std::string out(real);
    std::free(real);
    return out;
}

// `path` is `folder`, lies in it or holds it.
bool Overlaps(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    const auto under = [](const std::string& inner, const std::string& outer) {
        return inner == outer || (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
                                  (outer == "/" || inner[outer.size()] == '/'));
    };
    return under(path, folder) || under(folder, path);
}

std::string HomeTrash() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return WithoutTrailingSlashes(data) + "/Trash";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') return {};
    return WithoutTrailingSlashes(home) + "/.local/share/Trash";
}

// The top folder of the volume that holds `folder`: the last parent on the same device.
std::string VolumeTop(const std::string& folder, dev_t device) {
    std::string top = folder;
    while (top != "/") {
        const std::string up = ParentOf(top);
        struct stat st {};
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
        top = up;
    }
    return top;
}

// The trash of another volume: "$top/.Trash/$uid" when the administrator made ".Trash" (a real
// folder with the sticky bit), else "$top/.Trash-$uid", ours alone.
std::string VolumeTrash(const std::string& top, MadeFolders& made) {
    const std::string uid = std::to_string(::getuid());
    const std::string base = top == "/" ? std::string() : top;
    struct stat st {};
    const std::string shared = base + "/.Trash";
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const std::string mine = shared + "/" + uid;
        if (made.Make(mine)) return mine;
    }
    const std::string own = base + "/.Trash-" + uid;
    if (!made.Make(own)) return {};
    if (::lstat(own.c_str(), &st) != 0 || st.st_uid != ::getuid()) {
        errno = EACCES;
        return {};
    }
    return own;
}

// The trash folders the desktop keeps for the volume whose top is `top`.
std::vector<std::string> VolumeTrashFolders(const std::string& top) {
    const std::string base = top == "/" ? std::string() : top;
    return {base + "/.Trash", base + "/.Trash-" + std::to_string(::getuid())};
}

// The device of the nearest folder of `path` that exists (the volume a folder made there would
// be on).
bool DeviceOfNearest(std::string path, dev_t& device) {
    for (;;) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            device = st.st_dev;
            return true;
        }
        if (path == "/" || path.empty()) return false;
        path = ParentOf(path);
    }
}

std::string PercentEncoded(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::strchr("/-._~", c) != nullptr) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

TrashResult Fail(TrashResult result, int code, int* error) {
    if (error) *error = code;
    return result;
}

}  // namespace

bool TrashCanHoldName(const std::string& name) { return name.size() + std::strlen(kInfoSuffix) <= kNameMax; }

TrashResult MoveToTrash(const std::string& given, int* error) {
    if (error) *error = 0;
    const std::string path = WithoutTrailingSlashes(Absolute(given));
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0)
        return errno == ENOENT || errno == ENOTDIR ? TrashResult::Gone : Fail(TrashResult::Failed, errno, error);
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..") return Fail(TrashResult::Failed, EINVAL, error);
    if (!TrashCanHoldName(name)) return Fail(TrashResult::NameTooLong, ENAMETOOLONG, error);

    // The folder as it really is: a link to a folder on another volume leads to that volume's trash.
    const std::string folder = RealFolder(ParentOf(path));
    if (folder.empty()) {
        const int cause = errno;
        return cause == ENOENT || cause == ENOTDIR ? TrashResult::Gone : Fail(TrashResult::Failed, cause, error);
    }
    const std::string real = (folder == "/" ? std::string() : folder) + "/" + name;
    struct stat parent {};
    if (::stat(folder.c_str(), &parent) != 0) return Fail(TrashResult::Failed, errno, error);

    // The home trash serves its own volume; another volume has a trash at its top. Neither takes
    // itself, its folders or a folder that holds it.
    std::string trash = HomeTrash();
    std::string homeTrash = RealFolder(trash);
    if (homeTrash.empty()) homeTrash = trash;
    const std::string top = VolumeTop(folder, parent.st_dev);
    std::vector<std::string> trashes = VolumeTrashFolders(top);
    trashes.push_back(homeTrash);
    for (const std::string& t : trashes)
        if (Overlaps(real, t)) return Fail(TrashResult::IsTrash, EINVAL, error);

    MadeFolders made;
    std::string shownPath = real;
    dev_t homeDevice = 0;
    if (!trash.empty() && DeviceOfNearest(trash, homeDevice) && homeDevice == parent.st_dev) {
        // Made where the desktop looks for it, or reported: never another volume's instead.
        // A parent that cannot be made fails the trash's own folder next, which says why.
        (void)CreateFolderPath(ParentOf(trash));
        if (!made.Make(trash, true)) return Fail(TrashResult::NoTrash, errno ? errno : EACCES, error);
    } else {
        trash = VolumeTrash(top, made);
        if (trash.empty()) return Fail(TrashResult::NoTrash, errno ? errno : EACCES, error);
        // A volume's trash names its entries from the top of the volume.
        if (top != "/") shownPath = real.substr(top.size() + 1);
    }
    const std::string files = trash + "/files", info = trash + "/info";
    if (!made.Make(files) || !made.Make(info)) return Fail(TrashResult::NoTrash, errno ? errno : EACCES, error);

    // The information file is made first, exclusively: it reserves the name in the trash.
    const std::string record = "[Trash Info]\nPath=" + PercentEncoded(shownPath) + "\nDeletionDate=" + NowText() + "\n";
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const std::string trashed = attempt == 1 ? name : name + "." + std::to_string(attempt);
        if (!TrashCanHoldName(trashed)) return Fail(TrashResult::NameTooLong, ENAMETOOLONG, error);
        const std::string infoPath = info + "/" + trashed + kInfoSuffix;
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            if (errno == ENAMETOOLONG) return Fail(TrashResult::NameTooLong, errno, error);
            return Fail(TrashResult::NoTrash, errno, error);
        }
        const bool written = WriteAll(fd, record);
        const int writeError = errno;
        ::close(fd);
        if (!written) {
            ::unlink(infoPath.c_str());
            return Fail(TrashResult::NoTrash, writeError ? writeError : EIO, error);
        }
        if (MoveFileNoReplace(path, files + "/" + trashed)) {
            made.Keep();
            return TrashResult::Trashed;
        }
        const int moveError = errno;
        ::unlink(infoPath.c_str());
        if (moveError == EEXIST) continue;  // an entry of that name in "files" without its record
        struct stat again {};
        if (::lstat(path.c_str(), &again) != 0 && (errno == ENOENT || errno == ENOTDIR)) return TrashResult::Gone;
        // Another volume than the trash's: the trash cannot take it without a copy.
        return Fail(moveError == EXDEV ? TrashResult::NoTrash : TrashResult::Failed, moveError, error);
    }
    return Fail(TrashResult::NoTrash, EEXIST, error);
}
