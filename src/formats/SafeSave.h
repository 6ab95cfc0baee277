#pragma once
// A C stream over the shared temporary-file save (the codec libraries write to a FILE*): the
// bytes go to a temporary file beside the target, which replaces the target only on Commit. A
// write the disk refuses is noted with its cause, whether the writer goes on to Commit or gives
// up, so that the save's message can say why.

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "platform/core/AtomicSave.h"

namespace orv {

class SafeFileWriter {
public:
    explicit SafeFileWriter(const std::string& target);
    ~SafeFileWriter();  // without a successful Commit the target stays as it was
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    bool ok() const { return m_file != nullptr; }
    std::FILE* file() const { return m_file; }

    // Flushes and closes the stream and renames the file over the target; false when any write
    // failed or the rename did not happen.
    [[nodiscard]] bool Commit();

private:
    static ssize_t WriteToSave(void* self, const char* data, size_t size);
    static int SeekInSave(void* self, off64_t* offset, int whence);
    AtomicSaveFile m_save;
    std::FILE* m_file = nullptr;
    int m_writeError = 0;  // errno of the first write the disk refused
};

}  // namespace orv
