/*
 * Gets a descriptor for the QFile's name, kept byte for byte, from the core's regular-file check
 * and hands its ownership to the QFile.
 */
#include "platform/RegularFileQt.h"

#include <unistd.h>

#include <QFile>

#include "platform/QtConvert.h"
#include "platform/core/RegularFile.h"

namespace orv {

bool OpenRegularFileForRead(QFile& file) {
    const int fd = OpenRegularFileForRead(QStringToPath(file.fileName()));
    if (fd < 0) return false;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
    ::close(fd);
    return false;
}

}  // namespace orv
