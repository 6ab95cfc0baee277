// The configuration files a start reads (the program's and the maker-wide settings, the desktop's
// file associations) when something that is no file bears their names, and settings writes that
// fail while the program runs: each is refused or told with its reason, at once and once.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDockWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "AppTestSupport.h"
#include "ControlClicks.h"
#include "common/EventWait.h"
#include "common/LatePipeWriter.h"
#include "desktop/MediaTypes.h"
#include "librarian/dialogs/SelectionDialogs.h"
#include "platform/QtConvert.h"
#include "platform/core/FileSizeLimit.h"
#include "notices/SplashWindow.h"
#include "preferences/PrefsSheet.h"
#include "settings/ProxySettings.h"
#include "tools/ColorBarModel.h"
#include "tools/ColorQueries.h"
#include "tools/Swatches.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

using apptest::AppSandbox;

namespace {

int CountContaining(const QStringList& texts, const QString& part) {
    return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(part); }));
}

// Lets a test see the events of every object, without taking any.
class EventWatcher : public QObject {
public:
    explicit EventWatcher(std::function<void(QObject*, QEvent*)> see) : m_see(std::move(see)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        m_see(watched, event);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> m_see;
};

// File > Exit as the user chooses it, with the main window shown and active, then the end.
void ExitThroughTheMenu(AppSandbox& box) {
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57665));  // File > Exit
    QApplication::processEvents();
    box.Stop();
}

}  // namespace

// A pipe, a link to /dev/zero or a folder in the place of each configuration file the start
// reads: the program comes up without waiting on it (a pipe gets a writer only once the wait is
// over), tells which file was not read and why, and leaves the thing as it was at its end. (Web
// pages' local links are the web browser's own table.)
TEST(ShellConfigFiles, WhatIsNoFileInAConfigurationFilesPlaceIsRefusedWithItsReason) {
    struct Kind {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* words;
    } const kinds[] = {
        {"pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "it is a pipe"},
        {"link to /dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "it is a device"},
        {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "inside"); },
         "it is a folder"},
    };
    struct File {
        const char* name;
        std::function<std::filesystem::path(AppSandbox&, apptest::XdgSandbox&)> path;
        const char* told;
    } const files[] = {
        {"settings", [](AppSandbox& box, apptest::XdgSandbox&) { return orv::QStringToPath(box.AppIni()); },
         "The settings file %1 was not read: "},
        {"maker-wide settings", [](AppSandbox& box, apptest::XdgSandbox&) { return orv::QStringToPath(box.MakerIni()); },
         "The settings file %1 was not read: "},
        {"desktop's associations", [](AppSandbox&, apptest::XdgSandbox& xdg) { return xdg.config / "mimeapps.list"; },
         "The desktop's file associations in %1 were not read: "},
    };
    for (const File& file : files) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(file.name) + ", " + kind.name);
            apptest::XdgSandbox xdg;
            AppSandbox box;
            const std::filesystem::path path = file.path(box, xdg);
            kind.make(path);
            struct stat before {};
            ASSERT_EQ(::lstat(path.c_str(), &before), 0);
            orvtest::LatePipeWriter writer(path.string());

            ASSERT_TRUE(box.Start());
            const QString told = QString::fromLatin1(file.told).arg(apptest::Q(path)) + QString::fromLatin1(kind.words);
            EXPECT_EQ(CountContaining(box.prompts.messages, told), 1) << box.prompts.messages.join(" / ").toStdString();
            ExitThroughTheMenu(box);
            writer.Stop();
            EXPECT_FALSE(writer.Waited());
            EXPECT_EQ(CountContaining(box.prompts.messages, apptest::Q(path)), 1) << "told once";

            struct stat after {};
            ASSERT_EQ(::lstat(path.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
    }
}

