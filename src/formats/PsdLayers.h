#pragma once
// The layers of a Photoshop file as the reader delivers them: each layer's image, mask,
// rectangles, opacity, name and blend key.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/Cdib.h"
#include "platform/core/Object.h"
#include "platform/core/Rect.h"

// A record with more channels than this ends the reading of the layers.
constexpr int kPsdMaxLayerChannels = 30;

class CPsdLayer : public CObject {
public:
    CPsdLayer();
    ~CPsdLayer() override;
    CPsdLayer(const CPsdLayer&) = delete;
    CPsdLayer& operator=(const CPsdLayer&) = delete;

    // The layer's pixels: 32 bits on a canvas of the document's size, or 24 bits of the layer's
    // own rectangle for a layer of exactly three channels.
    CDIB m_dibImage;
    // The layer rectangle in document coordinates.
    Rect m_rcLayer;
    // 100 after construction; the file's opacity byte (0 to 255) after reading.
    int m_nOpacity = 100;
    std::string m_strName;      // UTF-8
    std::string m_strBlendKey;  // four characters, for example "norm"
    int m_nChannels = 0;
    int m_anChannelId[kPsdMaxLayerChannels] = {};  // 0 red, 1 green, 2 blue, -1 transparency, -2 mask
    uint32_t m_anChannelLength[kPsdMaxLayerChannels] = {};  // bytes of each channel's data, compression field included
    char m_szBlendSignature[5] = {};
    int m_nClipping = 0;
    int m_nFlags = 0;
    // Set when the layer had a layer-mask channel; the mask is then a grey 32-bit image.
    bool m_bHasMask = false;
    CDIB m_dibMask;
    Rect m_rcMask;
    bool m_bMaskRelative = false;
    bool m_bMaskDisabled = false;
    bool m_bMaskInvert = false;
    // Set when the reader stopped before the end of a channel (a compression it does not know,
    // data that ends early): the image holds only what was read.
    bool m_bCutShort = false;
};

// The layers of one file, owned.
class CPsdLayers : public CObject {
    ORV_DECLARE_SERIAL(CPsdLayers)

public:
    CPsdLayers() = default;
    ~CPsdLayers() override;
    CPsdLayers(const CPsdLayers&) = delete;
    CPsdLayers& operator=(const CPsdLayers&) = delete;

    int GetSize() const { return static_cast<int>(m_layers.size()); }
    CPsdLayer* GetAt(int i) const { return m_layers[static_cast<size_t>(i)].get(); }
    void Add(std::unique_ptr<CPsdLayer> layer) { m_layers.push_back(std::move(layer)); }
    // Deletes the layer at i.
    void RemoveAt(int i) { m_layers.erase(m_layers.begin() + i); }
    // Deletes every layer.
    void RemoveAll();
    // The layer whose image stands in for the composite: the only one, when it was read whole
    // and has an image; else null.
    CPsdLayer* SoleWholeLayer() const;

    // Set when the file's layer count was negative: the composite's first alpha channel holds its
    // transparency.
    bool m_bMergedAlpha = false;

private:
    std::vector<std::unique_ptr<CPsdLayer>> m_layers;
};
