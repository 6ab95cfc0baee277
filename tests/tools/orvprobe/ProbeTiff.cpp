/*
 * Recognises TIFF by its byte order, II or MM, followed by 42 ('*') for classic files or 43 ('+')
 * for BigTIFF, then runs the reader.
 */
#include "FormatProbe.h"
#include "formats/TiffFile.h"

namespace {
bool ProbeTiff(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    if (!orvprobe::formats::StartsWith(file, "II*\0", 4) && !orvprobe::formats::StartsWith(file, "MM\0*", 4) &&
        !orvprobe::formats::StartsWith(file, "II+\0", 4) && !orvprobe::formats::StartsWith(file, "MM\0+", 4))
        return false;
    return orvprobe::formats::ProbeWith(file, images, error, "tiff", ReadTiffFile);
}
}  // namespace
ORVPROBE_REGISTER(tiff, ProbeTiff);