// Preferences > OK with the settings folder made read-only: the write that fails is told as it
// fails, while the program runs on (not only at the exit), and the exit that fails again says
// nothing more.
TEST(ShellConfigFiles, ASettingsWriteThatFailsIsToldWhenItFailsAndOnce) {
    AppSandbox box;
    box.greetUser = true;
    {
        CProfileStore store(box.AppIni());
        store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
        for (const char* notice : {"ShowSplashScreen", "ShowWarnComponents", "ShowWarnTypes", "ShowWelcome"})
            store.WriteProfileInt("prefs", notice, 0);
    }
    ASSERT_TRUE(box.Start());
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    const QString told = QStringLiteral("The settings could not be saved in ") + box.AppIni();
    ASSERT_EQ(CountContaining(box.prompts.messages, told), 0);
    const int before = g_settings.LibrarianItemInformation;
    {
        orvtest::ReadOnlyFolder readOnly(box.dir.path(), {box.dir / "Orvanet.ini"});
        ASSERT_TRUE(readOnly.ok());
        SetPrefsSheetRunner([](CPrefsPropertySheet& sheet) {
            sheet.show();
            sheet.SetActivePage(4);
            apptest::ClickControl(sheet.m_pageLibrarian.GetDlgItem(5440));  // item information
            apptest::ClickControl(sheet.GetDlgItem(IDOK));
            const int result = sheet.result();
            sheet.hide();
            return result;
        });
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33046));  // Edit > Preferences...
        SetPrefsSheetRunner({});
        ASSERT_NE(g_settings.LibrarianItemInformation, before);
        EXPECT_TRUE(QTest::qWaitFor([&] { return CountContaining(box.prompts.messages, told) > 0; }, orvtest::kEventWaitMs))
            << box.prompts.messages.join(" / ").toStdString();
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57665));  // File > Exit
        QApplication::processEvents();
        box.Stop();
    }
    EXPECT_EQ(CountContaining(box.prompts.messages, told), 1) << box.prompts.messages.join(" / ").toStdString();
}

// A settings write that fails at the moment the splash shows (an event loop run inside its show,
// as the window system may do): the message waits until the splash is gone and the main window
// up, and it is answered with OK, with Return or with the close box without a crash.
TEST(ShellConfigFiles, AMessageThatComesAsTheSplashShowsWaitsForTheMainWindow) {
    enum class Answer { ok, enter, closeBox };
    for (const Answer answer : {Answer::ok, Answer::enter, Answer::closeBox}) {
        SCOPED_TRACE(static_cast<int>(answer));
        AppSandbox box;
        box.greetUser = true;
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
            for (const char* notice : {"ShowWarnComponents", "ShowWarnTypes", "ShowWelcome"})
                store.WriteProfileInt("prefs", notice, 0);
            store.WriteProfileInt("prefs", "ShowSplashScreen", 1);
        }
        SetMessageBoxHook({});  // the real box, answered below

        struct Shown {
            QString text;
            bool splashUp = true;
            bool frameUp = false;
        };
        std::vector<Shown> shown;
        bool splashShown = false;
        CMainFrame* frame = nullptr;
        auto watcher = std::make_unique<EventWatcher>([&](QObject* watched, QEvent* event) {
            if (event->type() != QEvent::Show) return;
            if (qobject_cast<CSplashWindow*>(watched) && !splashShown) {
                splashShown = true;
                // A setting changed and the event loop run inside the show: the write fails.
                g_settings.LibrarianItemInformation = !g_settings.LibrarianItemInformation;
                QTest::qWait(1500);
                return;
            }
            auto* message = qobject_cast<QMessageBox*>(watched);
            if (!message) return;
            frame = box.app ? box.app->MainFrame() : nullptr;
            shown.push_back({message->text().remove(QChar(0x200B)), GetSplashWindow() && GetSplashWindow()->isVisible(),
                             frame && frame->isVisible()});
            QTimer::singleShot(0, message, [message, answer] {
                if (answer == Answer::ok)
                    QTest::mouseClick(message->button(QMessageBox::Ok), Qt::LeftButton);
                else if (answer == Answer::enter)
                    QTest::keyClick(message, Qt::Key_Return);
                else
                    message->close();
            });
        });
        qApp->installEventFilter(watcher.get());
        {
            orvtest::ReadOnlyFolder readOnly(box.dir.path(), {box.dir / "Orvanet.ini"});
            ASSERT_TRUE(readOnly.ok());
            ASSERT_TRUE(box.Start());
            qApp->removeEventFilter(watcher.get());
            EXPECT_TRUE(splashShown);
            ASSERT_FALSE(shown.empty());
            const auto settings = std::find_if(shown.begin(), shown.end(), [&](const Shown& m) {
                return m.text.contains(QStringLiteral("The settings could not be saved in ") + box.AppIni());
            });
            ASSERT_NE(settings, shown.end()) << shown[0].text.toStdString();
            for (const Shown& message : shown) {
                EXPECT_FALSE(message.splashUp) << "shown under the splash: " << message.text.toStdString();
                EXPECT_TRUE(message.frameUp) << "shown before the main window: " << message.text.toStdString();
            }
            EXPECT_TRUE(!GetSplashWindow() || !GetSplashWindow()->isVisible());
            // Said where the write failed, with no cause of anything else met during the start.
            EXPECT_FALSE(settings->text.contains(QStringLiteral("No such file"))) << settings->text.toStdString();
            SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
                box.prompts.messages << text;
                return kIdOk;
            });
            QApplication::setActiveWindow(&box.Frame());
            ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57665));  // File > Exit
            QApplication::processEvents();
            box.Stop();
        }
    }
}

