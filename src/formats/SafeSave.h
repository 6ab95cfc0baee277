#pragma once
// A C stream over the shared temporary-file save (the codec libraries write to a FILE*): the
// bytes go to a temporary file beside the target, which replaces the target only on Commit.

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
    // Records a write the stream refused, with its cause (errno), for the caller's message.
    void MarkFailed(int error);

private:
    AtomicSaveFile m_save;
    std::FILE* m_file = nullptr;
};

}  // namespace orv
