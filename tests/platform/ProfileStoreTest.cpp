#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include "common/EventWait.h"
#include "common/LatePipeWriter.h"
#include "FilesAsNobody.h"
#include "common/TestSupport.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"

namespace {

class ProfileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_app = orv::PathToQString(m_dir / "Orvanet.ini");
        m_maker = orv::PathToQString(m_dir / "Vantrel.ini");
        SetProfileFilesForTesting(m_app, m_maker);
    }
    void TearDown() override { SetProfileFilesForTesting({}, {}); }

    orvtest::TempDir m_dir;
    QString m_app, m_maker;
};

// A file size limit (ulimit -f) on this process while it lives; a write past it fails (EFBIG)
// instead of ending the process.
struct FileSizeLimit {
    rlimit old{};
    void (*oldSignal)(int) = SIG_ERR;
    explicit FileSizeLimit(rlim_t bytes) {
        oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
    }
};

size_t EntriesIn(const std::filesystem::path& folder) {
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
    return entries;
}

// The hidden copies of the old settings a write keeps beside the file while it runs.
QStringList KeptCopies(const std::filesystem::path& folder) {
    return QDir(orv::PathToQString(folder)).entryList({".Orvanet.ini.*.kept"}, QDir::Files | QDir::Hidden | QDir::System);
}

using orvtest::ExitCodeOf;
using orvtest::StartChild;

TEST_F(ProfileStoreTest, ValuesRoundTripThroughTheFile) {
    CProfileStore& p = GetAppProfile();
    EXPECT_EQ(p.FileName(), m_app);
    struct StringCase {
        const char* section;
        const char* entry;
        QString value;
    };
    const StringCase strings[] = {
        {"specs", "HeaderString", QStringLiteral("@")},
        {"specs", "ComputerLookIn", QStringLiteral("C:\\")},
        {"specs", "FooterString", QStringLiteral("{pathname}|{date}  {time}  -  Page {page}")},
        {"specs", "AddTextString", QStringLiteral("a, b; c = d \"q\" été")},
        {"Vantrel Recent Files", "File1", QStringLiteral("/home/u/x.cur")},
        {"odd/section", "odd\\entry/name", QStringLiteral("  spaced  ")},
        {"specs", "EmailTo", QString()},
    };
    for (const StringCase& c : strings) ASSERT_TRUE(p.WriteProfileString(c.section, c.entry, c.value));
    ASSERT_TRUE(p.WriteProfileInt("prefs", "JpegQuality", 80));
    ASSERT_TRUE(p.WriteProfileInt("prefs", "Negative", -12));
    const QByteArray blob("\x00\x01\xFF\n=,", 6);
    ASSERT_TRUE(p.WriteProfileBinary("General", "BarState", blob));

    // Read back from a copy of the file: stores of one file in one process share a cache.
    std::filesystem::copy_file(orv::QStringToPath(m_app), m_dir / "copy.ini");
    CProfileStore again(orv::PathToQString(m_dir / "copy.ini"));
    for (const StringCase& c : strings) EXPECT_EQ(again.GetProfileString(c.section, c.entry, "x"), c.value) << c.entry;
    EXPECT_EQ(again.GetProfileInt("prefs", "JpegQuality", 0), 80);
    EXPECT_EQ(again.GetProfileInt("prefs", "Negative", 0), -12);
    QByteArray read;
    EXPECT_TRUE(again.GetProfileBinary("General", "BarState", read));
    EXPECT_EQ(read, blob);
    EXPECT_TRUE(again.HasSection("odd/section"));
    EXPECT_FALSE(again.HasSection("odd"));
}

TEST_F(ProfileStoreTest, MissingOrMistypedValuesGiveTheDefault) {
    CProfileStore& p = GetAppProfile();
    p.WriteProfileString("prefs", "Text", "abc");
    p.WriteProfileBinary("prefs", "Blob", QByteArray("12"));
    p.WriteProfileInt("prefs", "Number", 7);
    std::filesystem::copy_file(orv::QStringToPath(m_app), m_dir / "copy.ini");
    CProfileStore fresh(orv::PathToQString(m_dir / "copy.ini"));
    EXPECT_EQ(fresh.GetProfileInt("prefs", "Missing", 42), 42);
    EXPECT_EQ(fresh.GetProfileInt("nosection", "Missing", -1), -1);
    EXPECT_EQ(fresh.GetProfileInt("prefs", "Text", 5), 5);
    EXPECT_EQ(fresh.GetProfileInt("prefs", "Blob", 5), 5);
    EXPECT_EQ(fresh.GetProfileString("prefs", "Blob", "d"), "d");
    EXPECT_EQ(fresh.GetProfileString("prefs", "Missing", "d"), "d");
    EXPECT_EQ(fresh.GetProfileString("prefs", "Number"), "7");
    QByteArray data("keep");
    EXPECT_FALSE(fresh.GetProfileBinary("prefs", "Text", data));
    EXPECT_FALSE(fresh.GetProfileBinary("prefs", "Missing", data));
}

TEST_F(ProfileStoreTest, MakerWideStoreIsASeparateFile) {
    GetMakerProfile().WriteProfileString("folders", "LibrarianLocation", "/data/lib");
    GetAppProfile().WriteProfileString("folders", "LibrarianLocation", "other");
    EXPECT_EQ(GetMakerProfile().FileName(), m_maker);
    EXPECT_EQ(CProfileStore(m_maker).GetProfileString("folders", "LibrarianLocation"), "/data/lib");
    EXPECT_EQ(CProfileStore(m_app).GetProfileString("folders", "LibrarianLocation"), "other");

    // An independent INI reader sees the sections and names as written.
    std::string out;
    const std::string cmd = std::string(orvtest::kPython3) + " -c \"import configparser,sys; c=configparser.RawConfigParser(); "
                            "c.optionxform=str; c.read(sys.argv[1]); print(c['folders']['LibrarianLocation'])\" '" +
                            orv::ToStdString(m_maker) + "'";
    ASSERT_EQ(orvtest::RunCommand(cmd, &out), 0);
    EXPECT_EQ(out, "/data/lib\n");
}

