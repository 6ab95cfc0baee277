// Every palette reader on arbitrary bytes: the first byte picks the file kind (swatch file, the
// two palette files or a JASC text, a colour table, the colour table of a GIF, BMP, TIFF or PCX
// image), the rest is the file. What reads as a swatch list must write and read back with the
// same count.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "tools/Swatches.h"

namespace {

// One private file per image kind, removed at exit.
const std::string& ImageInput(int kind, const char* ext) {
    static std::string paths[4];
    std::string& path = paths[kind];
    if (path.empty()) {
        std::string templ = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/orvswatch-XXXXXX." + ext;
        const int fd = ::mkstemps(templ.data(), static_cast<int>(std::string(ext).size()) + 1);
        if (fd < 0) std::abort();
        ::close(fd);
        path = templ;
        static bool registered = false;
        if (!registered) {
            registered = true;
            std::atexit([] {
                for (const std::string& p : paths)
                    if (!p.empty()) ::unlink(p.c_str());
            });
        }
    }
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const kKinds[] = {"vtco", "pal", "pa8", "act", "gif", "bmp", "tif", "pcx"};
    const int kind = data[0] % 8;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    CSwatches list;
    bool read = false;
    if (kind < 4) {
        read = list.LoadBytes(bytes, kKinds[kind]);
    } else {
        const std::string& path = ImageInput(kind - 4, kKinds[kind]);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        read = list.LoadFile(path);
    }
    if (read && list.GetSize() > 0 && list.GetSize() <= 0xFFFF) {
        std::vector<uint8_t> written;
        CSwatches back;
        if (!list.ToSwatchFileBytes(written) || !back.LoadBytes(written, "vtco") || back.GetSize() != list.GetSize())
            std::abort();  // what we write we must read
    }
    (void)list.ToRgbQuads();
    return 0;
}
