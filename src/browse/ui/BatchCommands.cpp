// The File Browser's batch commands over the selected files: images from cursors (33312), static
// (33310) and animated (33335) cursors from pictures, icons and cursors, icon files rewritten in
// the defined order (Alt+B, 33330) and a StuffIt archive of icons (Alt+A, 33329). The files are
// converted on a worker thread under the status-bar progress; Esc stops after the current file.
// Outputs go beside their sources under free names; every file that could not be read, made or
// written is reported once, under its reason. A close of the window stops the batch first.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QShortcut>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "browse/BatchConversions.h"
#include "browse/ui/BatchCommands.h"
#include "browse/ui/ExplorerView.h"
#include "cursor/CursorModelSettings.h"
#include "cursor/AniFile.h"
#include "cursor/CursorFileIo.h"
#include "editor/DialBatchAnimatedCursors.h"
#include "editor/DialBatchImagesFromCursors.h"
#include "editor/DialBatchStaticCursors.h"
#include "editor/NewProjectControls.h"
#include "editor/NewProjectRequests.h"
#include "formats/PngFile.h"
#include "formats/PsdWrite.h"
#include "formats/StuffItArchive.h"
#include "image/BmpFile.h"
#include "imagedoc/dialogs/ImageSaveOptions.h"
#include "library/AnyFileCursors.h"
#include "platform/CmdUI.h"
#include "platform/Document.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/RunningJob.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/BusyCursor.h"
#include "platform/core/Progress.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/PathUtils.h"

