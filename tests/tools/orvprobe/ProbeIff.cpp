/*
 * Passes files that start with one of the three IFF group identifiers to the IFF reader; "CAT "
 * includes its trailing space.
 */
#include "FormatProbe.h"
#include "formats/IffFile.h"

namespace {
bool ProbeIff(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    if (!orvprobe::formats::StartsWith(file, "FORM", 4) && !orvprobe::formats::StartsWith(file, "LIST", 4) &&
        !orvprobe::formats::StartsWith(file, "CAT ", 4))
        return false;
    return orvprobe::formats::ProbeWith(file, images, error, "iff", ReadIffFile);
}
}  // namespace
ORVPROBE_REGISTER(iff, ProbeIff);
