#pragma once
// The desktop a test gives the program while it lives: PATH holds only the given folder, so the
// program finds the desktop's opener (xdg-open) there or not at all. `Failing` puts an xdg-open
// there that finds no program for anything (it ends with 3, as xdg-open does then).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace orvtest {

class PathOnly {
public:
    explicit PathOnly(const QString& path) : m_saved(qgetenv("PATH")) {
        QDir().mkpath(path.section(':', 0, 0));
        qputenv("PATH", path.toLocal8Bit());
    }
    ~PathOnly() { qputenv("PATH", m_saved); }
    PathOnly(const PathOnly&) = delete;
    PathOnly& operator=(const PathOnly&) = delete;

    // An xdg-open in `folder` that opens nothing; the folder is returned.
    static QString Failing(const QString& folder) {
        QDir().mkpath(folder);
        QFile opener(folder + "/xdg-open");
        opener.open(QIODevice::WriteOnly | QIODevice::Truncate);
        opener.write("#!/bin/sh\nexit 3\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }

private:
    QByteArray m_saved;
};

}  // namespace orvtest
