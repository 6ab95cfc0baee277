#pragma once
// Octree colour quantizer: palettes fitted to true-colour pictures, and the reduction of a
// picture to 256 colours of its own.

#include "image/PackedDib.h"

#include <cstdint>
#include <memory>
#include <vector>

class RowProgress;

// Builds a palette of at most `maxColors` colours. Every colour walks down a tree that splits
// each channel one bit per level; whenever there are more leaves than colours allowed, the most
// recently created inner node of the deepest level with one is folded into a leaf. The leaves'
// average colours make the palette.
class COctreeQuantizer {
public:
    struct Node {
        uint32_t isLeaf;
        uint32_t pixelCount;
        // Sums are 64-bit so that pictures of any size average correctly.
        uint64_t redSum;
        uint64_t greenSum;
        uint64_t blueSum;
        Node* child[8];
        Node* nextReducible;
    };

    static constexpr int kLevels = 9;

    COctreeQuantizer(uint32_t maxColors, uint32_t maxDepth);
    virtual ~COctreeQuantizer();
    COctreeQuantizer(const COctreeQuantizer&) = delete;
    COctreeQuantizer& operator=(const COctreeQuantizer&) = delete;

    // Adds every pixel of a 24- or 32-bit bitmap (rows in storage order, each left to right;
    // the fourth byte of a 32-bit pixel is ignored). With `seed`, 100 black and then 100 white
    // samples go in first. False for any other depth, an unreadable block or when memory for a
    // node runs out (the tree then holds what was added before). `progress` (may be null) hears
    // each row.
    bool AddDib(const PackedDib& dib, bool seed, RowProgress* progress = nullptr);

    // Inserts one colour below the slot at `level`; false when a node cannot be allocated.
    bool AddColor(Node*& slot, uint8_t red, uint8_t green, uint8_t blue, uint32_t maxDepth, uint32_t level,
                  uint32_t& leafCount, Node** reducible);
    // A new zero node: a leaf at the maximum depth (counted), otherwise pushed at the head of its
    // level's reducible list. Null when memory runs out.
    Node* CreateNode(uint32_t level, uint32_t maxDepth, uint32_t& leafCount, Node** reducible);
    // Folds the most recently created inner node of the deepest level that has one into a leaf.
    void ReduceTree(uint32_t maxDepth, uint32_t& leafCount, Node** reducible);
    // Frees the subtree and clears the slot.
    void DeleteTree(Node*& slot);
    // Writes the leaves below the node, depth first, children in index order.
    void GetPaletteColors(const Node* node, RGBQUAD* table, uint32_t& index) const;

    uint32_t GetColorCount() const { return m_leafCount; }
    // Writes the leaf colours from entry 0; the table must hold GetColorCount() entries.
    void GetColorTable(RGBQUAD* table) const;

private:
    bool Add(uint8_t red, uint8_t green, uint8_t blue);
    bool HasReducible() const;
    Node* AllocateNode();
    void FreeNode(Node* node);

    Node* m_root = nullptr;
    uint32_t m_leafCount = 0;
    Node* m_reducible[kLevels] = {};
    uint32_t m_maxColors;
    uint32_t m_maxDepth;

    // Nodes come from blocks of a pool and return to a free list, so folding and regrowing the
    // tree for every pixel never touches the general heap.
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    size_t m_blockUsed = 0;
    Node* m_free = nullptr;
};

// A 256-entry table (blue, green, red, 0) of the picture's optimal palette. On entry *colorCount
// is the number of colours wanted (1..256; values outside are brought into that range), on
// return the number of valid entries. Entries past the leaves are black. With `seed` the tree
// starts with black and white, and entry 255 becomes white: an earlier white entry takes the
// colour entry 255 held. Null for depths other than 24 and 32 bits. With `showProgress`, a large
// picture shows the status-bar progress (for a command of its own).
std::unique_ptr<RGBQUAD[]> OptimalPaletteForDib(const PackedDib& dib, int* colorCount, bool seed,
                                                bool showProgress = false);

// The same for two pictures quantized together into one palette (each adds its own seed
// samples); null when either is not 24 or 32 bits.
std::unique_ptr<RGBQUAD[]> OptimalPaletteForTwoDibs(const PackedDib& first, const PackedDib& second,
                                                     int* colorCount, bool seed);

// An 8-bit copy of a 24-bit picture on a palette fitted to it, diffused with `dither`. A
// degenerate palette (255 or 256 black entries, as for an all-black picture) is replaced by the
// spectrum palette. Null when any step fails.
PackedDib ReduceDibToOptimal8(const PackedDib& dib, bool dither, bool seed);
