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

    // A sparse package file: an ELF header and a hole where the rest of the installer would be.
    const std::string& path = orvfuzz::InputFile(".exe");
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) std::abort();
    uint8_t header[64] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    header[40] = 0x00, header[41] = 0x80;  // section headers at 32 KiB
    header[58] = 64, header[60] = 1;
    const uint64_t stub = InstallerStubSize(header, sizeof header);
    if (::pwrite(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) std::abort();
    if (size > 0 && ::pwrite(fd, data, size, static_cast<off_t>(stub)) != static_cast<ssize_t>(size))
        std::abort();
    ::close(fd);
    LoadPackageData(path, kLangGerman);

    std::string text(reinterpret_cast<const char*>(data), size);
    const size_t length = text.size();
    FilterLanguageBlocks(text, kLangRussian);
    if (text.size() > length) std::abort();
    return 0;
}
