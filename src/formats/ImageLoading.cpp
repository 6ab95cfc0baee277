#include "formats/ImageLoading.h"

#include <algorithm>
#include "formats/DecodeBudget.h"
#include "formats/GifRead.h"
#include "formats/ImageLoadGlobals.h"
#include "formats/Jpeg2000File.h"
#include "formats/JpegFile.h"
#include "formats/MoreImageReaders.h"
#include "formats/PhotoCd.h"
#include "formats/PngFile.h"
#include "formats/QuickTime.h"
#include "formats/TiffFile.h"
#include "image/Cdib.h"
#include "image/CropCanvas.h"
#include "image/DisplayScaling.h"
#include "image/Filmstrip.h"
#include "image/FixedPalettes.h"
#include "image/ImageFileReaders.h"
#include "platform/core/Progress.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/StripFrames.h"
#include "util/Vtzb.h"

namespace {

// GIF: the first image with its transparent index and colour bits; an 8-bit image with a
// transparent colour becomes 32 bits with that colour transparent.
PackedDib ReadGifIntoCdib(const std::filesystem::path& path, CDIB& target, CPsdLayers*, ImageLoad&) {
    PackedDib dib = ReadGifFile(path.string(), &target.m_nTransparentIndex, &target.m_nColorBits);
    if (!dib) return nullptr;
    target.Attach(std::move(dib));
    target.BuildRgbTable(target.m_nColorBits);
    if (target.GetBitCount() == 8 && target.m_nTransparentIndex != -1) {
        PackedDib alpha = ExpandDib8ToAlpha32(target.m_hDIB, target.m_nTransparentIndex);
        if (alpha) return alpha;
    }
    return std::move(target.m_hDIB);
}

PackedDib ImportThroughMovies(const std::filesystem::path& path, CDIB&, CPsdLayers*, ImageLoad&) {
    return ImportImageViaQuickTime(path.string());
}

PackedDib ReadTiffKind(const std::filesystem::path& path, CDIB&, CPsdLayers*, ImageLoad&) {
    if (IsQuickTimeAvailable()) {
        if (PackedDib dib = ImportImageViaQuickTime(path.string())) return dib;
    }
    return ReadTiffFile(path.string());
}

// A JPEG image counts with the size its file stores and 24 bits, whatever scale it was decoded
// at.
PackedDib ReadJpegKind(const std::filesystem::path& path, CDIB&, CPsdLayers*, ImageLoad& load) {
    int width = 0, height = 0;
    const JpegReadOptions options{load.options.thumbnail, nullptr, load.options.cancel, load.options.screenBits};
    PackedDib dib = ReadJpegFileWith(path.string(), options, &width, &height);
    if (dib) load.image = {24, width, height};
    return dib;
}

void RecordLoadedImage(int, const CDIB&, const ImageLoad& load) { g_lastLoadedImage = load.image; }

}  // namespace

void RegisterImageFormatReaders() {
    RegisterImageFileReader(FILEKIND_GIF, ReadGifIntoCdib);
    RegisterImageFileReader(FILEKIND_JPEG, ReadJpegKind);
    RegisterImageFileReader(FILEKIND_PNG, PlainImageFileReader<ReadPngFile>);
    RegisterImageFileReader(FILEKIND_TIFF, ReadTiffKind);
    RegisterImageFileReader(FILEKIND_JP2, PlainImageFileReader<ReadJpeg2000File>);
    RegisterImageFileReader(FILEKIND_PCD, [](const std::filesystem::path& path, CDIB&, CPsdLayers*, ImageLoad& load) {
        return ReadPhotoCdFile(path, load.options.photoCdSize);
    });
    for (int kind : {FILEKIND_PICT, FILEKIND_FPX, FILEKIND_QTI}) RegisterImageFileReader(kind, ImportThroughMovies);
    SetImageLoadObserver(RecordLoadedImage);
    SetImageLoadDefaults([] { return ImageLoadOptions{false, g_nPhotoCdSize, g_bShowProgress, nullptr, g_nScreenColorBits}; });
    RegisterAnimationFrameReader(FILEKIND_GIF, [](const std::filesystem::path& path, AnimationFrames& frames) {
        return ReadGifFrames(path.string(), frames);
    });
    RegisterMoreImageReaders();
}

PackedDib LoadImageFileScaled(const std::string& path, uint16_t maxWidth, uint16_t maxHeight, int displayBits,
                              const std::string& kindName, int* frameCount, LastLoadedImage* source) {
    if (!FileExists(path)) return nullptr;
    const std::string& kindSource = kindName.empty() ? path : kindName;
    const bool jpeg = GetFileKind(kindSource) == FILEKIND_JPEG;

    // Small, quiet and at the smallest Photo CD resolution, whatever the interface's settings.
    ImageLoad load{{true, 0, false, nullptr, displayBits}, {}};
    CDIB image;
    image.LoadFromFile(path, kindSource, nullptr, load);
    if (source) *source = load.image;
    if (image.IsEmpty() || orv::ReadStopped()) return nullptr;

    // A GIF's transparent colour reads at 32 bits, but a GIF is no strip: its frames are images.
    int columns = 0, rows = 0;
    if (image.GetBitCount() == 32 && GetFileKind(kindSource) != FILEKIND_GIF &&
        FindStripFrameGrid(image.GetWidth(), image.GetHeight(), columns, rows)) {
        PackedDib cell = CutFilmstripCell(image.m_hDIB, columns, rows, 0);
        if (cell) {
            image.Attach(std::move(cell));
            if (frameCount) *frameCount = columns * rows;
        }
    }

    // The comparisons use the low 16 bits of the size; JPEG images always fill the box (their
    // thumbnail decoding may have made them smaller than the file).
    const int w = image.GetWidth() & 0xFFFF, h = image.GetHeight() & 0xFFFF;
    const int boxW = maxWidth, boxH = maxHeight;
    if (w == 0 || h == 0) return nullptr;
    int targetW = w, targetH = h;
    if (jpeg || w > boxW || h > boxH) {
        targetH = boxW * h / w;
        if (targetH > boxH) {
            targetW = boxH * w / h;
            targetH = boxH;
        } else {
            targetW = boxW;
        }
        // A very long, thin picture still keeps one pixel across.
        targetW = std::max(targetW, 1);
        targetH = std::max(targetH, 1);
    }
    if (displayBits > 8) return ScaleDibTo24(image.m_hDIB, targetW, targetH);
    return ReduceDibTo8Scaled(image.m_hDIB, targetW, targetH, displayBits == 8 ? FIXED_PALETTE_DISPLAY : FIXED_PALETTE_8);
}