TEST_F(ProfileStoreTest, WritesReachTheFileAtOnceOrAtTheEndOfABatch) {
    // Read the file itself: stores in one process share their unwritten changes.
    auto fileText = [this] {
        std::error_code ec;
        if (!std::filesystem::exists(orv::QStringToPath(m_app), ec)) return std::string();
        auto bytes = orvtest::ReadAll(orv::QStringToPath(m_app));
        return std::string(bytes.begin(), bytes.end());
    };
    CProfileStore& p = GetAppProfile();
    p.WriteProfileInt("prefs", "ShowSplashScreen", 0);
    EXPECT_NE(fileText().find("ShowSplashScreen=0"), std::string::npos);
    {
        CProfileStore::Batch batch(p);
        for (int i = 1; i <= 50; ++i) p.WriteProfileString("FavoriteList", QString::number(i), QString("f%1").arg(i));
        EXPECT_EQ(fileText().find("f50"), std::string::npos);
    }
    EXPECT_NE(fileText().find("50=f50"), std::string::npos);
}

// A batch over both stores (the exit's save) holds back both files, inner batches too, and writes
// both when it goes; a store that got nothing new is left alone.
TEST_F(ProfileStoreTest, ABatchOverBothStoresWritesBothFilesWhenItGoes) {
    auto text = [](const QString& path) {
        std::error_code ec;
        if (!std::filesystem::exists(orv::QStringToPath(path), ec)) return std::string();
        auto bytes = orvtest::ReadAll(orv::QStringToPath(path));
        return std::string(bytes.begin(), bytes.end());
    };
    CProfileStore& app = GetAppProfile();
    CProfileStore& maker = GetMakerProfile();
    {
        CProfileStore::Batch both(app, maker);
        {
            CProfileStore::Batch inner(maker);
            maker.WriteProfileString("folders", "LibrarianLocation", "/lib");
        }
        app.WriteProfileInt("prefs", "JpegQuality", 70);
        EXPECT_EQ(text(m_app), "");
        EXPECT_EQ(text(m_maker), "");
    }
    EXPECT_NE(text(m_app).find("JpegQuality=70"), std::string::npos);
    EXPECT_NE(text(m_maker).find("LibrarianLocation=/lib"), std::string::npos);

    const std::string makerBefore = text(m_maker);
    struct stat st {};
    ASSERT_EQ(::stat(orv::ToStdString(m_maker).c_str(), &st), 0);
    const ino_t makerInode = st.st_ino;
    {
        CProfileStore::Batch both(app, maker);
        app.WriteProfileInt("prefs", "JpegQuality", 60);
        maker.WriteProfileString("folders", "LibrarianLocation", "/lib");  // held already
    }
    EXPECT_NE(text(m_app).find("JpegQuality=60"), std::string::npos);
    ASSERT_EQ(::stat(orv::ToStdString(m_maker).c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, makerInode);
    EXPECT_EQ(text(m_maker), makerBefore);
}

// Saving every setting at exit rewrote the file even when no value had changed. A value the file
// holds already (written in this run, or read from the file as text) leaves the file alone; a
// store whose writes fail still reports each write as failed.
TEST_F(ProfileStoreTest, ValuesHeldAlreadyLeaveTheFileAloneButFailuresStillShow) {
    auto inode = [](const QString& path) {
        struct stat st {};
        return ::stat(orv::ToStdString(path).c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const QByteArray blob("\x00\x01,=", 4);
    {
        CProfileStore& p = GetAppProfile();
        ASSERT_TRUE(p.WriteProfileInt("prefs", "JpegQuality", 80));
        ASSERT_TRUE(p.WriteProfileString("specs", "AddTextString", "a, b"));
        ASSERT_TRUE(p.WriteProfileBinary("General", "BarState", blob));
        const ino_t written = inode(m_app);
        ASSERT_NE(written, ino_t{0});
        EXPECT_TRUE(p.WriteProfileInt("prefs", "JpegQuality", 80));
        EXPECT_TRUE(p.WriteProfileString("specs", "AddTextString", "a, b"));
        EXPECT_TRUE(p.WriteProfileBinary("General", "BarState", blob));
        EXPECT_EQ(inode(m_app), written);
        EXPECT_TRUE(p.WriteProfileString("specs", "Missing", ""));  // a new value is written
        EXPECT_NE(inode(m_app), written);
    }
    // A new start: the values come from the file as text.
    SetProfileFilesForTesting(m_app, m_maker);
    CProfileStore& p = GetAppProfile();
    const ino_t read = inode(m_app);
    EXPECT_TRUE(p.WriteProfileInt("prefs", "JpegQuality", 80));
    EXPECT_TRUE(p.WriteProfileString("specs", "Missing", ""));
    EXPECT_EQ(inode(m_app), read);
    EXPECT_TRUE(p.WriteProfileInt("prefs", "JpegQuality", 81));
    EXPECT_NE(inode(m_app), read);
    EXPECT_EQ(CProfileStore(m_app).GetProfileInt("prefs", "JpegQuality", 0), 81);

    // A file in a place that cannot be written (its folder is a file).
    orvtest::WriteText(m_dir / "notafolder", "x");
    CProfileStore broken(orv::PathToQString(m_dir / "notafolder" / "Orvanet.ini"));
    EXPECT_FALSE(broken.WriteProfileInt("prefs", "JpegQuality", 80));
    EXPECT_FALSE(broken.WriteProfileInt("prefs", "JpegQuality", 80));
}

// A full disk, or a file size limit (ulimit -f) smaller than the settings: the write fails short of
// the end. The settings are written whole or not at all, the old file stays as it was, and the
// write says it failed until one succeeds.
TEST_F(ProfileStoreTest, SettingsThatDoNotFitLeaveTheOldFileAsItWas) {
    auto bytesOf = [](const QString& path) {
        std::error_code ec;
        if (!std::filesystem::exists(orv::QStringToPath(path), ec)) return std::vector<uint8_t>();
        return orvtest::ReadAll(orv::QStringToPath(path));
    };
    auto fillBeyond = [](CProfileStore& p, const QString& tag) {
        CProfileStore::Batch batch(p);
        for (int i = 0; i < 200; ++i) p.WriteProfileString("FavoriteList", QString::number(i), tag + "/home/user/cursors/" + QString::number(i));
    };
    for (const bool oldFile : {true, false}) {
        SCOPED_TRACE(oldFile ? "over an old file" : "no file yet");
        std::error_code ec;
        std::filesystem::remove(orv::QStringToPath(m_app), ec);
        SetProfileFilesForTesting(m_app, m_maker);
        if (oldFile) fillBeyond(GetAppProfile(), "old");
        const std::vector<uint8_t> before = bytesOf(m_app);
        ASSERT_EQ(before.size() > 4096, oldFile);

        SetProfileFilesForTesting(m_app, m_maker);  // a new start reads the file
        CProfileStore& p = GetAppProfile();
        {
            const FileSizeLimit limit(2048);
            if (oldFile) EXPECT_FALSE(p.WriteProfileInt("prefs", "JpegQuality", 80));
            fillBeyond(p, "new");  // the exit's save
            // A value of the failed save is written again, not taken as held.
            if (oldFile) EXPECT_FALSE(p.WriteProfileString("FavoriteList", "0", "new/home/user/cursors/0"));
        }
        EXPECT_EQ(bytesOf(m_app), before);
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir.path())) ++files;
        EXPECT_EQ(files, oldFile ? 1u : 0u) << "nothing left beside it";

        EXPECT_TRUE(p.WriteProfileInt("prefs", "JpegQuality", 80)) << "written once it fits";
        std::filesystem::copy_file(orv::QStringToPath(m_app), m_dir / "copy.ini");
        CProfileStore again(orv::PathToQString(m_dir / "copy.ini"));
        EXPECT_EQ(again.GetProfileInt("prefs", "JpegQuality", 0), 80);
        std::filesystem::remove(m_dir / "copy.ini", ec);
    }
}

// A line the reader does not understand (no "=", a few bytes of junk) in a file of good values:
// the values around it read as ever, the next write goes to the file (without that line), and
// a write that fails after it still says so. Nothing is left beside the file.
TEST_F(ProfileStoreTest, LinesTheReaderDoesNotUnderstandNeverStopTheWrites) {
    const std::string bad[] = {"this line has no equals sign\n", std::string("\x01\x02\xff\xfe\n", 5)};
    for (const std::string& line : bad) {
        SCOPED_TRACE(line);
        SetProfileFilesForTesting(m_app, m_maker);
        ASSERT_TRUE(GetAppProfile().WriteProfileInt("prefs", "JpegQuality", 80));
        ASSERT_TRUE(GetAppProfile().WriteProfileString("folders", "ActualDir", "/home/u"));
        std::vector<uint8_t> bytes = orvtest::ReadAll(orv::QStringToPath(m_app));
        std::string text(bytes.begin(), bytes.end());
        text.insert(text.find('\n') + 1, line);
        orvtest::WriteText(orv::QStringToPath(m_app), text);

        SetProfileFilesForTesting(m_app, m_maker);  // a new start reads the file
        CProfileStore& p = GetAppProfile();
        EXPECT_EQ(p.GetProfileInt("prefs", "JpegQuality", 0), 80);
        EXPECT_TRUE(p.WriteProfileString("Vantrel Recent Files", "File1", "/home/u/c1.cur"));
        bytes = orvtest::ReadAll(orv::QStringToPath(m_app));
        text.assign(bytes.begin(), bytes.end());
        EXPECT_NE(text.find("File1=/home/u/c1.cur"), std::string::npos) << text;
        EXPECT_EQ(text.find(line), std::string::npos) << text;

        // A later write that cannot reach the file is a failure again (the folder is gone).
        std::filesystem::rename(m_dir.path(), m_dir.path().string() + ".away");
        orvtest::WriteText(m_dir.path(), "a file where the folder was");
        EXPECT_FALSE(p.WriteProfileInt("prefs", "JpegQuality", 81));
        std::filesystem::remove(m_dir.path());
        std::filesystem::rename(m_dir.path().string() + ".away", m_dir.path());

        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir.path())) ++files;
        EXPECT_EQ(files, 1u) << "nothing left beside it";
        std::filesystem::remove(orv::QStringToPath(m_app));
    }
}

