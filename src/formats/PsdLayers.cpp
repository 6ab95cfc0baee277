/*
 * Frees the layers along with their list and picks out a lone, fully read layer that has an image.
 */
#include "formats/PsdLayers.h"

// Held in memory only, never stored.
ORV_IMPLEMENT_SERIAL(CPsdLayers, CObject, 0xFFFF)

CPsdLayer::CPsdLayer() = default;
CPsdLayer::~CPsdLayer() = default;

CPsdLayers::~CPsdLayers() { RemoveAll(); }

void CPsdLayers::RemoveAll() { m_layers.clear(); }

CPsdLayer* CPsdLayers::SoleWholeLayer() const {
    if (m_layers.size() != 1) return nullptr;
    // The list keeps ownership, so removing the layer invalidates this pointer.
    CPsdLayer* layer = m_layers.front().get();
    return layer->m_bCutShort || layer->m_dibImage.IsEmpty() ? nullptr : layer;
}
