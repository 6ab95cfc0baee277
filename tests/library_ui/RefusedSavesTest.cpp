// Saves that cannot happen leave the window modified and say why; Save All saves what holds the
// edit after the edit went into it; a folder the user may not write still takes a save of a file
// the user may write.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QTest>

#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LibraryUiTestSupport.h"
#include "common/SmallDiskMount.h"
#include "app/MainFrame.h"
#include "app/WindowArrangement.h"
#include "cursor/CurIcoFile.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "library/AnyFileCursors.h"
#include "library/CursorLibrary.h"
#include "library/ui/FileExeView.h"
#include "platform/QtConvert.h"

using namespace libuitest;

namespace {

constexpr int kInvertColors = 32849, kUndo = 57643;

// File operations of this thread are checked as the user "nobody" while it lives (root passes
// every permission; a changed file-system user drops root's file capabilities too).
struct FilesAsNobody {
    FilesAsNobody() {
        ::setfsgid(Nobody()->pw_gid);
        ::setfsuid(Nobody()->pw_uid);
    }
    ~FilesAsNobody() {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    static const passwd* Nobody() { return ::getpwnam("nobody"); }
};

class RefusedSavesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCursorEditorKinds();
        ASSERT_TRUE(box.StartQuiet());
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    }
    QMdiArea* Area() { return box.Frame().MdiArea(); }
    CCursorView* ActiveCursorView() {
        CMDIChildWnd* frame = ChildFramesInOrder(Area()).front();
        return dynamic_cast<CCursorView*>(frame->GetActiveView());
    }
    // A key typed where the focus is, the frame active.
    void Type(int key, Qt::KeyboardModifiers modifiers = {}) {
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &box.Frame(), static_cast<Qt::Key>(key), modifiers);
        QCoreApplication::processEvents();
    }
    // Enter on a row of a cursor list: its linked cursor window opens and takes the focus.
    CCursorView* OpenRow(CFileCulView& view, int row) {
        Area()->setActiveSubWindow(view.GetParentFrame());
        view.List().DeselectAll();
        view.List().SetSel(row, true);
        view.List().setFocus();
        QTest::keyClick(&view.List(), Qt::Key_Return);
        QCoreApplication::processEvents();
        CCursorView* cursor = ActiveCursorView();
        if (cursor) cursor->setFocus();
        return cursor;
    }
    QString CurFile(const std::string& name) {
        std::vector<uint8_t> bytes;
        const auto image = cursortest::MakeImage(32, 32, 32, 77);
        const std::vector<const CIconImage*> images{image.get()};
        EXPECT_TRUE(WriteCurToMemory(bytes, images));
        return box.File(name, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
    LibrarySandbox box;
};

}  // namespace

// A cursor of a program file whose item was replaced in the program window meanwhile: Ctrl+S
// says it cannot be saved there, and the edit, its Undo and the question at its close stay.
TEST_F(RefusedSavesTest, ACursorWhoseItemIsGoneStaysModified) {
    std::vector<std::unique_ptr<CIconGroup>> groups;
    groups.push_back(StaticGroup("a", 1));
    groups.push_back(StaticGroup("b", 2));
    const QString dll = apptest::Q(box.dir / "u1.dll");
    ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(dll), orv::GroupPointers(groups)).ok());
    CDocument* doc = box.app->OpenDocumentFile(dll);
    auto* program = doc ? dynamic_cast<CFileExeView*>(doc->GetFirstView()) : nullptr;
    ASSERT_NE(program, nullptr);
    CCursorView* cursor = OpenRow(*program, 1);
    ASSERT_TRUE(cursor && cursor->IsEditingItemOf(program, program->List().GetGroup(1)->m_nId));
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kInvertColors));
    ASSERT_TRUE(cursor->GetDoc()->IsModified());

    // The item leaves the program's list under the window (Replace Cursor settles the window
    // first, so the list is changed here as nothing the user does changes it).
    program->List().DeleteItem(1);

    Area()->setActiveSubWindow(cursor->GetParentFrame());
    cursor->setFocus();
    box.prompts.messages.clear();
    Type(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages.front().contains("no longer in the program file"))
        << box.prompts.messages.front().toStdString();
    EXPECT_TRUE(cursor->GetDoc()->IsModified());
    EXPECT_TRUE(apptest::MenuItemState(box.Frame(), kUndo).second) << "the edit can still be undone";

    box.prompts.asked.clear();
    box.prompts.saveAnswer = kIdCancel;
    Type(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(box.prompts.asked.filter("save:").size(), 1) << box.prompts.asked.join(", ").toStdString();
    ASSERT_EQ(ActiveCursorView(), cursor) << "Cancel keeps the window";
    cursor->GetDoc()->SetModifiedFlag(false);
    program->GetDocument()->SetModifiedFlag(false);
}