// Each write that fails is told, once for a batch, with its cause in words; the failed write
// leaves no second name of the file beside it.
TEST_F(ProfileStoreTest, AFailedWriteIsToldWithItsCause) {
    QStringList told;
    SetProfileWriteFailureHandler([&](const QString& file, const QString& cause) { told << file + ": " + cause; });
    CProfileStore& p = GetAppProfile();
    ASSERT_TRUE(p.WriteProfileInt("prefs", "JpegQuality", 80));
    {
        const FileSizeLimit limit(1024);
        // Three saves of the exit's size, each too large.
        for (int round = 0; round < 3; ++round) {
            CProfileStore::Batch batch(p);
            for (int i = 0; i < 100; ++i)
                p.WriteProfileString("FavoriteList", QString::number(i), QStringLiteral("/home/user/cursors/%1/%2").arg(round).arg(i));
        }
    }
    ASSERT_EQ(told.size(), 3) << told.join(" / ").toStdString();
    for (const QString& line : told) {
        EXPECT_TRUE(line.startsWith(m_app + ": ")) << line.toStdString();
        EXPECT_TRUE(line.contains("file size limit")) << line.toStdString();
    }
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir.path())) ++files;
    EXPECT_EQ(files, 1u) << "nothing left beside it";
    EXPECT_TRUE(p.WriteProfileInt("prefs", "JpegQuality", 83)) << "written once it fits";
    SetProfileWriteFailureHandler({});
}


