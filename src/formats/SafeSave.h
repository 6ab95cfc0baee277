#pragma once
// Saving without harming the old file: the new bytes go to a temporary file in the target's
// folder, which replaces the target only once everything was written.

#include <cstdio>
#include <string>

namespace orv {

class SafeFileWriter {
public:
    // Creates the temporary file beside `target`; ok() tells whether that worked.
    explicit SafeFileWriter(std::string target);
    ~SafeFileWriter();  // removes the temporary file unless Commit succeeded
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    bool ok() const { return m_file != nullptr; }
    std::FILE* file() const { return m_file; }
    const std::string& tempPath() const { return m_tempPath; }

    // Flushes and closes the temporary file and renames it over the target. False when any
    // write failed or the rename did not happen; the target is then untouched.
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Abandon();

private:
    std::string m_target;
    std::string m_tempPath;
    std::FILE* m_file = nullptr;
    bool m_done = false;
};

}  // namespace orv
