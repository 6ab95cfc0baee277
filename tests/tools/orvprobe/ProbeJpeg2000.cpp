#include "FormatProbe.h"
#include "formats/Jpeg2000File.h"

namespace {
bool ProbeJpeg2000(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    // The JP2 signature box, or a bare codestream (FF 4F FF 51).
    const bool jp2 = orvprobe::formats::StartsWith(file, "\0\0\0\x0CjP  \r\n\x87\n", 12);
    if (!jp2 && !orvprobe::formats::StartsWith(file, "\xFF\x4F\xFF\x51", 4)) return false;
    return orvprobe::formats::ProbeWith(file, images, error, "jp2", ReadJpeg2000File);
}
}  // namespace
ORVPROBE_REGISTER(jpeg2000, ProbeJpeg2000);
