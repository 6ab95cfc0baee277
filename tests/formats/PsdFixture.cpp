/*
 * Builds Photoshop files in memory, so that tests can set each header field, layer record and
 * channel, including values that do not fit together. MakePsd assembles the parts from the inside
 * out: the layer info is finished first, then wrapped in its lengths, because each length precedes
 * its data. Raw and Extra prepare the byte blocks that a layer specification carries.
 */
#include "PsdFixture.h"

namespace psdfix {

// Only the low 16 bits are kept, so a negative count is stored in two's complement: -1 becomes FF
// FF.
void Be16(std::vector<uint8_t>& f, int v) {
    f.push_back(static_cast<uint8_t>(v >> 8));
    f.push_back(static_cast<uint8_t>(v));
}
void Be32(std::vector<uint8_t>& f, int64_t v) {
    for (int s = 24; s >= 0; s -= 8) f.push_back(static_cast<uint8_t>(v >> s));
}
void Append(std::vector<uint8_t>& f, const std::vector<uint8_t>& more) { f.insert(f.end(), more.begin(), more.end()); }

std::vector<uint8_t> Raw(std::vector<uint8_t> bytes) {
    // Two zero bytes are compression 0, uncompressed.
    bytes.insert(bytes.begin(), {0, 0});
    return bytes;
}

std::vector<uint8_t> Extra(const std::string& name, int maskLength, int mTop, int mLeft, int mBottom, int mRight,
                           int flags) {
    std::vector<uint8_t> e;
    Be32(e, maskLength);
    if (maskLength) {
        Be32(e, mTop), Be32(e, mLeft), Be32(e, mBottom), Be32(e, mRight);
        e.push_back(0);
        e.push_back(static_cast<uint8_t>(flags));
        // Rectangle, colour and flags take 16 + 1 + 1 = 18 bytes, so a nonzero maskLength must be
        // at least 18; 20 adds two filler bytes.
        e.resize(e.size() + static_cast<size_t>(maskLength - 18), 0xEE);
    }
    Be32(e, 0);
    e.push_back(static_cast<uint8_t>(name.size()));
    e.insert(e.end(), name.begin(), name.end());
    return e;
}

std::vector<uint8_t> MakePsd(const PsdSpec& s) {
    std::vector<uint8_t> f = {'8', 'B', 'P', 'S'};
    Be16(f, s.version);
    f.resize(f.size() + 6, 0);
    Be16(f, s.channels);
    Be32(f, s.height);
    Be32(f, s.width);
    Be16(f, s.depth);
    Be16(f, s.mode);
    Be32(f, 0);
    Be32(f, 0);
    std::vector<uint8_t> info;
    // A nonzero layerCount writes the section even without layers, so the stored count may
    // disagree with the records.
    if (!s.layers.empty() || s.layerCount) {
        Be16(info, s.layerCount ? s.layerCount : static_cast<int>(s.layers.size()));
        for (const LayerSpec& l : s.layers) {
            Be32(info, l.top), Be32(info, l.left), Be32(info, l.bottom), Be32(info, l.right);
            Be16(info, static_cast<int>(l.channels.size()));
            for (const Channel& c : l.channels) {
                Be16(info, c.id & 0xFFFF);
                Be32(info, static_cast<int64_t>(c.data.size()));
            }
            info.insert(info.end(), l.signature.begin(), l.signature.end());
            info.insert(info.end(), {'n', 'o', 'r', 'm'});
            info.push_back(static_cast<uint8_t>(l.opacity));
            info.push_back(0), info.push_back(0), info.push_back(0);
            Be32(info, static_cast<int64_t>(l.extra.size()));
            Append(info, l.extra);
        }
        // Channel data follows after all the records, in the same layer and channel order.
        for (const LayerSpec& l : s.layers)
            for (const Channel& c : l.channels) Append(info, c.data);
    }
    std::vector<uint8_t> section;
    if (!info.empty()) {
        Be32(section, static_cast<int64_t>(info.size()));
        Append(section, info);
    }
    Be32(f, static_cast<int64_t>(section.size()));
    Append(f, section);
    Be16(f, s.compression);
    if (s.composite.empty()) {
        // One byte per pixel, whatever depth and compression say.
        for (int c = 0; c < s.channels; ++c)
            f.insert(f.end(), static_cast<size_t>(s.width) * s.height, static_cast<uint8_t>(10 * (c + 1)));
    } else {
        Append(f, s.composite);
    }
    return f;
}

}  // namespace psdfix
