#include "FormatProbe.h"
#include "formats/TargaFile.h"
#include "util/FileTypes.h"

namespace {
// Targa files carry no signature: the extension decides.
bool ProbeTarga(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    if (GetFileKind(file.string()) != FILEKIND_TGA) return false;
    return orvprobe::formats::ProbeWith(file, images, error, "tga", ReadTgaFile);
}
}  // namespace
ORVPROBE_REGISTER_BY_EXTENSION(tga, ProbeTarga);
