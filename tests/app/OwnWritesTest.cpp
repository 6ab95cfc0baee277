// The program's own writes leave the stamps of the windows that hold the file true: a save in
// place that a full disk cuts short puts the old content back as it was, and the next save of
// the same window, once there is room, neither asks about another program's change nor refuses.
// (A library's writes through its cursor windows and the librarian: tests/librarian.)
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QTest>

#include "CursorFileBytes.h"
#include "EditorKinds.h"
#include "library_ui/LibraryUiTestSupport.h"
#include "cursor/CurIcoFile.h"
#include "cursor/ui/CursorDoc.h"
#include "library/ModuleCursors.h"
#include "library/ui/FileCulView.h"
#include "library/ui/FileExeView.h"
#include "platform/FilesAsNobody.h"
#include "util/TempFiles.h"

using namespace libuitest;

namespace {

// A small disk of its own (a tmpfs), so that a save can run out of room; gone with the object.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& where, int kilobytes) : m_path(where) {
        std::filesystem::create_directories(where);
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
        mounted = ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) ::umount2(m_path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted = false;

private:
    std::filesystem::path m_path;
};

struct Stamp {
    QByteArray bytes;
    timespec modified{};
    bool operator==(const Stamp& o) const {
        return bytes == o.bytes && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

Stamp StampOf(const QString& path) {
    Stamp s;
    s.bytes = FileBytes(path);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) s.modified = st.st_mtim;
    return s;
}

}  // namespace

// For each kind of window: the file sits in a folder the user may not add files to, on a disk
// with too little room for the grown file; Ctrl+S fails and says why, and the file keeps its
// bytes and its time. With room again, Ctrl+S saves without a question about another program's
// change and without a refusal.
TEST(OwnWrites, ASaveCutShortLeavesTheWindowFreeToSaveAgain) {
    const apptest::EditorKinds kinds;
    LibrarySandbox box;
    ASSERT_TRUE(box.StartQuiet());
    const std::filesystem::path small = box.dir / "small";
    SmallDisk disk(small, 1024);
    if (!disk.mounted) GTEST_SKIP() << "no small disk can be mounted here";
    const passwd* pw = ::getpwnam("nobody");
    ASSERT_NE(pw, nullptr);
    ASSERT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
    // The user's own temporary folder, where a library is built before it replaces the file.
    const std::string temp = GetTempFolderPath();
    ASSERT_FALSE(temp.empty());
    ASSERT_EQ(::chown(temp.c_str(), pw->pw_uid, pw->pw_gid), 0);
    box.libPrompts.modifyAnswer = kIdYes;
    CMainFrame& frame = box.Frame();
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

    struct Case {
        const char* name;
        std::function<QByteArray()> content;      // the file as it is read
        std::function<void(CDocument&)> grow;     // an edit that makes the file larger
    } const cases[] = {
        {"arrow.cur", [] { return apptest::CursorFileBytes({32}, 1); },
         [](CDocument& doc) {
             auto& cursor = dynamic_cast<CCursorDoc&>(doc);
             cursor.m_arrImages.push_back(std::make_unique<CCursorObject>(32, 256, 256, false, true));
             cursor.SetModifiedFlag(true);
         }},
        {"busy.ani", [] { return apptest::AppSandbox::CursorBytes(true); },
         [](CDocument& doc) {
             auto& cursor = dynamic_cast<CCursorDoc&>(doc);
             cursor.m_arrImages.push_back(std::make_unique<CCursorObject>(32, 256, 256, false, true));
             cursor.SetModifiedFlag(true);
         }},
        {"arrows.cul",
         [&] {
             std::vector<std::unique_ptr<CIconGroup>> groups;
             groups.push_back(StaticGroup("a", 1));
             return FileBytes(box.Library("made.cul", groups));
         },
         [&](CDocument& doc) {
             auto* view = dynamic_cast<CFileCulView*>(doc.GetFirstView());
             ASSERT_NE(view, nullptr);
             view->AddCursor(*StaticGroup("big", 2, 256), nullptr);
             view->SetModified(true);
         }},
        {"tools.dll",
         [&] {
             std::vector<std::unique_ptr<CIconGroup>> groups;
             groups.push_back(StaticGroup("a", 1));
             const QString made = apptest::Q(box.dir / "made.dll");
             orv::WriteCursorLibraryDll(orv::QStringToPath(made), orv::GroupPointers(groups));
             return FileBytes(made) + QByteArray("TRAILING");  // data after the image: a program file
         },
         [&](CDocument& doc) {
             auto* view = dynamic_cast<CFileExeView*>(doc.GetFirstView());
             ASSERT_NE(view, nullptr);
             EXPECT_TRUE(view->onCommand(33405));  // full mode: any cursor replaces it
             view->List().DeselectAll();
             view->List().SetSel(0, true);
             ASSERT_TRUE(view->ReplaceCursorFromFile(box.File("big.cur", apptest::CursorFileBytes({256, 32}, 7))));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = apptest::Q(small / c.name);
        const QByteArray content = c.content();
        ASSERT_FALSE(content.isEmpty());
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid), 0);
        CDocument* doc = box.app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        c.grow(*doc);
        ASSERT_TRUE(doc->IsModified());
        // The rest of the disk is taken but for a little: the old file fits, the grown one not.
        const QString filler = apptest::Q(small / "filler");
        {
            QFile f(filler);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1024 * 1024 - 32 * 1024 - ((content.size() + 4095) / 4096) * 4096, 'f'));
        }
        ASSERT_EQ(::chmod(small.c_str(), 0555), 0);
        const Stamp before = StampOf(path);
        box.prompts.messages.clear();
        doc->GetFirstView()->setFocus();
        QWidget* focus = QApplication::focusWidget();
        {
            FilesAsNobody nobody;
            QTest::keyClick(focus ? focus : static_cast<QWidget*>(&frame), Qt::Key_S, Qt::ControlModifier);
        }
        EXPECT_TRUE(doc->IsModified()) << "the save failed";
        EXPECT_FALSE(box.prompts.messages.isEmpty()) << "and said so";
        EXPECT_TRUE(StampOf(path) == before) << "the file is as it was, time and all";

        // Room again: the next save asks nothing about another program and is not refused.
        ASSERT_TRUE(QFile::remove(filler));
        box.prompts.messages.clear();
        focus = QApplication::focusWidget();
        {
            FilesAsNobody nobody;
            QTest::keyClick(focus ? focus : static_cast<QWidget*>(&frame), Qt::Key_S, Qt::ControlModifier);
        }
        EXPECT_FALSE(doc->IsModified()) << box.prompts.messages.join(" | ").toStdString();
        EXPECT_TRUE(box.prompts.messages.filter(QStringLiteral("another program")).isEmpty())
            << box.prompts.messages.join(" | ").toStdString();
        EXPECT_GT(FileBytes(path).size(), content.size());
        ASSERT_EQ(::chmod(small.c_str(), 0755), 0);
        doc->SetModifiedFlag(false);
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
        ASSERT_TRUE(QFile::remove(path)) << "the next case has the disk to itself";
    }
}
