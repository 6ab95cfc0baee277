#include "formats/MoreImageReaders.h"

#include "formats/FliReader.h"
#include "formats/IffFile.h"
#include "formats/PcxFile.h"
#include "formats/PsdLayers.h"
#include "formats/PsdRead.h"
#include "formats/TargaFile.h"
#include "image/Cdib.h"
#include "image/Filmstrip.h"
#include "image/ImageFileReaders.h"
#include "util/FileTypes.h"

namespace {

// Photoshop files always get their masks applied. Without the caller's layer collection a file
// of exactly one layer, read whole, gives that layer's image instead of the composite.
PackedDib ReadPsdKind(const std::filesystem::path& path, CDIB&, CPsdLayers* layers, ImageLoad&) {
    if (layers) return ReadPsdFile(path.string(), layers, true);
    CPsdLayers local;
    PackedDib composite = ReadPsdFile(path.string(), &local, true);
    if (!composite) return nullptr;
    if (CPsdLayer* only = local.SoleWholeLayer()) return std::move(only->m_dibImage.m_hDIB);
    return composite;
}

}  // namespace

void RegisterMoreImageReaders() {
    RegisterImageFileReader(FILEKIND_PSD, ReadPsdKind);
    RegisterImageFileReader(FILEKIND_TGA, PlainImageFileReader<ReadTgaFile>);
    RegisterImageFileReader(FILEKIND_PCX, PlainImageFileReader<ReadPcxFile>);
    RegisterImageFileReader(FILEKIND_IFF, PlainImageFileReader<ReadIffFile>);
    RegisterImageFileReader(FILEKIND_LBM, PlainImageFileReader<ReadIffFile>);
    RegisterImageFileReader(FILEKIND_FLI, PlainImageFileReader<ReadFliFile>);
    RegisterImageFileReader(FILEKIND_FLC, PlainImageFileReader<ReadFliFile>);
    // The filmstrips get every frame; the count is the number of frames delivered, never the
    // header's claim.
    for (int kind : {FILEKIND_FLI, FILEKIND_FLC})
        RegisterAnimationFrameReader(kind, [](const std::filesystem::path& path, AnimationFrames& frames) {
            return ReadFliFrames(path.string(), frames);
        });
}
