/*
 * Reads a file as PCX when GetFileKind says so or it begins with the bytes 0A 05, and declines it
 * otherwise.
 */
#include "FormatProbe.h"
#include "formats/PcxFile.h"
#include "util/FileTypes.h"

namespace {
bool ProbePcx(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    if (GetFileKind(file.string()) != FILEKIND_PCX && !orvprobe::formats::StartsWith(file, "\x0a\x05", 2)) return false;
    return orvprobe::formats::ProbeWith(file, images, error, "pcx", ReadPcxFile);
}
}  // namespace
ORVPROBE_REGISTER(pcx, ProbePcx);
