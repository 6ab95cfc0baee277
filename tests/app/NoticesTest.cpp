// The start-up and opening notices: the file-association check with 1384 in a private desktop
// home, the notices' settings matrix, the What's New page shown once, and Customize Windows
// Cursors starting the desktop's settings program.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "ControlClicks.h"
#include "common/LatePipeReader.h"
#include "common/PrintDialogAnswer.h"
#include "common/SmallDiskMount.h"
#include "settings/AppTexts.h"
#include "desktop/AssociationStore.h"
#include "settings/Language.h"
#include "desktop/MimeApps.h"
#include "notices/Notices.h"
#include "platform/core/AtomicSave.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using apptest::Q;

void Click(QWidget* w) { apptest::ClickControl(w); }

class Notices : public ::testing::Test {
protected:
    void SetUp() override {
        // No refusal noted by the tests before (a start whose data folder kept its page) may be
        // told as the cause of this test's messages: the program forgets a refusal whenever its
        // event loop waits, which nothing does between two tests.
        orv::ClearFileError();
        LoadSettings(sandbox.Env());
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            messages << text;
            return IDOK;
        });
        SetModalDialogHook([this](CVtDialog& dlg) {
            shown.push_back(dlg.GetTemplateId());
            if (answer) answer(dlg);
        });
    }
    void TearDown() override {
        SetModalDialogHook({});
        SetMessageBoxHook({});
        SetDetachedStarter({});
        SetWebPageHost({});
        g_arrMediaTypes.clear();
    }
    apptest::SettingsSandbox sandbox;
    std::vector<int> shown;
    QStringList messages;
    std::function<void(CVtDialog&)> answer;
};

const auto kEscape = [](CVtDialog& dlg) { static_cast<QDialog&>(dlg).reject(); };

std::function<void(CVtDialog&)> TickThen(int button) {
    return [button](CVtDialog& dlg) {
        Click(dlg.GetDlgItem(33028));
        Click(dlg.GetDlgItem(button));
    };
}

}  // namespace

