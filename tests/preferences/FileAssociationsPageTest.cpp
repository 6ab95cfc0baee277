// The File Associations page of the Preferences in a private desktop home: the type list's
// check boxes and buttons, what OK writes (and the desktop's tool then reports), what Cancel
// leaves alone, the details of a selection, and the program chooser over desktop entries.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "ControlClicks.h"
#include "app/AppPrompts.h"
#include "settings/AppTexts.h"
#include "desktop/AssociationStore.h"
#include "desktop/DesktopEntry.h"
#include "preferences/PrefsSheet.h"
#include "desktop/ProgramChooser.h"
#include "notices/Notices.h"
#include "desktop/MediaTypes.h"
#include "platform/QtConvert.h"
#include "common/TestSupport.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <sys/stat.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using apptest::Q;

class NoTarget : public CPrefsApplyTarget {};

// Answers Other Program and Change Icon.
class FilePrompts : public CAppPrompts {
public:
    QStringList answers;
    QStringList folders;
    QStringList OpenFiles(const QString&, const QString& folder, const QString&, int*) override {
        folders << folder;
        return answers.isEmpty() ? QStringList() : QStringList{answers.takeFirst()};
    }
};

void MakeProgram(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "#!/bin/sh\n";
    fs::permissions(p, fs::perms::owner_all);
}

