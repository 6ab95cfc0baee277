#include "cursor/CursorFileIo.h"

#include <new>

#include "platform/core/AtomicSave.h"

namespace orv {

bool ReadRestOfHandle(FileHandle handle, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const int64_t pos = GetFilePosition(handle);
    const int64_t end = pos < 0 ? -1 : SeekFileEnd(handle, 0);
    if (end < pos || SeekFileBegin(handle, pos) != pos) return false;
    const auto n = static_cast<uint64_t>(end - pos);
    if (n > kMaxCursorFileBytes) return false;
    try {
        bytes.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return ReadFileExact(handle, bytes.data(), bytes.size());
}

bool ReadCursorFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const FileHandle handle = OpenFileForRead(path);
    if (handle == kInvalidFileHandle) return false;
    const bool ok = ReadRestOfHandle(handle, bytes);
    CloseFileHandle(handle);
    return ok;
}

bool SaveCursorFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    AtomicSaveFile file(path);
    return file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

}  // namespace orv
