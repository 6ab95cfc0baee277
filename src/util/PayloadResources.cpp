/*
 * Fetches resource bytes or takes bytes from memory or an open file, and writes them out or
 * converts them to text or colours. Loading yields an optional, so a missing resource or failed
 * unpacking passes through as "no value" and no file is begun. Output for a named destination goes
 * through SaveToPath, which replaces the file only on commit; temporary output goes through
 * WriteTempFile, except in CopyCFileToTempFile, which copies piece by piece instead of holding
 * everything in memory.
 */
#include "util/PayloadResources.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/core/AtomicSave.h"
#include "platform/core/ResourceStore.h"
#include "util/BinaryIo.h"
#include "util/CFile.h"
#include "util/TempFiles.h"
#include "util/Vtzb.h"

namespace {

std::optional<std::vector<uint8_t>> UnpackedResource(const ResId& type, const ResId& name) {
    std::optional<std::vector<uint8_t>> block = LoadResourceBytes(type, name);
    if (!block) return std::nullopt;
    return UncompressVtzb(block->data(), block->size());
}

bool SaveToPath(const std::string& destination, const std::vector<uint8_t>& bytes) {
    if (destination.empty()) return false;
    orv::AtomicSaveFile file(destination);
    // The order matters: Commit runs only after the file was opened and all bytes were written, so
    // an incomplete file never replaces the destination.
    return file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

// A new temporary file holding the bytes; empty (and no file left) on failure.
std::string WriteTempFile(const uint8_t* data, size_t size, const std::string& ext) {
    std::string path;
    const int fd = CreateUniqueFile(path, ext);
    if (fd < 0) return {};
    bool ok = WriteFileExact(fd, data, size);
    // close stands before `ok` in the expression so that the descriptor is closed even after a
    // failed write. Its result counts too, because some write errors are reported only on closing.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

bool ToTempFile(const std::optional<std::vector<uint8_t>>& bytes, std::string& path) {
    // Cleared before anything can fail, so a path from an earlier call is not mistaken for a new
    // file.
    path.clear();
    if (!bytes) return false;
    path = WriteTempFile(bytes->data(), bytes->size(), "tmp");
    return !path.empty();
}

}  // namespace

bool ExtractVtzbResource(const std::string& name, const std::string& destination) {
    std::optional<std::vector<uint8_t>> data = UnpackedResource(ResId("VTZB"), ResId(name));
    return data && SaveToPath(destination, *data);
}

bool WriteResourceToFile(const std::string& type, const std::string& name, const std::string& destination) {
    std::optional<std::vector<uint8_t>> bytes = LoadResourceBytes(ResId(type), ResId(name));
    return bytes && SaveToPath(destination, *bytes);
}

bool WriteResourceIdToFile(const std::string& type, uint32_t id, const std::string& destination) {
    std::optional<std::vector<uint8_t>> bytes = LoadResourceBytes(ResId(type), ResId(id));
    return bytes && SaveToPath(destination, *bytes);
}

bool ExtractResourceToTempFile(const std::string& type, const std::string& name, std::string& path) {
    return ToTempFile(LoadResourceBytes(ResId(type), ResId(name)), path);
}

bool ExtractResourceIdToTempFile(const std::string& type, uint32_t id, std::string& path) {
    return ToTempFile(LoadResourceBytes(ResId(type), ResId(id)), path);
}

bool ExtractAniResourceToTempFile(const std::string& type, const std::string& name, std::string& path) {
    return ToTempFile(UnpackedResource(ResId(type), ResId(name)), path);
}

bool ExtractAnicursorsResourceToTempFile(uint32_t id, std::string& path) {
    return ToTempFile(LoadResourceBytes(ResId("ANICURSORS"), ResId(id)), path);
}

std::string CopyCFileToTempFile(CFile& file, uint64_t count) {
    if (!file.IsOpen()) return {};
    std::string path;
    const int fd = CreateUniqueFile(path, "tmp");
    if (fd < 0) return {};
    bool ok = true;
    std::vector<uint8_t> buffer(32768);
    while (ok && count > 0) {
        // The minimum is taken in 64 bits before the cast, so a large count is not truncated where
        // size_t is smaller. A count of 70000 is copied as 32767, 32767 and 4466 bytes; a count of
        // 0 leaves an empty file and is a success.
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(count, 32767));
        // A short read means the source ended before `count` bytes. It ends the loop as a failure,
        // and the partial file is removed below.
        ok = file.Read(buffer.data(), piece) == piece && WriteFileExact(fd, buffer.data(), piece);
        count -= piece;
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

std::string CopyGlobalToTempFile(const uint8_t* block, size_t blockSize, size_t count) {
    // The count is checked against the block before any byte is read; a smaller count copies just
    // the beginning.
    if (block == nullptr || count > blockSize) return {};
    return WriteTempFile(block, count, "tmp");
}

std::string CopyBufferToTempFile(const void* data, size_t count, const std::string& ext) {
    if (data == nullptr) return {};
    return WriteTempFile(static_cast<const uint8_t*>(data), count, ext);
}

std::string LoadTextResource(const std::string& name) {
    std::optional<std::vector<uint8_t>> bytes = LoadResourceBytes(ResId("TXT"), ResId(name));
    if (!bytes) return {};
    // Without a zero byte, find returns the end and the whole resource becomes the text.
    const auto end = std::find(bytes->begin(), bytes->end(), uint8_t{0});
    return std::string(bytes->begin(), end);
}

bool LoadPaletteResource(uint32_t id, std::vector<COLORREF>& colors) {
    std::optional<std::vector<uint8_t>> bytes = LoadResourceBytes(ResId("PALETTE"), ResId(id));
    // 256 colours of 3 bytes need 768; further bytes are ignored. The check comes before the
    // resize so that a failure leaves the caller's colours alone.
    if (!bytes || bytes->size() < 768) return false;
    colors.resize(256);
    // Colour i starts at byte 3 * i, so colour 255 uses bytes 765 to 767, the last ones checked
    // for above.
    for (size_t i = 0; i < 256; ++i) colors[i] = RGB((*bytes)[3 * i], (*bytes)[3 * i + 1], (*bytes)[3 * i + 2]);
    return true;
}
