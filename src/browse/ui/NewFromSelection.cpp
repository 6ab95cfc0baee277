#include "browse/ui/NewFromSelection.h"

#include <QApplication>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <system_error>
#include <utility>

#include "settings/AppGlobals.h"
#include "settings/AppTexts.h"
#include "app/ImageHandover.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "cursor/FilePreview.h"
#include "formats/DecodeBudget.h"
#include "image/Filmstrip.h"
#include "platform/QtConvert.h"
#include "platform/RunningJob.h"
#include "platform/core/Progress.h"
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

// Files that gave no picture: the system's reason for one that cannot be opened, else that it
// holds none that can be read.
void SayNoPictureIn(const std::vector<std::string>& paths) {
    QStringList lines;
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const int error = fd < 0 ? errno : 0;
        if (fd >= 0) ::close(fd);
        lines << (error ? AppFormat(62629, {orv::ToQString(path), QString::fromStdString(std::generic_category().message(error))})
                        : AppFormat(62628, {orv::ToQString(path)}));
    }
    if (!lines.isEmpty()) AppMessageBox(lines.join(QLatin1Char('\n')), MB_ICONEXCLAMATION);
}

// Files are read and their pictures made beside the window, which keeps painting and shows the
// progress; Esc or a close of the window stops the work, and then nothing is made and nothing
// said. The work touches no widget: what it found is handed over here afterwards. False when it
// was stopped.
bool RunProjectPictureWork(const std::function<void()>& work, int passes) {
    QWidget* owner = QApplication::focusWidget();
    if (!owner) owner = QApplication::activeWindow();
    if (!owner) owner = g_pMainFrame;
    return RunStoppableWork(owner, work, passes);
}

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
    bool read = false;
    const bool finished = RunProjectPictureWork(
        [&] {
            read = LoadFilePreviewDib(path, image) && !image.IsEmpty();
            // A static cursor is square: a picture of other proportions is brought to a cursor's
            // size and padded here, so the shell finds it square. A failure leaves it as it was,
            // and the shell's own squaring says why.
            if (read && image.GetWidth() != image.GetHeight()) {
                if (image.GetBitCount() != 32) image.ConvertTo32(false, 0);
                image.MakeSquareWithin(orv::ui::kMaxCursorPictureSide);
            }
        },
        2);
    if (!finished) return false;
    if (!read || image.IsEmpty()) {
        SayNoPictureIn({path});
        return false;
    }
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
    bool animation = false, series = false, refused = false, squared = true;
    int framesHeld = 0, framesRead = 0;
    const auto readOne = [&] {
        const int kind = GetFileKind(files.front());
        if (kind == FILEKIND_GIF || kind == FILEKIND_FLI || kind == FILEKIND_FLC) {
            if (PackedDib strip = LoadImageFileAsDib(files.front(), &refused, &framesHeld, &framesRead);
                !strip.IsNull()) {
                image.Attach(std::move(strip));
                animation = true;
            }
        }
        // An animation is never handed over as a still of its first frame.
        if (!animation && !refused && !orv::ReadStopped()) LoadFilePreviewDib(files.front(), image);
    };
    const auto readSeveral = [&] {
        // Files without a picture leave their cells empty at the right end of the strip.
        AnimationFrames frames;
        for (const std::string& path : files) {
            if (orv::ReadStopped()) return;
            auto frame = std::make_unique<CDIB>();
            if (LoadFilePreviewDib(path, *frame) && !frame->IsEmpty()) frames.push_back(std::move(frame));
        }
        if (frames.empty()) return;
        series = true;
        if (leaveOutUnreadable && frames.size() == 1) {
            // One picture read: a strip of that one square frame, brought to a cursor's size before
            // it is padded: a long picture is never padded to a square larger than a picture may
            // be (and then passed on unpadded).
            image.Attach(std::move(frames.front()->m_hDIB));
            if (image.GetBitCount() == 32) squared = image.MakeSquareWithin(orv::ui::kMaxCursorPictureSide);
        } else {
            PackedDib strip =
                MakeFilmstrip(frames, static_cast<int>(leaveOutUnreadable ? frames.size() : files.size()), &refused);
            if (strip) image.Attach(std::move(strip));
        }
    };
    // Each file read, then the strip laid out: one bar for all.
    const bool one = files.size() == 1;
    if (!RunProjectPictureWork(one ? std::function<void()>(readOne) : std::function<void()>(readSeveral),
                               static_cast<int>(files.size()) + 1))
        return false;
    if (refused) {
        WarnFilmstripRefused();
        return false;
    }
    // A picture that could not be squared beside the window is tried here, which tells why.
    if (!squared && !orv::ui::MakeSquareForCursor(image)) return false;
    if (image.IsEmpty()) {
        SayNoPictureIn(files);
        return false;
    }
    if (animation && framesHeld > framesRead)
        AppMessageBox(orv::ToQString(orv::FramesReadInPartText(files.front(), framesRead, framesHeld)),
                      MB_ICONASTERISK);
    g_bSourceIsAnimation = animation;
    g_bSourceIsImageSeries = series;
    HandOverProjectSource(image, files.front(), true);
    return true;
}
