// orvprobe reader for Photo CD image packs (recognised by "PCD_" at the start of sector 1): the
// image at each of the four resolutions.
#include "FormatProbe.h"
#include "formats/ImageLoadGlobals.h"
#include "formats/PhotoCd.h"
#include "platform/core/Progress.h"

namespace {
bool ProbePhotoCd(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    if (!orvprobe::formats::StartsWith(file, "PCD_", 4, 2048)) return false;
    g_bShowProgress = false;
    const int saved = g_nPhotoCdSize;
    for (int size = 0; size < 4; ++size) {
        g_nPhotoCdSize = size;
        orvprobe::ProbeImage image;
        PackedDib dib = ReadPhotoCdFile(file);
        if (!dib || !orvprobe::formats::ToProbe(dib, "pcd", image)) {
            error = "the pcd reader refused the file";
            break;
        }
        images.push_back(std::move(image));
    }
    g_nPhotoCdSize = saved;
    return true;
}
}  // namespace
ORVPROBE_REGISTER(pcd, ProbePhotoCd);