class FileAssociationsPage : public ::testing::Test {
protected:
    void SetUp() override {
        LoadSettings(sandbox.Env());
        saved = g_szDataFolder;
        g_szDataFolder = Q(sandbox.dir / "data") + "/";
        QDir().mkpath(g_szDataFolder);
        CPrefsPropertySheet::s_nLastPrefsPage = 3;
        CPropPageMediaFiles::s_nLastMediaTypeIndex = 0;
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            messages << text;
            return answer;
        });
        SetPrompts(&prompts);
    }
    void TearDown() override {
        CPrefsPropertySheet::s_nLastPrefsPage = 0;  // the sheet opens on the first page again
        SetMessageBoxHook({});
        SetPrefsSheetRunner({});
        SetModalDialogHook({});
        SetPrompts(nullptr);
        g_arrMediaTypes.clear();
        g_szDataFolder = saved;
    }
    // The prior default of .cur files is a viewer of the desktop.
    void PriorViewer() {
        MakeProgram(xdg.dir / "bin" / "viewer");
        std::ofstream(xdg.data / "applications" / "viewer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" << (xdg.dir / "bin" / "viewer").string()
            << " %f\nMimeType=image/x-win-bitmap;image/png;\n";
        std::ofstream(xdg.config / "mimeapps.list")
            << "[Default Applications]\nimage/x-win-bitmap=viewer.desktop;\nimage/png=viewer.desktop;\n";
    }
    int Run(const std::function<void(CPrefsPropertySheet&, CPropPageMediaFiles&)>& drive) {
        SetPrefsSheetRunner([&](CPrefsPropertySheet& sheet) {
            sheet.show();
            sheet.SetActivePage(3);
            drive(sheet, sheet.m_pageMediaFiles);
            const int result = sheet.result();
            sheet.hide();
            return result;
        });
        NoTarget target;
        return RunPreferencesCommand(target);
    }
    static int Row(CPropPageMediaFiles& page, const char* ext) {
        QListWidget* list = page.List();
        for (int r = 0; r < list->count(); ++r) {
            const int i = list->item(r)->data(Qt::UserRole).toInt();
            if (page.m_arrMediaTypes[size_t(i)].m_arrExtensions.front() == ext) return r;
        }
        return -1;
    }
    static CMediaType& TypeOf(CPropPageMediaFiles& page, const char* ext) {
        return page.m_arrMediaTypes[size_t(page.List()->item(Row(page, ext))->data(Qt::UserRole).toInt())];
    }
    static void ClickCheckBox(CPropPageMediaFiles& page, const char* ext) {
        QListWidget* list = page.List();
        const QRect r = list->visualItemRect(list->item(Row(page, ext)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.topLeft() + QPoint(7, 7));
        QCoreApplication::processEvents();
    }
    static void Select(CPropPageMediaFiles& page, std::initializer_list<const char*> exts) {
        page.List()->clearSelection();
        for (const char* e : exts) page.List()->item(Row(page, e))->setSelected(true);
        page.List()->setCurrentRow(Row(page, *exts.begin()), QItemSelectionModel::Current);
        page.UpdateDetails();
    }
    static QString Text(CPropPageMediaFiles& page, int id) { return qobject_cast<QLineEdit*>(page.GetDlgItem(id))->text(); }
    // The field's text replaced by typing, as the user does.
    static void TypeInto(CPropPageMediaFiles& page, int id, const char* text) {
        auto* field = qobject_cast<QLineEdit*>(page.GetDlgItem(id));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    static void Ok(CPrefsPropertySheet& sheet) { apptest::ClickControl(sheet.GetDlgItem(IDOK)); }
    static void Cancel(CPrefsPropertySheet& sheet) { apptest::ClickControl(sheet.GetDlgItem(IDCANCEL)); }
    QByteArray MimeApps() const {
        QFile f(Q(xdg.config / "mimeapps.list"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    apptest::SettingsSandbox sandbox;
    apptest::XdgSandbox xdg;
    FilePrompts prompts;
    QString saved;
    QStringList messages;
    int answer = IDNO;
};

// One hand-made type (no desktop behind it).
CMediaType MakeType(int kind, const char* ext, const char* open, bool associated) {
    CMediaType t;
    t.m_nFileKind = kind;
    t.m_arrExtensions = {ext};
    t.m_strAppProgId = kOrvanetDesktopId;
    t.m_strAppTypeName = std::string(ext) + " file";
    t.m_strAppOpenCommand = "orvanet %F";
    t.m_strOldProgId = "old.desktop";
    t.m_strOldOpenCommand = "old %f";
    t.m_strOpenCommand = open;
    if (associated) t.AssociateWithProgram();
    return t;
}

}  // namespace

TEST_F(FileAssociationsPage, TickingAssociatesOnOkTickingAgainRestoresCancelWritesNothing) {
    PriorViewer();
    LoadProgramMediaTypes(g_szDataFolder, QCoreApplication::applicationFilePath());
    const QString vtd = g_szDataFolder + kMediaTypesFileName;
    const QByteArray before = MimeApps();
    QFile f(vtd);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray vtdBefore = f.readAll();
    f.close();

    // Cancel: nothing reaches the desktop or the file.
    Run([&](CPrefsPropertySheet& sheet, CPropPageMediaFiles& page) {
        ClickCheckBox(page, "cur");
        EXPECT_TRUE(TypeOf(page, "cur").IsAssociatedWithProgram());
        EXPECT_TRUE(TypeOf(page, "cur").m_bModified);
        Cancel(sheet);
    });
    EXPECT_EQ(MimeApps(), before);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), vtdBefore);
    f.close();

    // OK: .cur becomes the program's; nothing before OK.
    Run([&](CPrefsPropertySheet& sheet, CPropPageMediaFiles& page) {
        ClickCheckBox(page, "cur");
        EXPECT_EQ(MimeApps(), before) << "nothing before OK";
        Ok(sheet);
    });
    EXPECT_EQ(xdg.DesktopDefault("image/x-win-bitmap"), kOrvanetDesktopId);
    EXPECT_EQ(xdg.DesktopDefault("image/png"), "viewer.desktop");

    // Ticking again restores the viewer.
    Run([&](CPrefsPropertySheet& sheet, CPropPageMediaFiles& page) {
        EXPECT_TRUE(TypeOf(page, "cur").IsAssociatedWithProgram());
        ClickCheckBox(page, "cur");
        EXPECT_FALSE(TypeOf(page, "cur").IsAssociatedWithProgram());
        Ok(sheet);
    });
    EXPECT_EQ(xdg.DesktopDefault("image/x-win-bitmap"), "viewer.desktop");
}

TEST_F(FileAssociationsPage, DetailsOfASelectionAndAssociateRestoreFollowTheFirst) {
    g_arrMediaTypes = {MakeType(4, "cur", "a %f", false), MakeType(2, "ani", "b %f", true),
                       MakeType(15, "png", "a %f", false)};
    CPropPageMediaFiles::s_nLastMediaTypeIndex = 2;
    Run([&](CPrefsPropertySheet& sheet, CPropPageMediaFiles& page) {
        ASSERT_EQ(page.List()->count(), 3);
        EXPECT_EQ(Row(page, "ani"), 0) << "sorted by extension";
        EXPECT_EQ(page.List()->currentRow(), 2) << "the caret of the last save";
        EXPECT_TRUE(page.List()->item(2)->isSelected());

        Select(page, {"cur", "png"});
        EXPECT_EQ(Text(page, 5282), "a %f") << "same command";
        EXPECT_EQ(page.GetDlgItemText(5689), "cur, png");
        Select(page, {"ani", "cur"});
        EXPECT_EQ(Text(page, 5282), "") << "differing commands";
        page.StoreViewerCommand();
        EXPECT_EQ(TypeOf(page, "ani").m_strOpenCommand, "orvanet %F") << "an empty edit keeps them";
        EXPECT_EQ(TypeOf(page, "cur").m_strOpenCommand, "a %f");

        // The first selected (ani, associated) decides: both are restored.
        apptest::ClickControl(page.GetDlgItem(5617));
        EXPECT_EQ(TypeOf(page, "ani").m_strProgId, "old.desktop");
        EXPECT_EQ(TypeOf(page, "cur").m_strProgId, "old.desktop");
        EXPECT_TRUE(TypeOf(page, "cur").m_bModified);

        Select(page, {"png"});
        qobject_cast<QLineEdit*>(page.GetDlgItem(5282))->clear();
        page.StoreViewerCommand();
        EXPECT_EQ(TypeOf(page, "png").m_strOpenCommand, "") << "one type: cleared";
        Select(page, {"cur"});
        sheet.SetActivePage(4);  // leaving the page saves its data
        Cancel(sheet);
    });
    EXPECT_EQ(CPropPageMediaFiles::s_nLastMediaTypeIndex, 1) << "kept on cancel: saved on leaving";
    EXPECT_EQ(g_arrMediaTypes[0].m_strOpenCommand, "a %f");
}

TEST_F(FileAssociationsPage, ChosenViewerBecomesAnEntryOfItsOwnAsArguments) {
    PriorViewer();
    // A program in a folder whose name a shell would expand.
    const fs::path painter = xdg.dir / "my $apps" / "Painter `x`";
    MakeProgram(painter);
    MakeProgram(xdg.dir / "bin" / "hidden");
    const auto entry = [&](const char* id, const std::string& extra) {
        std::ofstream(xdg.data / "applications" / id) << "[Desktop Entry]\nType=Application\n" << extra;
    };
    entry("painter.desktop", "Name=Painter\nExec=\"" + painter.string() + "\" --open %U\nIcon=painter\n");
    entry("hidden.desktop", "Name=Hidden\nHidden=true\nExec=" + (xdg.dir / "bin" / "hidden").string() + "\n");
    entry("nodisplay.desktop", "Name=Quiet\nNoDisplay=true\nExec=" + (xdg.dir / "bin" / "hidden").string() + "\n");
    entry("noexec.desktop", "Name=NoExec\n");
    entry("gone.desktop", "Name=Gone\nExec=/nonexistent/program %f\n");
    entry("unclosed.desktop", "Name=Unclosed\nExec=\"" + (xdg.dir / "bin" / "hidden").string() + " %f\n");
    LoadProgramMediaTypes(g_szDataFolder, QCoreApplication::applicationFilePath());

    answer = IDYES;  // change the icon too
    const QString icon = Q(xdg.dir / "painter.png");
    QImage(8, 8, QImage::Format_RGB32).save(icon);
    prompts.answers = {Q(xdg.dir / "missing.png")};
    int listed = -1;
    Run([&](CPrefsPropertySheet& sheet, CPropPageMediaFiles& page) {
        Select(page, {"png"});
        const std::string iconBefore = TypeOf(page, "png").m_strIconFile;
        SetModalDialogHook([&](CVtDialog& dlg) {
            ASSERT_EQ(dlg.GetTemplateId(), 1245);
            auto* list = qobject_cast<QListWidget*>(dlg.GetDlgItem(5023));
            listed = list->count();
            list->setCurrentRow(0);  // Painter sorts before Viewer
            apptest::ClickControl(dlg.GetDlgItem(IDOK));
        });
        apptest::ClickControl(page.GetDlgItem(5086));
        SetModalDialogHook({});
        EXPECT_EQ(Text(page, 5282), "\"" + Q(painter) + "\" --open %1");
        EXPECT_EQ(messages, QStringList{AppText(55072)});
        EXPECT_EQ(prompts.folders, QStringList{Q(painter.parent_path())}) << "the icon chooser starts at the program";
        EXPECT_EQ(TypeOf(page, "png").m_strIconFile, iconBefore) << "a missing icon file changes nothing";
        prompts.answers = {icon};
        apptest::ClickControl(page.GetDlgItem(5088));
        EXPECT_EQ(TypeOf(page, "png").m_strIconFile, icon.toStdString());
        Ok(sheet);
    });
    EXPECT_EQ(listed, 2) << "Painter and Viewer; hidden, unshown, without Exec, missing or unsplittable programs are not";
    EXPECT_EQ(xdg.DesktopDefault("image/png"), "vantrel-orvanet-png.desktop") << MimeApps().toStdString() << [&] { std::ifstream in(xdg.data / "applications" / "vantrel-orvanet-png.desktop"); return std::string((std::istreambuf_iterator<char>(in)), {}); }();
    CDesktopEntry written;
    ASSERT_TRUE(CDesktopEntry::Load(xdg.data / "applications" / "vantrel-orvanet-png.desktop", written));
    std::vector<std::string> argv;
    ASSERT_TRUE(SplitExecArguments(written.Main("Exec"), argv));
    EXPECT_EQ(argv, (std::vector<std::string>{painter.string(), "--open", "%f"}));
    EXPECT_EQ(written.Main("Icon"), icon.toStdString());
    EXPECT_EQ(xdg.DesktopDefault("image/x-win-bitmap"), "viewer.desktop") << "other types untouched";

    // Read back at the next start, the command is the entry's.
    LoadProgramMediaTypes(g_szDataFolder, QCoreApplication::applicationFilePath());
    for (const CMediaType& t : g_arrMediaTypes) {
        if (t.m_nFileKind == 15) {
            EXPECT_EQ(t.m_strProgId, "vantrel-orvanet-png.desktop");
        }
    }
}

// Every line of the chooser shows an icon: the entry's own, or the generic program icon where
// the entry names none, a theme icon the desktop lacks, or a file that is no picture (the
// program's own entry names the program file).
TEST_F(FileAssociationsPage, EveryChooserLineShowsAnIcon) {
    PriorViewer();
    const QString red = Q(xdg.dir / "red.png");
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(red));
    MakeProgram(xdg.dir / "bin" / "painter");
    const auto entry = [&](const char* id, const std::string& name, const std::string& icon) {
        std::ofstream(xdg.data / "applications" / id)
            << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << (xdg.dir / "bin" / "painter").string()
            << " %f\n" << (icon.empty() ? "" : "Icon=" + icon + "\n");
    };
    entry("own.desktop", "Own", red.toStdString());
    entry("none.desktop", "None", "");
    entry("theme.desktop", "Theme", "no-such-theme-icon-anywhere");
    entry("program.desktop", "Program", (xdg.dir / "bin" / "painter").string());
    LoadProgramMediaTypes(g_szDataFolder, QCoreApplication::applicationFilePath());
    // .cur made the program's: its own entry is written.
    Run([&](CPrefsPropertySheet& sheet, CPropPageMediaFiles& page) {
        ClickCheckBox(page, "cur");
        Ok(sheet);
    });
    ASSERT_EQ(xdg.DesktopDefault("image/x-win-bitmap"), kOrvanetDesktopId);

    QStringList lines;
    Run([&](CPrefsPropertySheet& sheet, CPropPageMediaFiles& page) {
        Select(page, {"cur"});
        SetModalDialogHook([&](CVtDialog& dlg) {
            ASSERT_EQ(dlg.GetTemplateId(), 1245);
            auto* list = qobject_cast<QListWidget*>(dlg.GetDlgItem(5023));
            for (int row = 0; row < list->count(); ++row) {
                const QListWidgetItem* item = list->item(row);
                lines << item->text();
                const QImage drawn = item->icon().pixmap(list->iconSize()).toImage();
                EXPECT_FALSE(drawn.isNull()) << item->text().toStdString() << " has no icon";
                if (item->text().startsWith("Own"))
                    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(Qt::red)) << "its own";
            }
            apptest::ClickControl(dlg.GetDlgItem(IDCANCEL));
        });
        apptest::ClickControl(page.GetDlgItem(5085));
        SetModalDialogHook({});
        Cancel(sheet);
    });
    const QString own = "Vantrel Orvanet (" + QFileInfo(QCoreApplication::applicationFilePath()).fileName() + ")";
    EXPECT_TRUE(lines.contains(own)) << lines.join(", ").toStdString();
    EXPECT_EQ(lines.size(), 6) << lines.join(", ").toStdString();
}