// A folder where the settings file belongs is told as a folder, not as a write cut short.
TEST_F(ProfileStoreTest, AFolderInTheFilesPlaceIsToldAsOne) {
    QStringList told;
    SetProfileWriteFailureHandler([&](const QString& file, const QString& cause) { told << file + ": " + cause; });
    std::filesystem::create_directory(orv::QStringToPath(m_app));
    EXPECT_FALSE(GetAppProfile().WriteProfileInt("prefs", "JpegQuality", 80));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].toStdString(), (m_app + ": a folder has its name (Is a directory)").toStdString());
    SetProfileWriteFailureHandler({});
}

// A settings file the user may not read (mode 000): said to be unread, never taken for an empty
// one, and left as it is by the writes that follow.
TEST_F(ProfileStoreTest, AFileThatMayNotBeReadIsRefusedAndLeftAsItIs) {
    {
        CProfileStore store(m_app);
        ASSERT_TRUE(store.WriteProfileInt("prefs", "JpegQuality", 42));
    }
    std::filesystem::permissions(m_dir.path(), std::filesystem::perms::all);
    std::filesystem::permissions(orv::QStringToPath(m_app), std::filesystem::perms::none);
    const std::vector<uint8_t> before = orvtest::ReadAll(orv::QStringToPath(m_app));
    {
        FilesAsNobody nobody;
        CProfileStore store(m_app);
        EXPECT_EQ(store.ReadRefusal(), "it cannot be read (Permission denied)");
        EXPECT_EQ(store.GetProfileInt("prefs", "JpegQuality", 80), 80);
        EXPECT_FALSE(store.WriteProfileInt("prefs", "JpegQuality", 90));
    }
    EXPECT_EQ(orvtest::ReadAll(orv::QStringToPath(m_app)), before);
}

