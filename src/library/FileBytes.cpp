#include "library/FileBytes.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace orv {

std::optional<uint64_t> FileSizeOf(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return uint64_t(size);
}

bool ReadFileRange(const fs::path& path, uint64_t offset, uint64_t size, std::vector<uint8_t>& out) {
    out.clear();
    const auto fileSize = FileSizeOf(path);
    if (!fileSize || offset > *fileSize || size > *fileSize - offset) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.resize(size_t(size));
    in.seekg(std::streamoff(offset));
    if (size && !in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size))) {
        out.clear();
        return false;
    }
    return true;
}

bool ReadFileBytes(const fs::path& path, std::vector<uint8_t>& out) {
    const auto size = FileSizeOf(path);
    return size && ReadFileRange(path, 0, *size, out);
}

bool WriteFileAtomically(const fs::path& target, std::span<const uint8_t> bytes) {
    std::error_code ec;
    fs::path real = target;
    if (fs::is_symlink(target, ec)) {
        real = fs::canonical(target, ec);
        if (ec) return false;
    }
    const fs::path folder = real.has_parent_path() ? real.parent_path() : fs::path(".");

    // A fresh name, created exclusively so that nothing already there is followed or reused.
    std::random_device seed;
    std::mt19937_64 random((uint64_t(seed()) << 32) ^ seed());
    fs::path temp;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
        std::string name = real.filename().string();
        name.insert(0, 1, '.');
        name += suffix;
        temp = folder / name;
        file = std::fopen(temp.c_str(), "wbx");
    }
    if (!file) return false;

    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = (std::fflush(file) == 0) && ok;
    ok = (std::fclose(file) == 0) && ok;
    if (ok) {
        const auto status = fs::status(real, ec);
        if (!ec && fs::exists(status)) fs::permissions(temp, status.permissions(), ec);
        ec.clear();
        fs::rename(temp, real, ec);
        ok = !ec;
    }
    if (!ok) fs::remove(temp, ec);
    return ok;
}

}  // namespace orv
