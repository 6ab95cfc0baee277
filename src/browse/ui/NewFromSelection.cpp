#include "browse/ui/NewFromSelection.h"

#include <memory>
#include <utility>

#include "settings/AppGlobals.h"
#include "app/ImageHandover.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "cursor/FilePreview.h"
#include "image/Filmstrip.h"
#include "platform/QtConvert.h"
#include "ui/MessageBox.h"
#include "ui/PictureImport.h"
#include "util/FileTypes.h"

namespace {

constexpr int kCmdNewCursorProject = 57600;

void HandOverProjectSource(CDIB& image, const std::string& name, bool animated) {
    g_dibNewProjectSource = image;
    g_strNewProjectSourceName = orv::ToQString(name);
    g_nNewProjectSourceKind = animated ? 1 : 0;
    if (g_pMainFrame) g_pMainFrame->PostCommand(kCmdNewCursorProject);
}

void WarnFilmstripRefused() { AppMessageBox(QStringLiteral("Out of memory to perform operation."), MB_ICONHAND); }

bool IsProjectSourceFile(const std::string& path) {
    const int category = GetFileCategory(path);
    return category == FILECAT_ICON || category == FILECAT_CURSOR || category == FILECAT_IMAGE;
}

}  // namespace

bool NewLibraryFromFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> files;
    for (const std::string& path : paths)
        if (IsResourceContainerFile(path)) files.push_back(path);
    if (files.empty()) {
        AppMessageBoxId(55942, 0);
        return false;
    }
    g_astrNewLibraryFiles.insert(g_astrNewLibraryFiles.end(), files.begin(), files.end());
    if (g_pApp) g_pApp->OnFileNewCursorLibrary();
    return true;
}

bool NewStaticProjectFromFile(const std::string& path) {
    CDIB image;
    if (!LoadFilePreviewDib(path, image) || image.IsEmpty()) return false;
    g_bSourceIsAnimation = g_bSourceIsImageSeries = false;
    HandOverProjectSource(image, path, false);
    return true;
}

bool NewAnimatedProjectFromFiles(const std::vector<std::string>& paths, bool leaveOutUnreadable) {
    std::vector<std::string> files;
    for (const std::string& path : paths)
        if (IsProjectSourceFile(path)) files.push_back(path);
    if (files.empty()) {
        AppMessageBoxId(55949, 0);
        return false;
    }
    CDIB image;
    bool animation = false, series = false;
    if (files.size() == 1) {
        const int kind = GetFileKind(files.front());
        if (kind == FILEKIND_GIF || kind == FILEKIND_FLI || kind == FILEKIND_FLC) {
            bool refused = false;
            if (PackedDib strip = LoadImageFileAsDib(files.front(), &refused); !strip.IsNull()) {
                image.Attach(std::move(strip));
                animation = true;
            } else if (refused) {
                // An animation is never handed over as a still of its first frame.
                WarnFilmstripRefused();
                return false;
            }
        }
        if (!animation && !LoadFilePreviewDib(files.front(), image)) return false;
    } else {
        // Files without a picture leave their cells empty at the right end of the strip.
        AnimationFrames frames;
        for (const std::string& path : files) {
            auto frame = std::make_unique<CDIB>();
            if (LoadFilePreviewDib(path, *frame) && !frame->IsEmpty()) frames.push_back(std::move(frame));
        }
        if (frames.empty()) return false;
        if (leaveOutUnreadable && frames.size() == 1) {
            // One picture read: a strip of that one square frame.
            image.Attach(std::move(frames.front()->m_hDIB));
            // Brought to a cursor's size before it is padded: a long picture is never padded
            // to a square larger than a picture may be (and then passed on unpadded).
            if (image.GetBitCount() == 32 && !orv::ui::MakeSquareForCursor(image)) return false;
        } else {
            bool refused = false;
            PackedDib strip =
                MakeFilmstrip(frames, static_cast<int>(leaveOutUnreadable ? frames.size() : files.size()), &refused);
            if (refused) WarnFilmstripRefused();
            if (strip.IsNull()) return false;
            image.Attach(std::move(strip));
        }
        series = true;
    }
    if (image.IsEmpty()) return false;
    g_bSourceIsAnimation = animation;
    g_bSourceIsImageSeries = series;
    HandOverProjectSource(image, files.front(), true);
    return true;
}