// A settings file of binary junk, alone or after the values of a section: the next write keeps
// what was understood and drops the rest, as it drops a bad line, instead of carrying it into the
// new file as escaped keys.
TEST_F(ProfileStoreTest, BinaryJunkIsNotCarriedIntoTheNewFile) {
    std::string junk;
    uint32_t seed = 12345;
    for (int i = 0; i < 600; ++i) {
        seed = seed * 1103515245u + 12345u;
        junk += static_cast<char>((seed >> 16) & 0xFF);
    }
    struct Case {
        const char* name;
        std::string before;
        QStringList keys;  // what the file holds after the write
    } const cases[] = {
        {"junk alone", junk, {"prefs/JpegQuality"}},
        {"junk after a section", "[specs]\nEmailTo=me@example.org\n" + junk, {"prefs/JpegQuality", "specs/EmailTo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvtest::WriteText(orv::QStringToPath(m_app), c.before);
        SetProfileFilesForTesting(m_app, m_maker);  // a new start reads the file
        EXPECT_TRUE(GetAppProfile().WriteProfileInt("prefs", "JpegQuality", 80));
        SetProfileFilesForTesting(m_app, m_maker);
        const QSettings written(m_app, QSettings::IniFormat);
        QStringList keys = written.allKeys();
        keys.sort();
        EXPECT_EQ(keys.join(" | ").left(300).toStdString(), c.keys.join(" | ").toStdString());
        EXPECT_EQ(GetAppProfile().GetProfileInt("prefs", "JpegQuality", 0), 80);
    }
}
}  // namespace

// The "specs" helpers read and write the program's own store, section "specs".
TEST_F(ProfileStoreTest, SpecsValuesOfTheProgramStore) {
    EXPECT_EQ(GetSpecsProfileString("EmailTo", "nobody"), "nobody");
    EXPECT_TRUE(WriteSpecsProfileString("EmailTo", "me@example.org"));
    EXPECT_EQ(GetSpecsProfileString("EmailTo", "nobody"), "me@example.org");
    EXPECT_EQ(GetAppProfile().GetProfileString("specs", "EmailTo"), "me@example.org");
    EXPECT_EQ(GetMakerProfile().GetProfileString("specs", "EmailTo", "none"), "none");
    // A new start reads it back from the file.
    SetProfileFilesForTesting(m_app, m_maker);
    EXPECT_EQ(GetSpecsProfileString("EmailTo", {}), "me@example.org");
    EXPECT_TRUE(WriteSpecsProfileString("EmailTo", ""));
    EXPECT_EQ(GetSpecsProfileString("EmailTo", "nobody"), "");
}

namespace {

class ProfileStoreLines : public ProfileStoreTest {};

// A section head without its closing bracket, or a value without a name, under [prefs]: a new
// start reads the values after it in their own section, and the next write leaves that line out
// without moving them, so that nothing the user set is lost or put under a section of its own.
TEST_F(ProfileStoreLines, AHeadOrNameCutShortIsLeftOutAndTheValuesAfterItKeepTheirSection) {
    for (const char* bad : {"[oops", "[broken section", "=novalue", "  [oops  "}) {
        SCOPED_TRACE(bad);
        orvtest::WriteText(orv::QStringToPath(m_app), std::string("[prefs]\nAppLanguage=0\n") + bad +
                                                          "\nShowWelcome=0\nNewExplorerAtStartup=1\n\n"
                                                          "[specs]\nEmailTo=me@example.org\n");
        SetProfileFilesForTesting(m_app, m_maker);  // a new start reads the file
        CProfileStore& p = GetAppProfile();
        EXPECT_EQ(p.GetProfileInt("prefs", "ShowWelcome", 1), 0);
        EXPECT_EQ(p.GetProfileInt("prefs", "NewExplorerAtStartup", 0), 1);
        EXPECT_EQ(p.GetProfileString("specs", "EmailTo"), "me@example.org");
        EXPECT_TRUE(p.ReadRefusal().isEmpty());
        ASSERT_TRUE(p.WriteProfileInt("prefs", "JpegQuality", 80));

        SetProfileFilesForTesting(m_app, m_maker);
        const QSettings written(m_app, QSettings::IniFormat);
        QStringList keys = written.allKeys();
        keys.sort();
        EXPECT_EQ(keys.join(" | ").toStdString(),
                  "prefs/AppLanguage | prefs/JpegQuality | prefs/NewExplorerAtStartup | prefs/ShowWelcome | specs/EmailTo");
        const std::vector<uint8_t> bytes = orvtest::ReadAll(orv::QStringToPath(m_app));
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.find(QByteArray(bad).trimmed().toStdString()), std::string::npos) << text;
        EXPECT_EQ(GetAppProfile().GetProfileInt("prefs", "ShowWelcome", 1), 0);
    }
}

// A pipe, a link to a device or a file no settings file could be in the file's place: the start
// reads nothing and never waits (the pipe gets a writer only when the wait is over), says why,
// keeps the values it is given in memory, and every write fails with that cause, leaving the
// thing as it was.
TEST_F(ProfileStoreLines, WhatIsNoSettingsFileIsNeitherReadNorWrittenOver) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* words;
    } const cases[] = {
        {"pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "pipe"},
        {"link to /dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "device"},
        {"runaway file",
         [](const std::filesystem::path& p) {
             orvtest::WriteText(p, "[prefs]\nJpegQuality=70\n");
             std::filesystem::resize_file(p, std::uintmax_t{64} << 20);
         },
         "larger than"},
        {"last line cut short", [](const std::filesystem::path& p) { orvtest::WriteText(p, "[prefs]\nJpegQuality=70\nTranspar"); },
         "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = orv::QStringToPath(m_app);
        std::error_code ec;
        std::filesystem::remove(file, ec);
        c.make(file);
        struct stat before {};
        ASSERT_EQ(::lstat(file.c_str(), &before), 0);
        orvtest::LatePipeWriter writer(file.string());
        QStringList told;
        SetProfileWriteFailureHandler([&](const QString& name, const QString& cause) { told << name + ": " + cause; });

        SetProfileFilesForTesting(m_app, m_maker);  // a new start reads the file
        CProfileStore& p = GetAppProfile();
        EXPECT_TRUE(p.ReadRefusal().contains(c.words)) << p.ReadRefusal().toStdString();
        EXPECT_EQ(p.GetProfileInt("prefs", "JpegQuality", 80), 80);
        EXPECT_FALSE(p.WriteProfileInt("prefs", "JpegQuality", 75));
        EXPECT_EQ(p.GetProfileInt("prefs", "JpegQuality", 80), 75) << "kept for this run";
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0], m_app + ": " + p.ReadRefusal());
        SetProfileFilesForTesting(m_app, m_maker);
        writer.Stop();
        EXPECT_FALSE(writer.Waited());
        SetProfileWriteFailureHandler({});

        struct stat after {};
        ASSERT_EQ(::lstat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir.path())) ++entries;
        EXPECT_EQ(entries, 1u) << "nothing left beside it";
        std::filesystem::remove(file, ec);
    }
}

}  // namespace

namespace {

// Another writer that crashed left the settings file cut in the middle of a line, before the
// start or while the program runs: the file is refused in words and left as it is by every write
// of the run and by its end, so that the one-time marker it holds reaches the next start.
TEST_F(ProfileStoreLines, AFileCutShortIsRefusedInWordsAndLeftAsItIs) {
    const std::filesystem::path file = orv::QStringToPath(m_app);
    const std::string whole = "[specs]\nLibrarianUpgradeDone=1\n\n[prefs]\nTransparencyStyle=1\n";
    const std::string cut = "[specs]\nLibrarianUpgradeDone=1\n\n[prefs]\nTranspar";
    for (const bool whileRunning : {false, true}) {
        SCOPED_TRACE(whileRunning ? "cut while the program runs" : "cut before the start");
        orvtest::WriteText(file, whileRunning ? whole : cut);
        QStringList told;
        SetProfileWriteFailureHandler([&](const QString& name, const QString& cause) { told << name + ": " + cause; });
        SetProfileFilesForTesting(m_app, m_maker);  // a new start reads the file
        CProfileStore& p = GetAppProfile();
        if (whileRunning) {
            EXPECT_TRUE(p.ReadRefusal().isEmpty()) << p.ReadRefusal().toStdString();
            EXPECT_EQ(p.GetProfileInt("specs", "LibrarianUpgradeDone", 0), 1);
            orvtest::WriteText(file, cut);
        } else {
            EXPECT_TRUE(p.ReadRefusal().contains("cut short")) << p.ReadRefusal().toStdString();
        }
        EXPECT_FALSE(p.WriteProfileInt("prefs", "GridStyle", 2));
        {
            CProfileStore::Batch batch(p);  // the exit's save
            p.WriteProfileInt("prefs", "TransparencyStyle", 1);
            p.WriteProfileInt("specs", "LibrarianUpgradeDone", 1);
        }
        ASSERT_FALSE(told.isEmpty());
        for (const QString& line : told) EXPECT_TRUE(line.contains("cut short")) << line.toStdString();
        SetProfileFilesForTesting(m_app, m_maker);  // the run ends
        SetProfileWriteFailureHandler({});
        const std::vector<uint8_t> bytes = orvtest::ReadAll(file);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), cut);
        EXPECT_EQ(EntriesIn(m_dir.path()), 1u) << "nothing left beside it";

