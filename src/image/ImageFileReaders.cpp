/*
 * Holds the process-wide table of image readers by file kind, plus one load observer and one
 * provider of default options, each replaceable at run time. Nothing here takes a lock, so
 * registration has to be done before loads run on other threads.
 */
#include "image/ImageFileReaders.h"

#include <map>
#include <utility>

#include "image/BmpFile.h"
#include "platform/core/Progress.h"
#include "util/FileTypes.h"

namespace {

// The function-local static is built on the first call, so readers can register from other static
// initialisers whatever their order.
std::map<int, ImageFileReader>& Readers() {
    // BMP belongs to the image core itself; every other format registers its reader.
    static std::map<int, ImageFileReader> readers = {
        {FILEKIND_BMP,
         [](const std::filesystem::path& path, CDIB&, CPsdLayers*, ImageLoad&) { return ReadDibFile(path); }},
    };
    return readers;
}

ImageLoadObserver& Observer() {
    static ImageLoadObserver observer;
    return observer;
}

ImageLoadDefaults& Defaults() {
    static ImageLoadDefaults provider;
    return provider;
}

}  // namespace

void RegisterImageFileReader(int kind, ImageFileReader reader) {
    if (reader)
        Readers()[kind] = std::move(reader);
    else
        Readers().erase(kind);
}

// Returns a copy, which stays usable if the entry is replaced or removed later.
ImageFileReader FindImageFileReader(int kind) {
    auto it = Readers().find(kind);
    return it == Readers().end() ? ImageFileReader() : it->second;
}

void SetImageLoadObserver(ImageLoadObserver observer) { Observer() = std::move(observer); }

void NotifyImageLoaded(int kind, const CDIB& loaded, const ImageLoad& load) {
    if (Observer()) Observer()(kind, loaded, load);
}

void SetImageLoadDefaults(ImageLoadDefaults provider) { Defaults() = std::move(provider); }

ImageLoadOptions DefaultImageLoadOptions() {
    if (Defaults()) return Defaults()();
    ImageLoadOptions options;
    options.showProgress = g_bShowProgress;
    return options;
}
