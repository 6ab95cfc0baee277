#pragma once
// The Qt side of platform/core/RegularFile.h: a QFile opened for reading only when its name is a
// regular file, so that a fifo or a device bearing the name is refused without waiting.

class QFile;

namespace orv {

// Opens `file` (by its fileName()) read-only; false, with nothing open, for a file that is
// missing, unreadable or not a regular file.
bool OpenRegularFileForRead(QFile& file);

}  // namespace orv