TEST_F(FileAssociationsPage, ChooserTakesASingleLineRemembersItAndKeepsBrowsedCase) {
    MakeProgram(xdg.dir / "bin" / "one");
    std::ofstream(xdg.data / "applications" / "one.desktop")
        << "[Desktop Entry]\nType=Application\nName=One\nExec=" << (xdg.dir / "bin" / "one").string() << "\n";
    const auto programs = EnumDesktopPrograms({Q(xdg.data / "applications")});
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0]->DisplayText(), "One (one)");
    EXPECT_EQ(programs[0]->CommandText(), "\"" + Q(xdg.dir / "bin" / "one") + "\" %1");

    CDialChangeViewer::s_nLastChosenLine = 0;
    struct Case {
        const char* what;
        int mode;
        std::function<void(CVtDialog&)> drive;
        int result;
        QString path;
    };
    const QString browsed = Q(xdg.dir / "Bin" / "MyViewer");
    const Case cases[] = {
        {"OK on the only line", 0, [](CVtDialog& d) { apptest::ClickControl(d.GetDlgItem(IDOK)); }, IDOK,
         Q(xdg.dir / "bin" / "one")},
        {"no line selected", 1,
         [](CVtDialog& d) {
             EXPECT_EQ(d.windowTitle(), AppText(55158));
             qobject_cast<QListWidget*>(d.GetDlgItem(5023))->clearSelection();
             apptest::ClickControl(d.GetDlgItem(IDOK));
         },
         IDOK, QString()},
        {"cancel", 0, [](CVtDialog& d) { apptest::ClickControl(d.GetDlgItem(IDCANCEL)); }, IDCANCEL, QString()},
        {"other program", 0, [](CVtDialog& d) { apptest::ClickControl(d.GetDlgItem(5506)); }, IDOK, browsed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.answers = {browsed};
        SetModalDialogHook([&](CVtDialog& d) {
            EXPECT_EQ(qobject_cast<QListWidget*>(d.GetDlgItem(5023))->currentRow(), 0) << "the line chosen last";
            c.drive(d);
        });
        CDialChangeViewer dlg;
        dlg.m_pPrograms = &programs;
        dlg.m_nEditorMode = c.mode;
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.m_strChosenPath, c.path);
    }
}

