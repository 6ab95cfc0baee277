/*
 * Turns a fuzz input into a path, reusing one temporary file that each call overwrites.
 */
#pragma once
// The file readers take paths: each input is written to one private file per process first.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvfuzz {

inline const std::string& InputFile(const char* suffix) {
    // Runs on the first call only, so the first suffix holds for the whole process.
    static const std::string path = [suffix] {
        std::string templ = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/orvfuzz-XXXXXX" + suffix;
        // Needs the suffix length to find the X's before it: 4 for ".flc".
        const int fd = ::mkstemps(templ.data(), static_cast<int>(std::string(suffix).size()));
        if (fd < 0) std::abort();
        ::close(fd);
        std::atexit([] { ::unlink(InputFile("").c_str()); });
        return templ;
    }();
    return path;
}

inline const std::string& WriteInput(const uint8_t* data, size_t size, const char* suffix) {
    const std::string& path = InputFile(suffix);
    // Truncates, so a shorter input keeps no tail of the previous one.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

}  // namespace orvfuzz
