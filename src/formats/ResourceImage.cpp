/*
 * Lets a reader that only takes a path decode an image held as resource bytes.
 */
#include "formats/ResourceImage.h"

#include "platform/core/Progress.h"
#include "platform/core/ResourceStore.h"
#include "util/FileUtils.h"
#include "util/PayloadResources.h"

namespace orv {

PackedDib ReadImageResource(const std::string& type, const std::string& name, const std::string& ext,
                            ImageFileReader reader) {
    const std::optional<std::vector<uint8_t>> bytes = LoadResourceBytes(ResId(type), ResId(name));
    if (!bytes) return nullptr;
    const std::string path = CopyBufferToTempFile(bytes->data(), bytes->size(), ext);
    if (path.empty()) return nullptr;
    PackedDib dib;
    {
        // The block limits the quiet spell to the reader call.
        QuietProgress quiet;
        dib = reader(path);
    }
    // Reached for a null bitmap too, so a failed read also gets its file deleted.
    DeleteFileForce(path);
    return dib;
}

}  // namespace orv
