/*
 * Fits a palette to true-colour pictures and reduces a picture to 8 bits on it. AddDib walks the
 * pixels down a tree; a colour that meets no existing leaf goes through Add, where AddColor grows
 * the tree and ReduceTree folds nodes until the leaf count is within the limit again. The leaf
 * count and the reducible lists describe the tree and have to change together with it.
 * FinishPalette reads the averages once the pictures are in, and ReduceDibToOptimal8 hands the
 * resulting palette to the error diffusion.
 */
#include "image/Octree.h"

#include "image/DibRows.h"
#include "image/ErrorDiffusion.h"
#include "image/FixedPalettes.h"
#include "image/RowProgress.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr size_t kNodesPerBlock = 512;
constexpr uint8_t kLevelMask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// Packs the three channels' bits for this level into 0..7, red highest. At level 0 the colour
// (200, 100, 150) has bit 0x80 set in red and blue only, giving 4 + 0 + 1 = 5. The level must be
// below 8, the length of the mask table.
inline unsigned ChildIndex(uint8_t red, uint8_t green, uint8_t blue, uint32_t level)
{
    const unsigned shift = 7 - level;
    const uint8_t mask = kLevelMask[level];
    return (((red & mask) >> shift) << 2) | (((green & mask) >> shift) << 1) | ((blue & mask) >> shift);
}

}  // namespace

// The depth is held to 1..8 because a channel has eight bits to split on: inner nodes then sit at
// levels 0..7, and level 8 holds leaves only.
COctreeQuantizer::COctreeQuantizer(uint32_t maxColors, uint32_t maxDepth)
    : m_maxColors(maxColors), m_maxDepth(std::clamp<uint32_t>(maxDepth, 1, 8))
{
}

COctreeQuantizer::~COctreeQuantizer()
{
    DeleteTree(m_root);
}

