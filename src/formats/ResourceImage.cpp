#include "formats/ResourceImage.h"

#include <cstdio>

#include "platform/core/Progress.h"
#include "platform/core/ResourceStore.h"
#include "util/FileUtils.h"
#include "util/TempFiles.h"

namespace orv {

PackedDib ReadImageResource(const std::string& type, const std::string& name, const std::string& ext,
                            ImageFileReader reader) {
    const std::optional<std::vector<uint8_t>> bytes = LoadResourceBytes(ResId(type), ResId(name));
    if (!bytes) return nullptr;
    const std::string path = MakeUniqueFileName(ext);
    if (path.empty()) return nullptr;
    bool written = false;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        written = std::fwrite(bytes->data(), 1, bytes->size(), f) == bytes->size();
        written = std::fclose(f) == 0 && written;
    }
    PackedDib dib;
    if (written) {
        QuietProgress quiet;
        dib = reader(path);
    }
    DeleteFileForce(path);
    return dib;
}

}  // namespace orv
