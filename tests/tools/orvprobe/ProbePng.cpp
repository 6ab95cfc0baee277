/*
 * Gives a file to the PNG reader only when it opens with the full eight-byte PNG signature.
 */
#include "FormatProbe.h"
#include "formats/PngFile.h"

namespace {
bool ProbePng(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    if (!orvprobe::formats::StartsWith(file, "\x89PNG\r\n\x1a\n", 8)) return false;
    return orvprobe::formats::ProbeWith(file, images, error, "png", ReadPngFile);
}
}  // namespace
ORVPROBE_REGISTER(png, ProbePng);