// Edit > Preferences from the menu bar when the desktop's list of defaults is read-only: OK says
// that mimeapps.list refused, and the ticked type stays to be written, so that the next OK, once
// the file takes it, writes it without a word.
class FileAssociationsFromTheMenu : public FileAssociationsPage {
protected:
    void SetUp() override {
        saved = g_szDataFolder;
        CPrefsPropertySheet::s_nLastPrefsPage = 0;
    }
    // Preferences chosen in the menu bar; on the File Associations tab, `drive`, then the real OK.
    void PreferencesOk(CMainFrame& frame, const std::function<void(CPropPageMediaFiles&)>& drive) {
        SetPrefsSheetRunner([&](CPrefsPropertySheet& sheet) {
            sheet.show();
            QTabBar* tabs = sheet.GetTabControl()->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
            EXPECT_EQ(sheet.GetActiveIndex(), 3);
            drive(sheet.m_pageMediaFiles);
            Ok(sheet);
            const int result = sheet.result();
            sheet.hide();
            return result;
        });
        EXPECT_TRUE(apptest::ClickMenuCommand(frame, 33046));
        SetPrefsSheetRunner({});
    }
    // `ext` ticked and OK: one message, that `file` refused the write as read-only.
    void TickAndOkIsRefusedAsReadOnly(apptest::AppSandbox& box, const char* ext, const fs::path& file) {
        PreferencesOk(box.Frame(), [ext](CPropPageMediaFiles& page) { ClickCheckBox(page, ext); });
        ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join('|').toStdString();
        EXPECT_TRUE(box.prompts.messages[0].contains("could not be saved in " + Q(file) + ": the file is read-only"))
            << box.prompts.messages[0].toStdString();
    }
    // The read-only list made writable again: OK alone writes the .cur type the page still shows
    // ticked, without a word.
    void OkWritesTheTypeStillTicked(apptest::AppSandbox& box, const fs::path& list) {
        fs::permissions(list, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
        box.prompts.messages.clear();
        PreferencesOk(box.Frame(), [](CPropPageMediaFiles& page) {
            EXPECT_TRUE(TypeOf(page, "cur").IsAssociatedWithProgram()) << "still ticked";
        });
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        EXPECT_EQ(xdg.DesktopDefault("image/x-win-bitmap"), kOrvanetDesktopId);
    }
};

TEST_F(FileAssociationsFromTheMenu, ARefusedWriteIsSaidAndTheNextOkWritesIt) {
    PriorViewer();
    const fs::path list = xdg.config / "mimeapps.list";
    fs::permissions(list, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const QByteArray before = MimeApps();
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    QApplication::setActiveWindow(&box.Frame());

    TickAndOkIsRefusedAsReadOnly(box, "cur", list);
    EXPECT_EQ(MimeApps(), before);

    OkWritesTheTypeStillTicked(box, list);
    EXPECT_EQ(xdg.DesktopDefault("image/png"), "viewer.desktop");
}

// The program's own desktop entry made read-only, with a line of the user's in it: ticking .bmp
// and OK says the entry refused, as mimeapps.list's refusal says it, and leaves the entry as it
// was (the same file, its mode and its line) and the list unchanged.
TEST_F(FileAssociationsFromTheMenu, AReadOnlyDesktopEntryIsKeptAndSaid) {
    PriorViewer();
    const fs::path entry = xdg.data / "applications" / kOrvanetDesktopId;
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Vantrel Orvanet\nExec=orvanet %F\n"
                            "MimeType=image/x-win-bitmap;\nX-MyNote=keep\n";
    fs::permissions(entry, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Its inode and mode as stat sees them, and its text.
    const auto entryNow = [&] {
        std::string seen;
        orvtest::RunCommand("stat -c '%i %a' '" + entry.string() + "' && cat '" + entry.string() + "'", &seen);
        return seen;
    };
    const std::string entryBefore = entryNow();
    ASSERT_NE(entryBefore.find("444\n"), std::string::npos) << entryBefore;
    const QByteArray listBefore = MimeApps();
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    QApplication::setActiveWindow(&box.Frame());

    TickAndOkIsRefusedAsReadOnly(box, "bmp", entry);
    EXPECT_EQ(entryNow(), entryBefore);
    EXPECT_EQ(MimeApps(), listBefore);
}

// The start's automatic repair refused by a read-only list: the types it could not write stay to
// be written, so that OK in the Preferences, once the file takes them, writes them.
TEST_F(FileAssociationsFromTheMenu, ARepairRefusedAtStartIsWrittenByTheNextOk) {
    PriorViewer();
    const fs::path list = xdg.config / "mimeapps.list";
    fs::permissions(list, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    QApplication::setActiveWindow(&box.Frame());
    g_settings.ShowWarnTypes = 0;
    g_settings.TypesAutoCorrect = 1;
    g_settings.TypesTypeCUR = 1;
    CheckFileAssociationsAtStartup(&box.Frame());
    EXPECT_NE(xdg.DesktopDefault("image/x-win-bitmap"), kOrvanetDesktopId);
    OkWritesTheTypeStillTicked(box, list);
}

// Another instance changed a file type after this one started: OK here writes the type ticked
// here over the file as it is now, and the other's change stays.
TEST_F(FileAssociationsFromTheMenu, OkKeepsATypeAnotherInstanceChanged) {
    PriorViewer();
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    QApplication::setActiveWindow(&box.Frame());
    WaitForProgramMediaTypes();
    const fs::path vtd = orv::QStringToPath(g_szDataFolder + kMediaTypesFileName);
    const auto readBack = [&] {
        const std::vector<uint8_t> bytes = orvtest::ReadAll(vtd);
        return ReadMediaTypes(bytes).records;
    };
    const auto find = [](std::vector<CMediaType>& types, const std::string& extension) -> CMediaType* {
        for (CMediaType& t : types)
            if (!t.m_arrExtensions.empty() && t.m_arrExtensions[0] == extension) return &t;
        return nullptr;
    };
    std::vector<CMediaType> theirs = readBack();
    CMediaType* png = find(theirs, "png");
    ASSERT_NE(png, nullptr);
    png->m_strEditCommand = "other-editor %f";
    ASSERT_TRUE(SaveMediaTypes(vtd, theirs));

    PreferencesOk(box.Frame(), [](CPropPageMediaFiles& page) { ClickCheckBox(page, "cur"); });
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
    std::vector<CMediaType> now = readBack();
    ASSERT_NE(find(now, "png"), nullptr);
    EXPECT_EQ(find(now, "png")->m_strEditCommand, "other-editor %f") << "the other instance's change";
    ASSERT_NE(find(now, "cur"), nullptr);
    EXPECT_TRUE(find(now, "cur")->IsAssociatedWithProgram()) << "the type ticked here";
}

// Two instances on one profile: the sheet opens on the types as their file holds them now (the
// editor the other instance set), and OK writes field by field the viewer set here over the file
// as it is then, so that the editor the other instance set while the sheet was open stays.
TEST_F(FileAssociationsFromTheMenu, OkMergesTheFieldsOfATypeAnotherInstanceChanged) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    QApplication::setActiveWindow(&box.Frame());
    WaitForProgramMediaTypes();
    const fs::path vtd = orv::QStringToPath(g_szDataFolder + kMediaTypesFileName);
    const auto asTheOtherInstance = [&](const std::string& editor) {
        std::vector<CMediaType> theirs = ReadMediaTypes(orvtest::ReadAll(vtd)).records;
        for (CMediaType& t : theirs)
            if (t.m_arrExtensions.front() == "cur") t.m_strEditCommand = editor;
        ASSERT_TRUE(SaveMediaTypes(vtd, theirs));
    };
    asTheOtherInstance("/usr/bin/editorB %f");
    PreferencesOk(box.Frame(), [&](CPropPageMediaFiles& page) {
        Select(page, {"cur"});
        EXPECT_EQ(Text(page, 5266), "/usr/bin/editorB %f") << "what the file holds now";
        asTheOtherInstance("/usr/bin/editorC %f");
        TypeInto(page, 5282, "/usr/bin/viewerA %f");
    });
    const std::vector<CMediaType> now = ReadMediaTypes(orvtest::ReadAll(vtd)).records;
    const auto cur = std::find_if(now.begin(), now.end(), [](const CMediaType& t) { return t.m_arrExtensions.front() == "cur"; });
    ASSERT_NE(cur, now.end());
    EXPECT_EQ(cur->m_strOpenCommand, "/usr/bin/viewerA %f") << "set here";
    EXPECT_EQ(cur->m_strEditCommand, "/usr/bin/editorC %f") << "set by the other instance meanwhile";
}

// A types file the start could not read (cut short; root reads any file, so no mode 000): a type
// ticked in the Preferences is not saved over it; the user is told and the file is left as it is.
TEST_F(FileAssociationsFromTheMenu, OkLeavesATypesFileThatDoesNotReadAndSaysSo) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    WaitForProgramMediaTypes();
    const fs::path vtd = orv::QStringToPath(g_szDataFolder + kMediaTypesFileName);
    std::vector<uint8_t> cut = orvtest::ReadAll(vtd);
    ASSERT_GT(cut.size(), 100u);
    cut.resize(cut.size() - 7);
    std::ofstream(vtd, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(cut.data()), std::streamsize(cut.size()));
    box.Stop();
    ASSERT_TRUE(box.StartWithoutNewProject());
    QApplication::setActiveWindow(&box.Frame());
    EXPECT_FALSE(ProgramMediaTypesUnread().isEmpty());
    box.prompts.messages.clear();
    PreferencesOk(box.Frame(), [](CPropPageMediaFiles& page) { ClickCheckBox(page, "htm"); });
    const QString told = "The file types could not be saved in " + Q(vtd) + ": the file there could not be read";
    EXPECT_TRUE(box.prompts.messages.join('|').contains(told)) << box.prompts.messages.join('|').toStdString();
    EXPECT_EQ(orvtest::ReadAll(vtd), cut) << "left as it is";
}

// A types file its user made read-only: OK says so and leaves it, and what the sheet set is used
// and shown until the program ends: opened again, the sheet shows the editor typed.
TEST_F(FileAssociationsFromTheMenu, WhatAReadOnlyTypesFileRefusedIsShownUntilTheEnd) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    QApplication::setActiveWindow(&box.Frame());
    WaitForProgramMediaTypes();
    const fs::path vtd = orv::QStringToPath(g_szDataFolder + kMediaTypesFileName);
    ASSERT_EQ(::chmod(vtd.c_str(), 0444), 0);
    const std::vector<uint8_t> before = orvtest::ReadAll(vtd);
    PreferencesOk(box.Frame(), [](CPropPageMediaFiles& page) {
        Select(page, {"cur"});
        TypeInto(page, 5266, "/usr/bin/editorR %f");
    });
    ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join('|').toStdString();
    EXPECT_TRUE(box.prompts.messages[0].contains(orv::kReadOnlyRefusal)) << box.prompts.messages[0].toStdString();
    EXPECT_EQ(orvtest::ReadAll(vtd), before) << "left as it is";
    PreferencesOk(box.Frame(), [](CPropPageMediaFiles& page) {
        Select(page, {"cur"});
        EXPECT_EQ(Text(page, 5266), "/usr/bin/editorR %f") << "used until the program ends";
    });
}

// A types file written before the desktop's association changed, and read-only since: the sheet
// shows the desktop's association as the start read it, not the one the file still holds.
TEST_F(FileAssociationsFromTheMenu, AReadOnlyTypesFileDoesNotHideTheDesktopsAssociation) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    WaitForProgramMediaTypes();
    const fs::path vtd = orv::QStringToPath(g_szDataFolder + kMediaTypesFileName);
    box.Stop();
    PriorViewer();  // the desktop's default for cursors set since
    ASSERT_EQ(::chmod(vtd.c_str(), 0444), 0);
    ASSERT_TRUE(box.StartWithoutNewProject());
    QApplication::setActiveWindow(&box.Frame());
    PreferencesOk(box.Frame(), [&](CPropPageMediaFiles& page) {
        Select(page, {"cur"});
        EXPECT_EQ(TypeOf(page, "cur").m_strProgId, "viewer.desktop");
        EXPECT_TRUE(Text(page, 5282).startsWith(Q(xdg.dir / "bin" / "viewer"))) << Text(page, 5282).toStdString();
    });
}

