#pragma once
// The table CDIB::LoadFromFile dispatches on: one image reader per file kind (the kind codes of
// the file-type table). BMP files are read from the start; the format readers register
// themselves when the program starts.

#include <filesystem>
#include <functional>
#include <string>

#include "image/PackedDib.h"

class CDIB;
class CPsdLayers;

// Reads the file into a new bitmap (null when it cannot). The target object is the one being
// loaded: readers that carry more than pixels (GIF frames, Photoshop layers) set its fields.
using ImageFileReader =
    std::function<PackedDib(const std::filesystem::path& path, CDIB& target, CPsdLayers* layers)>;

// Registers (or, with an empty function, removes) the reader of one file kind.
void RegisterImageFileReader(int kind, ImageFileReader reader);

// A reader for formats that carry nothing but pixels: PlainImageFileReader<ReadPngFile>.
template <PackedDib (*Read)(const std::string&)>
PackedDib PlainImageFileReader(const std::filesystem::path& path, CDIB&, CPsdLayers*) {
    return Read(path.string());
}

// The reader of a kind; empty when there is none.
ImageFileReader FindImageFileReader(int kind);

// Called by CDIB::LoadFromFile after a registered reader has run, with the file kind and the
// loaded object (empty when the reader failed): the place where the loader's record of the last
// loaded image is kept up to date. Empty function: none.
using ImageLoadObserver = std::function<void(int kind, const CDIB& loaded)>;
void SetImageLoadObserver(ImageLoadObserver observer);
void NotifyImageLoaded(int kind, const CDIB& loaded);
