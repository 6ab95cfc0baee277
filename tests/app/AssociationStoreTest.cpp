// File associations in a private desktop (XDG) home: reading the current association, writing
// the program's and the prior one back, the start-up check and repair, and what the desktop's own
// tool then reports.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "AppTestSupport.h"
#include "desktop/AssociationStore.h"
#include "desktop/MimeApps.h"
#include "platform/QtConvert.h"
#include "common/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Each test works on a real home made of files under one temporary directory. Viewer starts out as
// the default for image/png, so there is a prior association to read, replace and bring back.
// Nothing is cached in the fixture: Store() and Load() build new objects on each call, so a second
// Load() shows what earlier steps left on disk.
class Associations : public ::testing::Test {
protected:
    void SetUp() override {
        // The space in the folder name matters: the repair test expects the path in double quotes
        // on the Exec line. Store() and Load() both use this member, so it must be set before
        // either runs.
        program = dir / "Orvanet App" / "Orvanet";
        MakeProgram(program);
        MakeProgram(dir / "bin" / "viewer");
        fs::create_directories(data / "applications");
        // The unnamed stream is closed at the end of the statement, so the entry is complete on
        // disk before a test reads it. The open command comes from the main group and the edit
        // command from the Edit action.
        std::ofstream(data / "applications" / "viewer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" << (dir / "bin" / "viewer").string()
            << " %f\nMimeType=image/png;\nActions=Edit;\n\n[Desktop Action Edit]\nName=Edit\nExec="
            << (dir / "bin" / "viewer").string() << " --edit %f\n";
        fs::create_directories(config);
        std::ofstream(config / "mimeapps.list") << "# mine\n[Default Applications]\nimage/png=viewer.desktop;\n";
    }
    static void MakeProgram(const fs::path& p) {
        fs::create_directories(p.parent_path());
        // The file must exist before its permissions can be set; owner_all includes the execute
        // bit.
        std::ofstream(p) << "#!/bin/sh\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    // The "none" directory is not created by the fixture. DesktopDefault() gets the same path, so
    // the store and the desktop's tool are asked about the same home.
    CAssociationStore Store() const {
        return CAssociationStore(Q(config), Q(data), {Q(dir / "none")}, Q(program));
    }
    // One store serves both callbacks, which hold it by reference, so it has to live until the
    // load returns.
    std::vector<CMediaType> Load() const {
        const CAssociationStore store = Store();
        return LoadMediaTypes(dir / "MediaFiles.vtd", program.string(), [&](CMediaType& t) { store.ReadAssociation(t); },
                              [&](CMediaType& t) { store.ProgramAssociation(t); });
    }
    // Returns a reference into the caller's list, so edits reach the list itself; it is valid only
    // while the vector lives and is not resized. An unknown kind throws, which ends the test as a
    // failure.
    static CMediaType& Kind(std::vector<CMediaType>& list, int kind) {
        for (CMediaType& t : list)
            if (t.m_nFileKind == kind) return t;
        throw std::runtime_error("no such kind");
    }
    QString DesktopDefault(const QString& mime) const { return apptest::DesktopDefaultIn(config, data, dir / "none", mime); }
    static QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

    orvtest::TempDir dir;
    // Members are initialised in declaration order, so dir must stay above the paths built from
    // it.
    fs::path config = dir / "config", data = dir / "data", program;
};

}  // namespace

TEST_F(Associations, CheckFailsOnAFreshHomeRepairFixesItAndTheNextCheckPasses) {
    std::vector<CMediaType> list = Load();
    ASSERT_EQ(list.size(), 20u);
    EXPECT_FALSE(CheckCursorAssociations(list, true, true, true));
    EXPECT_TRUE(CheckCursorAssociations(list, false, false, false)) << "only the types whose setting is on";
    EXPECT_EQ(Kind(list, 4).m_strAppProgId, kOrvanetDesktopId);

    // An empty result means that no write failed. The lines below then ask the desktop and read
    // the files, not the list in memory.
    EXPECT_TRUE(RepairCursorAssociations(list, Store(), true, true, true).empty());
    EXPECT_EQ(DesktopDefault("image/x-win-bitmap"), kOrvanetDesktopId);
    EXPECT_EQ(DesktopDefault("application/x-navi-animation"), kOrvanetDesktopId);
    QFile entry(Store().OwnEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains("Exec=\"" + Q(program) + "\" %F\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("application/x-vantrel-cursor-library")) << text.toStdString();
    EXPECT_TRUE(fs::exists(data / "mime" / "packages" / "vantrel-orvanet.xml"));

    // A fresh load is needed here: the old list would not prove that the repair reached the disk.
    std::vector<CMediaType> again = Load();
    EXPECT_TRUE(CheckCursorAssociations(again, true, true, true)) << "the next start is silent";
    EXPECT_EQ(DesktopDefault("image/png"), "viewer.desktop") << "other types untouched";
}

TEST_F(Associations, ThePriorAssociationComesBack) {
    std::vector<CMediaType> list = Load();
    CMediaType& png = Kind(list, 15);
    EXPECT_EQ(png.m_strProgId, "viewer.desktop");
    EXPECT_EQ(png.m_strOpenCommand, (dir / "bin" / "viewer").string() + " %f");
    EXPECT_EQ(png.m_strEditCommand, (dir / "bin" / "viewer").string() + " --edit %f");
    EXPECT_EQ(png.m_strOldProgId, "viewer.desktop");

    // This changes only the object; WriteAssociation() is what carries it to disk, hence the pair
    // of calls in each direction.
    png.AssociateWithProgram();
    ASSERT_TRUE(Store().WriteAssociation(png));
    EXPECT_EQ(DesktopDefault("image/png"), kOrvanetDesktopId);
    png.RestorePriorAssociation();
    ASSERT_TRUE(Store().WriteAssociation(png));
    EXPECT_EQ(DesktopDefault("image/png"), "viewer.desktop");

    std::ifstream in(config / "mimeapps.list");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("# mine\n", 0), 0u) << "the user's lines stay";
}

TEST_F(Associations, ATypeWithoutProgIdOnlyLosesItsDefault) {
    std::vector<CMediaType> list = Load();
    CMediaType& png = Kind(list, 15);
    // With no id to write, only the line image/png=viewer.desktop; goes, while the comment and
    // group header stay.
    png.m_strProgId.clear();
    ASSERT_TRUE(Store().WriteAssociation(png));
    std::ifstream in(config / "mimeapps.list");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "# mine\n[Default Applications]\n");
    EXPECT_FALSE(fs::exists(data / "applications" / kOrvanetDesktopId)) << "nothing of the program's written";
}

// Entries written on a disk that takes only part of them (a file-size limit here): the write
// fails, and no entry, whole or cut, is left for the desktop to read.
TEST_F(Associations, EntriesTheDiskTakesOnlyInPartAreNotKept) {
    struct Case {
        const char* name;
        int kind;
        bool own;  // the program's own association, else the user's own command
    };
    const Case cases[] = {{"cursor", 4, true}, {"cursor library", 23, true}, {"own command", 15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CMediaType> list = Load();
        CMediaType& t = Kind(list, c.kind);
        if (c.own) t.AssociateWithProgram();
        else t.m_strOpenCommand = (dir / "bin" / "viewer").string() + " --own %f";
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default this signal kills the process when a write passes the limit; ignored, the
        // write fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Only the soft limit is lowered, so it can be raised again without privileges. Up to 40
        // bytes of a file still get through, which gives the partly written case.
        small.rlim_cur = 40;  // less than any entry
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The limit holds for the whole process, so just this call runs under it. The result is
        // kept and checked after the limit is restored, because test output going to a file could
        // be cut too.
        const bool written = Store().WriteAssociation(t);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, SIG_DFL);
        EXPECT_FALSE(written);
        std::vector<std::string> entries;
        // The desktop's cache file may appear here and is no entry. Any other leftover, even under
        // a temporary name, breaks the exact comparison below.
        for (const auto& e : fs::directory_iterator(data / "applications"))
            if (e.path().filename() != "mimeinfo.cache") entries.push_back(e.path().filename().string());
        EXPECT_EQ(entries, std::vector<std::string>{"viewer.desktop"});
        EXPECT_FALSE(fs::exists(data / "mime" / "packages" / "vantrel-orvanet.xml")) << "nor the cursor library's type";
    }
}

// The program's own entry cannot be written (a folder bears its name): the repair says why and
// the desktop's list is left as it was, naming no entry that is not there.
TEST_F(Associations, NothingIsWrittenWhenTheOwnEntryCannotBe) {
    std::ofstream(config / "mimeapps.list", std::ios::trunc) << "[Default Applications]\nimage/x-win-bitmap=viewer.desktop;\n";
    const std::vector<uint8_t> before = orvtest::ReadAll(config / "mimeapps.list");
    // Opening a directory for writing fails even for root, which a read-only permission would not
    // ensure. The system's text for that error is what the cause must contain.
    fs::create_directories(orv::QStringToPath(Store().OwnEntryPath()));
    std::vector<CMediaType> list = Load();
    const std::vector<AssociationFailure> failures = RepairCursorAssociations(list, Store(), true, true, true);
    // This has to stop the test, since front() on an empty vector is undefined.
    ASSERT_FALSE(failures.empty());
    EXPECT_EQ(failures.front().file, Store().OwnEntryPath());
    EXPECT_TRUE(failures.front().cause.contains("Is a directory")) << failures.front().cause.toStdString();
    EXPECT_EQ(orvtest::ReadAll(config / "mimeapps.list"), before);
}
