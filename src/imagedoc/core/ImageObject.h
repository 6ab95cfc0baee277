#pragma once
// Image objects (.vio): a list of images, each made of layers, and the composite that the
// visible layers of an image give. Every bitmap here is a packed 32-bit bitmap, bottom-up,
// B, G, R, A with straight alpha; layer pixel blocks are rows top first, R, G, B, A.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/PackedDib.h"

// Largest side of an image, a layer's content or a layer bitmap.
inline constexpr int kImageObjectMaxSide = 16384;

class CImageLayer {
public:
    CImageLayer() = default;
    // Copies every field and style; the copy's bitmap starts empty.
    CImageLayer(const CImageLayer& other);
    CImageLayer& operator=(const CImageLayer&) = delete;

    std::string m_strName;
    uint32_t m_nMode = 0;
    uint32_t m_nOpacity = 100;
    bool m_bVisible = true;
    uint32_t m_bLinked = 0;
    uint32_t m_nKind = 0;  // 0: the pixel block; 1, 2: content described by the text
    uint32_t m_nWidth = 0, m_nHeight = 0;
    std::optional<std::vector<uint8_t>> m_pixels;  // m_nWidth x m_nHeight x 4, R, G, B, A
    std::optional<std::string> m_text;
    int32_t m_rcBounds[4] = {0, 0, 0, 0};  // left, top, right, bottom (inclusive)
    bool m_bDropShadow = false;
    uint32_t m_clrDropShadow = 0;  // 0x00BBGGRR
    uint32_t m_nDropShadowOpacity = 75;
    uint32_t m_nDropShadowExtra = 0;
    uint32_t m_nDropShadowAngle = 135;
    uint32_t m_nDropShadowDistance = 5;
    uint32_t m_nDropShadowSize = 5;
    bool m_bOuterGlow = false;
    uint32_t m_clrOuterGlow = 0;
    uint32_t m_nOuterGlowOpacity = 75;
    uint32_t m_nOuterGlowSize = 10;
    uint32_t m_nOuterGlowSpread = 10;
    bool m_bInnerGlow = false;
    uint32_t m_clrInnerGlow = 0;
    uint32_t m_nInnerGlowOpacity = 75;
    uint32_t m_nInnerGlowSize = 5;
    uint32_t m_nInnerGlowSpread = 5;
    PackedDib m_dib;  // the content with room for the styles; built on demand

    void Reset();
    // Kind 0 with the bitmap's pixels (any depth), bounds from (0, 0); false without a bitmap.
    bool SetPixelsFromDib(const PackedDib& dib);
    // A transparent block of 8 to 1024 pixels a side; false otherwise.
    bool CreateBlank(int width, int height);
    void CenterIn(int width, int height);
    // Kind 0 with pixels that are all four zero bytes.
    bool IsEmpty() const;
    void GetEffectMargins(int& left, int& right, int& top, int& bottom) const;
    void GetBitmapSize(int& width, int& height) const;
    void BuildBitmap();
    // Builds the bitmap when there is none and draws it onto the composite.
    void DrawInto(PackedDib& composite);

private:
    // The block becomes the content, bounds from (0, 0).
    void TakePixels(std::vector<uint8_t> block, int width, int height);
};

using CVtrLayers = std::vector<std::unique_ptr<CImageLayer>>;

class CLayeredImage {
public:
    std::string m_strName;
    std::string m_strName2;
    int32_t m_nWidth = 0, m_nHeight = 0;
    CVtrLayers m_layers;  // bottom first
    PackedDib m_dibComposite;

    CImageLayer* GetLayer(int index) const;
    // A new layer at `index` (0 is the bottom): the bitmap's pixels centred in the image, or a
    // transparent block of the image's size; the first layer sizes the image.
    bool AddLayer(int index, const PackedDib* dib, int width, int height);
    bool DeleteLayer(int index);
    std::string MakeUniqueLayerName() const;
    // Rebuilds the whole composite from the visible layers.
    void Recompose();
};

using CVtrImages = std::vector<std::unique_ptr<CLayeredImage>>;

// The twelve values of the metadata block.
struct ImageObjectProperties {
    std::string title;
    int type = 0;
    std::string description, author, authorUrl, keywords;
    int licenseType = 0, accessType = 0;
    std::string licenseText, purchaseUrl, fileInfoPassword, mainPassword;
};

// A whole file. What the program does not show (version, skipped bytes, the metadata block) is
// kept as read, so that a save writes it back unchanged.
struct ImageObjectFile {
    uint16_t version = 1;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> skipped;
    std::vector<uint8_t> metadataBlock;  // the stored compressed block (without its length)
    ImageObjectProperties properties;
    CVtrImages images;
};

// Reads a file's bytes; false on any malformed, oversized or inconsistent field. Layer bitmaps
// and composites are not built.
bool ReadImageObject(std::span<const uint8_t> bytes, ImageObjectFile& file);
// The file's bytes: the format as read, the pixel blocks packed anew.
[[nodiscard]] std::optional<std::vector<uint8_t>> WriteImageObject(const ImageObjectFile& file);

// Bitmap helpers of the model.
bool DibToRgbaBlock(const PackedDib& dib, std::vector<uint8_t>& block, int& width, int& height);
void FillDib32(PackedDib& dib, uint32_t color, int opacity);
void ComposeDib32(PackedDib& target, const PackedDib& source, int x, int y);
void DrawRgbaBlock(PackedDib& target, const uint8_t* block, int blockWidth, int blockHeight, int x, int y, int width,
                   int height, int opacity);

// Metadata lookup: the text between "<tag>" and "</tag>" (first of each), else the default.
std::string GetTagText(const std::string& text, const std::string& tag, const std::string& defaultValue);
int GetTagInt(const std::string& text, const std::string& tag, int defaultValue);
