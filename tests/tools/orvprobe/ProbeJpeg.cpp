/*
 * Passes files to the JPEG reader if they open with the start-of-image marker and another marker's
 * FF byte.
 */
#include "FormatProbe.h"
#include "formats/JpegFile.h"

namespace {
bool ProbeJpeg(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    if (!orvprobe::formats::StartsWith(file, "\xFF\xD8\xFF", 3)) return false;
    return orvprobe::formats::ProbeWith(file, images, error, "jpeg", ReadJpegFile);
}
}  // namespace
ORVPROBE_REGISTER(jpeg, ProbeJpeg);