        // Mended by the user: the next start reads the marker and writes again.
        orvtest::WriteText(file, whole);
        SetProfileFilesForTesting(m_app, m_maker);
        EXPECT_EQ(GetAppProfile().GetProfileInt("specs", "LibrarianUpgradeDone", 0), 1);
        EXPECT_TRUE(GetAppProfile().WriteProfileInt("prefs", "GridStyle", 2));
    }
}

}  // namespace

// Lines the reader does not understand in a settings file larger than the file size limit: the
// copy without them cannot be written, and the refusal names the system's cause.
TEST_F(ProfileStoreTest, ARefusalNamesTheCauseOfTheCopyThatFailed) {
    std::string text = "[prefs]\n[oops\n";
    for (int i = 0; text.size() < 9300; ++i) text += "Value" + std::to_string(i) + "=/home/user/cursors/" + std::to_string(i) + "\n";
    orvtest::WriteText(orv::QStringToPath(m_app), text);
    QString refusal;
    {
        const FileSizeLimit limit(4096);
        refusal = CProfileStore(m_app).ReadRefusal();
    }
    EXPECT_TRUE(refusal.contains("could not be written (File too large)")) << refusal.toStdString();
    EXPECT_EQ(orvtest::ReadAll(orv::QStringToPath(m_app)), std::vector<uint8_t>(text.begin(), text.end()));
}

// A run killed while it writes the settings leaves them whole, the old values or the new; a hidden
// copy of the old settings that an earlier run left beside them goes at the next start, and
// nothing else does.
TEST_F(ProfileStoreTest, AKilledWriteLeavesTheSettingsWholeAndOldCopiesGoAtTheNextStart) {
    ASSERT_TRUE(GetAppProfile().WriteProfileInt("prefs", "JpegQuality", 80));
    orvtest::WriteText(m_dir / ".Orvanet.ini.0123abcd.kept", "old settings");
    orvtest::WriteText(m_dir / "notes.kept", "the user's");
    SetProfileFilesForTesting({}, {});
    int pipes[2];
    ASSERT_EQ(::pipe(pipes), 0);
    const pid_t writer = StartChild([&] {
        CProfileStore store(m_app);
        for (int round = 0;; ++round) {
            store.WriteProfileInt("prefs", "Round", round);
            if (round == 20) (void)!::write(pipes[1], "w", 1);
        }
        return 0;
    });
    ::close(pipes[1]);
    char c;
    ASSERT_EQ(::read(pipes[0], &c, 1), 1);  // many writes done, more going on
    ::close(pipes[0]);
    ::kill(writer, SIGKILL);
    ExitCodeOf(writer);

    SetProfileFilesForTesting(m_app, m_maker);  // the next start
    EXPECT_EQ(GetAppProfile().ReadRefusal().toStdString(), "");
    EXPECT_EQ(GetAppProfile().GetProfileInt("prefs", "JpegQuality", 0), 80);
    EXPECT_GE(GetAppProfile().GetProfileInt("prefs", "Round", -1), 20);
    EXPECT_EQ(KeptCopies(m_dir.path()).join(' ').toStdString(), "");
    EXPECT_TRUE(std::filesystem::exists(m_dir / "notes.kept"));
}

// The file is written as the toolkit's INI writer writes it (so that files it wrote and its reader
// go on working): section heads, escapes, quotes, binary values and lists alike.
TEST_F(ProfileStoreTest, TheFileIsWrittenAsTheIniWriterWritesIt) {
    struct Value {
        const char* section;
        const char* entry;
        QVariant value;
    };
    const QString withNull = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const std::vector<Value> values = {
        {"specs", "Plain", QStringLiteral("C:\\Program Files\\x")},
        {"specs", "Separators", QStringLiteral("a, b; c = d")},
        {"specs", "Quotes", QStringLiteral("say \"hi\"")},
        {"specs", "Spaced", QStringLiteral("  spaced  ")},
        {"specs", "Accents", QStringLiteral("été ✓ \U0001D11E")},
        {"specs", "Controls", QStringLiteral("\t\n\r\x01" "abc\x7f")},
        {"specs", "At", QStringLiteral("@")},
        {"specs", "AtWord", QStringLiteral("@ByteArray(not binary)")},
        {"specs", "Null", withNull},
        {"specs", "Empty", QString()},
        {"prefs", "Number", 80},
        {"prefs", "Negative", -12},
        {"General", "BarState", QByteArray("\x00\x01\x7f\x80\xff\n=,a\\\"", 11)},
        {"Vantrel Recent Files", "File1", QStringLiteral("/home/u/x y.cur")},
        {"Sym+bols&", "Key with space", QStringLiteral("v")},
        {"Ünïcode ключ", "Ключ", QStringLiteral("значение")},
    };
    {
        CProfileStore& p = GetAppProfile();
        CProfileStore::Batch batch(p);
        for (const Value& v : values) {
            if (v.value.typeId() == QMetaType::Int)
                p.WriteProfileInt(v.section, v.entry, v.value.toInt());
            else if (v.value.typeId() == QMetaType::QByteArray)
                p.WriteProfileBinary(v.section, v.entry, v.value.toByteArray());
            else
                p.WriteProfileString(v.section, v.entry, v.value.toString());
        }
    }
    const QString reference = orv::PathToQString(m_dir / "reference.ini");
    {
        QSettings writer(reference, QSettings::IniFormat);  // written as it goes
        for (const Value& v : values) writer.setValue(QStringLiteral("%1/%2").arg(v.section, v.entry), v.value);
    }
    const std::vector<uint8_t> written = orvtest::ReadAll(m_dir / "Orvanet.ini");
    const std::vector<uint8_t> expected = orvtest::ReadAll(m_dir / "reference.ini");
    EXPECT_EQ(std::string(written.begin(), written.end()), std::string(expected.begin(), expected.end()));

    // A value the reader took as a list, and the file written again over what it holds.
    {
        QSettings writer(reference, QSettings::IniFormat);
        writer.setValue("lists/Two", QStringList{"a", "b c"});
        writer.setValue("lists/Empty", QStringList{});
    }
    std::filesystem::copy_file(m_dir / "reference.ini", m_dir / "Orvanet.ini", std::filesystem::copy_options::overwrite_existing);
    SetProfileFilesForTesting(m_app, m_maker);
    ASSERT_TRUE(GetAppProfile().WriteProfileInt("prefs", "Number", 81));
    {
        QSettings writer(reference, QSettings::IniFormat);
        writer.setValue("prefs/Number", 81);
    }
    const std::vector<uint8_t> again = orvtest::ReadAll(m_dir / "Orvanet.ini");
    const std::vector<uint8_t> expectedAgain = orvtest::ReadAll(m_dir / "reference.ini");
    EXPECT_EQ(std::string(again.begin(), again.end()), std::string(expectedAgain.begin(), expectedAgain.end()));
    CProfileStore reread(m_app);
    EXPECT_EQ(reread.GetProfileString("specs", "Null", "x"), withNull);
    EXPECT_EQ(reread.GetProfileString("lists", "Two", "x"), "a, b c");
}

