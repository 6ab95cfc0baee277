// How images leave the cursor view other than through files and the clipboard: a new cursor
// project from the current image, and the cursor or its image added to the librarian.
#include <QApplication>
#include <QFileInfo>
#include <QKeySequence>

#include <filesystem>
#include <system_error>

#include "settings/AppGlobals.h"
#include "app/AppPrompts.h"
#include "settings/AppSettings.h"
#include "app/ImageHandover.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "cursor/CursorObject.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorView.h"
#include "browse/ExplorerElement.h"
#include "librarian/core/LibrarianPaths.h"
#include "librarian/dialogs/AddToLibrarianDialogs.h"
#include "editor/CursorEditCommands.h"
#include "editor/DialPastePalette.h"
#include "editor/FormatListBars.h"
#include "editor/EditorStrings.h"
#include "editor/HandOverNames.h"
#include "tools/DrawTool.h"
#include "platform/core/AtomicSave.h"
#include "ui/WinStyles.h"
#include "image/Cdib.h"
#include "formats/PngFile.h"
#include "image/BmpFile.h"
#include "image/DisplayScaling.h"
#include "image/PackedDib.h"
#include "imagedoc/DroppedPicture.h"
#include "imagedoc/OverwriteImageDlg.h"
#include "imagedoc/dialogs/ImageSaveOptions.h"
#include "imagedoc/dialogs/Jp2OptionsDlg.h"
#include "platform/MDIChildWnd.h"
#include "platform/RunningJob.h"
#include "platform/core/Progress.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "util/PathUtils.h"
#include "util/StripFrames.h"
#include "util/Texts.h"

namespace {

constexpr int kCmdNewStaticFromImage = 33305;
constexpr int kCmdNewAnimatedFromImage = 33324;
constexpr int kCmdAddToLibrarian = 32770;
constexpr int kCmdAddToLibrarianAsObject = 33366;
constexpr int kCmdNewCursorProjectFromSource = 57600;
constexpr uint32_t kMsgLibrarianSaveFailed = 55214;
constexpr uint32_t kMsgLibrarianFileNamed = 64033;
constexpr uint32_t kMsgUnusableName = 55985;
constexpr uint32_t kSizeLabel = 55981, kDateLabel = 55982;
constexpr uint32_t kMsgDuplicateOnFrames = 55996;
constexpr uint32_t kMsgDroppedFilesLeft = 64091;

// The palette choice of inserted images into 256-colour formats, kept for the run apart from
// Paste's: 0 recalculate, 1 keep, 2 take the image's.
int g_nInsertPaletteChoice = 0;

CLibrarianBarBase* HandOverLibrarian() { return g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr; }

// The size and date lines of the overwrite questions.
void HandOverFileLines(const QString& path, QString& sizeLine, QString& dateLine) {
    std::string size, date;
    GetFileSizeAndDate(orv::QStringToPath(path), size, date);
    sizeLine = orv::ToQString(orv::LoadString(kSizeLabel)) + QLatin1Char(' ') + orv::ToQString(size);
    dateLine = orv::ToQString(orv::LoadString(kDateLabel)) + QLatin1Char(' ') + orv::ToQString(date);
}

// The overwrite question of a file that is there: the image's or the cursor's.
OverwriteQuestion HandOverOverwriteQuestion(bool image) {
    if (image) return AskOverwriteImageFile;
    return [](const QString& file) {
        QString sizeLine, dateLine;
        HandOverFileLines(file, sizeLine, dateLine);
        QApplication::beep();
        return Prompts().OverwriteCursor(file, sizeLine, dateLine);
    };
}
TargetAnswer AskHandOverOverwrite(COverwriteTarget& target, bool image) { return target.Settle(HandOverOverwriteQuestion(image)); }

// A typed name: empty stops with a beep; one that would leave the folder or make an unusable
// file name is refused and asked again.
enum class NameCheck { ok, stop, again };
NameCheck CheckHandOverName(const QString& typed, const QString& tidied) {
    if (tidied.isEmpty()) {
        QApplication::beep();
        return NameCheck::stop;
    }
    if (!handover::IsAcceptableFileName(typed.trimmed()) || !handover::IsAcceptableFileName(tidied)) {
        AppMessageBoxId(kMsgUnusableName, MB_ICONEXCLAMATION);
        return NameCheck::again;
    }
    return NameCheck::ok;
}

// A new item at `file` would show the texts that another item, removed outside the program, left
// at its name: refused in words, as moves, copies and renames refuse it, so that another name can
// be typed. An item already there owns its texts (its replacement is asked about).
bool RefuseOtherItemTexts(const QString& file) {
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(orv::QStringToPath(file), ignored))) return false;
    const std::string path = orv::ToStdString(file);
    if (!orv::librarian::OtherItemTextsAt({}, path)) return false;
    AppMessageBox(orv::ToQString(orv::librarian::OtherItemTextsRefusal(
                      GetFileNameFromPath(path), GetFileNameFromPath(GetItemInfoFileName(path)), "new item")),
                  MB_ICONEXCLAMATION);
    return true;
}

