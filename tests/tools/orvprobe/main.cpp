// orvprobe FILE OUTDIR: decode FILE with the project's readers, write OUTDIR/N.png (RGBA) per
// image and print one line per image. Exit 1 with one line on stderr when nothing can read it.

#include <png.h>

#include <cstdio>
#include <exception>
#include <utility>

#include "Probe.h"

namespace orvprobe {
namespace {
// One reader and the pass it belongs to: main tries those with byExtension set before the others.
struct Registered {
    const char* name;
    ProbeReader reader;
    bool byExtension;
};
// The static is built on first use, so a ProbeRegistration constructed during another file's
// static initialisation finds the vector ready, whatever the order.
std::vector<Registered>& Readers() {
    static std::vector<Registered> readers;
    return readers;
}

bool WritePng(const std::filesystem::path& file, const ProbeImage& image) {
    // libpng trusts the dimensions when it reads the buffer, so the size must match exactly: 2 by
    // 3 pixels need 24 bytes. Zero and negative sizes are refused before the casts to unsigned.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
        return false;
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(image.width);
    out.height = static_cast<png_uint_32>(image.height);
    out.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means rows packed without padding.
    return png_image_write_to_file(&out, file.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}
}  // namespace

ProbeRegistration::ProbeRegistration(const char* name, ProbeReader reader, bool byExtension) {
    Readers().push_back({name, reader, byExtension});
}
}  // namespace orvprobe

int main(int argc, char** argv) {
    using namespace orvprobe;
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvprobe FILE OUTDIR\n");
        return 1;
    }
    try {
        std::filesystem::path file = argv[1], outDir = argv[2];
        std::vector<ProbeImage> images;
        std::string error = "unsupported file";
        bool recognised = false;
        // Extension readers go first, so a Targa file that happens to begin with 0A 05 is not
        // taken for PCX.
        for (bool extensionPass : {true, false}) {
            for (const Registered& r : Readers()) {
                // The first reader to return true wins; within a pass, registration order decides.
                if (recognised || r.byExtension != extensionPass) continue;
                images.clear();
                recognised = r.reader(file, images, error);
            }
        }
        // A claimed file that gave no image fails too, with the text its reader left in error.
        if (!recognised || images.empty()) {
            std::fprintf(stderr, "orvprobe: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        std::filesystem::create_directories(outDir);
        for (size_t i = 0; i < images.size(); ++i) {
            const ProbeImage& im = images[i];
            if (!WritePng(outDir / (std::to_string(i) + ".png"), im)) {
                std::fprintf(stderr, "orvprobe: cannot write image %zu\n", i);
                return 1;
            }
            std::printf("index=%zu kind=%s width=%d height=%d bpp=%d hotspot=%d,%d frames=%d", i, im.kind.c_str(),
                        im.width, im.height, im.bpp, im.hotspotX, im.hotspotY, im.frames);
            if (im.rate > 0) std::printf(" rate=%d", im.rate);
            std::printf("\n");
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvprobe: %s\n", e.what());
        return 1;
    }
}
