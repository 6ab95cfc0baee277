#include "devices/OvpsFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/AtomicSave.h"
#include "util/TempFiles.h"

PackedDib ReadOvpsFromMemory(const uint8_t* data, size_t size) {
    if (!data || size < kOvpsHeaderBytes) return {};
    if (data[0] != 'O' || data[1] != 'V' || data[2] != 'P' || data[3] != 'S') return {};
    const uint32_t width = orv::ReadLe32(data + 4);
    const uint32_t height = orv::ReadLe32(data + 8);
    const uint32_t bpp = orv::ReadLe32(data + 12);
    if (width < 1 || width > kOvpsMaxSide || height < 1 || height > kOvpsMaxSide) return {};
    // Three bytes a pixel at least; the bytes after the fourth are not read.
    if (bpp < 3) return {};
    const uint64_t rowBytes = uint64_t{width} * bpp;
    // A file cut short keeps the whole rows it holds; the rows it lacks stay transparent black.
    const uint64_t rows = std::min<uint64_t>(height, (uint64_t{size} - kOvpsHeaderBytes) / rowBytes);

    PackedDib dib = CreateDib(static_cast<int>(width), static_cast<int>(height), 32);
    DibInfo info;
    if (!GetDibInfo(dib, info) || info.bitCount != 32) return {};
    const uint8_t* src = data + kOvpsHeaderBytes;
    for (uint32_t y = 0; y < rows; ++y, src += rowBytes) {
        // File rows run top-down, the bitmap's bottom-up.
        uint8_t* out = dib.Data() + info.bitsOffset + info.rowBytes * (height - 1 - y);
        const uint8_t* in = src;
        for (uint32_t x = 0; x < width; ++x, in += bpp, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = bpp >= 4 ? in[3] : 255;
        }
    }
    return dib;
}

PackedDib ReadOvpsFile(const std::filesystem::path& path) {
    // Without waiting: a pipe bearing the name would hold the open until a writer comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return {};
    }
    const auto readInto = [fd](uint8_t* to, size_t want) {
        size_t got = 0;
        while (got < want) {
            const ssize_t n = ::read(fd, to + got, want - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        return got;
    };
    // The header says how many bytes the picture takes; bytes past them are never needed, and
    // no more is taken than the file holds.
    std::vector<uint8_t> bytes(kOvpsHeaderBytes);
    size_t got = readInto(bytes.data(), bytes.size());
    if (got == kOvpsHeaderBytes) {
        const uint64_t pixels = uint64_t{orv::ReadLe32(bytes.data() + 4)} * orv::ReadLe32(bytes.data() + 8);
        const uint64_t bpp = orv::ReadLe32(bytes.data() + 12);
        const uint64_t need = pixels <= uint64_t{kOvpsMaxSide} * kOvpsMaxSide ? pixels * bpp : 0;
        const auto size = static_cast<uint64_t>(st.st_size);
        const uint64_t held = size >= kOvpsHeaderBytes ? std::min(need, size - kOvpsHeaderBytes) : 0;
        if (held > 0) {
            bytes.resize(kOvpsHeaderBytes + static_cast<size_t>(held));
            got += readInto(bytes.data() + kOvpsHeaderBytes, static_cast<size_t>(held));
        }
    }
    ::close(fd);
    return ReadOvpsFromMemory(bytes.data(), got);
}

std::string GetOvpsTransferFolder() {
    const std::string temp = GetTempFolderPath();
    if (temp.empty()) return {};
    const std::string folder = temp + "ovpstmp/";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
    return folder;
}

bool WriteOvpsFile(const std::filesystem::path& path, uint32_t width, uint32_t height, uint32_t bytesPerPixel,
                   const uint8_t* rows) {
    std::vector<uint8_t> bytes(kOvpsHeaderBytes);
    bytes[0] = 'O', bytes[1] = 'V', bytes[2] = 'P', bytes[3] = 'S';
    orv::WriteLe32(bytes.data() + 4, width);
    orv::WriteLe32(bytes.data() + 8, height);
    orv::WriteLe32(bytes.data() + 12, bytesPerPixel);
    const uint64_t pixelBytes = uint64_t{width} * height * bytesPerPixel;
    if (pixelBytes > (uint64_t{1} << 32)) return false;
    if (rows) bytes.insert(bytes.end(), rows, rows + pixelBytes);
    // Put at the name whole: the program may be polling for it.
    return orv::WriteFileAtomically(path, bytes);
}