// The file formats of image objects.
const char* ObjectExtension(int format) { return format == 0 ? ".png" : format == 1 ? ".jp2" : ".bmp"; }
bool WriteImageObject(const CDIB& dib, int format, const Jp2SaveOptions& jp2, const QString& path) {
    const std::string file = orv::ToStdString(path);
    switch (format) {
        case 0: return WritePngFile(dib.m_hDIB, file) == 0;
        case 1: return WriteJpeg2000WithOptions(dib, file, jp2) == 0;
        default: return WriteBmpFile(dib.m_hDIB, orv::QStringToPath(path)) == 0;
    }
}


}  // namespace

void CCursorView::RegisterHandOverCommands() {
    addCommand(kCmdNewStaticFromImage, [this] { OnNewProjectFromImage(false); });
    addCommand(kCmdNewAnimatedFromImage, [this] { OnNewProjectFromImage(true); });
    addCommand(kCmdAddToLibrarian, [this] { OnAddToLibrarian(); });
    addCommand(kCmdAddToLibrarianAsObject, [this] { OnAddToLibrarianAsImageObject(); });
    for (int id : {kCmdNewStaticFromImage, kCmdNewAnimatedFromImage})
        addUpdate(id, [](CCmdUI& ui) { ui.Enable(); });
    for (int id : {kCmdAddToLibrarian, kCmdAddToLibrarianAsObject})
        addUpdate(id, [this](CCmdUI& ui) { ui.Enable(CanAddToLibrarian()); });
}

std::vector<std::pair<QString, int>> CursorWindowOnlyKeys() {
    // No menu carries the two new-project commands: the cursor windows' key table does.
    return {{QStringLiteral("Ctrl+Shift+Y"), kCmdNewStaticFromImage},
            {QStringLiteral("Ctrl+Shift+Z"), kCmdNewAnimatedFromImage}};
}

void CCursorView::OnNewProjectFromImage(bool animated) {
    EndHotSpotMode();
    const CCursorObject* format = GetCurrentObject();
    if (!format) return;
    // The selection alone when there is one, else the whole format.
    CDIB source;
    format->GetDibWithAlpha(source, false);
    if (source.IsEmpty()) return;
    source.MakeSquare();
    g_dibNewProjectSource = source;
    g_strNewProjectSourceName.clear();
    g_nNewProjectSourceKind = animated ? 1 : 0;
    if (g_pMainFrame) g_pMainFrame->PostCommand(kCmdNewCursorProjectFromSource);
}

bool CCursorView::CanAddToLibrarian() const {
    const CLibrarianBarBase* bar = HandOverLibrarian();
    if (!bar) return false;
    const int kind = bar->GetSelectedItemKind();
    return kind != 1 && kind != 3 && !bar->IsLibraryOpenInWindow();
}

