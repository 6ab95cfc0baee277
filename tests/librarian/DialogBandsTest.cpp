// No dialog shows an empty band: built as the program builds it, every dialog that opens without a
// caller's data is measured for the tallest stretch of its client that nothing covers: between its
// controls (a text counts as far as its lines reach, the grey lower band as far as its line) and
// under the last of them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/FavoritesDialogs.h"
#include "browse/ui/DownloadDialogs.h"
#include "browse/ui/SearchDialogs.h"
#include "cursor/ui/DialOverwriteCursor.h"
#include "desktop/ProgramChooser.h"
#include "devices/PrintOptionsDialogs.h"
#include "editor/CursorSnapshotDialogs.h"
#include "editor/DialAddFrames.h"
#include "editor/DialAddImageFormat.h"
#include "editor/DialAddText.h"
#include "editor/DialBatchAnimatedCursors.h"
#include "editor/DialBatchImagesFromCursors.h"
#include "editor/DialBatchStaticCursors.h"
#include "editor/DialDefaultProjectType.h"
#include "editor/DialFrameDuration.h"
#include "editor/DialNewAnimatedCursorProject.h"
#include "editor/DialNewCursorProjectQuick.h"
#include "editor/DialNewImageProject.h"
#include "editor/DialNewStaticCursorProject.h"
#include "editor/DialPaste.h"
#include "editor/DialPastePalette.h"
#include "editor/DialRemoveFrames.h"
#include "editor/DialRemoveImageFormat.h"
#include "editor/DialSaveFormatAsBitmap.h"
#include "editor/DialTitleAuthor.h"
#include "imagedoc/ImageViewDialogs.h"
#include "imagedoc/OverwriteImageDlg.h"
#include "imagedoc/dialogs/DialBrightnessContrast.h"
#include "imagedoc/dialogs/DialHueSaturation.h"
#include "imagedoc/dialogs/DialOpacity.h"
#include "imagedoc/dialogs/DialResizeImage.h"
#include "imagedoc/dialogs/DialRotateImage.h"
#include "imagedoc/dialogs/GifOptionsDlg.h"
#include "imagedoc/dialogs/Jp2OptionsDlg.h"
#include "librarian/ChangeIconDialogs.h"
#include "librarian/dialogs/AddCursorsDialogs.h"
#include "librarian/dialogs/AddImageDialogs.h"
#include "librarian/dialogs/AddToLibrarianDialogs.h"
#include "librarian/dialogs/RenameFilesDialog.h"
#include "librarian/dialogs/ReplaceDialogs.h"
#include "librarian/dialogs/SelectionDialogs.h"
#include "librarian/dialogs/TrashDialogs.h"
#include "library/ui/LibraryDialogs.h"
#include "library/ui/PackageCompilerDialog.h"
#include "network/ProxyAuthDialog.h"
#include "network/RssNewsDialog.h"
#include "network/UpdateDialogs.h"
#include "notices/Notices.h"
#include "notices/WelcomeDialog.h"
#include "tools/ui/ColorBarDialogs.h"
#include "tools/ui/ColorPickerDlg.h"
#include "ui/AppDialogs.h"
#include "ui/DialogTemplate.h"
#include "ui/MessageDialogs.h"
#include "ui/ScreenInfo.h"
#include "ui/UiResources.h"
#include "ui/SmallAppDialogs.h"
#include "ui/VtDialog.h"

using namespace orv::ui;

