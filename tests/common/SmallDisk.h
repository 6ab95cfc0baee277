#pragma once
// A small disk of its own (a tmpfs) for tests of writes cut short by a full disk, and a file's
// bytes with its modification time, to see that a failed write left it as it was.

#include <sys/mount.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <filesystem>
#include <string>

namespace testdisk {

// Mounted at `where` (root only: `mounted` tells); gone with the object.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& where, int kilobytes) : m_path(where) {
        std::filesystem::create_directories(where);
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
        mounted = ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) ::umount2(m_path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted = false;

private:
    std::filesystem::path m_path;
};

struct Stamp {
    QByteArray bytes;
    timespec modified{};
    bool operator==(const Stamp& o) const {
        return bytes == o.bytes && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

inline Stamp StampOf(const QString& path) {
    Stamp s;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) s.bytes = f.readAll();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) s.modified = st.st_mtim;
    return s;
}

}  // namespace testdisk