TEST_F(Notices, StartupAssociationCheckAsksRepairsAndIsSilentAfter) {
    apptest::XdgSandbox xdg;
    const QString data = Q(xdg.dir / "orvdata");
    const auto fresh = [&] { LoadProgramMediaTypes(data, QCoreApplication::applicationFilePath()); };
    fresh();
    ASSERT_FALSE(CheckCursorAssociations(g_arrMediaTypes, true, true, true)) << "a fresh home";

    struct Case {
        const char* what;
        int warn, autoCorrect;
        std::function<void(CVtDialog&)> answer;
        std::vector<int> shown;
        int warnAfter;
        bool repaired;
    };
    const Case cases[] = {
        {"no warning wanted", 0, 0, {}, {}, 0, false},
        {"Escape", 1, 0, kEscape, {1384}, 1, false},
        {"Close keeps the boxes", 1, 0, TickThen(5148), {1384}, 0, false},
        {"repair automatically", 0, 1, {}, {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(xdg.config / "mimeapps.list");
        fresh();
        shown.clear();
        g_settings.ShowWarnTypes = c.warn;
        g_settings.TypesAutoCorrect = c.autoCorrect;
        g_settings.TypesTypeANI = 1;
        answer = c.answer;
        CheckFileAssociationsAtStartup();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(g_settings.ShowWarnTypes, c.warnAfter);
        EXPECT_EQ(g_settings.TypesAutoCorrect, c.autoCorrect);
        EXPECT_EQ(xdg.DesktopDefault("image/x-win-bitmap") == kOrvanetDesktopId, c.repaired);
    }

    // The boxes are shown from the settings; Associate Now repairs the ticked types only.
    fs::remove(xdg.config / "mimeapps.list");
    fresh();
    shown.clear();
    g_settings.ShowWarnTypes = 1;
    g_settings.TypesAutoCorrect = 0;
    g_settings.TypesTypeCUL = 0;
    answer = [](CVtDialog& dlg) {
        EXPECT_EQ(dlg.IsDlgButtonChecked(5781), 1);
        EXPECT_EQ(dlg.IsDlgButtonChecked(5779), 0);
        EXPECT_EQ(dlg.IsDlgButtonChecked(33028), 0);
        Click(dlg.GetDlgItem(5780));  // .ani off
        Click(dlg.GetDlgItem(IDOK));
    };
    CheckFileAssociationsAtStartup();
    EXPECT_EQ(shown, std::vector<int>{1384});
    EXPECT_EQ(g_settings.TypesTypeANI, 0);
    EXPECT_EQ(xdg.DesktopDefault("image/x-win-bitmap"), kOrvanetDesktopId);
    CMimeAppsList list;
    ASSERT_TRUE(LoadMimeAppsList(xdg.config / "mimeapps.list", list));
    EXPECT_EQ(list.GetDefault("application/x-navi-animation"), "") << "the type whose box was cleared";

    // The next start is silent.
    fresh();
    shown.clear();
    CheckFileAssociationsAtStartup();
    EXPECT_TRUE(shown.empty());
}

// Associate Now on the three cursor types holds across a restart, whether the desktop knows the
// cursor library type yet or not, and a list stored without the program's type names (as earlier
// builds wrote it for types the desktop has no description of) is mended at start. The File
// Associations rows show those names.
TEST_F(Notices, AssociateNowHoldsAcrossARestart) {
    struct Case {
        const char* what;
        bool storedWithoutNames;
    };
    for (const Case c : {Case{"fresh home", false}, Case{"names stored empty", true}}) {
        SCOPED_TRACE(c.what);
        apptest::XdgSandbox xdg;
        const QString data = Q(xdg.dir / "orvdata");
        const auto start = [&] { LoadProgramMediaTypes(data, QCoreApplication::applicationFilePath()); };
        const auto row = [](int kind) {
            for (const CMediaType& t : g_arrMediaTypes)
                if (t.m_nFileKind == kind) return t.m_strAppTypeName;
            return std::string("(none)");
        };
        start();
        if (c.storedWithoutNames) {
            for (CMediaType& t : g_arrMediaTypes)
                if (t.m_nFileKind == 23 || t.m_nFileKind == 20) t.m_strAppTypeName.clear();
            ASSERT_TRUE(SaveMediaTypes(Q(xdg.dir / "orvdata" / kMediaTypesFileName).toStdString(), g_arrMediaTypes));
            start();
        }
        EXPECT_EQ(row(23), GetFileTypeText("toto.cul"));
        EXPECT_EQ(row(20), GetFileTypeText("toto.fpx")) << "a type the desktop has no description of";

        g_settings.ShowWarnTypes = 1;
        g_settings.TypesAutoCorrect = 0;
        g_settings.TypesTypeCUR = g_settings.TypesTypeANI = g_settings.TypesTypeCUL = 1;
        shown.clear();
        answer = [](CVtDialog& dlg) { Click(dlg.GetDlgItem(IDOK)); };
        CheckFileAssociationsAtStartup();
        EXPECT_EQ(shown, std::vector<int>{1384});
        EXPECT_EQ(xdg.DesktopDefault(QString::fromLatin1(kCursorLibraryMimeType)), kOrvanetDesktopId);

        start();
        shown.clear();
        CheckFileAssociationsAtStartup();
        EXPECT_TRUE(shown.empty()) << "the next start is silent";
        EXPECT_EQ(row(23), GetFileTypeText("toto.cul"));
    }
}

// Associate Now when the desktop's list of defaults cannot take the change (a folder or a pipe in
// its place, or a list the user made read-only): the user is told which file and why, and the
// thing in the list's place is left as it was.
TEST_F(Notices, AssociateNowThatCannotWriteTheListSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* cause;
    } const cases[] = {
        {"folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, "it is a folder"},
        {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "it is a pipe"},
        {"read-only list",
         [](const fs::path& p) {
             std::ofstream(p) << "[Default Applications]\nimage/png=viewer.desktop\n";
             fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         "the file is read-only (Permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        apptest::XdgSandbox xdg;
        const fs::path list = xdg.config / "mimeapps.list";
        c.make(list);
        struct stat before {};
        ASSERT_EQ(::lstat(list.c_str(), &before), 0);
        const std::vector<uint8_t> bytesBefore = fs::is_regular_file(list) ? orvtest::ReadAll(list) : std::vector<uint8_t>{};
        LoadProgramMediaTypes(Q(xdg.dir / "orvdata"), QCoreApplication::applicationFilePath());
        g_settings.ShowWarnTypes = 1;
        g_settings.TypesAutoCorrect = 0;
        g_settings.TypesTypeCUR = g_settings.TypesTypeANI = g_settings.TypesTypeCUL = 1;
        shown.clear();
        messages.clear();
        answer = [](CVtDialog& dlg) { Click(dlg.GetDlgItem(IDOK)); };  // Associate Now
        CheckFileAssociationsAtStartup();
        EXPECT_EQ(shown, std::vector<int>{1384});
        ASSERT_EQ(messages.size(), 1) << messages.join(" / ").toStdString();
        EXPECT_TRUE(messages[0].contains(
            QStringLiteral("The file associations could not be saved in %1: %2").arg(Q(list), QString::fromLatin1(c.cause))))
            << messages[0].toStdString();
        struct stat after {};
        ASSERT_EQ(::lstat(list.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (fs::is_regular_file(list)) EXPECT_EQ(orvtest::ReadAll(list), bytesBefore);
    }
}

TEST_F(Notices, EachNoticeFollowsAndSetsItsSetting) {
    struct Case {
        const char* what;
        int CAppSettings::*setting;
        int before;
        std::function<void()> show;
        std::function<void(CVtDialog&)> answer;
        std::vector<int> shown;
        int after;
    };
    const Case cases[] = {
        {"1388 off", &CAppSettings::ShowWarnExeType, 0, [] { ShowProgramFileInfo(); }, {}, {}, 0},
        {"1388 ticked", &CAppSettings::ShowWarnExeType, 1, [] { ShowProgramFileInfo(); }, TickThen(IDOK), {1388}, 0},
        {"1388 Escape", &CAppSettings::ShowWarnExeType, 1, [] { ShowProgramFileInfo(); },
         [](CVtDialog& d) {
             Click(d.GetDlgItem(33028));
             static_cast<QDialog&>(d).reject();
         },
         {1388}, 1},
        {"1387 ticked", &CAppSettings::ShowWarnComponents, 1, [] { ShowMissingComponentsWarning(); }, TickThen(IDOK),
         {1387}, 0},
        {"1387 off", &CAppSettings::ShowWarnComponents, 0, [] { ShowMissingComponentsWarning(); }, {}, {}, 0},
        {"1372 ticked", &CAppSettings::ShowImportImageInfo, 1, [] { ShowImportImageInfo(nullptr); }, TickThen(IDOK),
         {1372}, 0},
        {"1372 off", &CAppSettings::ShowImportImageInfo, 0, [] { ShowImportImageInfo(nullptr); }, {}, {}, 0},
        {"1373 clear", &CAppSettings::ShowNewFromImageInfo, 1, [] { ShowNewFromImageInfo(nullptr); },
         [](CVtDialog& d) { Click(d.GetDlgItem(IDOK)); }, {1373}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        g_settings.*c.setting = c.before;
        answer = c.answer;
        c.show();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(g_settings.*c.setting, c.after);
    }

    // With the web view the missing-components warning never shows.
    SetWebPageHost({[](QWidget* parent) { return new QTextBrowser(parent); }, {}, {}, {}});
    EXPECT_TRUE(IsInternetExplorer4OrLater());
    g_settings.ShowWarnComponents = 1;
    shown.clear();
    ShowMissingComponentsWarning();
    EXPECT_TRUE(shown.empty());
}

TEST_F(Notices, ExtraDataChoosesFullModeOnlyOnItsButton) {
    const std::pair<const char*, std::function<void(CVtDialog&)>> restricted[] = {
        {"Escape", [](CVtDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", kEscape},
        {"OK", [](CVtDialog& d) { Click(d.GetDlgItem(IDOK)); }},
    };
    for (const auto& [what, how] : restricted) {
        answer = how;
        EXPECT_EQ(AskProgramFileExtraDataMode(), 1) << what;
    }
    answer = [](CVtDialog& d) { Click(d.GetDlgItem(IDCANCEL)); };
    EXPECT_EQ(AskProgramFileExtraDataMode(), 0) << "Ignore, open in Full Mode";
    EXPECT_EQ(shown, std::vector<int>({1539, 1539, 1539, 1539}));
}

TEST_F(Notices, WhatsNewIsShownOnceAndItsPagesGo) {
    orvtest::TempDir dir;
    const auto write = [&](const char* name) { std::ofstream(dir / name) << "<html><body>" << name << "</body></html>"; };
    const auto exists = [&](const char* name) { return fs::exists(fs::symlink_status(dir / name)); };
    QString page;
    answer = [&](CVtDialog& d) {
        auto& whatsNew = static_cast<CDialWhatsNew&>(d);
        page = whatsNew.PagePath();
        EXPECT_NE(whatsNew.Page(), nullptr);
        Click(d.GetDlgItem(IDCANCEL));
    };

    // Only the French page: nothing shown, nothing deleted.
    write("vtwn-fr.htm");
    EXPECT_FALSE(ShowWhatsNewAtStartup(Q(dir.path())));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(exists("vtwn-fr.htm"));

    // The language in effect chooses the page: French asked for but not loaded is English.
    const int stored = g_nAppLanguage, language = g_nCurrentLanguage;
    g_nAppLanguage = 2;
    for (const int lang : {2, 1}) {
        SCOPED_TRACE(lang);
        g_nCurrentLanguage = lang;
        write("vtwn.htm");
        write("vtwn-fr.htm");
        write("vtwn2.htm");
        write("other.htm");
        std::ofstream(dir / "kept.txt") << "target";
        fs::create_symlink(dir / "kept.txt", dir / "vtwn-link.htm");
        shown.clear();
        EXPECT_TRUE(ShowWhatsNewAtStartup(Q(dir.path())));
        EXPECT_EQ(shown, std::vector<int>{1393});
        EXPECT_EQ(page, Q(dir / (lang == 2 ? "vtwn-fr.htm" : "vtwn.htm")));
        for (const char* gone : {"vtwn.htm", "vtwn-fr.htm", "vtwn2.htm", "vtwn-link.htm"}) EXPECT_FALSE(exists(gone)) << gone;
        EXPECT_TRUE(exists("other.htm"));
        EXPECT_TRUE(exists("kept.txt")) << "a link goes, never what it points to";
        EXPECT_FALSE(ShowWhatsNewAtStartup(Q(dir.path()))) << "shown once";
    }
    // French without its page shows the English one.
    g_nCurrentLanguage = 2;
    write("vtwn.htm");
    EXPECT_TRUE(ShowWhatsNewAtStartup(Q(dir.path())));
    EXPECT_EQ(page, Q(dir / "vtwn.htm"));
    g_nAppLanguage = stored;
    g_nCurrentLanguage = language;
}

// A page the web view reports it could not show (its page process cannot run within a small file
// size limit, say): Close keeps every page for the next start and says why; a page it showed goes.
TEST_F(Notices, AWhatsNewPageTheViewCouldNotShowIsKeptAndTheCauseSaid) {
    orvtest::TempDir dir;
    const auto write = [&](const char* name) { std::ofstream(dir / name) << "<html><body>" << name << "</body></html>"; };
    answer = [](CVtDialog& d) { Click(d.GetDlgItem(IDCANCEL)); };
    for (const bool shows : {false, true}) {
        SCOPED_TRACE(shows ? "shown" : "not shown");
        write("vtwn.htm");
        write("vtwn2.htm");
        messages.clear();
        SetWebPageHost({[](QWidget* parent) { return new QTextBrowser(parent); }, {}, {},
                        [shows](QWidget*, std::function<void(bool, const QString&)> told) {
                            told(shows, QStringLiteral("the view's page process ended"));
                        }});
        EXPECT_TRUE(ShowWhatsNewAtStartup(Q(dir.path())));
        EXPECT_EQ(fs::exists(dir / "vtwn.htm"), !shows);
        EXPECT_EQ(fs::exists(dir / "vtwn2.htm"), !shows);
        if (shows) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(" / ").toStdString();
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(Q(dir / "vtwn.htm") + " could not be shown: the view's page process ended"))
                << messages[0].toStdString();
        }
    }
}

// A start whose data folder will not let the What's New page go: the page is shown, Close, and a
// box says that it stays and will be shown again. The folder refuses as a read-only volume does
// (for root, which a folder's mode does not stop), or as a folder of mode 555 for anybody else.
TEST_F(Notices, AWhatsNewPageThatCannotBeRemovedIsSaidAtStart) {
    apptest::AppSandbox box;
    box.greetUser = true;
    {
        CProfileStore store(box.AppIni());
        store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
        for (const char* notice : {"ShowSplashScreen", "ShowWarnComponents", "ShowWarnTypes", "ShowWelcome"})
            store.WriteProfileInt("prefs", notice, 0);
    }
    const fs::path data = box.dir / "data";
    const bool root = ::geteuid() == 0;
    std::unique_ptr<testdisk::SmallDisk> volume;
    if (root) {
        volume = std::make_unique<testdisk::SmallDisk>(data, 1024);
        if (!volume->mounted) GTEST_SKIP() << "no volume can be mounted here, and root removes a page from any folder";
    }
    fs::create_directories(data);
    std::ofstream(data / "vtwn.htm") << "<html><body>New in this version</body></html>";
    if (root) ASSERT_TRUE(volume->ReadOnly());
    else fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    answer = [](CVtDialog& d) { Click(d.GetDlgItem(IDCANCEL)); };

    const bool started = box.Start();
    box.Stop();
    const bool kept = fs::exists(data / "vtwn.htm");
    if (!root) fs::permissions(data, fs::perms::owner_all);
    volume.reset();
    ASSERT_TRUE(started);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 1393), 1) << "the page was shown";
    const QString said = "The What's New page could not be removed: " + Q(data / "vtwn.htm") + " (";
    EXPECT_EQ(box.prompts.messages.filter(said).size(), 1) << box.prompts.messages.join(" / ").toStdString();
    EXPECT_TRUE(kept);
}

TEST_F(Notices, CustomizeCursorsStartsTheDesktopsToolOrSaysThereIsNone) {
    orvtest::TempDir dir;
    const QByteArray path = qgetenv("PATH"), desktop = qgetenv("XDG_CURRENT_DESKTOP");
    for (const char* tool : {"xfce4-mouse-settings", "systemsettings"}) {
        std::ofstream(dir / tool) << "#!/bin/sh\n";
        fs::permissions(dir / tool, fs::perms::owner_all);
    }
    qputenv("PATH", Q(dir.path()).toLocal8Bit());
    QStringList started;
    bool startWorks = true;
    SetDetachedStarter([&](const QString& program, const QStringList& args) {
        started << QFileInfo(program).fileName() + " " + args.join(' ');
        return startWorks;
    });
    answer = [](CVtDialog& d) {
        Click(d.GetDlgItem(5958));
        Click(d.GetDlgItem(5960));
        Click(d.GetDlgItem(IDCANCEL));
    };
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    OnCustomizeWindowsCursors(nullptr);
    EXPECT_EQ(started, QStringList({"xfce4-mouse-settings ", "xfce4-mouse-settings "}));
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    started.clear();
    OnCustomizeWindowsCursors(nullptr);
    EXPECT_EQ(started, QStringList({"systemsettings kcm_cursortheme", "systemsettings kcm_mouse"}));
    EXPECT_TRUE(messages.isEmpty());

    startWorks = false;
    OnCustomizeWindowsCursors(nullptr);
    EXPECT_EQ(messages, QStringList({AppText(59265), AppText(59265)})) << "a failed start is reported";
    messages.clear();
    qputenv("PATH", Q(dir / "none").toLocal8Bit());
    OnCustomizeWindowsCursors(nullptr);
    EXPECT_EQ(messages, QStringList({AppText(59264), AppText(59264)})) << "a missing tool is reported";
    qputenv("PATH", path);
    qputenv("XDG_CURRENT_DESKTOP", desktop);
}

// What's New printed to a file named after a pipe that no program reads: the print dialog says
// why it cannot print there and stays open (its own check of the file would wait for a reader,
// and the whole program with it); a file name typed then prints.
TEST_F(Notices, WhatsNewPrintRefusesAPipeWithoutReader) {
    orvtest::TempDir dir, elsewhere;
    std::ofstream(dir / "vtwn.htm") << "<html><body><p>New in this version</p></body></html>";
    const std::string pipe = (elsewhere / "pipe.pdf").string(), pdf = (elsewhere / "news.pdf").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Without the check the program waited in the dialog for a reader: one comes late.
    orvtest::LatePipeReader reader(pipe);
    bool openAfterPipe = false;
    int step = 0;
    QTimer poll;
    // The dialog's question whether to overwrite the pipe it waited for comes while the poll
    // below is still typing: a timer of its own answers it.
    QTimer questions;
    QObject::connect(&questions, &QTimer::timeout, &questions, [] {
        if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) question->accept();
    });
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || step > 1) return;
        const bool open = orvtest::PrintToFileInDialog(*dialog, QString::fromStdString(step == 0 ? pipe : pdf));
        if (step++ == 0) openAfterPipe = open;
    });
    answer = [&](CVtDialog& d) {
        poll.start(20);
        questions.start(20);
        Click(d.GetDlgItem(55467));
        poll.stop();
        questions.stop();
        Click(d.GetDlgItem(IDCANCEL));
    };
    EXPECT_TRUE(ShowWhatsNewAtStartup(Q(dir.path())));
    reader.Stop();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(pipe))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QString::fromLocal8Bit(std::strerror(ENXIO)))) << messages[0].toStdString();
    EXPECT_TRUE(openAfterPipe);
    EXPECT_EQ(step, 2);
    EXPECT_GT(orvtest::PdfPageCount(pdf), 0);
}
