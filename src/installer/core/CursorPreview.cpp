#include "installer/core/CursorPreview.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(const uint8_t* data, size_t size) {
    return size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0;
}

// Colour over the background with the given opacity, as 0xFFRRGGBB.
uint32_t Compose(uint32_t rgb, unsigned opacity, uint32_t background) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned c = (rgb >> shift) & 0xFF;
        const unsigned b = (background >> shift) & 0xFF;
        out |= ((opacity * c + (255 - opacity) * b) / 255) << shift;
    }
    return out;
}

// One image of an icon or cursor file held in [data, data + size): a PNG or a bitmap.
bool ReadImage(const uint8_t* data, size_t size, ImageNode& node, uint32_t background, PreviewBudget* budget) {
    return IsPng(data, size) ? ReadPngImage(data, size, node, background, budget)
                             : ReadDibImage(data, size, node, background, budget);
}

// The bytes one decoded image of this size holds, its node included.
size_t ImageCost(uint32_t width, uint32_t height) {
    return sizeof(ImageNode) + static_cast<size_t>(width) * height * sizeof(uint32_t);
}

// A single image read on its own is bounded by kMaxPreviewSide; lists always carry a budget.
bool TakeImage(PreviewBudget* budget, uint32_t width, uint32_t height) {
    return budget == nullptr || budget->Take(ImageCost(width, height));
}

// The image of directory entry `index` of an icon or cursor file, bounded by the size the entry
// declares and by the file.
bool ReadDirectoryImage(const uint8_t* file, size_t size, size_t index, ImageNode& node, uint32_t background,
                        PreviewBudget* budget) {
    const size_t entry = 6 + 16 * index;
    if (entry + 16 > size) return false;
    const uint32_t declared = Le32(file + entry + 8);
    const uint32_t offset = Le32(file + entry + 12);
    if (offset > size) return false;
    const size_t available = std::min<size_t>(declared, size - offset);
    return ReadImage(file + offset, available, node, background, budget);
}

struct Chunk {
    uint32_t id = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

constexpr uint32_t FourCc(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24);
}