namespace {

// When set, it answers the archive path in place of the file dialog; an empty answer cancels the
// command.
BatchArchiveChooser g_batchArchiveChooser;
// Called on the worker thread after each step with the number of steps done so far, so it must not
// touch widgets.
std::function<void(size_t done)> g_batchStepHook;

// What went wrong, collected from the worker: each file under its reason, with its cause when
// the system gave one.
class BatchFailures {
public:
    // The order counts: Report() lists the reasons in this order and uses them as indexes into
    // kTexts, and reasonCount sizes both arrays.
    enum Reason { gone, unopened, unread, unmade, unwritten, reasonCount };
    // `wholePath`: named with its folder (a file the user chose where to put).
    void Add(const std::string& path, Reason why, const std::string& cause = {}, bool wholePath = false) {
        // Steps add from the worker thread. Report() takes no lock and may therefore run only
        // after RunBatchSteps() has returned, when the worker has been joined.
        std::lock_guard lock(m_mutex);
        m_files[why].push_back({orv::ToQString(wholePath ? path : GetFileNameFromPath(path)), orv::ToQString(cause)});
    }
    // A file the batch could not write, named with the source it was made from: sources of one
    // name (a.ico, a.png) make outputs of one name.
    void AddUnwritten(const std::string& output, const std::string& source, const std::string& cause) {
        // For a.png made into a.cur the line names both files; a file that failed under its own
        // name is named once.
        const QString out = orv::ToQString(GetFileNameFromPath(output)), from = orv::ToQString(GetFileNameFromPath(source));
        std::lock_guard lock(m_mutex);
        m_files[unwritten].push_back({out == from ? out : AppFormat(62762, {out, from}), orv::ToQString(cause)});
    }
    // A source that gave no picture, under what kept it from giving one.
    void AddUnread(const std::string& path) {
        std::string cause;
        // Asked only after the read has failed, so the answer tells the state of the file now, not
        // at the moment of the failure. The cause is passed on only for a file that could not be
        // opened.
        switch (WhyBatchSourceGaveNothing(path, cause)) {
        case BatchReadFault::gone: return Add(path, gone);
        case BatchReadFault::unreadable: return Add(path, unopened, cause);
        default: return Add(path, unread);
        }
    }
    // One message for the whole batch.
    void Report() const {
        // The 0 stands at the place of gone and is never looked up: each of those files gets a
        // whole sentence of its own (62614), while the other reasons put their list of names into
        // one text.
        static constexpr uint32_t kTexts[reasonCount] = {0, 63741, 56953, 56954, 56950};
        QStringList parts;
        for (int why = 0; why < reasonCount; ++why) {
            if (m_files[why].empty()) continue;
            QStringList lines;
            for (const auto& [name, cause] : m_files[why]) {
                if (why == gone) lines << AppFormat(62614, {name});
                else lines << (cause.isEmpty() ? name : name + QStringLiteral(": ") + cause);
            }
            parts << (why == gone ? lines.join(QLatin1Char('\n')) : AppFormat(kTexts[why], {lines.join(QLatin1Char('\n'))}));
        }
        // A batch without failures shows no message at all.
        if (!parts.isEmpty()) AppMessageBox(parts.join(QStringLiteral("\n\n")), MB_ICONEXCLAMATION);
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<QString, QString>> m_files[reasonCount];
};

// The file a batch means to write for `source` (beside it, under a free name): what a refused
// write names, rather than the source it was made from.
std::string IntendedBatchOutput(const std::string& source, std::string_view ext) {
    std::string output = source;
    // The name is changed in place. If it comes back empty, the source path is used, so that the
    // message still names a file.
    MakeUniqueCopyName(output, ext);
    return output.empty() ? source : output;
}

std::vector<std::string> FilesOfCategories(const std::vector<std::string>& paths, std::initializer_list<int> categories) {
    // The order of the selection is kept, and with it the order in which the batch works and
    // reports.
    std::vector<std::string> kept;
    for (const std::string& path : paths)
        if (std::find(categories.begin(), categories.end(), GetFileCategory(path)) != categories.end())
            kept.push_back(path);
    return kept;
}

int SpecsInt(const char* name, int defaultValue) {
    return GetAppProfile().GetProfileInt(QStringLiteral("specs"), QString::fromLatin1(name), defaultValue);
}

void StoreSpecsInt(const char* name, int value) {
    GetAppProfile().WriteProfileInt(QStringLiteral("specs"), QString::fromLatin1(name), value);
}

bool WriteBatchImage(const CDIB& image, int format, const std::string& path, const GifSaveOptions& gif,
                     const Jp2SaveOptions& jp2) {
    // The writers report success differently, 0 for most and kBmpWriteOk for BMP, so each is
    // compared with its own value. Format 0 and any unknown number write a PNG.
    switch (format) {
    case 1: return WritePsdFile(image.m_hDIB, path) == 0;
    case 2: return WriteBmpFile(image.m_hDIB, path) == kBmpWriteOk;
    case 3: return WriteGifWithOptions(image, path, gif) == 0;
    case 4: return WriteJpeg2000WithOptions(image, path, jp2) == 0;
    default: return WritePngFile(image.m_hDIB, path) == 0;
    }
}

// Indexed by the same format number as the switch in WriteBatchImage(). A format added or moved in
// one must be changed in the other, or files get the extension of another format.
constexpr const char* kBatchImageExtensions[] = {"png", "psd", "bmp", "gif", "jp2"};

}  // namespace

void SetBatchArchiveChooser(BatchArchiveChooser chooser) { g_batchArchiveChooser = std::move(chooser); }

// Set it while no batch runs: the worker reads the hook without a lock.
void SetBatchStepHook(std::function<void(size_t done)> hook) { g_batchStepHook = std::move(hook); }

// Runs step(0) to step(count - 1) in order on one worker thread, while the calling thread stays in
// an event loop until the worker is done. It returns only after the join, so steps may refer to
// the caller's local variables. Steps must leave widgets alone. The result is the number of steps
// finished, failed files included, and is smaller than count when the batch was stopped.
size_t RunBatchSteps(uint32_t textId, size_t count, const std::function<void(size_t index)>& step,
                     const CRunningJob* job) {
    std::atomic<bool> stop{false}, finished{false};
    std::atomic<size_t> done{0};
    BeginBusyCursor(false);
    if (g_bShowProgress) BeginProgress(orv::LoadString(textId));
    {
        // The guard shares the stop flag with the worker and the timer. The block ends its life
        // after the join and before the progress is taken down.
        const CJobInputGuard guard(stop);
        std::thread worker([&] {
            // The flag is looked at only between steps, so a file once begun is finished. With ten
            // files and a stop during the third, the loop ends after it and the function returns
            // 3.
            for (size_t i = 0; i < count && !stop; ++i) {
                step(i);
                done = i + 1;
                if (g_batchStepHook) g_batchStepHook(i + 1);
            }
            // Set last, after the final step and its hook, since the timer ends the event loop on
            // it.
            finished = true;
        });
        // A loop of its own (not bare processEvents): windows deleted meanwhile wait for its end.
        QEventLoop loop;
        QTimer poll;
        // The timer fires on the calling thread, so the job and the progress are touched only
        // there; the worker passes its state through atomics. A stop does not quit the loop: it
        // goes on until the worker has seen the flag and set finished.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (job && job->StopAsked()) stop = true;
            if (g_bShowProgress) SetProgress(static_cast<uint32_t>(done), static_cast<uint32_t>(count));
            if (finished) loop.quit();
        });
        poll.start(5);
        loop.exec();
        // finished can be seen shortly before the thread has really ended, and a std::thread
        // destroyed without a join would end the program.
        worker.join();
    }
    if (g_bShowProgress) EndProgress();
    EndBusyCursor();
    return done;
}