void CCursorView::ShowLibrarianForHandOver() {
    if (g_pMainFrame && !g_pMainFrame->IsLibrarianVisible()) g_pMainFrame->RouteCommand(kCmdShowLibrarian);
}

void CCursorView::OnAddToLibrarian() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    CLibrarianBarBase* bar = HandOverLibrarian();
    if (!doc || !bar || !CanAddToLibrarian()) return;
    ShowLibrarianForHandOver();
    QString typed = QFileInfo(doc->GetTitle()).completeBaseName();
    if (typed.isEmpty()) typed = doc->GetTitle();
    for (;;) {
        CDialAddCursorToLibrarian dlg(this);
        dlg.m_strName = typed;
        if (dlg.DoModal() != IDOK) break;
        typed = dlg.m_strName;
        const QString name = handover::TidyCursorName(typed);
        const NameCheck check = CheckHandOverName(typed, name);
        if (check == NameCheck::stop) break;
        if (check == NameCheck::again) continue;
        if (!bar->IsLibraryShown()) {
            const QString folder = bar->CurrentFolder();
            if (folder.isEmpty()) {
                QApplication::beep();
                break;
            }
            const QString file =
                handover::JoinFolder(folder, name + (IsAnimated() ? QStringLiteral(".ani") : QStringLiteral(".cur")));
            if (RefuseOtherItemTexts(file)) continue;
            COverwriteTarget target(file);
            const TargetAnswer answer = AskHandOverOverwrite(target, false);
            if (answer == TargetAnswer::other) continue;
            if (answer != TargetAnswer::write) break;
            // The refusal of this write is told with the message below. The writer puts the file
            // in place whole or not at all.
            orv::ClearFileError();
            if (!doc->SaveCopyAs(file)) {
                // Which cursor was to go where; the box adds the system's reason.
                const QFileInfo target(file);
                AppMessageBox(orv::ToQString(orv::LoadString(kMsgLibrarianSaveFailed)) + QStringLiteral("\n") +
                                  orv::ToQString(orv::FormatText(orv::LoadString(kMsgLibrarianFileNamed),
                                                                 {orv::ToStdString(target.fileName()),
                                                                  orv::ToStdString(target.path())})),
                              MB_ICONHAND);
                break;
            }
            doc->SetPathName(file);
            doc->SetModifiedFlag(false);
        } else {
            QString temp;
            orv::ClearFileError();
            if (!doc->SaveToTempFile(temp)) {
                AppMessageBoxId(kMsgLibrarianSaveFailed, MB_ICONHAND);
                break;
            }
            int item = 0;
            CCursorContainer* library = bar->AddCursorToShownLibrary(temp, name, item);
            std::error_code ignored;
            std::filesystem::remove(orv::QStringToPath(temp), ignored);
            if (!library || item == 0) break;
            // From now on the document is the library's item, as one opened from there: it goes
            // by the item's name, no longer by the file it was read from.
            doc->m_pContainerWnd = library;
            doc->m_strItemName = bar->GetSelectedText();
            doc->m_nItem = item;
            doc->m_strName = name;
            doc->ClearPathName();
            doc->SetTitle(name);
            doc->SetModifiedFlag(false);
        }
        if (CMDIChildWnd* frame = GetParentFrame()) frame->OnUpdateFrameTitle();
        UpdateStatusBar();
        break;
    }
    setFocus();
}

