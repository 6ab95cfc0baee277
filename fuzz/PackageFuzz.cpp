// Package data: the unpacked data parsed directly, the same bytes as an appended block, a package
// file with the bytes after the installer stub, and the language filter on them as text.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFile.h"
#include "installer/core/InstallerLanguage.h"
#include "installer/core/PackageData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto package = ParsePackageData(data, size, kLangEnglish)) {
        for (const CursorEntry& cursor : package->cursors)
            if (cursor.images.empty()) std::abort();  // only cursors with a preview are kept
    }
    if (auto unpacked = UnpackPackageBlock(data, size)) ParsePackageData(unpacked->data(), unpacked->size(), kLangFrench);

    // A sparse package file: nothing but a hole where the installer would be.
    const std::string& path = orvfuzz::InputFile(".exe");
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) std::abort();
    if (size > 0 && ::pwrite(fd, data, size, static_cast<off_t>(kStowlineStubSize)) != static_cast<ssize_t>(size))
        std::abort();
    ::close(fd);
    LoadPackageData(path, kLangGerman);

    std::string text(reinterpret_cast<const char*>(data), size);
    const size_t length = text.size();
    FilterLanguageBlocks(text, kLangRussian);
    if (text.size() > length) std::abort();
    return 0;
}