void CExplorerView::OnBatchCreateImages() {
    if (!OnlyFilesSelected()) return;
    const std::vector<std::string> files = FilesOfCategories(SelectedFilePaths(), {3});
    if (files.empty()) {
        AppMessageBoxId(55942, 0);
        return;
    }
    // The dialog is gone before the batch runs: nothing of it hangs on the window meanwhile.
    std::optional<CDialBatchImagesFromCursors> dialog(std::in_place, this);
    // Stored numbers can be anything, so each is brought into the range of its choice before the
    // dialog shows it.
    dialog->m_nColors = std::clamp(SpecsInt("BatchIconToImageColors", 0), 0, 4);
    dialog->m_nSize = std::clamp(SpecsInt("BatchIconToImageSize", 0), 0, 6);
    dialog->m_nFormat = std::clamp(SpecsInt("BatchIconToImageFormat", 0), 0, 4);
    dialog->m_nTransparency = SpecsInt("BatchIconToImageTransparency", 0) == 1 ? 1 : 0;
    const QString background = GetAppProfile().GetProfileString(QStringLiteral("colors"),
                                                                QStringLiteral("BatchIconToImageTransparent"), {});
    // Without a stored colour the background is white. Text that is not a number gives 0, which is
    // black, and the mask keeps the three colour bytes.
    dialog->m_crBackground = background.isEmpty() ? 0xFFFFFF : background.toUInt() & 0xFFFFFF;
    if (dialog->DoModal() != IDOK) return;
    // Stored as soon as the dialog is accepted, so the choices are kept even if the questions
    // below are cancelled.
    StoreSpecsInt("BatchIconToImageColors", dialog->m_nColors);
    StoreSpecsInt("BatchIconToImageSize", dialog->m_nSize);
    StoreSpecsInt("BatchIconToImageFormat", dialog->m_nFormat);
    StoreSpecsInt("BatchIconToImageTransparency", dialog->m_nTransparency);
    GetAppProfile().WriteProfileString(QStringLiteral("colors"), QStringLiteral("BatchIconToImageTransparent"),
                                       QString::number(dialog->m_crBackground));
    const int size = BatchImageSize(dialog->m_nSize), colorClass = BatchImageColorClass(dialog->m_nColors);
    // The format is used as an index into kBatchImageExtensions, so it is brought into range once
    // more after the dialog.
    const int format = std::clamp(dialog->m_nFormat, 0, 4);
    GifSaveOptions gif = LoadGifSaveOptions();
    Jp2SaveOptions jp2 = LoadJp2SaveOptions();
    if (format == 3 || format == 4) {
        // The options are asked on the first picture the selection gives.
        for (const std::string& path : files) {
            CDIB preview;
            // A file that gives no picture is passed over here and reported later by the batch
            // itself. If none gives one, nothing is asked and the loaded options stand. Cancelling
            // the question ends the command before anything is written.
            if (!BatchImageFromCursor(path, size, colorClass, preview)) continue;
            if (!(format == 3 ? AskGifSaveOptions(preview, gif, this) : AskJp2SaveOptions(preview, jp2, this))) return;
            break;
        }
    }
    // PSD (1) and GIF (3) are never flattened, whatever was chosen; for PNG, BMP and JPEG 2000 the
    // matte takes the place of the transparency.
    const bool flatten = dialog->m_nTransparency == 1 && format != 1 && format != 3;
    const uint32_t matte = dialog->m_crBackground;
    // Everything the steps need has been copied into locals above, because the dialog's members
    // end here.
    dialog.reset();
    // Lives until the command returns, so RunBatchSteps() can ask it at each tick whether the
    // batch should stop.
    const CRunningJob job(this);
    BatchFailures failures;
    RunBatchSteps(55147, files.size(), [&](size_t i) {
        CDIB image;
        if (!BatchImageFromCursor(files[i], size, colorClass, image)) return failures.AddUnread(files[i]);
        if (flatten) image.ConvertTo24(matte);
        std::string why;
        // The callback writes to the path it is handed, not to the final name. An empty result
        // means that no file was placed, and why then goes into the report.
        const std::string out = PlaceBatchOutput(files[i], kBatchImageExtensions[format], [&](const std::string& temp) {
            return WriteBatchImage(image, format, temp, gif, jp2);
        }, &why);
        if (out.empty()) failures.AddUnwritten(IntendedBatchOutput(files[i], kBatchImageExtensions[format]), files[i], why);
    }, &job);
    failures.Report();
    // Asked once for the whole batch, also after a stop, since the files finished before it are
    // there.
    m_pWatch->RequestCheck();
}