// Preferences > OK when the file types cannot be written (a folder in the place of their file):
// the user is told which file and why, instead of a default editor that is gone at the next start.
TEST(ShellConfigFiles, FileTypesThatCannotBeSavedAreTold) {
    apptest::XdgSandbox xdg;
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    const std::filesystem::path types = box.dir / "data" / kMediaTypesFileName;
    std::filesystem::remove(types);
    std::filesystem::create_directories(types / "inside");
    SetPrefsSheetRunner([](CPrefsPropertySheet& sheet) {
        sheet.show();
        // A default editor set (OK with nothing changed writes nothing).
        CMediaType& type = sheet.m_pageMediaFiles.m_arrMediaTypes.front();
        type.m_strEditCommand = "/usr/bin/ed2 %f";
        type.m_bModified = true;
        apptest::ClickControl(sheet.GetDlgItem(IDOK));
        const int result = sheet.result();
        sheet.hide();
        return result;
    });
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33046));  // Edit > Preferences...
    SetPrefsSheetRunner({});
    const QString told = QStringLiteral("The file types could not be saved in %1: ").arg(apptest::Q(types));
    EXPECT_EQ(CountContaining(box.prompts.messages, told), 1) << box.prompts.messages.join(" / ").toStdString();
    EXPECT_TRUE(std::filesystem::is_directory(types / "inside"));
    ExitThroughTheMenu(box);
}

// A pipe, a folder or a text file in the place of the swatch file: the start tells the user why
// it was not read, once the main window is up; the Colors panel holds the whole default set, as
// without a file. Damaged content (the text) is moved aside and the end leaves no file under its
// name; what is no file is left where it is, as it is.
TEST(ShellConfigFiles, ASwatchFileThatDoesNotReadIsToldAndNotReplaced) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* cause;
        bool movedAside;
        std::function<bool(const std::filesystem::path&)> kept;
    } const cases[] = {
        {"pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "it is a pipe, not a file",
         false, [](const std::filesystem::path& p) { return std::filesystem::is_fifo(p); }},
        {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, "it is a folder, not a file",
         false, [](const std::filesystem::path& p) { return std::filesystem::is_directory(p); }},
        {"text", [](const std::filesystem::path& p) { orvtest::WriteText(p, "red green blue\n"); }, "it holds no swatch list",
         true, [](const std::filesystem::path& p) { return std::filesystem::is_regular_file(p); }},
    };
    CSwatches defaults;
    defaults.ResetToDefault();
    std::vector<uint8_t> expected;
    ASSERT_TRUE(defaults.ToSwatchFileBytes(expected));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppSandbox box;
        const std::filesystem::path folder = box.dir / "data" / "Color Swatches";
        std::filesystem::create_directories(folder);
        const std::filesystem::path swatches = folder / "SillaretSwatches";
        c.make(swatches);
        ASSERT_TRUE(box.StartWithoutNewProject());
        const QString told = QStringLiteral("The swatch file %1 could not be read (%2)").arg(apptest::Q(swatches), c.cause) +
                             (c.movedAside ? QStringLiteral("; it was renamed %1.bad.").arg(apptest::Q(swatches))
                                           : QStringLiteral(" and is left as it is."));
        EXPECT_EQ(CountContaining(box.prompts.messages, told), 1) << box.prompts.messages.join(" / ").toStdString();
        ColorBarModel* colours = GetColorBarModel();
        ASSERT_NE(colours, nullptr);
        std::vector<uint8_t> shown;
        ASSERT_TRUE(colours->m_swatches.ToSwatchFileBytes(shown));
        EXPECT_EQ(shown, expected) << "the Colors panel holds " << colours->m_swatches.GetSize() << " swatches";
        ExitThroughTheMenu(box);
        if (c.movedAside) {
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(swatches)));
            EXPECT_TRUE(c.kept(folder / "SillaretSwatches.bad"));
        } else {
            EXPECT_TRUE(c.kept(swatches));
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder / "SillaretSwatches.bad")));
        }
    }
}