// An editor typed for a type no desktop entry holds one for (no default; the program's own
// entry, after Associate): the next start shows it again.
TEST_F(FileAssociationsFromTheMenu, AnEditorTypedIsThereAtTheNextStart) {
    for (const bool associated : {false, true}) {
        SCOPED_TRACE(associated ? "associated with the program" : "no default");
        apptest::AppSandbox box;
        ASSERT_TRUE(box.StartWithoutNewProject());
        QApplication::setActiveWindow(&box.Frame());
        PreferencesOk(box.Frame(), [&](CPropPageMediaFiles& page) {
            if (associated) ClickCheckBox(page, "cur");
            Select(page, {"cur"});
            TypeInto(page, 5266, "/usr/bin/editorN %f");
        });
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        box.Stop();
        ASSERT_TRUE(box.StartWithoutNewProject());
        QApplication::setActiveWindow(&box.Frame());
        PreferencesOk(box.Frame(), [](CPropPageMediaFiles& page) {
            Select(page, {"cur"});
            EXPECT_EQ(Text(page, 5266), "/usr/bin/editorN %f");
        });
    }
}

TEST(DesktopEntries, ValuesAndExecLines) {
    const CDesktopEntry e = CDesktopEntry::Parse(
        "# c\n[Desktop Entry]\nName=A\\sB\\\\C\nName[fr]=X\nExec=\"/a b/p\" \"q\\\\\"r\" %f\nExec=second\n"
        "[Desktop Entry]\nName=repeated group\n[Other]\nKey = v \n");
    EXPECT_EQ(e.Main("Name"), "A B\\C");
    EXPECT_EQ(e.Get("Other", "Key"), "v");
    std::vector<std::string> argv;
    ASSERT_TRUE(SplitExecArguments(e.Main("Exec"), argv));
    EXPECT_EQ(argv, (std::vector<std::string>{"/a b/p", "q\"r", "%f"}));
    EXPECT_FALSE(SplitExecArguments("\"open", argv));
    EXPECT_FALSE(SplitExecArguments("", argv));
    const std::pair<const char*, std::vector<std::string>> commands[] = {
        {"\"C:/Program Files/v.exe\" %1", {"C:/Program Files/v.exe", "%f"}},
        {"viewer", {"viewer", "%f"}},
        {"viewer --x %U", {"viewer", "--x", "%U"}},
        {"v 100%%", {"v", "100%", "%f"}},
        {"\"broken", {}},
    };
    for (const auto& [command, expected] : commands) EXPECT_EQ(CommandToExecArguments(command), expected) << command;
}
