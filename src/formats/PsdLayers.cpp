#include "formats/PsdLayers.h"

// Held in memory only, never stored.
ORV_IMPLEMENT_SERIAL(CPsdLayers, CObject, 0xFFFF)

CPsdLayer::CPsdLayer() = default;
CPsdLayer::~CPsdLayer() = default;

CPsdLayers::~CPsdLayers() { RemoveAll(); }

void CPsdLayers::RemoveAll() { m_layers.clear(); }