// Ctrl+Shift+S with an edited cursor window of a library window: the cursor goes into the
// library, and the library is written.
TEST_F(RefusedSavesTest, SaveAllSavesTheLibraryAfterItsCursorWindow) {
    std::vector<std::unique_ptr<CIconGroup>> groups;
    groups.push_back(StaticGroup("a", 1));
    groups.push_back(StaticGroup("b", 2));
    const QString path = box.Library("lib.cul", groups);
    CFileCulView* library = box.Open(path);
    ASSERT_NE(library, nullptr);
    const QByteArray before = FileBytes(path);
    CCursorView* cursor = OpenRow(*library, 1);
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kInvertColors));
    Type(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(cursor->GetDoc()->IsModified());
    EXPECT_FALSE(library->GetDocument()->IsModified());
    EXPECT_NE(FileBytes(path), before);
    IconGroupArray read;
    LoadCursorsFromFile(read, orv::QStringToPath(path));
    ASSERT_EQ(read.size(), 2u);
    const auto block = [](const CIconGroup& g) {
        const PackedDib& dib = g.GetImage(0)->m_hResource;
        return QByteArray(reinterpret_cast<const char*>(dib.Data()), static_cast<qsizetype>(dib.Size()));
    };
    EXPECT_EQ(block(*read[1]), block(*library->List().GetGroup(1))) << "the edited cursor is in the file";
    EXPECT_NE(block(*read[1]), block(*groups[1]));
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
}

// A folder of root's that takes no new file (mode 555) holding files of the user: every kind of
// document saves in place, by Ctrl+S and by Save All; a file of root's there, which the user may
// not write, is read-only to the user: Ctrl+S asks for another name, and one in that folder is
// refused with a message that says why.
TEST_F(RefusedSavesTest, AFolderTheUserMayNotWrite) {
    const passwd* nobody = FilesAsNobody::Nobody();
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
    const std::filesystem::path folder = box.dir / "shared";
    std::filesystem::create_directory(folder);
    {
        std::vector<std::unique_ptr<CIconGroup>> groups;
        groups.push_back(StaticGroup("a", 1));
        groups.push_back(StaticGroup("b", 2));
        groups.push_back(StaticGroup("c", 3));
        ASSERT_TRUE(WriteLibrary(apptest::Q(folder / "w.cul"), groups));
        QFile::copy(CurFile("w.cur"), apptest::Q(folder / "w.cur"));
        QFile::copy(CurFile("w.cur"), apptest::Q(folder / "theirs.cur"));
        QFile::copy(apptest::Q(folder / "w.cul"), apptest::Q(folder / "theirs.cul"));
        QImage picture(24, 24, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(apptest::Q(folder / "w.bmp"), "BMP"));
    }
    // The user's own files, and the program's private temporary folder, as the user has them.
    for (const char* name : {"w.cul", "w.cur", "w.bmp"})
        ASSERT_EQ(::chown((folder / name).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chown((box.dir / "tmp").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    box.GiveSavesFolderTo(nobody->pw_uid, nobody->pw_gid);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

    struct Case {
        const char* name;
        bool saveAll;
        bool saved;
        const char* cause;
    } const cases[] = {
        {"w.cur", false, true, nullptr}, {"w.bmp", false, true, nullptr}, {"w.cul", false, true, nullptr},
        {"w.cur", true, true, nullptr},  {"w.bmp", true, true, nullptr},  {"w.cul", true, true, nullptr},
        {"theirs.cur", false, false, "Permission denied."},
        {"theirs.cul", false, false, "Permission denied."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.saveAll ? " Save All" : " Ctrl+S"));
        const QString path = apptest::Q(folder / c.name);
        const QByteArray before = FileBytes(path);
        CDocument* doc = box.app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        QCoreApplication::processEvents();
        if (auto* library = dynamic_cast<CFileCulView*>(doc->GetFirstView())) {
            library->List().DeselectAll();
            library->List().SetSel(0, true);
            library->List().setFocus();
            box.libPrompts.removeAnswer = true;
            Type(Qt::Key_Delete);
        } else {
            doc->GetFirstView()->setFocus();
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kInvertColors));
        }
        ASSERT_TRUE(doc->IsModified());
        box.prompts.messages.clear();
        box.prompts.messageFlags.clear();
        box.prompts.asked.clear();
        box.libPrompts.asked.clear();
        const QString otherName = apptest::Q(folder / ("new-" + std::string(c.name)));
        box.prompts.saveAsAnswer = otherName;
        box.libPrompts.saveNames = {otherName};
        {
            FilesAsNobody asNobody;
            Type(Qt::Key_S, c.saveAll ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        }
        box.prompts.saveAsAnswer.clear();
        box.libPrompts.saveNames.clear();
        EXPECT_EQ(doc->IsModified(), !c.saved);
        EXPECT_EQ(FileBytes(path) != before, c.saved);
        const QStringList namesAsked = box.prompts.asked.filter("saveas:") + box.libPrompts.asked.filter("save:");
        EXPECT_EQ(namesAsked.size(), c.saved ? 0 : 1) << "a read-only file asks for a name: " << namesAsked.join("|").toStdString();
        EXPECT_FALSE(QFileInfo::exists(otherName));
        if (c.cause) {
            ASSERT_EQ(box.prompts.messages.size(), 1);
            EXPECT_TRUE(box.prompts.messages.front().endsWith(c.cause)) << box.prompts.messages.front().toStdString();
            // A library that could not be written is an error, not a warning.
            if (path.endsWith(".cul")) EXPECT_EQ(box.prompts.messageFlags.front() & MB_ICONMASK, MB_ICONSTOP);
        } else {
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
        }
        struct stat st {};
        ASSERT_EQ(::stat((folder / c.name).c_str(), &st), 0);
        if (c.saved) EXPECT_EQ(st.st_uid, nobody->pw_uid) << "the user's own file, written in place";
        doc->SetModifiedFlag(false);
        doc->OnCloseDocument();
        apptest::FlushDeletes();
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
}

// A cursor file the user may not read: Ctrl+O says so and why, instead of calling it no cursor.
TEST_F(RefusedSavesTest, AFileTheUserMayNotReadSaysWhy) {
    struct OpenPrompts : apptest::ScriptedPrompts {
        QStringList answer;
        QStringList OpenDocuments(const QString&, const QString&, const QString&, int&) override { return answer; }
    } prompts;
    ASSERT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
    const QString path = CurFile("locked.cur");
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0), 0);
    prompts.answer = {path};
    SetPrompts(&prompts);
    {
        FilesAsNobody asNobody;
        Type(Qt::Key_O, Qt::ControlModifier);
    }
    SetPrompts(&box.prompts);
    EXPECT_EQ(box.prompts.messages, QStringList{"Unable to read the file \"" + path + "\".\n\nPermission denied."});
    EXPECT_TRUE(box.DocsAt(kTplStaticCursor).empty());
}