namespace {

using Factory = std::function<std::unique_ptr<CVtDialog>()>;

// Yields a factory, not a dialog, so the table can be set up without creating a single widget;
// each call of the factory makes a fresh dialog. The type needs a constructor without arguments
// and CVtDialog as its base, otherwise its table entry does not compile.
template <typename Dialog>
Factory Make() {
    return [] { return std::unique_ptr<CVtDialog>(std::make_unique<Dialog>()); };
}

// The list both tests walk. A dialog left out of it is neither measured for empty bands nor looked
// at for the logo, and no test fails for that, so a new dialog that opens without a caller's data
// has to be entered here by hand.
const std::vector<Factory>& EveryDialog() {
    // Built on the first call and kept until the program ends, which is why a reference can be
    // handed out.
    static const std::vector<Factory> table = {
        Make<CDialAddFavorite>(),
        Make<CDialModifyFavorites>(),
        Make<CDialRenameFavorite>(),
        Make<CDialDownloadFile>(),
        Make<CDialDownloadProgress>(),
        Make<CDialHttpLogin>(),
        Make<CDialFindImagesOnInternet>(),
        Make<CDialFindInLibrarian>(),
        Make<CDialFindOnComputer>(),
        Make<CDialOverwriteCursor>(),
        Make<CDialChangeViewer>(),
        Make<CDialPrintOptionsCursor>(),
        Make<CDialPrintOptionsImage>(),
        Make<CDialPrintOptionsLibrary>(),
        Make<CDialPrintOptionsList>(),
        Make<CDialAnimatedCursorSnapshot>(),
        Make<CDialCursorSnapshot>(),
        Make<CDialDetailedCursorSnapshot>(),
        Make<CDialQuickCursorSnapshot>(),
        Make<CDialStaticCursorSnapshot>(),
        Make<CDialAddFrames>(),
        Make<CDialAddImageFormat>(),
        Make<CDialAddText>(),
        Make<CDialBatchAnimatedCursors>(),
        Make<CDialBatchImagesFromCursors>(),
        Make<CDialBatchStaticCursors>(),
        Make<CDialDefaultProjectType>(),
        Make<CDialFrameDuration>(),
        Make<CDialNewAnimatedCursorProject>(),
        Make<CDialNewCursorProjectQuick>(),
        Make<CDialNewImageProject>(),
        Make<CDialNewStaticCursorProject>(),
        Make<CDialPaste>(),
        Make<CDialPastePalette>(),
        Make<CDialRemoveFrames>(),
        Make<CDialRemoveImageFormat>(),
        Make<CDialSaveFormatAsBitmap>(),
        Make<CDialTitleAuthor>(),
        Make<CBackgroundColorDlg>(),
        Make<CConvertTo32BppDlg>(),
        Make<CResizeImageDlg>(),
        Make<CRotatingFilmstripDlg>(),
        Make<COverwriteImageDlg>(),
        Make<CDialBrightnessContrast>(),
        Make<CDialHueSaturation>(),
        Make<CDialOpacity>(),
        Make<CDialResizeImage>(),
        Make<CDialRotateImage>(),
        Make<CGifOptionsDlg>(),
        Make<CJp2OptionsDlg>(),
        Make<CDialChangeIcon>(),
        Make<CDialChangeTrashIcons>(),
        Make<CDialAddCursors>(),
        Make<CDialExportCursors>(),
        Make<CDialAddImageToLibrarian>(),
        Make<CDialAddNewImage>(),
        Make<CDialAddCursorToLibrarian>(),
        Make<CDialAddImageObject>(),
        Make<CDialAddMediaFile>(),
        Make<CDialRenameCursor>(),
        Make<CDialRenameCursors>(),
        Make<CDialRenameFiles>(),
        Make<CDialConfirmFileReplace>(),
        Make<CDialConfirmFolderReplace>(),
        Make<CDialExpandSelection>(),
        Make<CDialShrinkSelection>(),
        Make<CDialDeleteItems>(),
        Make<CDialDeletedItems>(),
        Make<CDialEmptyTrash>(),
        Make<CDialRemoveCursors>(),
        Make<CDialRestoreDeleted>(),
        Make<CDialModifyProgram>(),
        Make<CDialOverwriteLibrary>(),
        Make<CDialOverwriteProgram>(),
        Make<CDialSaveLibraryDocs>(),
        Make<CDialCompilation>(),
        Make<CDialProxyAuthentication>(),
        Make<CDialRssNews>(),
        Make<CDialUpdateFailed>(),
        Make<CDialCustomizeWindowsCursors>(),
        Make<CDialFileAssociations>(),
        Make<CDialIconFileSupport>(),
        Make<CDialIconLibrarySupport>(),
        Make<CDialImportImageInfo>(),
        Make<CDialMissingComponents>(),
        Make<CDialNewFromImageInfo>(),
        Make<CDialProgramFileExtraData>(),
        Make<CDialProgramFileInfo>(),
        Make<CDialQuickTimeNotice>(),
        Make<CDialWelcome>(),
        Make<CAddSwatchDlg>(),
        Make<CEnterValueDlg>(),
        Make<CHtmlColorDlg>(),
        Make<CPaletteGradientDlg>(),
        Make<CReplaceSwatchesDlg>(),
        Make<CSwatchGradientDlg>(),
        Make<CSwatchNameDlg>(),
        Make<CColorPickerDlg>(),
        Make<CDialAbout>(),
        Make<CDialFileNotFound>(),
        Make<CDialFileNotFound2>(),
        Make<CDialFindCriteria>(),
        Make<CDialOptionFlags>(),
        Make<CDialRadioChoice>(),
        Make<CDialRevert>(),
        Make<CDialSaveChanges>(),
        Make<CLoadErrorDialog>(),
        Make<CVtOkMessageDialog>(),
        Make<CVtYesNoMessageDialog>(),
        Make<CDialLanguageDllVersion>(),
        Make<CDialTransferCursorType>(),
        Make<CDialTransferOptions>(),
    };
    return table;
}

// The part of a control the user sees filled: a text down to its last line, else the whole control.
int UsedBottom(QWidget* w) {
    // QRect::bottom() is top + height - 1, the last row inside the control. All the sums below
    // count with such inclusive rows.
    const QRect r = w->geometry();
    auto* label = qobject_cast<QLabel*>(w);
    // A label without text, or one that shows a picture, has no lines to measure and counts with
    // its whole height, like any control that is not a label.
    if (!label || label->text().trimmed().isEmpty() || !label->pixmap().isNull()) return r.bottom();
    // The wrap flag has to follow the label: without it a wrapped text would be measured as one
    // long line and seem to end too early.
    const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const int used =
        QFontMetrics(label->font()).boundingRect(QRect(0, 0, r.width(), 100000), flags, label->text()).height();
    // The label cuts off what does not fit, so the text never counts past its bottom. With top 20
    // and height 60, a text 26 high ends at row 45, and one 80 high at row 79.
    return r.top() + std::min(r.height(), used) - 1;
}

// A run of uncovered rows: how many there are and the y of the first. The zeros it starts with
// mean that no gap was found.
struct Stretch {
    int height = 0;
    int top = 0;
};
struct Stretches {
    Stretch between;  // the tallest between two controls
    Stretch under;    // under the last control
};

// The uncovered stretches below the first control, in pixels.
Stretches EmptyStretches(CVtDialog& dlg) {
    // First and last covered row of each control, both inclusive. Only the vertical extent counts:
    // a control covers its rows across the full width, however narrow it is.
    std::vector<std::pair<int, int>> covered;
    for (QWidget* w : DialogControls(&dlg)) {
        const int id = CtrlId(w);
        // Tested ahead of the visibility check below, so the band counts even where its control is
        // hidden or has no size.
        if (id == 9997 || id == 9999) {
            // The grey lower band, down to its closing line.
            const int y = w->geometry().y() + 1;
            // With the control at y 300, the band covers rows 301 to 351, or 301 to 361 with the
            // large screen font.
            covered.emplace_back(y, y + 5 + (IsLargeFontScreen() ? 54 : 44) + 1);
            continue;
        }
        // isVisibleTo() asks whether the control would show once the dialog does, so the answer
        // does not depend on the dialog being on screen.
        if (!w->isVisibleTo(&dlg) || w->geometry().isEmpty()) continue;
        covered.emplace_back(w->geometry().top(), UsedBottom(w));
    }
    // The footer band of the caption's "d:" option.
    if (TemplateText(&dlg).contains(QStringLiteral("/d:"))) covered.emplace_back(dlg.height() - 44, dlg.height() - 1);
    // The sweep below relies on rising tops; the controls may come in another order.
    std::sort(covered.begin(), covered.end());
    Stretches found;
    // With nothing covered both stretches stay zero, and front() below must not be called on an
    // empty list.
    if (covered.empty()) return found;
    // Starting at the end of the topmost control leaves the space above it out of the measure.
    int reached = covered.front().second;
    for (const auto& [top, bottom] : covered) {
        // If row 99 is the last one covered and the next control starts at 120, the gap is 20 rows
        // from y 100. Overlapping controls give a negative number, which is never taken; of equal
        // gaps the upper one stays.
        if (top - reached - 1 > found.between.height) found.between = {top - reached - 1, reached + 1};
        // A tall control can reach past shorter ones that start later. With rows 10-200, 20-40 and
        // then 210, the gap is 9 rows; going by the previous control alone would make it 169.
        reached = std::max(reached, bottom);
    }
    // In a dialog 400 high covered down to row 383, 16 rows are left, just within kUnder. A
    // control reaching past the lower edge makes the height negative, which passes too.
    found.under = {dlg.height() - 1 - reached, reached + 1};
    return found;
}

// Four lines of text between two controls; under the last, the margin the buttons keep.
constexpr int kBetween = 64, kUnder = 16;

// The checks are EXPECT and not ASSERT, so one run names every dialog over a limit, by template
// number and y. A stretch exactly as tall as its limit passes.
TEST(DialogBands, NoDialogShowsAnEmptyBand) {
    for (const Factory& make : EveryDialog()) {
        std::unique_ptr<CVtDialog> dlg = make();
        dlg->Create();
        const Stretches s = EmptyStretches(*dlg);
        EXPECT_LE(s.between.height, kBetween)
            << "dialog " << dlg->GetTemplateId() << ": an empty band at y " << s.between.top;
        EXPECT_LE(s.under.height, kUnder)
            << "dialog " << dlg->GetTemplateId() << ": an empty band at y " << s.under.top;
        dlg->DestroyWindow();
    }
}

// The maker's logo that the footer band (caption option "d:1") or the band under separator 9997
// shows is never covered by a control.
TEST(DialogBands, NoControlCoversTheMakersLogo) {
    const QImage logo = LoadPngPicture(IsLargeFontScreen() ? QStringLiteral("NEWLOGOVANTRELLARGE")
                                                           : QStringLiteral("NEWLOGOVANTRELSMALL"));
    // A picture that failed to load has size 0 x 0, which would make each rectangle below null and
    // skip every dialog.
    ASSERT_FALSE(logo.isNull());
    const bool large = IsLargeFontScreen();
    int checked = 0;
    for (const Factory& make : EveryDialog()) {
        std::unique_ptr<CVtDialog> dlg = make();
        dlg->Create();
        // Stays null for a dialog with neither form of the band, which is then passed over.
        QRect at;
        if (QWidget* band = dlg->GetDlgItem(9997)) {
            const int y = band->geometry().y() + 1;
            // With the separator at y 300 the logo's corner is at (12, 309), or at (6, 306) with
            // the large font.
            at = QRect(large ? QPoint(6, y + 5) : QPoint(12, y + 8), logo.size());
        } else if (TemplateText(dlg.get()).contains(QStringLiteral("/d:1"))) {
            // The whole-number division rounds down to an even number before 1 is added, so
            // heights 400 and 401 both give 347 with the large font, and the logo starts at 349.
            // With the small font a height of 400 gives 356 and 361.
            const int top = large ? (dlg->height() - 54) / 2 * 2 + 1 : dlg->height() - 44;
            at = QRect(large ? QPoint(6, top + 2) : QPoint(12, top + 5), logo.size());
        }
        if (!at.isNull()) {
            ++checked;
            for (QWidget* w : DialogControls(dlg.get()))
                if (w->isVisibleTo(dlg.get()))
                    EXPECT_FALSE(w->geometry().intersects(at))
                        << "dialog " << dlg->GetTemplateId() << ": control " << CtrlId(w) << " covers the logo";
        }
        dlg->DestroyWindow();
    }
    // Without this the test would pass having compared nothing, for instance if the separator's
    // number or the caption option changed and no dialog matched any more.
    EXPECT_GT(checked, 0);
}

}  // namespace
