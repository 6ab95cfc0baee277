/*
 * Packs data into VTZB blocks and unpacks them again, between memory, files on disk, open CFile
 * objects and program resources. Packing goes through CompressToVtzb and unpacking through
 * UncompressVtzb, which checks the magic and leaves the size limits and the stream to
 * UncompressVtzbBody and Inflate. The result is complete in memory before a target is touched, so
 * a bad block never leaves half its data behind. Failure travels up as an empty optional and
 * becomes false, or 0 for a size, at the outer functions.
 */
#include "util/Vtzb.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/AtomicSave.h"
#include "platform/core/ResourceStore.h"
#include "util/BinaryIo.h"
#include "util/CFile.h"

namespace {

// Built byte by byte, so neither the alignment of p nor the machine's byte order matters: 10 27 00
// 00 (hex) gives 10000.
uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Inflates exactly one zlib stream into at most `capacity` bytes. zlib's counters are 32-bit, so
// input and output are handed over in slices.
std::optional<std::vector<uint8_t>> Inflate(const uint8_t* in, size_t inSize, size_t capacity) {
    std::vector<uint8_t> out(capacity);
    uint8_t none = 0;  // a valid output address when the capacity is 0
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return std::nullopt;
    size_t inLeft = inSize;
    size_t outLeft = capacity;
    zs.next_in = const_cast<Bytef*>(in);
    zs.next_out = capacity ? out.data() : &none;
    int result;
    for (;;) {
        // A new slice is handed over only when zlib has used up the last one; next_in and next_out
        // advance by themselves, so the slices join up.
        if (zs.avail_in == 0 && inLeft > 0) {
            zs.avail_in = static_cast<uInt>(std::min<size_t>(inLeft, UINT_MAX));
            inLeft -= zs.avail_in;
        }
        if (zs.avail_out == 0 && outLeft > 0) {
            zs.avail_out = static_cast<uInt>(std::min<size_t>(outLeft, UINT_MAX));
            outLeft -= zs.avail_out;
        }
        // Z_OK means progress was made and the loop goes on. Once input or output has run out for
        // good, zlib reports Z_BUF_ERROR, which ends it.
        result = inflate(&zs, Z_NO_FLUSH);
        if (result != Z_OK) break;
    }
    // Takes off both the room never handed over and the unused rest of the last slice: capacity
    // 100 with 40 still in avail_out gives 60.
    size_t produced = capacity - outLeft - zs.avail_out;
    // Comes before the result is tested, so zlib's state is freed on failure too.
    inflateEnd(&zs);
    // Z_BUF_ERROR here: the input ended early or the output would exceed the declared size.
    if (result != Z_STREAM_END) return std::nullopt;
    out.resize(produced);
    return out;
}

bool SaveBytes(const std::filesystem::path& target, const uint8_t* data, size_t size) {
    return orv::WriteFileAtomically(target, std::span<const uint8_t>(data, size));
}

bool WriteAndFlush(CFile& file, const std::vector<uint8_t>& bytes) {
    return file.Write(bytes.data(), bytes.size()) && file.Flush();
}

}  // namespace