// A library on a volume that takes no write: Ctrl+S and the close's Yes go through one door,
// which asks for another name (cancelled here) instead of writing or failing; the file stays and
// the window keeps its changes.
TEST_F(RefusedSavesTest, AReadOnlyLibraryAsksForANameAtEveryDoor) {
    const std::filesystem::path volume = box.dir / "ro";
    testdisk::SmallDisk disk(volume, 1024);
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs can be mounted here";
    ASSERT_TRUE(WriteLibrary(apptest::Q(volume / "w.cul"), Named({"a", "b"})));
    ASSERT_TRUE(disk.ReadOnly());
    const QString path = apptest::Q(volume / "w.cul");
    const QByteArray before = FileBytes(path);
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "Ctrl+F4, Yes" : "Ctrl+S");
        CDocument* doc = box.app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        QCoreApplication::processEvents();
        auto* library = dynamic_cast<CFileCulView*>(doc->GetFirstView());
        ASSERT_NE(library, nullptr);
        library->List().DeselectAll();
        library->List().SetSel(0, true);
        library->List().setFocus();
        box.libPrompts.removeAnswer = true;
        Type(Qt::Key_Delete);
        ASSERT_TRUE(doc->IsModified());
        box.libPrompts.asked.clear();
        box.prompts.messages.clear();
        box.prompts.saveAnswer = kIdYes;
        Type(close ? Qt::Key_F4 : Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(box.libPrompts.asked.filter("save:").size(), 1) << box.libPrompts.asked.join("|").toStdString();
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
        EXPECT_EQ(FileBytes(path), before);
        ASSERT_EQ(ChildFramesInOrder(Area()).size(), 1u) << "the window closed";
        EXPECT_TRUE(doc->IsModified());
        doc->SetModifiedFlag(false);
        doc->OnCloseDocument();
        apptest::FlushDeletes();
    }
}