// A librarian location under a plain file (as an unmounted drive's folder would be): the start
// says the folder could not be made and why; Open Application Data Folder with its folder under
// a plain file says the same.
TEST(ShellConfigFiles, FoldersThatCannotBeMadeAreTold) {
    AppSandbox box;
    const QString plain = box.File("plain");
    {
        CProfileStore maker(box.MakerIni());
        maker.WriteProfileString("folders", "LibrarianLocation", plain + "/lib");
    }
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString librarian = QStringLiteral("The librarian folder %1/lib/ could not be made: Not a directory.").arg(plain);
    EXPECT_EQ(CountContaining(box.prompts.messages, librarian), 1) << box.prompts.messages.join(" / ").toStdString();

    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    const QString saved = g_szDataFolder;
    g_szDataFolder = plain + "/data/";
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33373));  // Open Application Data Folder
    g_szDataFolder = saved;
    const QString data = QStringLiteral("The application data folder %1/data/ could not be made: Not a directory.").arg(plain);
    EXPECT_EQ(CountContaining(box.prompts.messages, data), 1) << box.prompts.messages.join(" / ").toStdString();
    ExitThroughTheMenu(box);
}

// Two instances, one settings file: a file another instance added to Recently Used while this one
// ran stays in the list this one writes at its end, below what this one opened.
TEST(ShellConfigFiles, RecentlyUsedKeepsWhatAnotherInstanceAdded) {
    AppSandbox box;
    const QString red = box.CursorFile("red.cur");
    const QString blue = box.CursorFile("blue.cur");
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(box.app->OpenDocumentFile(red), nullptr);
    // The other instance replaces the file whole, with blue.cur on top of its list.
    const QString theirs = apptest::Q(box.dir / "theirs.ini");
    ASSERT_TRUE(QFile::copy(box.AppIni(), theirs));
    {
        CProfileStore other(theirs);
        ASSERT_TRUE(other.WriteProfileString("Vantrel Recent Files", "File1", blue));
    }
    ASSERT_EQ(::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(box.AppIni()).constData()), 0);
    ExitThroughTheMenu(box);
    const CProfileStore written(box.AppIni());
    EXPECT_EQ(written.GetProfileString("Vantrel Recent Files", "File1"), red);
    EXPECT_EQ(written.GetProfileString("Vantrel Recent Files", "File2"), blue);
}

namespace {

// The end of another instance over the same profile: it replaces the file whole, as its save does.
void AsAnotherInstance(const QString& ini, const std::function<void(CProfileStore&)>& write) {
    const QString theirs = ini + ".theirs";
    QFile::remove(theirs);
    ASSERT_TRUE(QFile::copy(ini, theirs));
    {
        CProfileStore other(theirs);
        write(other);
    }
    ASSERT_EQ(::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(ini).constData()), 0);
}

std::vector<uint8_t> BytesOf(const std::filesystem::path& file) { return orvtest::ReadAll(file); }

// This process's file size limit, as `ulimit -f` sets a session's (the program lets writes past it fail).
void LimitFileSize(rlim_t bytes) {
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    limit.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

}  // namespace

