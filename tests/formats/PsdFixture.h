#pragma once
// Photoshop files built byte by byte for the tests: header, layer records with their channel
// data, and the composite.

#include <cstdint>
#include <string>
#include <vector>

namespace psdfix {

void Be16(std::vector<uint8_t>& f, int v);
void Be32(std::vector<uint8_t>& f, int64_t v);
void Append(std::vector<uint8_t>& f, const std::vector<uint8_t>& more);

// One channel of a layer: its id and its data, the 2-byte compression field included.
struct Channel {
    int id;
    std::vector<uint8_t> data{};
};
// Uncompressed channel data.
std::vector<uint8_t> Raw(std::vector<uint8_t> bytes);

struct LayerSpec {
    int top = 0, left = 0, bottom = 0, right = 0;
    std::vector<Channel> channels{};
    std::string signature = "8BIM";
    int opacity = 255;
    std::vector<uint8_t> extra{};  // mask data, blending ranges, name
};

// The extra data of a record: mask data of maskLength bytes (0: none), no blending ranges, a name.
std::vector<uint8_t> Extra(const std::string& name, int maskLength = 0, int mTop = 0, int mLeft = 0, int mBottom = 0,
                           int mRight = 0, int flags = 0);

struct PsdSpec {
    int version = 1, channels = 3, height = 2, width = 2, depth = 8, mode = 3;
    int layerCount = 0;  // as stored (negative: merged alpha); 0: the number of layers
    std::vector<LayerSpec> layers{};
    int compression = 0;
    std::vector<uint8_t> composite{};  // after the compression field; default: planes of 10, 20, 30, 40 ...
};

std::vector<uint8_t> MakePsd(const PsdSpec& s);

}  // namespace psdfix
