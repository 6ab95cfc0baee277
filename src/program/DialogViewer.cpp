// Shows one of the program's dialogs by its template id, filled with sample values, and saves
// what it shows: OrvDialogViewer ID OUT.png (or --list). Used by scripts/dialog-screenshot.sh.
#include <QApplication>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

#include "devices/PrintOptionsDialogs.h"
#include "settings/AppSettings.h"
#include "desktop/AssociationStore.h"
#include "notices/Notices.h"
#include "preferences/PrefsSheet.h"
#include "desktop/ProgramChooser.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QPainter>
#include "cursor/ui/DialOverwriteCursor.h"
#include "platform/ResourceStoreQt.h"
#include "ui/AppDialogs.h"
#include "ui/MessageDialogs.h"
#include "network/ProxyAuthDialog.h"
// Check for Updates, plug-in installation, news question
#include "devices/PluginInstall.h"
#include "network/RssNewsDialog.h"
#include "network/UpdateDialogs.h"
#include "notices/WelcomeDialog.h"
#include "ui/MessageLogDialog.h"
#include "ui/ScreenInfo.h"
#include "ui/SmallAppDialogs.h"
#include "tools/ui/ColorPickerDlg.h"
#include "browse/ui/SearchDialogs.h"
// Favorites dialogs and the open dialog with its preview
#include <QElapsedTimer>
#include <QFileDialog>
#include "app/FavoritesDialogs.h"
#include "filedialogs/OpenDialog.h"
#include "formats/ImageLoading.h"
// The library and program-file questions
#include "librarian/dialogs/RenameFilesDialog.h"
#include "librarian/dialogs/TrashDialogs.h"
#include "library/ui/LibraryDialogs.h"