// Walks the chunks of [data, data + size); a chunk that overruns makes the walk fail.
class ChunkWalker {
public:
    ChunkWalker(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Failed() const { return m_failed; }
    bool Next(Chunk& chunk) {
        if (m_failed || m_pos >= m_size) return false;
        if (m_size - m_pos < 8) return Fail();
        chunk.id = Le32(m_data + m_pos);
        chunk.size = Le32(m_data + m_pos + 4);
        if (chunk.size > m_size - m_pos - 8) return Fail();
        chunk.data = m_data + m_pos + 8;
        // Odd sizes are followed by a pad byte, which the last chunk may lack.
        m_pos += 8 + static_cast<size_t>(chunk.size) + (chunk.size & 1);
        return true;
    }

private:
    bool Fail() {
        m_failed = true;
        return false;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

// Steps and frames beyond these are not animation data of a cursor.
constexpr uint32_t kMaxAniSteps = 65535;

}  // namespace

bool PreviewBudget::Take(size_t bytes) {
    if (exceeded || bytes > limit - used) {
        exceeded = true;
        return false;
    }
    used += bytes;
    ++imagesBuilt;
    return true;
}

int ColorClassOfBitCount(int bitCount) {
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 32;
    case 24: return 48;
    default: return 64;
    }
}

bool ReadDibImage(const uint8_t* data, size_t size, ImageNode& node, uint32_t background, PreviewBudget* budget) {
    if (size < 40 || Le32(data) != 40) return false;
    const int32_t width = static_cast<int32_t>(Le32(data + 4));
    const int32_t storedHeight = static_cast<int32_t>(Le32(data + 8));
    const int bits = Le16(data + 14);
    const uint32_t compression = Le32(data + 16);
    const int32_t height = storedHeight / 2;
    if (width < 1 || width > kMaxPreviewSide || height < 1 || height > kMaxPreviewSide) return false;
    if (compression != 0) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;

    const size_t colors = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    const size_t colorRow = static_cast<size_t>((static_cast<int64_t>(width) * bits + 31) / 32) * 4;
    const size_t maskRow = static_cast<size_t>((width + 31) / 32) * 4;
    const size_t table = 40;
    const size_t pixels = table + 4 * colors;
    const size_t mask = pixels + colorRow * static_cast<size_t>(height);
    const size_t total = mask + maskRow * static_cast<size_t>(height);
    if (total > size) return false;
    if (!TakeImage(budget, static_cast<uint32_t>(width), static_cast<uint32_t>(height))) return false;

    node.width = node.pixelWidth = width;
    node.height = node.pixelHeight = height;
    node.bitCount = bits;
    node.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int32_t row = 0; row < height; ++row) {
        // Rows are stored bottom-up.
        const uint8_t* src = data + pixels + colorRow * static_cast<size_t>(row);
        const uint8_t* andRow = data + mask + maskRow * static_cast<size_t>(row);
        uint32_t* out = node.pixels.data() + static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t rgb = 0;  // 0xRRGGBB
            unsigned opacity = 255;
            auto fromTable = [&](unsigned index) {
                const uint8_t* q = data + table + 4 * index;
                return (static_cast<uint32_t>(q[2]) << 16) | (static_cast<uint32_t>(q[1]) << 8) | q[0];
            };
            switch (bits) {
            case 1: rgb = (src[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0; break;
            case 4: rgb = fromTable(x % 2 ? src[x / 2] & 0x0F : src[x / 2] >> 4); break;
            case 8: rgb = fromTable(src[x]); break;
            case 16: {
                const unsigned v = Le16(src + 2 * x);
                const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                rgb = (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
                break;
            }
            case 24: rgb = (static_cast<uint32_t>(src[3 * x + 2]) << 16) | (src[3 * x + 1] << 8) | src[3 * x]; break;
            case 32:
                rgb = (static_cast<uint32_t>(src[4 * x + 2]) << 16) | (src[4 * x + 1] << 8) | src[4 * x];
                opacity = src[4 * x + 3];
                break;
            }
            if (bits != 32 && ((andRow[x / 8] >> (7 - x % 8)) & 1)) {
                // Set mask bit: black is see-through, any other colour inverts the screen.
                if (rgb == 0) opacity = 0;
                else rgb = 0;
            }
            out[x] = Compose(rgb, opacity, background);
        }
    }
    return true;
}

bool ReadPngImage(const uint8_t* data, size_t size, ImageNode& node, uint32_t background, PreviewBudget* budget) {
    if (!IsPng(data, size)) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    if (image.width < 1 || image.width > kMaxPreviewSide || image.height < 1 || image.height > kMaxPreviewSide) {
        png_image_free(&image);
        return false;
    }
    // The RGBA rows are freed before the next image: the node's pixels are what is counted.
    if (!TakeImage(budget, image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    node.width = node.pixelWidth = static_cast<int>(image.width);
    node.height = node.pixelHeight = static_cast<int>(image.height);
    node.bitCount = 32;
    node.pixels.resize(static_cast<size_t>(node.width) * static_cast<size_t>(node.height));
    for (size_t i = 0; i < node.pixels.size(); ++i) {
        const uint8_t* p = rgba.data() + 4 * i;
        const uint32_t rgb = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
        node.pixels[i] = Compose(rgb, p[3], background);
    }
    return true;
}

std::vector<ImageNode> DecodeCurImages(const uint8_t* data, size_t size, uint32_t background, PreviewBudget* budget) {
    std::vector<ImageNode> images;
    if (data == nullptr || size < 6) return images;
    PreviewBudget own;
    if (budget == nullptr) budget = &own;
    const size_t count = Le16(data + 4);
    for (size_t i = 0; i < count && !budget->exceeded; ++i) {
        ImageNode node;
        if (6 + 16 * (i + 1) > size) break;
        if (ReadDirectoryImage(data, size, i, node, background, budget)) images.push_back(std::move(node));
    }
    return images;
}

std::vector<ImageNode> DecodeAniImages(const uint8_t* data, size_t size, uint32_t background, PreviewBudget* budget) {
    std::vector<ImageNode> images;
    if (data == nullptr || size < 12 || Le32(data) != FourCc("RIFF") || Le32(data + 8) != FourCc("ACON"))
        return images;
    PreviewBudget own;
    if (budget == nullptr) budget = &own;
    // The form ends where the RIFF size says, or with the data.
    const size_t formEnd = std::min<size_t>(size, 8 + static_cast<size_t>(Le32(data + 4)));
    if (formEnd < 12) return images;

    bool haveHeader = false;
    uint32_t stepCount = 0;
    std::vector<uint32_t> stepFrames;
    struct Frame {
        const uint8_t* data;
        size_t size;
    };
    std::vector<Frame> frames;

    ChunkWalker walker(data + 12, formEnd - 12);
    Chunk chunk;
    while (walker.Next(chunk)) {
        if (chunk.id == FourCc("anih")) {
            if (chunk.size < 36) return {};
            const uint32_t frameCount = Le32(chunk.data + 4);
            stepCount = Le32(chunk.data + 8);
            const uint32_t flags = Le32(chunk.data + 32);
            if (!(flags & 1) || frameCount == 0 || stepCount > kMaxAniSteps) return {};
            stepFrames.resize(stepCount);
            for (uint32_t i = 0; i < stepCount; ++i) stepFrames[i] = i;
            haveHeader = true;
        } else if (chunk.id == FourCc("seq ") && haveHeader) {
            const size_t n = std::min<size_t>(stepCount, chunk.size / 4);
            for (size_t i = 0; i < n; ++i) stepFrames[i] = Le32(chunk.data + 4 * i);
        } else if (chunk.id == FourCc("LIST") && chunk.size >= 4 && Le32(chunk.data) == FourCc("fram")) {
            ChunkWalker inner(chunk.data + 4, chunk.size - 4);
            Chunk icon;
            while (inner.Next(icon))
                if (icon.id == FourCc("icon") && frames.size() < kMaxAniSteps) frames.push_back({icon.data, icon.size});
            if (inner.Failed()) return {};
        }
        // Rates, texts and any other chunk do not change the pictures.
    }
    if (walker.Failed() || !haveHeader) return {};

    for (uint32_t step = 0; step < stepCount && !budget->exceeded; ++step) {
        const uint32_t index = stepFrames[step];
        if (index >= frames.size()) continue;
        const Frame& frame = frames[index];
        ImageNode node;
        if (frame.size >= 6 && Le16(frame.data + 4) >= 1 &&
            ReadDirectoryImage(frame.data, frame.size, 0, node, background, budget))
            images.push_back(std::move(node));
    }
    return images;
}

size_t KeepListPreview(std::vector<ImageNode>& images) {
    const int best = FindNearestImage(images, 2, 3);
    for (size_t i = 0; i < images.size(); ++i) {
        ImageNode& node = images[i];
        if (static_cast<int>(i) != best) {
            node.pixels = {};
            node.pixelWidth = node.pixelHeight = 0;
        } else if (node.pixelWidth > kListPreviewSide) {
            std::vector<uint32_t> square(static_cast<size_t>(kListPreviewSide) * kListPreviewSide);
            for (int y = 0; y < kListPreviewSide; ++y)
                for (int x = 0; x < kListPreviewSide; ++x)
                    square[static_cast<size_t>(y) * kListPreviewSide + x] =
                        node.pixels[static_cast<size_t>(y * node.pixelHeight / kListPreviewSide) * node.pixelWidth +
                                    static_cast<size_t>(x * node.pixelWidth / kListPreviewSide)];
            node.pixels = std::move(square);
            node.pixelWidth = node.pixelHeight = kListPreviewSide;
        }
    }
    return best < 0 ? 0 : images[static_cast<size_t>(best)].pixels.size() * sizeof(uint32_t);
}

int FindNearestImage(const std::vector<ImageNode>& images, int sizeIndex, int colorIndex) {
    static constexpr int kSizes[] = {16, 32, 48};
    static constexpr int kClasses[] = {1, 18, 33, 49};
    const int wanted = kSizes[sizeIndex < 0 ? 0 : sizeIndex > 2 ? 2 : sizeIndex];
    const int wantedClass = kClasses[colorIndex < 0 ? 0 : colorIndex > 3 ? 3 : colorIndex];
    int best = -1;
    int bestCost = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        const ImageNode& n = images[i];
        const int cost = std::abs(wanted - n.height) + 2 * std::abs(ColorClassOfBitCount(n.bitCount) - wantedClass) +
                         std::abs(wanted - n.width);
        if (best < 0 || cost < bestCost) {
            best = static_cast<int>(i);
            bestCost = cost;
        }
    }
    return best;
}
