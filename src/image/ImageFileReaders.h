#pragma once
// The table CDIB::LoadFromFile dispatches on: one image reader per file kind (the kind codes of
// the file-type table). BMP files are read from the start; the format readers register
// themselves when the program starts.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "image/PackedDib.h"

class CDIB;
class CPsdLayers;

// How one load reads its file. Every load carries its own, so loads on several threads (the File
// Browser's thumbnail workers beside the interface) never share a switch.
struct ImageLoadOptions {
    // Small and quiet, for thumbnails: JPEG files decode at a reduced scale, metafiles render
    // small.
    bool thumbnail = false;
    // Resolution index of Photo CD images, 0 (smallest) to 3.
    int photoCdSize = 2;
    // Status-bar progress while the reader works.
    bool showProgress = true;
    // When set and it becomes true, the JPEG reader stops and the load fails (a decode on a
    // worker thread that is no longer wanted).
    const std::atomic<bool>* cancel = nullptr;
    // Bits per pixel of the screen the picture is prepared for, read on the interface thread
    // (a JPEG file decodes to 8 bits for a screen of 8).
    int screenBits = 32;
};

// Size and depth of the image a file holds, as the loader records it.
struct LastLoadedImage {
    int nBitCount = 0;
    int nWidth = 0;
    int nHeight = 0;
};

// One load: its options, and what the file holds. A reader whose picture differs from the
// file's own (a JPEG decoded at a reduced scale) sets `image`; otherwise the loader fills it from
// the loaded bitmap.
struct ImageLoad {
    ImageLoadOptions options;
    LastLoadedImage image;
};

// Reads the file into a new bitmap (null when it cannot). The target object is the one being
// loaded: readers that carry more than pixels (GIF frames, Photoshop layers) set its fields.
using ImageFileReader = std::function<PackedDib(const std::filesystem::path& path, CDIB& target,
                                                CPsdLayers* layers, ImageLoad& load)>;

// Registers (or, with an empty function, removes) the reader of one file kind.
void RegisterImageFileReader(int kind, ImageFileReader reader);

// A reader for formats that carry nothing but pixels: PlainImageFileReader<ReadPngFile>.
template <PackedDib (*Read)(const std::string&)>
PackedDib PlainImageFileReader(const std::filesystem::path& path, CDIB&, CPsdLayers*, ImageLoad&) {
    return Read(path.string());
}

// The reader of a kind; empty when there is none.
ImageFileReader FindImageFileReader(int kind);

// Called by CDIB::LoadFromFile after a registered reader has run, with the file kind, the
// loaded object (empty when the reader failed) and the load: the place where the loader's record
// of the last loaded image is kept up to date. Empty function: none.
using ImageLoadObserver = std::function<void(int kind, const CDIB& loaded, const ImageLoad& load)>;
void SetImageLoadObserver(ImageLoadObserver observer);
void NotifyImageLoaded(int kind, const CDIB& loaded, const ImageLoad& load);

// The options of loads that name none: the interface thread's settings (its progress switch and
// the Photo CD size of the preferences). The provider is installed once at start; without one a
// load takes the defaults of ImageLoadOptions with this thread's progress switch.
using ImageLoadDefaults = std::function<ImageLoadOptions()>;
void SetImageLoadDefaults(ImageLoadDefaults provider);
ImageLoadOptions DefaultImageLoadOptions();