namespace {

// Sample path for the dialogs that name a document; the viewer itself does not open it.
const QString kPath = QStringLiteral("/home/user/Cursors/Collections/Arrows/Blue Arrow.cur");

// Works for a dialog that has an m_strPath member and derives from CVtDialog. The caller gets the
// base pointer, so an entry that sets further fields has to cast back, as the one for CDialRevert
// does.
template <typename Dialog>
std::unique_ptr<CVtDialog> WithPath() {
    auto dlg = std::make_unique<Dialog>();
    dlg->m_strPath = kPath;
    return dlg;
}

// Shared by the cursor and image print dialogs, which have the same poster members. The 30 by 20
// poster is a 3:2 shape with its proportions locked. LoadHeaderFooterSettings is called by hand,
// as in the two other print entries of the table.
template <typename Dialog>
std::unique_ptr<CVtDialog> PosterPrintOptions() {
    auto dlg = std::make_unique<Dialog>();
    dlg->m_nPrintType = 0;
    dlg->m_nPosterWidth = 30;
    dlg->m_nPosterHeight = 20;
    dlg->m_bConstrainProportions = 1;
    dlg->LoadHeaderFooterSettings();
    return dlg;
}

using DialogFactory = std::function<std::unique_ptr<CVtDialog>()>;

// Every dialog the viewer can show; each knows its own template id.
const std::vector<DialogFactory>& Dialogs() {
    // The table holds factories, so a dialog is built only when its entry is called, and each call
    // gives a new one that the caller owns. As a function-local static it is filled at the first
    // call, when main already has its QApplication. The lookup in main takes the first entry whose
    // template id matches, so a second dialog with the same id could not be reached by number.
    static const std::vector<DialogFactory> table = {
        [] { return std::make_unique<CDialAbout>(); },
        [] {
            auto dlg = std::make_unique<CDialFindOnComputer>();
            dlg->m_strText = QStringLiteral("*.cur");
            dlg->m_strFolder = QStringLiteral("/home/user/Cursors");
            dlg->m_nType = 1;
            // Takes the program's own search memory, where the next dialog gets a made-up author.
            dlg->m_memory = g_computerSearch;
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = std::make_unique<CDialFindInLibrarian>();
            dlg->m_strFolder = QStringLiteral("/home/user/Cursors/Collections");
            dlg->m_memory.author = QStringLiteral("Ann");
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = std::make_unique<CDialFindImagesOnInternet>();
            dlg->m_strQuery = QStringLiteral("\"Mouse Pointer\"");
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] { return std::make_unique<CDialWelcome>(); },
        [] {
            auto dlg = std::make_unique<CDialProxyAuthentication>();
            dlg->m_strUserName = QStringLiteral("jsmith");
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        // Check for Updates failed, the plug-in installation and the news question
        [] {
            auto dlg = std::make_unique<CDialUpdateFailed>();
            dlg->m_strMessage = QStringLiteral("Unable to communicate with the server");
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = std::make_unique<CDialInstallPlugin>(true);
            dlg->m_strFolder = QStringLiteral("/opt/Adobe Illustrator CS4/Plug-ins");
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] { return std::make_unique<CDialRssNews>(); },
        [] {
            UpdateCheckJob job;  // stays in its first state: "Contacting update server..."
            // 600000 ms are ten minutes, far longer than taking the picture needs, so the check
            // does not begin while the dialog is on view.
            job.startDelayMs = 600000;
            return std::unique_ptr<CVtDialog>(std::make_unique<CDialCheckForUpdates>(job));
        },
        [] { return std::make_unique<CDialRadioChoice>(); },
        [] {
            auto dlg = std::make_unique<CColorPickerDlg>();
            dlg->SetColor(0x3080E0);
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = std::make_unique<CDialSaveChanges>();
            dlg->m_strDocument = kPath;
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] { return WithPath<CDialFileNotFound>(); },
        [] { return WithPath<CDialFileNotFound2>(); },
        [] { return std::make_unique<CDialOptionFlags>(); },
        [] { return std::make_unique<CDialFindCriteria>(); },
        [] { return WithPath<CLoadErrorDialog>(); },
        [] {
            auto dlg = std::make_unique<CVtOkMessageDialog>();
            dlg->m_strText = QStringLiteral("File Not Found!|The file could not be found.");
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = std::make_unique<CVtYesNoMessageDialog>();
            dlg->m_strText = QStringLiteral("Overwrite?|The file exists. Do you want to replace it?");
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = std::make_unique<CDialTransferOptions>();
            dlg->m_nAction = 0;
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = std::make_unique<CDialLanguageDllVersion>();
            dlg->m_strModuleName = QStringLiteral("Deutsch");
            dlg->m_strVersion = QStringLiteral("6.33");
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = std::make_unique<CDialTransferCursorType>();
            dlg->m_nCursorType = 0;
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = WithPath<CDialRevert>();
            // WithPath gave back a base pointer, but the object was made as a CDialRevert just
            // above, so static_cast is enough. This pointer only borrows; dlg still owns the
            // dialog and is what gets returned.
            auto* revert = static_cast<CDialRevert*>(dlg.get());
            // Fixed texts, so the picture does not depend on a real file's size or date.
            revert->m_strSize = QStringLiteral("Size: 4.19 KB");
            revert->m_strDate = QStringLiteral("Date Modified: 12/12/2026 17:05");
            return dlg;
        },
        [] { return std::make_unique<CMessageLogDialog>(); },
        // Start-up and opening notices
        [] {
            auto dlg = std::make_unique<CDialFileAssociations>();
            dlg->m_bAssociateCur = dlg->m_bAssociateAni = dlg->m_bAssociateCul = 1;
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] { return std::make_unique<CDialMissingComponents>(); },
        [] { return std::make_unique<CDialProgramFileInfo>(); },
        [] { return std::make_unique<CDialProgramFileExtraData>(); },
        [] { return std::make_unique<CDialWhatsNew>(QString()); },
        [] { return std::make_unique<CDialCustomizeWindowsCursors>(); },
        [] { return std::make_unique<CDialImportImageInfo>(); },
        [] { return std::make_unique<CDialNewFromImageInfo>(); },
        [] {
            // The dialog gets only a pointer to this list, and it runs after the factory has
            // returned, so the list has to be static. It is read from the desktop once, at the
            // first call, which makes this picture depend on the programs installed.
            static const auto programs = EnumDesktopPrograms();
            auto dlg = std::make_unique<CDialChangeViewer>();
            dlg->m_pPrograms = &programs;
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = std::make_unique<CDialOverwriteCursor>();
            dlg->m_strPath = kPath;
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        // Opening files this system cannot show as they are
        [] { return std::make_unique<CDialQuickTimeNotice>(); },
        [] { return std::make_unique<CDialIconFileSupport>(); },
        [] { return std::make_unique<CDialIconLibrarySupport>(); },
        // Library and program-file questions
        [] { return std::make_unique<CDialRemoveCursors>(); },
        [] {
            auto dlg = std::make_unique<CDialRenameCursor>();
            dlg->m_strName = QStringLiteral("Blue Arrow");
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = std::make_unique<CDialRenameCursors>();
            dlg->m_strName = QStringLiteral("Blue Arrow");
            dlg->m_bAddZeros = 1;
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = std::make_unique<CDialModifyProgram>();
            dlg->m_strPath = QStringLiteral("/home/user/Programs/Pointers Demo/pointers.exe");
            dlg->m_strSize = QStringLiteral("Size: 1.42 MB");
            dlg->m_strDate = QStringLiteral("Date Modified: 12/12/2026 17:05");
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        // Print options
        [] { return PosterPrintOptions<CDialPrintOptionsCursor>(); },
        [] { return PosterPrintOptions<CDialPrintOptionsImage>(); },
        [] {
            auto dlg = std::make_unique<CDialPrintOptionsList>();
            dlg->m_nSelection = 0;
            dlg->m_nItemSize = 1;
            dlg->LoadHeaderFooterSettings();
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = std::make_unique<CDialPrintOptionsLibrary>();
            dlg->m_nSelection = 0;
            dlg->LoadHeaderFooterSettings();
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        // Favorites
        [] {
            auto dlg = std::make_unique<CDialAddFavorite>();
            dlg->m_strDocumentName = QStringLiteral("Arrow.cur");
            dlg->m_strShortcutName = QStringLiteral("Static Cursor \"Arrow\"");
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = std::make_unique<CDialRenameFavorite>();
            dlg->m_strDocumentName = kPath;
            dlg->m_strShortcutName = QStringLiteral("Busy");
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
        [] {
            auto dlg = std::make_unique<CDialModifyFavorites>();
            // Each favorite is one string: its text, a bar, then its path.
            dlg->m_astrFavorites = {QStringLiteral("Folder \"cursors\"|/home/user/cursors"),
                                    QStringLiteral("Static Cursor \"Arrow\"|/home/user/Arrow.cur")};
            return std::unique_ptr<CVtDialog>(std::move(dlg));
        },
    };
    return table;
}

// A page of the preferences sheet shown in its sheet: File Associations (1330) on the default
// media types, three of them the program's; Editor (1325) with its scheme list dropped down;
// Temporary Files (1332) once the preview cache was turned off.
int ShowPrefsPage(int id, const QString& out) {
    // Drives the real sheet without its modal loop: fill, Create, show, let events run, grab.
    // StorePrefsSheet is not called, so what is clicked here does not get back into g_settings
    // through the pages.
    CPrefsPropertySheet sheet;
    LoadPrefsSheet(sheet, g_settings);
    // Built by hand with a fixed program path, where the Preferences command uses FromEnvironment
    // and the running executable. The page so names /usr/bin/orvanet and not the viewer.
    const CAssociationStore store(QString(), QString(), {}, QStringLiteral("/usr/bin/orvanet"));
    for (const MediaTypeDefault& entry : DefaultMediaTypes()) {
        // The first callback gives a type the same made-up viewer as its present program, and the
        // second asks the store for this program's own association. MakeDefaultMediaType decides
        // when each is used.
        CMediaType t = MakeDefaultMediaType(entry, "/usr/bin/orvanet", [](CMediaType& r) {
            r.m_strProgId = "viewer.desktop";
            r.m_strOpenCommand = "/usr/bin/viewer %f";
        }, [&](CMediaType& r) { store.ProgramAssociation(r); });
        // Kinds 2, 4 and 23 go over to the program and the others keep what they were given, so
        // the list shows both states.
        if (t.m_nFileKind == 4 || t.m_nFileKind == 2 || t.m_nFileKind == 23) t.AssociateWithProgram();
        sheet.m_arrMediaTypes.push_back(std::move(t));
    }
    // Switched on whatever the settings say, because the picture of page 1332 is of the cache
    // being turned off: the click further down toggles the box, and starting from off it would
    // turn it on.
    sheet.m_pageTemporary.m_bUseTempFiles = 1;
    // A static of the page, set before Create so that it is already in place when the page is
    // built.
    CPropPageMediaFiles::s_nLastMediaTypeIndex = 1;
    sheet.Create();
    // Maps the template id to the page's position in the sheet: 1325 to 1, 1332 to 6 and the
    // remaining 1330 to 3. The positions follow the AddPage order in the CPrefsPropertySheet
    // constructor.
    sheet.SetActivePage(id == 1325 ? 1 : id == 1332 ? 6 : 3);
    sheet.show();
    // No event loop is running, so the events of showing, layout and painting are handled by hand.
    // Several rounds are made because handling one event can post others.
    for (int k = 0; k < 10; ++k) QApplication::processEvents();
    // Stays null unless the Editor page is asked for and its list is found, so a later non-null
    // test also tells that there may be a popup to paint.
    QComboBox* schemes = nullptr;
    if (id == 1330) {
        // Row 2 is the third one, so the list must hold at least three types.
        sheet.m_pageMediaFiles.List()->item(2)->setSelected(true);
        sheet.m_pageMediaFiles.UpdateDetails();
    } else if (id == 1325 && (schemes = qobject_cast<QComboBox*>(sheet.m_pageEditor.GetDlgItem(5772)))) {
        schemes->showPopup();
    } else if (id == 1332) {
        // click() and not setChecked(), so that the clicked signal goes out and the page reacts as
        // it would to a user.
        if (auto* store = qobject_cast<QAbstractButton*>(sheet.m_pageTemporary.GetDlgItem(5787))) store->click();
    }
    for (int k = 0; k < 10; ++k) QApplication::processEvents();
    QImage shot = sheet.grab().toImage();
    if (schemes && schemes->view()->isVisible()) {
        // The dropped-down list is a window of its own, so grabbing the sheet does not include it.
        // It is painted in at its offset from the sheet: a popup at (340, 260) over a sheet at
        // (100, 80) lands at (240, 180), and whatever reaches past the sheet's edge is cut off.
        // The painter ends with this block, before the image is saved.
        QWidget* popup = schemes->view()->window();
        QPainter p(&shot);
        p.drawPixmap(popup->mapToGlobal(QPoint()) - sheet.mapToGlobal(QPoint()), popup->grab());
    }
    // The result is kept until the windows are destroyed, so a failed write cleans up in the same
    // way. QImage picks the format from the file name's suffix.
    const bool saved = shot.save(out);
    sheet.DestroyWindow();
    if (!saved) return 1;
    QTextStream(stdout) << "page " << id << ": " << out << '\n';
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Read from the application object, which has by then taken out the options Qt handles itself,
    // such as -platform. mid(1) drops the program name, so args[0] is the template id or the
    // command word.
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    // value(0) gives an empty string when there are no arguments, where args[0] would be out of
    // range.
    if (args.value(0) == QLatin1String("--list")) {
        // A dialog tells its id only as an object, so each one is built, asked and destroyed at
        // once. This happens before the program resources are installed, so the constructors and
        // GetTemplateId must manage without them.
        for (const DialogFactory& make : Dialogs()) out << make()->GetTemplateId() << '\n';
        // Preference pages are not dialogs of their own and so are not in the table. These ids are
        // tested again below and mapped to a position in ShowPrefsPage; a new page has to be added
        // in all three places.
        for (const int page : {1325, 1330, 1332}) out << page << '\n';
        return 0;
    }
    // Status 2 means wrong usage, 1 a failed request. The word "open" passes with any number of
    // arguments; unless there are four, it goes on as a template id, is not a number, matches no
    // dialog and ends with status 1.
    if (args.size() != 2 && args.value(0) != QLatin1String("open")) {
        QTextStream(stderr) << "usage: OrvDialogViewer TEMPLATE-ID OUT.png | --list | open OUT.png FOLDER FILE\n";
        return 2;
    }
    // Placed after the exits for --list and wrong usage, which do without this set-up, and before
    // anything is shown.
    orv::InstallProgramResources();
    InitScreenDpi();
    // "open OUT.png FOLDER FILE": the open dialog on a folder with one file selected, once its
    // preview is shown.
    if (args.value(0) == QLatin1String("open") && args.size() == 4) {
        RegisterImageFormatReaders();
        COpenPreviewPanel* panel = nullptr;
        // The dialog is created without a parent, so the unique_ptr is its only owner.
        std::unique_ptr<QFileDialog> open(
            CreateOpenFileDialog(nullptr, QStringLiteral("Open Files..."), args[2], QString(), true, &panel));
        open->resize(1000, 560);
        open->show();
        open->selectFile(args[3]);
        QElapsedTimer waited;
        waited.start();
        // The preview arrives through events, which have to be run here because the dialog is
        // shown without a modal loop. The wait ends when the panel shows something other than
        // nothing or loading, after five seconds at the latest, and at once if there is no panel.
        // After a timeout the picture is taken as it stands.
        while (waited.elapsed() < 5000 && panel &&
               (panel->Showing() == COpenPreviewPanel::Shows::nothing || panel->Showing() == COpenPreviewPanel::Shows::loading))
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        for (int k = 0; k < 10; ++k) QApplication::processEvents();
        return open->grab().save(args[1]) ? 0 : 1;
    }
    bool number = false;
    // A text that is not a number gives 0 and sets number to false, so both are tested before an
    // id is accepted.
    const int id = args[0].toInt(&number);
    if (number && (id == 1325 || id == 1330 || id == 1332)) return ShowPrefsPage(id, args[1]);
    std::unique_ptr<CVtDialog> dlg;
    for (const DialogFactory& make : Dialogs()) {
        // Builds the entries in table order until one has the wanted id. Those that do not match
        // are destroyed at the end of their round.
        std::unique_ptr<CVtDialog> candidate = make();
        if (number && candidate->GetTemplateId() == id) {
            dlg = std::move(candidate);
            break;
        }
    }
    if (!dlg) {
        QTextStream(stderr) << "no dialog with template id " << args[0] << " (see --list)\n";
        return 1;
    }
    // The dialog runs as the program runs it; the hook saves what it shows and
    // closes it.
    bool saved = false;
    // Set before DoModal, which does not return until the dialog ends. The hook holds args and
    // saved by reference; both outlive the DoModal call below, the one that uses it.
    SetModalDialogHook([&](CVtDialog& shown) {
        for (int k = 0; k < 10; ++k) QApplication::processEvents();
        saved = shown.grab().save(args[1]);
        // Lets DoModal return; without it the viewer would stay open until a user closed the
        // dialog.
        shown.EndDialog(2);
    });
    dlg->DoModal();
    // Still false if the image could not be written, and also if the dialog ended without the hook
    // having run.
    if (!saved) {
        QTextStream(stderr) << "could not write " << args[1] << '\n';
        return 1;
    }
    out << "dialog " << id << ": " << args[1] << '\n';
    return 0;
}