void CExplorerView::OnBatchCreateStaticCursors() {
    if (!OnlyFilesSelected()) return;
    const std::vector<std::string> files = FilesOfCategories(SelectedFilePaths(), {2, 3, 4});
    if (files.empty()) {
        AppMessageBoxId(55949, 0);
        return;
    }
    std::optional<CDialBatchStaticCursors> dialog(std::in_place, this);
    for (size_t i = 0; i < dialog->m_bFormat.size(); ++i) dialog->m_bFormat[i] = g_settings.CreateFormatFromImage[i] ? 1 : 0;
    SeedRendering(*dialog);
    dialog->m_bUseTransparentColor = g_settings.UseTransparentColorToCreateCursorFromImage;
    dialog->m_crTransparent = g_settings.UseTransparentColorToCreateCursorFromImageValue;
    if (dialog->DoModal() != IDOK) return;
    for (size_t i = 0; i < dialog->m_bFormat.size(); ++i) g_settings.CreateFormatFromImage[i] = dialog->m_bFormat[i] ? 1 : 0;
    StoreRendering(*dialog);
    g_settings.UseTransparentColorToCreateCursorFromImage = dialog->m_bUseTransparentColor;
    g_settings.UseTransparentColorToCreateCursorFromImageValue = dialog->m_crTransparent;
    const std::array<int, 16> ticked = dialog->m_bFormat;
    // With no format ticked there is nothing to make. The command ends without a message, but the
    // settings above are already stored.
    if (std::none_of(ticked.begin(), ticked.end(), [](int t) { return t != 0; })) return;
    const bool useKey = dialog->m_bUseTransparentColor != 0, dither = dialog->m_bDither != 0;
    const COLORREF key = dialog->m_crTransparent;
    dialog.reset();
    const CRunningJob job(this);
    BatchFailures failures;
    CResizeFilterScope filter;
    RunBatchSteps(55950, files.size(), [&](size_t i) {
        CDIB source;
        if (!BatchSourceImage(files[i], useKey, key, source)) return failures.AddUnread(files[i]);
        // An empty list is reported as unmade and not as unread, because the source itself was
        // read.
        CursorObjectList formats = BuildBatchStaticCursor(source, ticked, dither);
        if (formats.empty()) return failures.Add(files[i], BatchFailures::unmade);
        std::string why;
        const std::string out = PlaceBatchOutput(files[i], "cur", [&](const std::string& temp) {
            return WriteCurFile(formats, temp);
        }, &why);
        if (out.empty()) failures.AddUnwritten(IntendedBatchOutput(files[i], "cur"), files[i], why);
    }, &job);
    failures.Report();
    m_pWatch->RequestCheck();
}

