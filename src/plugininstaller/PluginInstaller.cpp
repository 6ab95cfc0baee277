#include "plugininstaller/PluginInstaller.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/AtomicSave.h"
#include "util/BinaryIo.h"
#include "util/Vtzb.h"

namespace {

// A payload larger than this is not one of ours (the plug-ins are well below a megabyte).
constexpr off_t kMaxPayloadBytes = 128 * 1024 * 1024;

constexpr std::array<std::string_view, 2> kPluginNames = {"ExportToOrvanet.aip", "ExportToOrvanet.8be"};

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    void Reset(int fd = -1) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    int Release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

bool IsOwnedPrivately(const struct stat& st, uid_t owner) {
    return st.st_uid == owner && (st.st_mode & 077) == 0;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string_view LastComponent(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

constexpr std::string_view kVantrelFolder = "Vantrel";

// "\"path\": why" for a refusal, the system's words for an error number.
std::string CauseOf(const std::string& path, std::string_view why) { return "\"" + path + "\": " + std::string(why); }
std::string CauseOf(const std::string& path, int error) { return CauseOf(path, std::strerror(error)); }

// Writes the plug-in through the program's save into the folder as it was opened (named by its
// descriptor, so that a root run reaches it through no link on the way): a new plug-in gets the
// mode the umask gives, an old one keeps its mode, owner, group, other names and access list, and
// a failed write leaves it as it was. Empty, or the words of what stopped it.
std::string WritePluginFile(int folderFd, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path target = "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
    orv::ClearFileError();
    if (orv::WriteFileAtomically(target, bytes)) return {};
    const orv::FileErrorNote& note = orv::LastFileError();
    return note.error ? orv::FileRefusalWords(note) : orv::FileErrorWords(EIO);
}

// Removes the folders a failed run made, innermost first; one that holds something stays.
void RemoveMadeFolders(const std::vector<std::string>& made) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
}

}  // namespace

std::string_view GetHostwireMessage(int id) {
    switch (id) {
    case kMsgCannotCreateFolder:
        return "Unable to create destination folder. Aborting plugin installation.";
    case kMsgCannotLoadData:
        return "Unable to load data. Aborting plugin installation.";
    case kMsgCannotCopy:
        return "Unable to copy the plugin file. Aborting plugin installation.";
    case kMsgPluginInUse:
        return "Unable to copy the plugin file to the destination folder. Be sure that the application "
               "using the plugin is not running in background and try again.";
    case kMsgInstalled:
        return "Congratulations! The plug-in has been sucessfully installed. You must restart the host "
               "application (if started) in order to activate the plug-in. See help for more info on how to "
               "use the plug-in filter.";
    case kMsgRootPluginFoldersOnly:
        return "Unable to install the plug-in into this folder: as root, plug-ins are installed only into a "
               "Plug-ins folder. Aborting plugin installation.";
    case kMsgPluginNotWritable:
        return "Unable to replace the plugin file: it may not be written (see its permissions). Aborting plugin "
               "installation.";
    default:
        return {};
    }
}

bool IsAcceptedPluginDestination(std::string_view destination) {
    if (destination.size() < 2 || destination.front() != '/') return false;
    for (unsigned char c : destination)
        if (c < 0x20 || c == 0x7F) return false;
    const size_t slash = destination.rfind('/');
    if (slash == 0) return false;  // a plug-in folder, not the root itself
    size_t start = 1;
    while (start <= slash) {
        const size_t end = destination.find('/', start);
        const std::string_view part = destination.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    const std::string_view name = destination.substr(slash + 1);
    for (std::string_view allowed : kPluginNames)
        if (name == allowed) return true;
    return false;
}

bool IsRootPluginFolder(std::string_view folder) {
    if (folder.size() < 2 || folder.front() != '/') return false;
    if (LastComponent(folder) == kVantrelFolder) folder = folder.substr(0, folder.size() - kVantrelFolder.size() - 1);
    const std::string_view last = LastComponent(folder);
    return EqualsNoCase(last, "Plug-ins") || EqualsNoCase(last, "plugins");
}

int OpenFolderNoFollow(const std::string& path, size_t createFrom, std::vector<std::string>* made) {
    if (path.empty() || path.front() != '/') return -1;
    Fd current(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    size_t index = 0;
    for (size_t start = 1; current.Valid() && start < path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        if (part == "." || part == "..") return -1;
        constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(current.Get(), part.c_str(), kFlags);
        if (next < 0 && errno == ENOENT && index >= createFrom) {
            if (::mkdirat(current.Get(), part.c_str(), 0755) == 0) {
                if (made) made->push_back(path.substr(0, end));
            } else if (errno != EEXIST) {
                return -1;
            }
            next = ::openat(current.Get(), part.c_str(), kFlags);
        }
        current.Reset(next);
        ++index;
    }
    return current.Release();
}

bool IsPrivateFolder(const std::string& folder, uid_t owner) {
    Fd fd(OpenFolderNoFollow(folder));
    struct stat st {};
    return fd.Valid() && ::fstat(fd.Get(), &st) == 0 && S_ISDIR(st.st_mode) && IsOwnedPrivately(st, owner);
}

std::optional<std::vector<uint8_t>> LoadPluginPayload(const std::string& folder, uid_t owner) {
    Fd folderFd(OpenFolderNoFollow(folder));
    struct stat st {};
    if (!folderFd.Valid() || ::fstat(folderFd.Get(), &st) != 0 || !IsOwnedPrivately(st, owner)) return std::nullopt;
    // Non-blocking so that a planted pipe cannot stall the open.
    Fd fd(::openat(folderFd.Get(), kPluginPayloadName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        // A link (or anything else) in our private folder under the payload's name goes too.
        if (errno != ENOENT) ::unlinkat(folderFd.Get(), kPluginPayloadName, 0);
        return std::nullopt;
    }
    std::vector<uint8_t> packed;
    bool ok = ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == owner &&
              st.st_size <= kMaxPayloadBytes;
    if (ok) {
        packed.resize(static_cast<size_t>(st.st_size));
        ok = ReadFileExact(fd.Get(), packed.data(), packed.size());
    }
    fd.Reset();
    ::unlinkat(folderFd.Get(), kPluginPayloadName, 0);
    if (!ok) return std::nullopt;
    // A payload of nothing is no plug-in: it would replace one with an empty file.
    std::optional<std::vector<uint8_t>> plugin = UncompressVtzb(packed.data(), packed.size());
    if (!plugin || plugin->empty()) return std::nullopt;
    return plugin;
}

namespace {

// The words for a part of a folder's path that exists and is no folder.
std::string NotAFolderCause(const std::string& prefix, const struct stat& st) {
    return "\"" + prefix + "\": " + (S_ISREG(st.st_mode) ? "it is a file, not a folder" : "it is not a folder");
}

// Why a folder could not be reached: the first part of its path that is no folder, else the
// system's words.
std::string FolderCause(const std::string& folder, int error) {
    if (error == ENOTDIR)
        for (size_t i = 1; i <= folder.size(); ++i) {
            if (i < folder.size() && folder[i] != '/') continue;
            const std::string prefix = folder.substr(0, i);
            struct stat st {};
            if (::lstat(prefix.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))
                return NotAFolderCause(prefix, st);
        }
    return CauseOf(folder, error);
}

}  // namespace

bool CreateFolderLevels(const std::string& path, std::vector<std::string>* made, std::string* cause) {
    if (path.size() <= 2) return false;
    std::string folder = path;
    if (folder.back() == '/') folder.pop_back();
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '/') continue;
        const std::string prefix = folder.substr(0, i);
        struct stat st {};
        if (::stat(prefix.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            if (cause) *cause = NotAFolderCause(prefix, st);
            return false;
        }
        if (::mkdir(prefix.c_str(), 0755) == 0) {
            if (made) made->push_back(prefix);
        } else if (errno != EEXIST) {
            if (cause) *cause = CauseOf(prefix, errno);
            return false;
        }
    }
    return true;
}

int InstallPlugin(const std::string& ownFolder, const std::string& destination, uid_t owner,
                  CHostwireReporter& reporter, bool asRoot) {
    std::optional<std::vector<uint8_t>> plugin = LoadPluginPayload(ownFolder, owner);
    if (!plugin) {
        reporter.ShowMessage(kMsgCannotLoadData);
        return kMsgCannotLoadData;
    }
    if (!IsAcceptedPluginDestination(destination)) {
        reporter.ShowMessage(kMsgCannotCopy);
        return kMsgCannotCopy;
    }
    const size_t slash = destination.rfind('/');
    const std::string folder = destination.substr(0, slash);
    const std::string name = destination.substr(slash + 1);

    struct stat st {};
    Fd folderFd;
    // The folders this run makes go again when it fails.
    std::vector<std::string> made;
    const auto fail = [&](int id, const std::string& cause) {
        folderFd.Reset();
        RemoveMadeFolders(made);
        reporter.ShowMessage(id, cause);
        return id;
    };
    if (asRoot) {
        // Root writes only where a host keeps its plug-ins, through no link. It makes the
        // Plug-ins folder (and its Vantrel folder) when missing, never the host's folders above.
        if (!IsRootPluginFolder(folder)) {
            reporter.ShowMessage(kMsgRootPluginFoldersOnly);
            return kMsgRootPluginFoldersOnly;
        }
        const size_t levels = static_cast<size_t>(std::count(folder.begin(), folder.end(), '/'));
        folderFd.Reset(
            OpenFolderNoFollow(folder, LastComponent(folder) == kVantrelFolder ? levels - 2 : levels - 1, &made));
        if (!folderFd.Valid()) return fail(kMsgCannotCreateFolder, FolderCause(folder, errno));
    } else {
        if (!(::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
            std::string cause;
            if (!CreateFolderLevels(folder, &made, &cause)) return fail(kMsgCannotCreateFolder, cause);
        }
        folderFd.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folderFd.Valid()) return fail(kMsgCannotCreateFolder, CauseOf(folder, errno));
    }

    // The old plug-in may be held by a running host: wait while it cannot be opened for writing
    // because it runs. Any other refusal (its permissions, a read-only disk) waiting cannot mend.
    // The user's own run writes through a link at the name to its file, as every save does.
    const int noFollow = asRoot ? AT_SYMLINK_NOFOLLOW : 0;
    while (::fstatat(folderFd.Get(), name.c_str(), &st, noFollow) == 0) {
        if (!S_ISREG(st.st_mode))
            return fail(kMsgCannotCopy,
                        CauseOf(destination, S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a file"));
        Fd probe(::openat(folderFd.Get(), name.c_str(), O_RDWR | (asRoot ? O_NOFOLLOW : 0) | O_NONBLOCK | O_CLOEXEC));
        if (probe.Valid()) break;
        if (errno != ETXTBSY && errno != EBUSY) return fail(kMsgPluginNotWritable, CauseOf(destination, errno));
        if (!reporter.AskRetry()) return 0;
    }

    if (const std::string why = WritePluginFile(folderFd.Get(), name, *plugin); !why.empty())
        return fail(kMsgCannotCopy, CauseOf(destination, why));
    reporter.ShowMessage(kMsgInstalled);
    return kMsgInstalled;
}

uid_t GetInvokingUser() {
    if (::geteuid() == 0) {
        // pkexec clears the environment and sets this itself.
        if (const char* value = std::getenv("PKEXEC_UID"); value != nullptr && *value != '\0') {
            char* end = nullptr;
            const unsigned long uid = std::strtoul(value, &end, 10);
            if (end != nullptr && *end == '\0') return static_cast<uid_t>(uid);
        }
    }
    return ::getuid();
}

std::string GetOwnFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !self.has_parent_path()) return {};
    std::string folder = self.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}