void CCursorView::OnAddToLibrarianAsImageObject() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    CLibrarianBarBase* bar = HandOverLibrarian();
    if (!doc || !bar || !CanAddToLibrarian()) return;
    ShowLibrarianForHandOver();
    QString typed;
    if (!doc->GetPathName().isEmpty()) {
        typed = QFileInfo(doc->GetPathName()).completeBaseName();
    } else {
        const QString pattern = orv::ToQString(orv::LoadString(55601)).left(5);
        typed = doc->GetTitle().startsWith(pattern) ? g_settings.AddToLibAsObjectName : doc->GetTitle();
    }
    int format = std::clamp(g_settings.AddToLibAsObjectFormat, 0, 2);
    for (;;) {
        CDialAddImageObject dlg(this);
        dlg.m_strName = typed;
        dlg.m_nFormat = format;
        if (dlg.DoModal() != IDOK) break;
        typed = dlg.m_strName;
        format = std::clamp(dlg.m_nFormat, 0, 2);
        const QString name = handover::TidyObjectName(typed);
        const NameCheck check = CheckHandOverName(typed, name);
        if (check == NameCheck::stop) break;
        if (check == NameCheck::again) continue;
        g_settings.AddToLibAsObjectName = name;
        g_settings.AddToLibAsObjectFormat = format;
        const QString folder = bar->CurrentFolder();
        if (folder.isEmpty()) {
            QApplication::beep();
            break;
        }
        DropFloatingSelection();
        CDIB dib;
        if (const CCursorObject* current = GetCurrentObject()) current->GetDibWithAlpha(dib, true);
        const QString file = handover::JoinFolder(folder, name + QString::fromLatin1(ObjectExtension(format)));
        if (RefuseOtherItemTexts(file)) continue;
        COverwriteTarget target(file);
        TargetAnswer answer = AskHandOverOverwrite(target, true);
        Jp2SaveOptions jp2;
        if (answer == TargetAnswer::write && format == 1) {
            if (!AskJp2SaveOptions(dib, jp2, this)) break;
            // The options may have stayed open long: the file is checked again.
            answer = target.Confirm(HandOverOverwriteQuestion(true));
        }
        if (answer == TargetAnswer::other) continue;
        if (answer != TargetAnswer::write) break;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool written = !dib.IsEmpty() && WriteImageObject(dib, format, jp2, file);
        QApplication::restoreOverrideCursor();
        if (!written) SayPictureNotWritten(file);
        break;
    }
    setFocus();
}