void CExplorerView::OnBatchCreateAnimatedCursors() {
    if (!OnlyFilesSelected()) return;
    const std::vector<std::string> files = FilesOfCategories(SelectedFilePaths(), {2, 3, 4});
    if (files.empty()) {
        AppMessageBoxId(55949, 0);
        return;
    }
    NewProjectRunValues& v = g_newProjectRunValues;
    std::optional<CDialBatchAnimatedCursors> dialog(std::in_place, this);
    SeedAnimated(*dialog, {});
    dialog->m_strAuthor = g_settings.NewAniAuthor;
    if (dialog->DoModal() != IDOK) return;
    // These run values and the settings below change only after OK; a cancelled dialog leaves them
    // as they were.
    v.aniSize = dialog->m_nSize;
    v.aniColors = dialog->m_nColors;
    v.aniWidth = dialog->m_nCustomWidth;
    v.aniHeight = dialog->m_nCustomHeight;
    v.aniProportion = dialog->m_bSquare;
    v.aniFrames = dialog->m_nFrames;
    v.aniJiffies = dialog->m_nJiffies;
    g_settings.NewAniAuthor = dialog->m_strAuthor;
    StoreRendering(*dialog);
    BatchAniFormat format;
    // The choice and the custom width and height together give the frame size in pixels that every
    // file of the batch gets.
    const QSize size = newproject::SizeOfChoice(dialog->m_nSize, dialog->m_nCustomWidth, dialog->m_nCustomHeight);
    format.width = size.width();
    format.height = size.height();
    format.bitCount = newproject::ColourFromChoice(dialog->m_nColors).bitCount;
    format.frames = dialog->m_nFrames;
    format.jiffies = dialog->m_nJiffies;
    // The transparent colour is not taken from this dialog: it comes from the settings that
    // OnBatchCreateStaticCursors() stores. Only the dithering is this dialog's own.
    const bool useKey = g_settings.UseTransparentColorToCreateCursorFromImage != 0, dither = dialog->m_bDither != 0;
    const COLORREF key = g_settings.UseTransparentColorToCreateCursorFromImageValue;
    const std::string author = orv::ToStdString(dialog->m_strAuthor);
    dialog.reset();
    const CRunningJob job(this);
    BatchFailures failures;
    CResizeFilterScope filter;
    RunBatchSteps(55950, files.size(), [&](size_t i) {
        CDIB source;
        bool refused = false;  // an animation too long to make
        if (!BatchAnimatedSource(files[i], useKey, key, source, &refused))
            return refused ? failures.Add(files[i], BatchFailures::unmade) : failures.AddUnread(files[i]);
        CursorObjectList frames = BuildBatchAnimatedCursor(source, format, dither);
        if (frames.empty()) return failures.Add(files[i], BatchFailures::unmade);
        // The title is the name the file is meant to get.
        std::string intended = files[i];
        // The title has to be known before the file is written, so the name is worked out here:
        // walk.png, meant to become walk.ani, gets the title "walk". The same name serves the
        // report if the write fails.
        MakeUniqueCopyName(intended, "ani");
        const std::string title = GetPathWithoutExtension(GetFileNameFromPath(intended));
        std::string why;
        const std::string out = PlaceBatchOutput(files[i], "ani", [&](const std::string& temp) {
            // Holds pointers into the frames, so frames must stay unchanged until the bytes are
            // made. Each icon image is brought up to date first, and one that cannot be makes the
            // whole file fail.
            std::vector<const CIconImage*> images;
            for (const auto& frame : frames) {
                if (!frame->UpdateIconImage()) return false;
                images.push_back(&frame->m_iconImage);
            }
            std::vector<uint8_t> bytes;
            // The file is built in memory first, so nothing is written when the encoding fails.
            return WriteAniToMemory(bytes, images, title, author) && orv::SaveCursorFileBytes(temp, bytes);
        }, &why);
        if (out.empty()) failures.AddUnwritten(intended.empty() ? files[i] : intended, files[i], why);
    }, &job);
    failures.Report();
    m_pWatch->RequestCheck();
}

void CExplorerView::OnRewriteIcons() {
    if (!OnlyFilesSelected()) return;
    std::vector<std::string> files;
    for (const std::string& path : SelectedFilePaths())
        if (GetFileKind(path) == FILEKIND_ICO) files.push_back(path);
    if (files.empty()) {
        AppMessageBoxId(55961, 0);
        return;
    }
    const CRunningJob job(this);
    BatchFailures failures;
    RunBatchSteps(55181, files.size(), [&](size_t i) {
        // Cleared for each file, or the note of an earlier refused write would be blamed on this
        // one.
        orv::ClearFileError();
        if (RewriteIconFile(files[i])) return;
        // A refused write is noted by the file layer; anything else is the file itself.
        if (const orv::FileErrorNote& note = orv::LastFileError(); note.error != 0 && note.writing)
            failures.Add(files[i], BatchFailures::unwritten, orv::FileErrorWords(note.error));
        else failures.AddUnread(files[i]);
    }, &job);
    failures.Report();
    m_pWatch->RequestCheck();
}

