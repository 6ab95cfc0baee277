// Where the File Browser's Delete puts things, judged as the desktop's trash tools judge it: the
// trash never takes itself, a file reached through a link goes to the trash of the volume that
// really holds it, and a trash that cannot be made there is reported with its cause instead of
// being replaced by another volume's.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ExplorerViewFixtures.h"
#include "common/SmallDisk.h"
#include "util/Trash.h"

using namespace browsetest;

namespace {

// The entries the desktop's trash tools list ("trash-list") whose original path lies under
// `under`: the tool lists the trash of every mounted volume, those of tests running beside this
// one included. The records themselves when the tool is not installed.
std::vector<std::string> TrashListed(const fs::path& dataHome, const fs::path& under) {
    std::vector<std::string> listed;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("trash-list"));
    if (!tool.isEmpty()) {
        QProcess list;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(dataHome.string()));
        list.setProcessEnvironment(env);
        list.start(tool, {});
        EXPECT_TRUE(list.waitForFinished(orvtest::kEventWaitMs));
        for (const QByteArray& line : list.readAllStandardOutput().split('\n')) {
            // "2026-01-01 12:00:00 /path"
            const QByteArray trimmed = line.trimmed();
            const qsizetype at = trimmed.indexOf(" /");
            if (at < 0) continue;
            const std::string path = trimmed.mid(at + 1).toStdString();
            if (path.starts_with(under.string() + "/")) listed.push_back(path);
        }
        return listed;
    }
    const fs::path info = dataHome / "Trash" / "info";
    if (fs::is_directory(info))
        for (const auto& entry : fs::directory_iterator(info)) listed.push_back(entry.path().filename().string());
    return listed;
}

bool Contains(const std::vector<std::string>& listed, const std::string& path) {
    return std::find(listed.begin(), listed.end(), path) != listed.end();
}

// The top folder of the volume holding `path`.
fs::path VolumeTopOf(fs::path path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    const dev_t device = st.st_dev;
    while (path.has_parent_path() && path != path.root_path()) {
        struct stat up {};
        if (::stat(path.parent_path().c_str(), &up) != 0 || up.st_dev != device) break;
        path = path.parent_path();
    }
    return path;
}

// Fills the disk until it takes no more bytes.
void FillUp(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

struct ExplorerTrashPlaces : ExplorerFixture {
    fs::path data() const { return files / "data"; }
    fs::path trash() const { return data() / "Trash"; }

    // Shows `folder`, selects `names` and presses Delete; the texts of every window that asked
    // or said something, each answered Yes (or OK).
    QStringList DeleteThere(const fs::path& folder, const std::vector<std::string>& names) {
        g_settings.ActualDir.clear();
        g_settings.ActualPath = orv::ToQString(folder.string());
        OpenView open(folder.string());
        CExplorerListCtrl& list = *open.view.List();
        list.SelectRowsWhere([&](const CExplorerElement& e, bool) {
            return std::find(names.begin(), names.end(), e.m_strName) != names.end();
        });
        list.CurrentView()->setFocus();
        open.view.OnListFocused();
        ModalAnswers answers;
        QTest::keyClick(list.CurrentView(), Qt::Key_Delete);
        return answers.texts;
    }
};

}  // namespace

// The trash, its two folders and what lies in them are refused with words, and every earlier
// entry keeps its record: the desktop's tools still list all four.
TEST_F(ExplorerTrashPlaces, TheTrashNeverTakesItself) {
    TestTrash home(data());
    std::vector<std::string> originals;
    for (const char* name : {"one.cur", "two.cur", "three.png", "four.png"}) {
        orvtest::WriteText(files / name, name);
        ASSERT_EQ(MoveToTrash((files / name).string()), TrashResult::Trashed);
        originals.push_back((files / name).string());
    }
    std::sort(originals.begin(), originals.end());
    const auto refused = [](const fs::path& path) {
        return QString::fromStdString("'" + path.string() + "' is part of the Trash: it cannot be moved to the Trash.");
    };
    struct Case {
        fs::path folder;
        std::vector<std::string> names;
        std::vector<fs::path> refusedPaths;
    };
    for (const Case& c : {Case{trash(), {"info"}, {trash() / "info"}},
                          Case{trash(), {"files", "info"}, {trash() / "files", trash() / "info"}},
                          Case{trash() / "files", {"one.cur"}, {trash() / "files" / "one.cur"}},
                          Case{data(), {"Trash"}, {trash()}}}) {
        SCOPED_TRACE(c.folder.string() + " " + c.names.front());
        const QStringList texts = DeleteThere(c.folder, c.names);
        ASSERT_EQ(texts.size(), static_cast<qsizetype>(1 + c.refusedPaths.size())) << texts.join(" | ").toStdString();
        for (size_t i = 0; i < c.refusedPaths.size(); ++i) EXPECT_EQ(texts[1 + i], refused(c.refusedPaths[i]));
        std::vector<std::string> listed = TrashListed(data(), files.path());
        std::sort(listed.begin(), listed.end());
        if (!QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty()) EXPECT_EQ(listed, originals);
        else EXPECT_EQ(listed.size(), 4u);
        EXPECT_FALSE(fs::exists(trash() / "files" / "info"));
        EXPECT_FALSE(fs::exists(trash() / "files" / "files"));
    }
}

