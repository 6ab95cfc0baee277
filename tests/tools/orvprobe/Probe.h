#pragma once
// orvprobe: a developer tool that reads any file with the project's own readers and writes what
// they decoded as PNG files. Each reader adds one Probe<Format>.cpp that registers itself.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvprobe {

struct ProbeImage {
    std::string kind;          // "bmp", "cur", "ani-frame", ...
    int width = 0;
    int height = 0;
    int bpp = 0;
    int hotspotX = 0;
    int hotspotY = 0;
    int frames = 1;
    int rate = 0;               // display time of an animation step in jiffies (1/60 s); 0 = none
    std::vector<uint8_t> rgba;  // width * height * 4, top row first, straight alpha
};

// Returns true when the reader recognises the file (even if it then fails: set `error`);
// false lets the next reader try.
using ProbeReader = bool (*)(const std::filesystem::path& file, std::vector<ProbeImage>& images,
                             std::string& error);

// Readers of formats without a signature are decided by the file's extension and asked before
// the readers that look at the first bytes (a Targa header can look like a cursor header).
struct ProbeRegistration {
    ProbeRegistration(const char* name, ProbeReader reader, bool byExtension = false);
};

}  // namespace orvprobe

#define ORVPROBE_REGISTER(name, fn) \
    static const ::orvprobe::ProbeRegistration orvprobe_registration_##name(#name, fn)
#define ORVPROBE_REGISTER_BY_EXTENSION(name, fn) \
    static const ::orvprobe::ProbeRegistration orvprobe_registration_##name(#name, fn, true)