COctreeQuantizer::Node* COctreeQuantizer::AllocateNode()
{
    Node* node = m_free;
    if (node) {
        m_free = node->nextReducible;
    } else {
        // The newest block is used up in order before another is made. When m_blocks grows, only
        // the owning pointers move, so node addresses held in the tree stay valid.
        if (m_blocks.empty() || m_blockUsed == kNodesPerBlock) {
            std::unique_ptr<Node[]> block(new (std::nothrow) Node[kNodesPerBlock]);
            if (!block)
                return nullptr;
            try {
                m_blocks.push_back(std::move(block));
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
            m_blockUsed = 0;
        }
        node = &m_blocks.back()[m_blockUsed++];
    }
    // Needed for both sources: a fresh block is uninitialised, and a recycled node still carries
    // its old sums and links.
    std::memset(static_cast<void*>(node), 0, sizeof(Node));
    return node;
}

void COctreeQuantizer::FreeNode(Node* node)
{
    // The free list uses the same link field as the reducible lists, so an inner node must be
    // unlinked from its level before it is freed if that list is to be walked again.
    node->nextReducible = m_free;
    m_free = node;
}

COctreeQuantizer::Node* COctreeQuantizer::CreateNode(uint32_t level, uint32_t maxDepth, uint32_t& leafCount,
                                                     Node** reducible)
{
    Node* node = AllocateNode();
    if (!node)
        return nullptr;
    if (level >= maxDepth) {
        node->isLeaf = 1;
        ++leafCount;
    } else {
        node->nextReducible = reducible[level];
        reducible[level] = node;
    }
    return node;
}

bool COctreeQuantizer::AddColor(Node*& slot, uint8_t red, uint8_t green, uint8_t blue, uint32_t maxDepth,
                                uint32_t level, uint32_t& leafCount, Node** reducible)
{
    Node** at = &slot;
    for (;;) {
        if (!*at) {
            *at = CreateNode(level, maxDepth, leafCount, reducible);
            if (!*at)
                return false;
        }
        Node* node = *at;
        if (node->isLeaf) {
            ++node->pixelCount;
            node->redSum += red;
            node->greenSum += green;
            node->blueSum += blue;
            return true;
        }
        at = &node->child[ChildIndex(red, green, blue, level)];
        ++level;
    }
}

void COctreeQuantizer::ReduceTree(uint32_t maxDepth, uint32_t& leafCount, Node** reducible)
{
    if (maxDepth == 0)
        return;
    uint32_t level = std::min<uint32_t>(maxDepth - 1, kLevels - 1);
    while (level > 0 && !reducible[level])
        --level;
    Node* node = reducible[level];
    if (!node)
        return;
    reducible[level] = node->nextReducible;
    node->nextReducible = nullptr;

    uint32_t children = 0;
    uint64_t red = 0, green = 0, blue = 0;
    // The node's own pixelCount is still 0, since only leaves count pixels, so adding the
    // children's counts gives the total that belongs to the summed channels.
    for (Node*& child : node->child) {
        if (!child)
            continue;
        red += child->redSum;
        green += child->greenSum;
        blue += child->blueSum;
        node->pixelCount += child->pixelCount;
        ++children;
        // Children of the deepest reducible level are always leaves.
        FreeNode(child);
        child = nullptr;
    }
    node->redSum = red;
    node->greenSum = green;
    node->blueSum = blue;
    node->isLeaf = 1;
    // The children go and the node itself becomes a leaf: folding three children takes the count
    // from 17 to 15. Folding a single child leaves it unchanged, which is why Add folds in a loop.
    leafCount -= children - 1;
}

// Leaves the leaf count and the reducible lists as they were, which is enough for the destructor;
// growing a tree again afterwards would need both reset.
void COctreeQuantizer::DeleteTree(Node*& slot)
{
    if (!slot)
        return;
    for (Node*& child : slot->child)
        DeleteTree(child);
    FreeNode(slot);
    slot = nullptr;
}

void COctreeQuantizer::GetPaletteColors(const Node* node, RGBQUAD* table, uint32_t& index) const
{
    if (!node)
        return;
    if (node->isLeaf) {
        const uint64_t n = node->pixelCount ? node->pixelCount : 1;
        table[index].rgbRed = static_cast<uint8_t>(node->redSum / n);
        table[index].rgbGreen = static_cast<uint8_t>(node->greenSum / n);
        table[index].rgbBlue = static_cast<uint8_t>(node->blueSum / n);
        table[index].rgbReserved = 0;
        ++index;
        return;
    }
    for (const Node* child : node->child)
        GetPaletteColors(child, table, index);
}

void COctreeQuantizer::GetColorTable(RGBQUAD* table) const
{
    uint32_t index = 0;
    GetPaletteColors(m_root, table, index);
}

bool COctreeQuantizer::HasReducible() const
{
    for (const Node* head : m_reducible)
        if (head)
            return true;
    return false;
}

bool COctreeQuantizer::Add(uint8_t red, uint8_t green, uint8_t blue)
{
    if (!AddColor(m_root, red, green, blue, m_maxDepth, 0, m_leafCount, m_reducible))
        return false;
    while (m_leafCount > m_maxColors && HasReducible())
        ReduceTree(m_maxDepth, m_leafCount, m_reducible);
    return true;
}

bool COctreeQuantizer::AddDib(const PackedDib& dib, bool seed, RowProgress* progress)
{
    orv::DibRows rows;
    if (!orv::OpenDibRows(dib, rows) || (rows.bitCount != 24 && rows.bitCount != 32))
        return false;
    if (seed) {
        // The repeated samples give the black leaf weight: one (3, 3, 3) pixel landing in it makes
        // the average 3 / 101, which still rounds down to 0.
        for (int i = 0; i < 100; ++i)
            if (!Add(0, 0, 0))
                return false;
        for (int i = 0; i < 100; ++i)
            if (!Add(255, 255, 255))
                return false;
    }
    const size_t step = static_cast<size_t>(rows.bitCount / 8);
    for (int y = 0; y < rows.height; ++y) {
        // A false from the progress object ends the pass early, and the caller sees the same
        // result as for an unreadable block.
        if (progress && !progress->Add())
            return false;
        const uint8_t* p = rows.Row(y);
        const uint8_t* end = p + step * static_cast<size_t>(rows.width);
        for (; p != end; p += step) {
            // The common case: the colour lands in an existing leaf and nothing is folded.
            Node* node = m_root;
            uint32_t level = 0;
            while (node && !node->isLeaf) {
                node = node->child[ChildIndex(p[2], p[1], p[0], level)];
                ++level;
            }
            // Pixels are stored blue, green, red, hence p[2] for red. A hit adds no leaf, so the
            // limit needs no check here.
            if (node) {
                ++node->pixelCount;
                node->redSum += p[2];
                node->greenSum += p[1];
                node->blueSum += p[0];
                continue;
            }
            if (!Add(p[2], p[1], p[0]))
                return false;
        }
    }
    return true;
}

namespace {

std::unique_ptr<RGBQUAD[]> FinishPalette(COctreeQuantizer& quantizer, int wanted, int* colorCount, bool seed)
{
    std::unique_ptr<RGBQUAD[]> table(new (std::nothrow) RGBQUAD[256]);
    if (!table)
        return nullptr;
    // Add keeps the leaves within the wanted number, so the wanted number is what gets reported: 5
    // leaves with 16 wanted give 16.
    const int count = std::max(static_cast<int>(quantizer.GetColorCount()), wanted);
    quantizer.GetColorTable(table.get());
    *colorCount = count;
    if (seed) {
        const RGBQUAD white{255, 255, 255, 0};
        if (!(table[255] == white)) {
            // With white at entry 200, the colour from entry 255 moves to 200 and survives. When
            // no earlier entry is exactly white, the colour held at 255 is overwritten.
            for (int i = 0; i < 255; ++i)
                if (table[i] == white) {
                    table[i] = table[255];
                    break;
                }
            table[255] = white;
        }
    }
    return table;
}

int WantedCount(const int* colorCount)
{
    return std::clamp(*colorCount, 1, 256);
}

}  // namespace

std::unique_ptr<RGBQUAD[]> OptimalPaletteForDib(const PackedDib& dib, int* colorCount, bool seed, bool showProgress)
{
    if (!colorCount)
        return nullptr;
    const int wanted = WantedCount(colorCount);
    // Six levels look at the top six bits of each channel, so a deepest leaf covers a 4 x 4 x 4
    // cell: channel values 8 and 11 share one, 11 and 12 do not.
    COctreeQuantizer quantizer(static_cast<uint32_t>(wanted), 6);
    const int width = dib ? GetDibWidth(dib.Data()) : 0, height = dib ? GetDibHeight(dib.Data()) : 0;
    RowProgress progress(showProgress && int64_t{width} * height > kPictureProgressPixels,
                         static_cast<uint32_t>(std::max(0, height)));
    if (!quantizer.AddDib(dib, seed, &progress))
        return nullptr;
    return FinishPalette(quantizer, wanted, colorCount, seed);
}

std::unique_ptr<RGBQUAD[]> OptimalPaletteForTwoDibs(const PackedDib& first, const PackedDib& second,
                                                     int* colorCount, bool seed)
{
    if (!colorCount)
        return nullptr;
    const int wanted = WantedCount(colorCount);
    COctreeQuantizer quantizer(static_cast<uint32_t>(wanted), 6);
    if (!quantizer.AddDib(first, seed) || !quantizer.AddDib(second, seed))
        return nullptr;
    return FinishPalette(quantizer, wanted, colorCount, seed);
}

PackedDib ReduceDibToOptimal8(const PackedDib& dib, bool dither, bool seed)
{
    int count = 256;
    std::unique_ptr<RGBQUAD[]> table = OptimalPaletteForDib(dib, &count, seed);
    if (!table)
        return nullptr;
    int black = 0;
    for (int i = 0; i < 256; ++i)
        if (table[i].rgbRed == 0 && table[i].rgbGreen == 0 && table[i].rgbBlue == 0)
            ++black;
    Palette palette;
    // An all-black picture gives 256 black entries unseeded, and 255 when seeding has put white at
    // entry 255; the limit catches both.
    if (black < 255) {
        palette = MakePaletteFromRgbQuads(table.get(), 256);
    } else {
        CPalette spectrum;
        CreateSpectrumPalette(spectrum);
        palette = spectrum.Detach();
    }
    table.reset();
    if (palette.IsNull())
        return nullptr;
    return DiffuseDibToPalette(dib, palette, 256, dither);
}