// Each write of either settings file keeps what the file is: its other name (a hard link) sees
// the new values, its mode and access list stay; a new file gets the mode the umask allows.
TEST_F(ProfileStoreTest, AWriteKeepsTheFilesNamesModeAndAccessList) {
    const auto stat = [](const std::filesystem::path& file) {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        return st;
    };
    const auto accessList = [](const std::filesystem::path& file) {
        QProcess getfacl;
        getfacl.start("getfacl", {"-p", orv::PathToQString(file)});
        getfacl.waitForFinished(-1);
        // The list without the header that names the file.
        QStringList lines = QString::fromUtf8(getfacl.readAllStandardOutput()).split('\n');
        lines.removeIf([](const QString& line) { return line.startsWith("# file:"); });
        return lines.join('\n').toStdString();
    };
    struct Standing {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Standing standings[] = {
        {"a second name", [&](const std::filesystem::path& file) {
             std::filesystem::create_hard_link(file, m_dir / "other-name");
         }},
        {"an access list", [&](const std::filesystem::path& file) {
             ::chmod(file.c_str(), 0640);
             EXPECT_EQ(QProcess::execute("setfacl", {"-m", "u:nobody:rw", orv::PathToQString(file)}), 0);
         }},
        {"mode 0640", [&](const std::filesystem::path& file) { ::chmod(file.c_str(), 0640); }},
    };
    for (const Standing& standing : standings) {
        for (const bool maker : {false, true}) {
            SCOPED_TRACE(std::string(standing.what) + (maker ? ", Vantrel.ini" : ", Orvanet.ini"));
            std::filesystem::remove(m_dir / "other-name");
            SetProfileFilesForTesting(m_app, m_maker);
            CProfileStore& store = maker ? GetMakerProfile() : GetAppProfile();
            const std::filesystem::path file = orv::QStringToPath(store.FileName());
            ASSERT_TRUE(store.WriteProfileInt("prefs", "Value", 1));
            standing.make(file);
            const struct stat before = stat(file);
            const std::string listBefore = accessList(file);
            ASSERT_TRUE(store.WriteProfileInt("prefs", "Value", 2));
            const struct stat after = stat(file);
            // Another name keeps the file in place; the rest is carried by the new file.
            if (std::filesystem::exists(m_dir / "other-name")) EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(accessList(file), listBefore);
            if (std::filesystem::exists(m_dir / "other-name"))
                EXPECT_EQ(CProfileStore(orv::PathToQString(m_dir / "other-name")).GetProfileInt("prefs", "Value", 0), 2)
                    << "the other name sees the new values";
        }
    }
    std::filesystem::remove(m_dir / "Orvanet.ini");
    const mode_t umaskBefore = ::umask(077);
    SetProfileFilesForTesting(m_app, m_maker);
    EXPECT_TRUE(GetAppProfile().WriteProfileInt("prefs", "Value", 3));
    ::umask(umaskBefore);
    EXPECT_EQ(stat(m_dir / "Orvanet.ini").st_mode & 07777, 0600u);
}

// Two instances end together and each puts the file it opened on top of the recent files: each
// reads the list as the file holds it now within its batch and writes it back, and both stay.
TEST_F(ProfileStoreTest, TwoProcessesThatWriteAListTogetherKeepBothEntries) {
    const auto entries = [](const CProfileStore& store) {
        QStringList list;
        for (int k = 1; k <= 8; ++k)
            if (const QString path = store.GetProfileString("Recent File List", QStringLiteral("File%1").arg(k)); !path.isEmpty())
                list << path;
        return list;
    };
    ASSERT_TRUE(GetAppProfile().WriteProfileString("Recent File List", "File1", "/home/u/base.cur"));
    SetProfileFilesForTesting({}, {});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        const auto instance = [&](const QString& opened) {
            return StartChild([&, opened] {
                ::close(gate[1]);
                CProfileStore store(m_app);  // read at the start
                char c;
                while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
                }
                CProfileStore::Batch batch(store);
                const std::shared_ptr<const CProfileStore> now = store.FileAsItIsNow();
                QStringList list = now ? entries(*now) : QStringList();
                QThread::msleep(150);  // a slow disk: the other instance ends meanwhile
                list.prepend(opened);
                for (int k = 1; k <= list.size(); ++k)
                    store.WriteProfileString("Recent File List", QStringLiteral("File%1").arg(k), list[k - 1]);
                return 0;
            });
        };
        const QString a = QStringLiteral("/home/u/a%1.cur").arg(round), b = QStringLiteral("/home/u/b%1.cur").arg(round);
        const pid_t first = instance(a), second = instance(b);
        ::close(gate[0]);
        ::close(gate[1]);
        EXPECT_EQ(ExitCodeOf(first), 0);
        EXPECT_EQ(ExitCodeOf(second), 0);
        const QStringList written = entries(CProfileStore(m_app));
        EXPECT_TRUE(written.contains(a) && written.contains(b)) << written.join(" ").toStdString();
        EXPECT_TRUE(written.contains("/home/u/base.cur")) << written.join(" ").toStdString();
    }
    EXPECT_EQ(EntriesIn(m_dir.path()), 1u) << "nothing left beside it";
}