// The files a start reads and the program writes again later, read as the start reads them, with
// two instances as two runs over one profile: what could not be read is left alone and told, what
// a second instance wrote meanwhile is kept beside what this one changed, and a value reads back
// as it was written.
TEST(ShellConfigFiles, StoredFilesKeepWhatWasNotReadAndWhatAnotherInstanceWrote) {
    struct Row {
        const char* file;
        const char* situation;
        std::function<void(AppSandbox&)> before;  // the profile before the start
        std::function<void(AppSandbox&)> during;  // while this instance runs
        std::function<void(AppSandbox&)> after;   // once it has ended
    };
    const auto typesFile = [](AppSandbox& box) { return box.dir / "data" / kMediaTypesFileName; };
    const auto swatchFile = [](AppSandbox& box) { return box.dir / "data" / "Color Swatches" / "SillaretSwatches"; };
    const auto firstRun = [](AppSandbox& box) {
        ASSERT_TRUE(box.StartWithoutNewProject());
        ExitThroughTheMenu(box);
    };
    std::vector<uint8_t> kept;
    const Row rows[] = {
        {"settings", "changed by a second instance", firstRun,
         [](AppSandbox& box) {
             AsAnotherInstance(box.AppIni(), [](CProfileStore& other) {
                 other.WriteProfileInt("prefs", "NewExplorerAtStartup", 1);
                 other.WriteProfileString("FavoriteList", "1", "FavC1|/pictures/c1.ico");
                 other.WriteProfileString("CoolBarList", "1", "/pictures/theirs.png");
             });
             box.Frame().show();
             QApplication::setActiveWindow(&box.Frame());
             ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33257));  // View > Recently Used Bar
             // The program's own save while it runs, then its end.
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] { return CProfileStore(box.AppIni()).GetProfileInt("prefs", "ShowCoolBarRecents", -1) == 0; },
                 orvtest::kEventWaitMs));
         },
         [](AppSandbox& box) {
             box.Reset();
             LoadSettings(box.Env());
             EXPECT_EQ(g_settings.NewExplorerAtStartup, 1) << "the other instance's setting";
             EXPECT_EQ(g_settings.ShowCoolBarRecents, 0) << "this instance's setting";
             EXPECT_EQ(g_astrFavorites, QStringList{"FavC1|/pictures/c1.ico"});
             EXPECT_EQ(g_astrRecentlyUsed, QStringList{"/pictures/theirs.png"});
         }},
        {"file types", "cut short",
         [&](AppSandbox& box) {
             firstRun(box);
             MediaTypesRead read = ReadMediaTypes(BytesOf(typesFile(box)));
             ASSERT_TRUE(read.complete);
             read.records.front().m_strEditCommand = "/usr/bin/myeditor %f";
             kept = WriteMediaTypes(read.records);
             kept.resize(kept.size() - 7);
             std::ofstream(typesFile(box), std::ios::binary | std::ios::trunc)
                 .write(reinterpret_cast<const char*>(kept.data()), static_cast<std::streamsize>(kept.size()));
         },
         [](AppSandbox&) {},
         [&](AppSandbox& box) {
             // Told once the program takes the list (the start's association check, or later).
             const QString told = QStringLiteral("The file types in %1 could not be read: it is damaged or cut short.")
                                      .arg(apptest::Q(typesFile(box)));
             EXPECT_EQ(CountContaining(box.prompts.messages, told), 1) << box.prompts.messages.join(" / ").toStdString();
             EXPECT_EQ(BytesOf(typesFile(box)), kept) << "left as it was";
         }},
        {"proxy password", "no secret store",
         [](AppSandbox& box) {
             CProfileStore maker(box.MakerIni());
             maker.WriteProfileString(kProxySection, "UseProxyAuthentication", "1");
             maker.WriteProfileString(kProxySection, "ProxyAuthenticationLogin", "joe");
             maker.WriteProfileString(kProxySection, "ProxyAuthenticationPassword", "secret123");
             box.secrets.available = false;
         },
         [](AppSandbox& box) {
             EXPECT_EQ(GetProxyPassword(), "secret123");
             EXPECT_EQ(CountContaining(box.prompts.messages, "the proxy password stays in " + box.MakerIni()), 1)
                 << box.prompts.messages.join(" / ").toStdString();
         },
         [](AppSandbox& box) {
             box.Reset();
             LoadSettings(box.Env());
             EXPECT_EQ(GetProxyPassword(), "secret123") << "the next start still has it";
             EXPECT_EQ(g_settings.ProxyAuthenticationLogin, "joe");
             // Once a store is there it takes the password, and the file's copy goes.
             box.secrets.available = true;
             SaveSettings(box.Env());
             EXPECT_EQ(box.secrets.values[QString::fromLatin1(kProxyPasswordKey)], "secret123");
             EXPECT_EQ(CProfileStore(box.MakerIni()).GetProfileString(kProxySection, "ProxyAuthenticationPassword"), "");
         }},
        {"settings", "a filter history changed by both instances", firstRun,
         [](AppSandbox& box) {
             AsAnotherInstance(box.AppIni(), [](CProfileStore& other) {
                 other.WriteProfileString("SelectFilterList", "1", "patb*.cul");
                 other.WriteProfileString("SelectFilterList", "2", "*.*");
             });
             RememberPattern(g_astrSelectFilters, "patA*.cul");
         },
         [](AppSandbox& box) {
             box.Reset();
             LoadSettings(box.Env());
             EXPECT_TRUE(g_astrSelectFilters.contains("pata*.cul")) << g_astrSelectFilters.join(", ").toStdString();
             EXPECT_TRUE(g_astrSelectFilters.contains("patb*.cul")) << g_astrSelectFilters.join(", ").toStdString();
         }},
        {"bar layout", "bars hidden in both instances", firstRun,
         [](AppSandbox& box) {
             box.Frame().show();
             QApplication::setActiveWindow(&box.Frame());
             ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33249));  // View > Colors (Alt+F12)
             // The other instance hid Scale 1:1 and ended first.
             AsAnotherInstance(box.AppIni(), [](CProfileStore& other) {
                 other.WriteProfileInt("General", "PreviewBarVisible", 0);
             });
         },
         [](AppSandbox& box) {
             ASSERT_TRUE(box.StartWithoutNewProject());
             const auto hidden = [&](const char* name) {
                 const auto* dock = box.Frame().findChild<QDockWidget*>(QString::fromLatin1(name));
                 return dock && dock->isHidden();
             };
             EXPECT_TRUE(hidden("Colors")) << "hidden here";
             EXPECT_TRUE(hidden("Preview")) << "hidden by the other instance";
             EXPECT_FALSE(hidden("DrawTools"));
             ExitThroughTheMenu(box);
         }},
        {"recent files", "a name that is no UTF-8", {},
         [](AppSandbox& box) {
             const QString bad = orv::PathToQString(box.dir / "bad\xff\xfename.cur");
             std::filesystem::copy_file(orv::QStringToPath(box.CursorFile("plain.cur")), orv::QStringToPath(bad));
             ASSERT_NE(box.app->OpenDocumentFile(bad), nullptr);
         },
         [](AppSandbox& box) {
             // Read as a new start reads it (a store over another name: nothing of this run's is cached).
             const QString again = box.AppIni() + ".again";
             ASSERT_TRUE(QFile::copy(box.AppIni(), again));
             const CProfileStore stored(again);
             EXPECT_EQ(orv::ToStdString(stored.GetProfileString("Vantrel Recent Files", "File1")),
                       (box.dir / "bad\xff\xfename.cur").string())
                 << "read back as written";
             EXPECT_EQ(stored.GetProfileString("Vantrel Recent Files", "File2"), "") << "listed once";
             EXPECT_EQ(orv::ToStdString(stored.GetProfileString("CoolBarList", "1")), (box.dir / "bad\xff\xfename.cur").string());
         }},
        {"settings", "cut on write (a file size limit below its size)",
         [&](AppSandbox& box) {
             firstRun(box);
             // Lines the reader does not understand at the top, the file's values after them.
             QFile f(box.AppIni());
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             const QByteArray text = f.readAll();
             f.close();
             QByteArray junk = "[prefs\njunk\n";
             while (junk.size() + text.size() < 9600) junk += QByteArray("\xff\xfe not understood\n");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(junk + text);
             f.close();
             kept = BytesOf(orv::QStringToPath(box.AppIni()));
             LetOversizeWritesFail();
             LimitFileSize(8192);
         },
         [](AppSandbox&) { LimitFileSize(RLIM_INFINITY); },
         [&](AppSandbox& box) {
             EXPECT_EQ(CountContaining(box.prompts.messages, "The settings file " + box.AppIni() + " was not read"), 1)
                 << box.prompts.messages.join(" / ").toStdString();
             EXPECT_EQ(BytesOf(orv::QStringToPath(box.AppIni())), kept) << "left as it was";
         }},
        {"swatches", "a swatch added in both instances", firstRun,
         [&](AppSandbox& box) {
             ASSERT_NE(GetColorBarModel(), nullptr);
             GetColorBarModel()->AddSwatch(RGB(10, 20, 30), "FromA", true);
             CSwatches theirs;
             ASSERT_TRUE(theirs.LoadFile(swatchFile(box).string()));
             theirs.InsertSwatch(std::make_unique<CColorSwatch>(40, 50, 60, "FromB"), -1);
             ASSERT_TRUE(theirs.SaveFile(swatchFile(box).string()));
         },
         [&](AppSandbox& box) {
             CSwatches both;
             ASSERT_TRUE(both.LoadFile(swatchFile(box).string()));
             EXPECT_EQ(both.GetSize(), 258);
             std::vector<std::string> names;
             for (int i = 0; i < both.GetSize(); ++i) names.push_back(both.GetAt(i)->m_strName);
             EXPECT_NE(std::find(names.begin(), names.end(), "FromA"), names.end());
             EXPECT_NE(std::find(names.begin(), names.end(), "FromB"), names.end());
         }},
        {"swatches", "changed by a second instance", firstRun,
         [&](AppSandbox& box) {
             // The other instance added a swatch and wrote the file at its end.
             CSwatches theirs;
             ASSERT_TRUE(theirs.LoadFile(swatchFile(box).string()));
             theirs.InsertSwatch(std::make_unique<CColorSwatch>(1, 2, 3), -1);
             ASSERT_TRUE(theirs.SaveFile(swatchFile(box).string()));
             kept = BytesOf(swatchFile(box));
         },
         [&](AppSandbox& box) { EXPECT_EQ(BytesOf(swatchFile(box)), kept) << "this instance never touched them"; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + ": " + row.situation);
        AppSandbox box;
        if (row.before) row.before(box);
        box.prompts.messages.clear();
        ASSERT_TRUE(box.StartWithoutNewProject());
        row.during(box);
        ExitThroughTheMenu(box);
        row.after(box);
    }
}

