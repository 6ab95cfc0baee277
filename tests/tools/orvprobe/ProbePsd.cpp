/*
 * Decodes a Photoshop file with one read that returns the composite and fills the layer list, then
 * converts both into probe images.
 */
#include "FormatProbe.h"
#include "formats/PsdLayers.h"
#include "formats/PsdRead.h"

namespace {
// The composite, then every layer image (masks applied) and every layer mask.
bool ProbePsd(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    if (!orvprobe::formats::StartsWith(file, "8BPS", 4)) return false;
    CPsdLayers layers;
    PackedDib composite = ReadPsdFile(file.string(), &layers, true);
    orvprobe::ProbeImage image;
    if (!composite || !orvprobe::formats::ToProbe(composite, "psd", image)) {
        error = "the psd reader refused the file";
        // True without any image claims the file, so main stops looking and prints this error.
        return true;
    }
    // Counts all layers, even those for which ToProbe yields no image below.
    image.frames = layers.GetSize();
    images.push_back(std::move(image));
    for (int i = 0; i < layers.GetSize(); ++i) {
        const CPsdLayer& layer = *layers.GetAt(i);
        orvprobe::ProbeImage l;
        if (orvprobe::formats::ToProbe(layer.m_dibImage.m_hDIB, "psd-layer", l)) images.push_back(std::move(l));
        orvprobe::ProbeImage m;
        if (layer.m_bHasMask && orvprobe::formats::ToProbe(layer.m_dibMask.m_hDIB, "psd-mask", m))
            images.push_back(std::move(m));
    }
    return true;
}
}  // namespace
ORVPROBE_REGISTER(psd, ProbePsd);
