// ReadPsdFile on arbitrary bytes, composite alone and with layers and masks.
#include "FuzzFile.h"
#include "formats/PsdLayers.h"
#include "formats/PsdRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = orvfuzz::WriteInput(data, size, ".psd");
    PackedDib composite = ReadPsdFile(path, nullptr, true);
    CPsdLayers layers;
    PackedDib withLayers = ReadPsdFile(path, &layers, true);
    // A file reads or fails alike whoever asks, and a failed one leaves no layers behind.
    if (bool(composite) != bool(withLayers) || (!withLayers && layers.GetSize() != 0)) __builtin_trap();
    return 0;
}
