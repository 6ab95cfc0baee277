#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "platform/ProfileStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <utility>

using apptest::AppSandbox;

// A setting changed from the menus is on disk by the time the frame is torn down (a fault in its
// teardown cannot lose it), and the next start reads it back together with what the frame saves
// of itself when it closes.
TEST(ExitSettings, WrittenBeforeTheFrameGoesAndReadAtTheNextStart) {
    AppSandbox box;
    {
        CProfileStore store(box.AppIni());
        store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
    }
    ASSERT_TRUE(box.Start());
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_EQ(g_settings.ShowCoolBarRecents, 1);
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33257));  // View > Recently Used Bar
    ASSERT_EQ(g_settings.ShowCoolBarRecents, 0);

    int onDiskWhileTornDown = -1;
    QObject::connect(&box.Frame(), &QObject::destroyed, [&] {
        onDiskWhileTornDown = CProfileStore(box.AppIni()).GetProfileInt("prefs", "ShowCoolBarRecents", -1);
    });
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57665));  // File > Exit
    QApplication::processEvents();
    box.Stop();  // what the program does once its event loop has ended
    EXPECT_EQ(onDiskWhileTornDown, 0);

    box.Reset();
    LoadSettings(box.Env());
    EXPECT_EQ(g_settings.ShowCoolBarRecents, 0);
    QByteArray barState;
    EXPECT_TRUE(GetAppProfile().GetProfileBinary(QStringLiteral("General"), QStringLiteral("BarState"), barState));
    EXPECT_FALSE(barState.isEmpty());
}

// The main window's close writes the settings once, with what the frame and its bars keep (the
// colour bar's colours here; the librarian's folder in its own tests); the exit that follows
// writes nothing more when nothing changed since.
TEST(ExitSettings, TheCloseWritesWhatTheBarsKeepAndTheExitAddsNothingUnchanged) {
    AppSandbox box;
    ASSERT_TRUE(box.Start());
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57665));  // File > Exit
    QApplication::processEvents();
    const auto fileIdentity = [&] {
        struct stat st {};
        if (::stat(QFile::encodeName(box.AppIni()).constData(), &st) != 0) return std::pair<ino_t, long>{0, 0};
        return std::pair<ino_t, long>{st.st_ino, st.st_mtim.tv_nsec};
    };
    const auto closed = fileIdentity();
    ASSERT_NE(closed.first, ino_t{0});
    EXPECT_NE(CProfileStore(box.AppIni()).GetProfileInt("colors", "BkOpacity", -1), -1);
    box.Stop();
    EXPECT_EQ(fileIdentity(), closed);
}

namespace {

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// A line the reader does not understand (no "=", a few bytes of junk) put into a good settings
// file: the start says that the line is left out, and a start that opens a cursor and File > Exit
// write the settings as ever, with the cursor in the recent files and without that line.
TEST(ExitSettings, ALineTheReaderDoesNotUnderstandDoesNotStopTheSave) {
    const QByteArray bad[] = {"this line has no equals sign\n", QByteArray("\x01\x02\xff\xfe\n", 5)};
    for (const QByteArray& line : bad) {
        SCOPED_TRACE(line.toStdString());
        AppSandbox box;
        ASSERT_TRUE(box.StartWithoutNewProject());
        box.Stop();
        QByteArray text = FileBytes(box.AppIni());
        ASSERT_GT(text.count('\n'), 100);
        text.insert(text.indexOf('\n', text.indexOf("[prefs]")) + 1, line);
        {
            QFile f(box.AppIni());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        }

        const QString cursor = box.CursorFile("c1.cur");
        ASSERT_TRUE(box.Start({cursor}));
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57665));  // File > Exit
        QApplication::processEvents();
        box.Stop();
        const QByteArray after = FileBytes(box.AppIni());
        EXPECT_TRUE(after.contains("File1=" + cursor.toUtf8())) << after.left(400).toStdString();
        EXPECT_FALSE(after.contains(line));
        ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join(" / ").toStdString();
        EXPECT_TRUE(box.prompts.messages[0].contains("holds lines that are no settings ("))
            << box.prompts.messages[0].toStdString();
        if (line.startsWith("this"))
            EXPECT_TRUE(box.prompts.messages[0].contains("\"this line has no equals sign\"")) << box.prompts.messages[0].toStdString();
        EXPECT_TRUE(QDir(box.dir.path()).entryList({".Orvanet.ini*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
}