void CExplorerView::OnCreateSitArchive() {
    if (!OnlyFilesSelected()) return;
    // Only files of category 2 go into the archive; other selected files are left out without a
    // word.
    const std::vector<std::string> files = FilesOfCategories(SelectedFilePaths(), {2});
    if (files.empty()) {
        AppMessageBoxId(55942, 0);
        return;
    }
    const QString proposed = m_strShownFolder + QStringLiteral("/Icons.sit");
    // Puts the new path into chosen and answers false when there is none. The dialog opens on the
    // path chosen so far, so a second round starts from the last choice, while the hook is handed
    // the first proposal each time.
    const auto choose = [this, &proposed](QString& chosen) {
        if (g_batchArchiveChooser) {
            chosen = g_batchArchiveChooser(proposed);
        } else {
            QFileDialog dialog(this, AppText(56951), chosen, QStringLiteral("StuffIt Archives (*.sit)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // An existing archive is asked about below, where the answer is looked at again.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                             : QString();
        }
        return !chosen.isEmpty();
    };
    const auto ask = [](const QString& file) {
        return AppMessageBox(AppFormat(55279, {QDir::toNativeSeparators(file)}), MB_YESNO | MB_ICONEXCLAMATION);
    };
    QString path = proposed;
    COverwriteTarget target;
    // A false answer ends the command before anything is written; otherwise path holds the place
    // agreed on, which may differ from the proposal.
    if (!ChooseOverwriteTarget(target, path, choose, ask)) return;
    // The archive is written on this thread and not through RunBatchSteps(), so there is no
    // progress and no stop between files.
    BeginBusyCursor(false);
    // The writer answers 1 for a written archive, 0 for a failure (the file layer notes why). The
    // file there is looked at again as the archive takes its place: one another program changed
    // while the archive was written is asked about then.
    std::vector<StuffItLeftOut> leftOut;
    orv::ClearFileError();
    // path is captured by reference, so the archive goes to whatever it holds when
    // WriteDocumentFile() calls the lambda.
    const DocumentWrite result =
        WriteDocumentFile(path, [&] { return WriteStuffItArchive(orv::ToStdString(path), files, &leftOut) != 0; });
    const bool written = result == DocumentWrite::written;
    // A copy, because the note is cleared on the next line and its words are needed for the
    // report.
    const orv::FileErrorNote note = orv::LastFileError();
    orv::ClearFileError();  // told below, with the archive's name
    EndBusyCursor();
    // The other program's file was kept, as the user chose.
    if (result == DocumentWrite::declined) return;
    BatchFailures failures;
    if (!written) {
        // The path is given whole, since the user chose the folder. The fixed words stand in when
        // no error number was noted.
        failures.Add(orv::ToStdString(QDir::toNativeSeparators(path)), BatchFailures::unwritten,
                     note.error ? orv::FileRefusalWords(note) : std::string("the archive could not be written"), true);
    } else {
        // The archive was written, but without these files; each is reported with its own reason.
        for (const StuffItLeftOut& file : leftOut)
            failures.Add(file.path, file.gone ? BatchFailures::gone : BatchFailures::unopened, file.why);
    }
    failures.Report();
    m_pWatch->RequestCheck();
}

void CExplorerView::AddBatchCommands() {
    // The handlers test the selection again themselves; this only governs whether the commands are
    // shown as available.
    const auto filesOnly = [this](CCmdUI& ui) { ui.Enable(m_nActivePane == 1 && OnlyFilesSelected()); };
    const std::pair<int, void (CExplorerView::*)()> commands[] = {
        {33312, &CExplorerView::OnBatchCreateImages},         {33310, &CExplorerView::OnBatchCreateStaticCursors},
        {33335, &CExplorerView::OnBatchCreateAnimatedCursors}, {33330, &CExplorerView::OnRewriteIcons},
        {33329, &CExplorerView::OnCreateSitArchive},
    };
    for (const auto& command : commands) {
        // Copied into a local and captured by value: the table is gone when the command is run
        // later.
        const auto handler = command.second;
        addCommand(command.first, [this, handler] { (this->*handler)(); });
        addUpdate(command.first, filesOnly);
    }
    // The two commands without a menu entry have only their keys.
    for (const auto& binding : {std::pair{Qt::ALT | Qt::Key_B, 33330}, std::pair{Qt::ALT | Qt::Key_A, 33329}}) {
        const int id = binding.second;
        auto* shortcut = new QShortcut(QKeySequence(binding.first), this);
        // The keys work only while the view or one of its children has the focus, so they do not
        // act from other parts of the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Goes through onCommand() with the number, the same entry other commands use, rather than
        // calling the handler directly.
        connect(shortcut, &QShortcut::activated, this, [this, id] { onCommand(id); });
    }
}