std::optional<std::vector<uint8_t>> CompressToVtzb(const void* data, size_t size) {
    // The header has four bytes for the size, so a larger one could not be recorded. A null
    // pointer is accepted only with size 0.
    if (size > UINT32_MAX || (size > 0 && data == nullptr)) return std::nullopt;
    // compressBound gives the worst case, so data that does not shrink still fits; the resize at
    // the end cuts the block to the length compress reports.
    uLong capacity = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> block(kVtzbHeaderSize + capacity);
    uLongf streamLength = capacity;
    static const uint8_t empty = 0;
    if (compress(block.data() + kVtzbHeaderSize, &streamLength,
                 size ? static_cast<const Bytef*>(data) : &empty, static_cast<uLong>(size)) != Z_OK)
        return std::nullopt;
    std::memcpy(block.data(), kVtzbMagic, 4);
    // Lowest byte first, matching ReadLe32: 10000 is stored as 10 27 00 00 (hex).
    for (int i = 0; i < 4; ++i) block[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    block.resize(kVtzbHeaderSize + streamLength);
    return block;
}

namespace orv {
std::optional<std::vector<uint8_t>> UncompressVtzbBody(const uint8_t* body, size_t bodySize) {
    if (body == nullptr || bodySize < 4) return std::nullopt;
    uint64_t declared = ReadLe32(body);
    uint64_t streamLength = bodySize - 4;
    // Must stay ahead of Inflate, which allocates the declared size at once. A 10-byte stream may
    // declare at most 10 * 1032 = 10320 bytes.
    if (declared > kVtzbMaxUnpackedSize || declared > kVtzbMaxRatio * streamLength) return std::nullopt;
    return Inflate(body + 4, static_cast<size_t>(streamLength), static_cast<size_t>(declared));
}
}  // namespace orv

std::optional<std::vector<uint8_t>> UncompressVtzb(const uint8_t* block, size_t blockSize) {
    // The length test comes first so that memcmp and the size field stay inside the block.
    if (block == nullptr || blockSize < kVtzbHeaderSize || std::memcmp(block, kVtzbMagic, 4) != 0)
        return std::nullopt;
    return orv::UncompressVtzbBody(block + 4, blockSize - 4);
}

std::optional<std::vector<uint8_t>> LoadFileToBuffer(const std::filesystem::path& path) {
    FileHandle fd = OpenFileForRead(path);
    if (fd == kInvalidFileHandle) return std::nullopt;
    std::optional<std::vector<uint8_t>> result;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
        // The result is set only after a full read, and every path from here on reaches the close
        // below.
        if (ReadFileExact(fd, bytes.data(), bytes.size())) result = std::move(bytes);
    }
    CloseFileHandle(fd);
    return result;
}

bool CompressToVtzbFile(const void* data, size_t size, const std::filesystem::path& path) {
    auto block = CompressToVtzb(data, size);
    return block && SaveBytes(path, block->data(), block->size());
}

bool UncompressVtzbToFile(const uint8_t* block, size_t blockSize, const std::filesystem::path& path) {
    auto data = UncompressVtzb(block, blockSize);
    // Tests the optional, not the length: a block that unpacks to no bytes still succeeds and
    // writes an empty file.
    return data && SaveBytes(path, data->data(), data->size());
}

bool WriteVtzbToCFile(const void* data, size_t size, CFile& file) {
    auto block = CompressToVtzb(data, size);
    return block && WriteAndFlush(file, *block);
}

bool UncompressVtzbToCFile(const uint8_t* block, size_t blockSize, CFile* file) {
    if (file == nullptr) return false;
    auto data = UncompressVtzb(block, blockSize);
    return data && WriteAndFlush(*file, *data);
}

namespace {
std::optional<std::vector<uint8_t>> LoadVtzbResource(const std::string& name) {
    return LoadResourceBytes(ResId("VTZB"), ResId(name));
}
}  // namespace

bool UncompressVtzbResourceToCFile(const std::string& name, CFile* file, size_t* unpackedSize) {
    if (file == nullptr) return false;
    auto block = LoadVtzbResource(name);
    if (!block) return false;
    auto data = UncompressVtzb(block->data(), block->size());
    if (!data || !WriteAndFlush(*file, *data)) return false;
    // Set only after the write and flush succeeded; on failure the caller's variable keeps its old
    // value.
    if (unpackedSize) *unpackedSize = data->size();
    return true;
}

bool CopyVtzbResourceToCFile(const std::string& name, CFile* file) {
    if (file == nullptr) return false;
    auto block = LoadVtzbResource(name);
    return block && WriteAndFlush(*file, *block);
}

size_t GetVtzbResourceSize(const std::string& name) {
    auto block = LoadVtzbResource(name);
    return block ? block->size() : 0;
}