// Another instance holds the settings (stopped while it wrote them): the batch that reads the file
// as it is now waits once, its write is refused without a second wait and told once; later writes
// of this run do not wait again until the file is had, and then the next holder is waited for again.
TEST_F(ProfileStoreTest, AFileAnotherInstanceHoldsIsWaitedForOnce) {
    CProfileStore& app = GetAppProfile();
    CProfileStore& maker = GetMakerProfile();
    ASSERT_TRUE(app.WriteProfileInt("prefs", "Before", 1));
    ASSERT_TRUE(maker.WriteProfileInt("prefs", "Before", 1));
    QStringList waits, told;
    SetProfileHeldFileHook([&](const QString& file) { waits << file; });
    SetProfileWriteFailureHandler([&](const QString& file, const QString& cause) { told << file + ": " + cause; });
    // The other instance's hold, as it takes it.
    const auto hold = [&] {
        const int fd = ::open((m_dir / ".Orvanet.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(::flock(fd, LOCK_EX), 0);
        return fd;
    };
    const auto letGo = [&](int fd) {
        std::filesystem::remove(m_dir / ".Orvanet.ini.lock");
        ::close(fd);
    };
    int other = hold();
    {
        CProfileStore::Batch batch(app, maker);
        EXPECT_EQ(app.FileAsItIsNow(), nullptr) << "what the other instance holds is not known";
        EXPECT_NE(maker.FileAsItIsNow(), nullptr);
        app.WriteProfileInt("prefs", "Exit", 1);
        maker.WriteProfileString("folders", "LibrarianLocation", "/home/u/lib");
    }
    EXPECT_EQ(waits, QStringList{m_app});
    ASSERT_EQ(told.size(), 1) << told.join(" / ").toStdString();
    EXPECT_TRUE(told[0].endsWith("another instance of the program held it for more than 5 seconds")) << told[0].toStdString();
    EXPECT_TRUE(app.WriteFailed());
    EXPECT_FALSE(maker.WriteFailed());

    // The exit's later writes: refused at once, with the same words.
    const std::vector<uint8_t> asItWas = orvtest::ReadAll(m_dir / "Orvanet.ini");
    {
        CProfileStore::Batch batch(app);
        EXPECT_EQ(app.FileAsItIsNow(), nullptr);
        app.WriteProfileInt("prefs", "Later", 1);
    }
    EXPECT_TRUE(app.WriteFailed());
    EXPECT_FALSE(app.WriteProfileInt("prefs", "Later", 2));
    EXPECT_EQ(waits.size(), 1);
    EXPECT_EQ(told.size(), 3);
    EXPECT_TRUE(told.back().endsWith("more than 5 seconds")) << told.back().toStdString();
    EXPECT_EQ(orvtest::ReadAll(m_dir / "Orvanet.ini"), asItWas) << "the file as it was";

    letGo(other);
    EXPECT_TRUE(app.WriteProfileInt("prefs", "Later", 3));
    const CProfileStore written(m_app);
    EXPECT_EQ(written.GetProfileInt("prefs", "Exit", 0), 1);
    EXPECT_EQ(written.GetProfileInt("prefs", "Later", 0), 3);
    EXPECT_EQ(written.GetProfileInt("prefs", "Before", 0), 1);

    other = hold();
    EXPECT_FALSE(app.WriteProfileInt("prefs", "Later", 4));
    EXPECT_EQ(waits.size(), 2) << "waited for again once the file was had";
    letGo(other);
    SetProfileHeldFileHook({});
    SetProfileWriteFailureHandler({});
}

// Writes one right after the other, each changing one value to one of the same length, so that
// the file keeps its size: each write goes over the file as the one before left it.
TEST_F(ProfileStoreTest, WritesInQuickSuccessionEachGoOverTheLast) {
    CProfileStore& p = GetAppProfile();
    for (int round = 0; round < 200; ++round) {
        const int value = round % 2;
        ASSERT_TRUE(p.WriteProfileInt("quick", "A", value));
        ASSERT_TRUE(p.WriteProfileInt("quick", "B", value));
        const std::vector<uint8_t> bytes = orvtest::ReadAll(m_dir / "Orvanet.ini");
        const std::string expected = "[quick]\nA=" + std::to_string(value) + "\nB=" + std::to_string(value) + "\n";
        ASSERT_EQ(std::string(bytes.begin(), bytes.end()), expected) << "round " << round;
    }
}