// A file reached through a link to a folder on another volume goes to that volume's trash, at its
// top, under the path the desktop's tools show; none appears among the user's folders.
TEST_F(ExplorerTrashPlaces, AFileThroughALinkGoesToTheTrashOfItsRealVolume) {
    const fs::path mount = files / "small";
    testdisk::SmallDisk disk(mount, 1024);
    if (!disk.mounted) GTEST_SKIP() << "needs a volume of its own (root)";
    TestTrash home(data());
    fs::create_directories(mount / "sub");
    orvtest::WriteAll(mount / "sub" / "viaLink.png", cursortest::EncodePng(8, 8, cursortest::PatternRgba(8, 8)));
    fs::create_directories(files / "t1");
    fs::create_directory_symlink(mount / "sub", files / "t1" / "tolink");

    const QStringList texts = DeleteThere(files / "t1" / "tolink", {"viaLink.png"});
    ASSERT_EQ(texts.size(), 1) << texts.join(" | ").toStdString();
    EXPECT_FALSE(fs::exists(mount / "sub" / "viaLink.png"));
    EXPECT_FALSE(fs::exists(mount / "sub" / ".Trash-0"));
    const fs::path volumeTrash = mount / (".Trash-" + std::to_string(::getuid()));
    EXPECT_TRUE(fs::exists(volumeTrash / "files" / "viaLink.png"));
    const auto record = orvtest::ReadAll(volumeTrash / "info" / "viaLink.png.trashinfo");
    EXPECT_NE(std::string(record.begin(), record.end()).find("\nPath=sub/viaLink.png\n"), std::string::npos);
    if (!QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty())
        EXPECT_TRUE(Contains(TrashListed(data(), files.path()), (mount / "sub" / "viaLink.png").string()));
}

// A volume too full for the trash's record: the question names the cause, and no empty trash
// folders stay behind on it. A home trash that cannot be made (a file where its parent should
// be) is reported with its cause; nothing goes to the trash at the top of the volume instead.
TEST_F(ExplorerTrashPlaces, ATrashThatCannotBeMadeIsReportedWithItsCause) {
    {
        const fs::path mount = files / "full";
        testdisk::SmallDisk disk(mount, 64);
        if (!disk.mounted) GTEST_SKIP() << "needs a volume of its own (root)";
        TestTrash home(data());
        orvtest::WriteAll(mount / "x.png", cursortest::EncodePng(8, 8, cursortest::PatternRgba(8, 8)));
        FillUp(mount / "filler");
        const QStringList texts = DeleteThere(mount, {"x.png"});
        ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
        EXPECT_EQ(texts[1], QString::fromStdString("The Trash is not available for '" + (mount / "x.png").string() +
                                                   "': No space left on device. Delete it for good?"));
        EXPECT_FALSE(fs::exists(mount / (".Trash-" + std::to_string(::getuid()))));
        EXPECT_FALSE(fs::exists(mount / "x.png")) << "deleted for good after Yes";
    }
    orvtest::WriteText(files / "plain", "a file where the data folder's parent should be");
    TestTrash home(files / "plain" / "data");
    orvtest::WriteText(files / "kept.png", "k");
    const fs::path top = VolumeTopOf(files.path());
    const fs::path topTrash = top / (".Trash-" + std::to_string(::getuid()));
    const QStringList texts = DeleteThere(files.path(), {"kept.png"});
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts[1], QString::fromStdString("The Trash is not available for '" + (files / "kept.png").string() +
                                               "': Not a directory. Delete it for good?"));
    EXPECT_FALSE(fs::exists(topTrash / "files" / "kept.png"));
    EXPECT_FALSE(fs::exists(topTrash / "info" / "kept.png.trashinfo"));
}

// A home trash kept as a link to a folder (with its "files" and "info") on the same volume is the
// trash the desktop's tools use: Delete puts the file there, and the tools list it. A link that
// leads nowhere is reported with its cause, the file staying.
TEST_F(ExplorerTrashPlaces, AHomeTrashThatIsALinkToAFolderIsUsed) {
    const fs::path kept = files / "kept-trash";
    fs::create_directories(kept / "files");
    fs::create_directories(kept / "info");
    fs::create_directories(data());
    fs::create_directory_symlink(kept, trash());
    TestTrash home(data());
    orvtest::WriteText(files / "k.bmp", "k");

    const QStringList texts = DeleteThere(files.path(), {"k.bmp"});
    ASSERT_EQ(texts.size(), 1) << "only the question whether to delete: " << texts.join(" | ").toStdString();
    EXPECT_FALSE(fs::exists(files / "k.bmp"));
    EXPECT_TRUE(fs::is_symlink(trash())) << "the link kept as the user made it";
    EXPECT_TRUE(fs::exists(kept / "files" / "k.bmp"));
    EXPECT_TRUE(fs::exists(kept / "info" / "k.bmp.trashinfo"));
    if (!QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty())
        EXPECT_TRUE(Contains(TrashListed(data(), files.path()), (files / "k.bmp").string()));

    fs::remove(trash());
    fs::create_directory_symlink(files / "nowhere", trash());
    orvtest::WriteText(files / "m.bmp", "m");
    const QStringList refused = DeleteThere(files.path(), {"m.bmp"});
    ASSERT_EQ(refused.size(), 2) << refused.join(" | ").toStdString();
    EXPECT_EQ(refused[1], QString::fromStdString("The Trash is not available for '" + (files / "m.bmp").string() +
                                                 "': No such file or directory. Delete it for good?"));
}