bool CCursorView::InsertDib(const PackedDib& image) {
    CCursorDoc* doc = GetDoc();
    CCursorObject* current = GetCurrentObject();
    DibInfo info;
    if (!image || !doc || !current || !GetDibInfo(image, info)) return false;
    // Every selected frame, when the user wants it so.
    std::vector<int> frames;
    if (IsAnimated()) {
        if (CAniFrameListBox* list = GetFrameListBox(); list && list->SelectedRows().size() > 1) {
            if (AppMessageBoxId(kMsgDuplicateOnFrames, MB_YESNO | MB_ICONQUESTION) == IDYES)
                frames = list->SelectedRows();
        }
    }
    const bool indexedImage = GetDibColorCount(image) == 256;
    int mode = !current->HasSelection() || current->HasFloatingSelection() ? 0 : 3;
    int palette = g_nInsertPaletteChoice;
    if (current->m_nBitCount == 8) {
        if (IsAnimated()) {
            palette = PASTE_PALETTE_KEEP;
        } else if (!g_settings.ShowPaletteOptions) {
            palette = editor::UnaskedPastePaletteChoice();
        } else {
            CDialPastePalette dlg(this);
            dlg.m_nPaletteChoice = palette == 2 && !indexedImage ? 0 : palette;
            dlg.m_bIndexedImage = indexedImage;
            if (dlg.DoModal() != IDOK) return false;
            palette = g_nInsertPaletteChoice = dlg.m_nPaletteChoice;
            g_settings.ShowPaletteOptions = dlg.m_bDontPrompt ? 0 : 1;
        }
    }
    int columns = 0, rows = 0;
    const int cells = FindStripFrameGrid(info.width, info.height, columns, rows) ? columns * rows : 0;
    // Only a 32-bit strip is cut into its cells; another picture goes whole into every frame.
    const bool cut = cells > 0 && info.bitCount == 32;
    const int pictureWidth = cut ? info.width / columns : info.width;
    const int pictureHeight = cut ? info.height / rows : info.height;
    // One frame or format each: the cell of a filmstrip (or the image), fitted into the editor area
    // when it is larger than the format, and from then on for the later frames too.
    struct Insertion {
        int index = 0, cell = -1, mode = 0;
        bool fit = false;
        Rect area;
        PackedDib picture;  // the cell, fitted to the area when the paste fits it; null: the image
    };
    std::vector<Insertion> insertions;
    const bool selection = current->HasSelection();
    const Rect target = current->m_rcSelection;
    const Rect* rect = !frames.empty() && selection ? &target : nullptr;
    if (frames.empty()) frames.push_back(m_nCurrentImage);
    for (size_t p = 0; p < frames.size(); ++p) {
        const CCursorObject* format = doc->GetImage(frames[p]);
        if (!format) continue;
        if (mode == 0 && (pictureWidth > format->m_nWidth || pictureHeight > format->m_nHeight)) mode = 1;
        Insertion insertion;
        insertion.index = frames[p];
        insertion.cell = cut ? static_cast<int>(p % static_cast<size_t>(cells)) : -1;
        insertion.mode = mode;
        insertion.fit = rect || mode == PASTE_EDITOR_FIT || mode == PASTE_SELECTION_FIT;
        insertion.area = format->PasteArea(mode, pictureWidth, pictureHeight, rect);
        insertions.push_back(std::move(insertion));
    }
    // The colours of an 8-bit picture, which its fitted copy no longer holds.
    const Palette own = info.bitCount == 8 ? MakeDibPalette(image) : Palette{};
    // The cells cut and a large picture fitted beside the window: Esc stops it, and then the
    // cursor stays as it was, with no step to undo. The pictures go in with input still held.
    return RunStoppableWork(
        this,
        [&] {
            for (Insertion& insertion : insertions) {
                if (orv::ReadStopped()) return;
                if (insertion.cell >= 0) insertion.picture = CutFilmstripCell(image, columns, rows, insertion.cell);
                if (!insertion.fit) continue;
                const Rect& a = insertion.area;
                PackedDib fitted = FitPictureForPaste(insertion.picture ? insertion.picture : image,
                                                      a.right - a.left + 1, a.bottom - a.top + 1);
                // One that can't be fitted here is pasted as it is, which says so.
                if (fitted) insertion.picture = std::move(fitted);
            }
        },
        1,
        [&] {
            if (m_nTool != TOOL_SELECTION) m_nTool = TOOL_SELECTION;
            for (const Insertion& insertion : insertions) {
                CCursorObject* format = doc->GetImage(insertion.index);
                if (!format) continue;
                if (format->HasFloatingSelection()) format->DropFloatingSelection();
                doc->PushUndo(insertion.index);
                const bool fitted = insertion.fit && insertion.picture && insertion.cell < 0;
                format->PasteDib(insertion.mode, insertion.picture ? insertion.picture : image, palette, rect,
                                 fitted && !own.IsNull() ? &own : nullptr);
            }
            SetModified(true);
            InvalidateView();
            RefreshViews();
        });
}

bool CCursorView::ReceiveDrop() {
    const QString first = g_dragRecord.strDropFilePath;
    const QStringList dragged = g_dragRecord.dragFiles;
    QString path = first;
    CDIB image;
    if (!LoadDroppedPicture(path, image)) return false;
    const bool inserted = InsertDib(image.m_hDIB);
    setFocus();
    // A format takes one picture at a time: the other files dragged with it are named, not
    // dropped without a word.
    QStringList left;
    for (const QString& file : dragged)
        if (file != first) left << QFileInfo(file).fileName();
    if (inserted && !left.isEmpty())
        AppMessageBox(editor::Text(kMsgDroppedFilesLeft, {orv::ToStdString(QFileInfo(path).fileName()),
                                                          orv::ToStdString(left.join(QLatin1Char('\n')))}),
                      MB_ICONASTERISK);
    return true;
}
