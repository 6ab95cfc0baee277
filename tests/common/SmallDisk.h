#pragma once
// A small disk of its own (common/SmallDiskMount.h), and a file's bytes with its modification
// time, to see that a failed write left it as it was.

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <filesystem>
#include <string>

#include "common/SmallDiskMount.h"

namespace testdisk {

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