// Every file a run leaves in the profile's folders is one whose rows are in the table above (the
// item texts and desktop.ini are in the librarian's table of their own): a file of this kind
// added later fails here until it is saved the shared way and has its rows.
TEST(ShellConfigFiles, EveryFileARunLeavesInTheProfileHasItsRows) {
    const std::set<std::string> covered = {"Orvanet.ini", "Vantrel.ini", kMediaTypesFileName, "SillaretSwatches",
                                           "desktop.ini"};
    AppSandbox box;
    const QString cursor = box.CursorFile("c1.cur");
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(box.app->OpenDocumentFile(cursor), nullptr);
    ExitThroughTheMenu(box);
    std::vector<std::filesystem::path> left = {box.dir / "Orvanet.ini", box.dir / "Vantrel.ini"};
    for (const std::filesystem::path& root : {box.dir / "data", box.dir / "docs"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file()) left.push_back(entry.path());
    for (const std::filesystem::path& file : left) {
        const std::string name = file.filename().string();
        EXPECT_TRUE(covered.count(name) || file.extension() == ".ii") << file.string() << " has no rows";
    }
}

// What the start cannot use, each told in its own words and with nothing of another failure: the
// maker-wide settings file a folder while the librarian folder is a plain file, and a plain file
// in the single instance's socket's place.
TEST(ShellConfigFiles, WhatTheStartCannotUseIsToldInItsOwnWords) {
    struct Row {
        const char* what;
        std::function<void(AppSandbox&)> make;
        std::function<QString(AppSandbox&)> told;
        const char* notTold;  // a cause that belongs to another message
    };
    const Row rows[] = {
        {"settings file a folder",
         [](AppSandbox& box) {
             std::filesystem::create_directories(box.dir / "Vantrel.ini" / "inside");
             box.File("docs/Vantrel Librarian", "a plain file");
         },
         [](AppSandbox& box) {
             return QStringLiteral("The settings file %1 was not read: it is a folder").arg(box.MakerIni());
         },
         "Not a directory"},
        {"librarian folder a plain file",
         [](AppSandbox& box) { box.File("docs/Vantrel Librarian", "a plain file"); },
         [](AppSandbox& box) {
             return QStringLiteral("The librarian folder %1/Vantrel Librarian/ could not be made: it is a file, not a folder.")
                 .arg(box.Documents());
         },
         "File exists"},
        {"socket a plain file", [](AppSandbox& box) { box.File("VTOrvanetClass", "a plain file"); },
         [](AppSandbox& box) {
             return QStringLiteral("Later starts of the program cannot hand their files to this window: %1 bears the name "
                                   "of its socket (it is a file, not a socket).")
                 .arg(box.Socket());
         },
         "did not answer"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AppSandbox box;
        row.make(box);
        ASSERT_TRUE(box.StartWithoutNewProject());
        const QString all = box.prompts.messages.join(" / ");
        EXPECT_EQ(CountContaining(box.prompts.messages, row.told(box)), 1) << all.toStdString();
        EXPECT_FALSE(all.contains(QString::fromLatin1(row.notTold))) << all.toStdString();
        ExitThroughTheMenu(box);
    }
}
