// A file another program wrote or replaced while its window held unsaved changes: Ctrl+S asks
// before writing over it, in every kind of document (No leaves the file and the modified mark,
// Yes writes; its own write is no change). A program file, whose save rewrites the resources it
// read, is never written into another file: it says so, as it says that the file is gone. A
// program file of which nothing reads says it is damaged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

#include "LibraryUiTestSupport.h"
#include "common/TestSupport.h"
#include "app/MainFrame.h"
#include "app/WindowArrangement.h"
#include "editor/CursorEditorKinds.h"
#include "imagedoc/core/ImageObject.h"
#include "library/ui/FileExeDoc.h"
#include "library/ui/FileExeView.h"
#include "platform/CommandIds.h"
#include "platform/MDIChildWnd.h"
#include "platform/ProfileStore.h"
#include "platform/View.h"
#include "ui/MessageBox.h"
#include "ui/RealMessageBox.h"
#include "ui/WinStyles.h"

using namespace libuitest;

namespace {

// The program's own message boxes, in place of the recording prompts.
struct RealMessages : apptest::ScriptedPrompts {
    int Message(const QString& text, uint32_t flags) override { return CAppPrompts::Message(text, flags); }
};

class ChangedOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCursorEditorKinds();
        SetPrompts(&messages);
        SetMessageBoxHook({});
        ASSERT_TRUE(box.StartQuiet());
        box.Frame().resize(1000, 760);
        box.Frame().show();
        // The in-place warning of program files is not what these tests are about.
        GetAppProfile().WriteProfileInt("specs", "WarnOverwriteProgram", 0);
    }
    void TearDown() override {
        SetMessageBoxHook({});
        box.Stop();
        SetPrompts(&box.prompts);
    }
    // Ctrl+S typed where the focus is in the document's window, the window in front.
    void PressCtrlS(CDocument* doc) {
        CMDIChildWnd* frame = doc->GetFirstView()->GetParentFrame();
        box.Frame().MdiArea()->setActiveSubWindow(frame);
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !frame->isAncestorOf(focus)) {
            doc->GetFirstView()->setFocus();
            focus = QApplication::focusWidget();
        }
        ASSERT_TRUE(focus && frame->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    // Ctrl+S with the message box that comes answered by a key; what it said.
    uitest::SeenBox SaveAnswering(CDocument* doc, int key) {
        uitest::SeenBox seen;
        uitest::AnswerNextMessageBox(key, &seen);
        PressCtrlS(doc);
        uitest::WaitFor([&] { return seen.shown; });
        QCoreApplication::processEvents();
        return seen;
    }
    // Another program writes the file anew (same file, other bytes and size).
    static QByteArray WriteOutside(const QString& path) {
        const QByteArray bytes = FileBytes(path) + QByteArray("written by another program");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return bytes;
    }
    QString Picture(const std::string& name) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString path = apptest::Q(box.dir / name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }
    QString Project(const std::string& name) {
        ImageObjectFile project;
        project.width = project.height = 8;
        auto image = std::make_unique<CLayeredImage>();
        image->AddLayer(0, nullptr, 8, 8);
        project.images.push_back(std::move(image));
        const auto bytes = WriteImageObject(project);
        EXPECT_TRUE(bytes);
        return box.File(name, QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
    }
    QString Program(const std::string& name) {
        const QString path = apptest::Q(box.dir / name);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(path), orv::GroupPointers(Named({"a", "b"}))).ok());
        return path;
    }
    // A program window with its first cursor changed, as Replace Cursor changes it.
    CFileExeDoc* OpenChangedProgram(const QString& path) {
        auto* doc = dynamic_cast<CFileExeDoc*>(box.app->OpenDocumentFile(path));
        auto* view = doc ? doc->GetView() : nullptr;
        if (!view) return nullptr;
        view->List().GetGroup(0)->m_bModified = true;
        doc->SetModifiedFlag(true);
        return doc;
    }

    LibrarySandbox box;
    RealMessages messages;
};

}  // namespace

TEST_F(ChangedOnDisk, EveryKindAsksBeforeWritingOverAFileAnotherProgramChanged) {
    struct Case {
        const char* kind;
        std::function<QString()> make;
    };
    const Case cases[] = {
        {"cursor", [&] { return box.CursorFile("arrow.cur"); }},
        {"animated cursor", [&] { return box.CursorFile("busy.ani"); }},
        {"image", [&] { return Picture("pic.png"); }},
        {"image project", [&] { return Project("project.vio"); }},
        {"library", [&] { return box.Library("lib.cul", Named({"a", "b"})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString path = c.make();
        CDocument* doc = box.app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag(true);
        const QByteArray outside = WriteOutside(path);

        const uitest::SeenBox no = SaveAnswering(doc, Qt::Key_N);
        ASSERT_TRUE(no.shown) << "Ctrl+S asks";
        EXPECT_TRUE(no.text.contains(path)) << no.text.toStdString();
        EXPECT_TRUE(no.text.contains("changed by another program")) << no.text.toStdString();
        EXPECT_EQ(no.buttons.size(), 2);
        EXPECT_EQ(no.defaultButton, "&No");
        EXPECT_EQ(FileBytes(path), outside) << "No leaves the other program's file";
        EXPECT_TRUE(doc->IsModified()) << "No leaves the window modified";

        const uitest::SeenBox yes = SaveAnswering(doc, Qt::Key_Y);
        ASSERT_TRUE(yes.shown) << "asked again: nothing was written";
        EXPECT_NE(FileBytes(path), outside) << "Yes writes";
        EXPECT_FALSE(doc->IsModified());

        // The program's own write is no change: the next save asks nothing.
        QStringList asked;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
            asked << text;
            return IDNO;
        });
        doc->SetModifiedFlag(true);
        PressCtrlS(doc);
        SetMessageBoxHook({});
        EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
        EXPECT_FALSE(doc->IsModified());
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
    }
}

// A file another program only touched (a new time, the same bytes) is not changed: Ctrl+S in its
// window asks nothing and writes, for a library and a program file edited in a linked cursor
// window, a cursor and a picture. A real change of the same size still asks (the library, cursor
// and picture) or refuses with its reason (the program file), and leaves the other program's file.
TEST_F(ChangedOnDisk, TouchedFileIsNoChangeButOtherBytesAre) {
    struct Case {
        const char* kind;
        std::function<QString()> make;
        bool container;
    };
    const Case cases[] = {
        {"library", [&] { return box.Library("touched.cul", Named({"a", "b"})); }, true},
        {"program file", [&] { return Program("touched.dll"); }, true},
        {"cursor", [&] { return box.CursorFile("touched.cur"); }, false},
        {"picture", [&] { return Picture("touched.png"); }, false},
    };
    // Image > Invert Colors in the window; a container's cursor is edited in its linked cursor
    // window (Enter in the list), whose Ctrl+S writes it back into the container.
    const auto edit = [&](CDocument* doc, bool container) {
        CMDIChildWnd* frame = doc->GetFirstView()->GetParentFrame();
        box.Frame().MdiArea()->setActiveSubWindow(frame);
        if (!container) {
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));
            return;
        }
        auto* view = dynamic_cast<CFileCulView*>(doc->GetFirstView());
        ASSERT_NE(view, nullptr);
        view->List().DeselectAll();
        view->List().SetSel(0, true);
        view->List().setFocus();
        QTest::keyClick(&view->List(), Qt::Key_Return);
        QCoreApplication::processEvents();
        CView* cursorView = ChildFramesInOrder(box.Frame().MdiArea()).front()->GetActiveView();
        ASSERT_NE(cursorView->GetDocument(), doc) << "a cursor window is in front";
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));
        PressCtrlS(cursorView->GetDocument());
        box.Frame().MdiArea()->setActiveSubWindow(frame);
    };
    const auto touch = [](const QString& path) {
        const timespec times[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString path = c.make();
        CDocument* doc = box.app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        edit(doc, c.container);
        ASSERT_TRUE(doc->IsModified());

        const QByteArray read = FileBytes(path);
        touch(path);
        ASSERT_EQ(FileBytes(path), read);
        QStringList asked;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
            asked << text;
            return IDNO;
        });
        PressCtrlS(doc);
        EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
        EXPECT_FALSE(doc->IsModified()) << "saved";
        EXPECT_NE(FileBytes(path), read) << "the edit is in the file";

        // Written by another program after the save: same size, other bytes, an old time.
        QByteArray other = FileBytes(path);
        other[other.size() - 1] = char(other[other.size() - 1] ^ 0x5A);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(other.size() - 1));
            ASSERT_EQ(f.write(other.right(1)), 1);
        }
        touch(path);
        edit(doc, c.container);
        ASSERT_TRUE(doc->IsModified());
        asked.clear();
        PressCtrlS(doc);
        SetMessageBoxHook({});
        ASSERT_FALSE(asked.isEmpty()) << "another program's change is told";
        EXPECT_TRUE(asked.join('\n').contains("changed by another program")) << asked.join('\n').toStdString();
        EXPECT_EQ(FileBytes(path), other) << "the other program's file stays";
        EXPECT_TRUE(doc->IsModified());
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
    }
}

// Closing with Yes to "Save Changes?" asks the same, and No keeps the window open.
TEST_F(ChangedOnDisk, CloseWithYesAsksBeforeWritingOverIt) {
    const QString path = box.Library("lib.cul", Named({"a", "b"}));
    CDocument* doc = box.app->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);
    const QByteArray outside = WriteOutside(path);
    QStringList asked;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        asked << text;
        return IDNO;
    });
    messages.saveAnswer = kIdYes;
    box.app->OnFileCloseAll();
    apptest::FlushDeletes();
    SetMessageBoxHook({});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().contains("changed by another program"));
    EXPECT_EQ(FileBytes(path), outside);
    ASSERT_EQ(box.OpenCount(), 1) << "the window stays";
    EXPECT_TRUE(doc->IsModified());
}

// A program file replaced by another program, or gone with its folder: Ctrl+S says why nothing
// can be written and leaves the file, the window's mark and the other file as they are; Save As
// does not copy the other file, and names the file the cursors came from.
TEST_F(ChangedOnDisk, ProgramFileReplacedOrGoneIsNotWrittenAndSaysWhy) {
    const QString path = Program("u1.dll");
    const QString other = box.Library("other.dll", Named({"x", "y", "z"}));
    CFileExeDoc* doc = OpenChangedProgram(path);
    ASSERT_NE(doc, nullptr);
    box.libPrompts.asked.clear();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(other, path));
    const QByteArray replaced = FileBytes(path);

    const uitest::SeenBox refused = SaveAnswering(doc, Qt::Key_Return);
    ASSERT_TRUE(refused.shown);
    EXPECT_TRUE(refused.text.contains(path + "\" was changed by another program")) << refused.text.toStdString();
    EXPECT_EQ(FileBytes(path), replaced);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(box.libPrompts.asked.isEmpty()) << box.libPrompts.asked.join(' ').toStdString();

    const QString copy = apptest::Q(box.dir / "copy.dll");
    box.libPrompts.saveNames = {copy};
    uitest::SeenBox saveAs;
    uitest::AnswerNextMessageBox(Qt::Key_Return, &saveAs);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), ID_FILE_SAVE_AS));
    uitest::WaitFor([&] { return saveAs.shown; });
    EXPECT_TRUE(saveAs.text.contains(path + "\" was changed by another program")) << saveAs.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(doc->IsModified());
    box.app->OnFileCloseAll();
    apptest::FlushDeletes();

    // Its folder moved away: Ctrl+S names the file, and no Save As opens unexplained.
    const QString inFolder = Program("t2/c.dll");
    doc = OpenChangedProgram(inFolder);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(QDir().rename(apptest::Q(box.dir / "t2"), apptest::Q(box.dir / "t2_gone")));
    box.libPrompts.asked.clear();
    const uitest::SeenBox gone = SaveAnswering(doc, Qt::Key_Return);
    ASSERT_TRUE(gone.shown);
    EXPECT_TRUE(gone.text.contains(inFolder + "\" its cursors were read from is no longer there")) << gone.text.toStdString();
    EXPECT_TRUE(box.libPrompts.asked.isEmpty()) << box.libPrompts.asked.join(' ').toStdString();
    EXPECT_TRUE(doc->IsModified());

    const QString c2 = apptest::Q(box.dir / "c2.dll");
    box.libPrompts.saveNames = {c2};
    uitest::SeenBox goneSaveAs;
    uitest::AnswerNextMessageBox(Qt::Key_Return, &goneSaveAs);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), ID_FILE_SAVE_AS));
    uitest::WaitFor([&] { return goneSaveAs.shown; });
    EXPECT_TRUE(goneSaveAs.text.contains(inFolder + "\" its cursors were read from is no longer there"))
        << goneSaveAs.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(c2));
}

// A program file moved by the program itself is the file read: it saves where it is now.
TEST_F(ChangedOnDisk, ProgramFileMovedHereIsStillTheFileRead) {
    const QString path = Program("here/tools.dll");
    CFileExeDoc* doc = OpenChangedProgram(path);
    ASSERT_NE(doc, nullptr);
    const QString moved = apptest::Q(box.dir / "there");
    ASSERT_TRUE(QDir().rename(apptest::Q(box.dir / "here"), moved));
    box.app->DocManager().FollowMovedPath(apptest::Q(box.dir / "here"), moved);
    QStringList asked;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        asked << text;
        return IDNO;
    });
    PressCtrlS(doc);
    SetMessageBoxHook({});
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_strSourcePath, moved + "/tools.dll");
}

// A program cut so short that none of its cursors reads is damaged, not a file without cursors;
// a file that is no program at all keeps the old message.
TEST_F(ChangedOnDisk, ProgramFileOfWhichNothingReadsIsDamaged) {
    const QByteArray whole = FileBytes(Program("whole.dll"));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* said;
    } cases[] = {
        {"cut60.dll", whole.left(whole.size() * 60 / 100), "is damaged or cut short"},
        {"cut15.dll", whole.left(whole.size() * 15 / 100), "is damaged or cut short"},
        {"text.dll", QByteArray(200, 'x'), "does not contains cursors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = box.File(c.name, c.bytes);
        uitest::SeenBox seen;
        uitest::AnswerNextMessageBox(Qt::Key_Return, &seen);
        EXPECT_EQ(box.app->OpenDocumentFile(path), nullptr);
        uitest::WaitFor([&] { return seen.shown; });
        EXPECT_TRUE(seen.text.contains(c.said)) << seen.text.toStdString();
    }
}

// What another program does while a question between a check and a write is open: the check is
// made again once it is answered. A program file's save (Ctrl+S, the close's Yes, Save All) looks
// at the file again after "Overwrite this Program file?" and refuses in words rather than write
// its cursors into another file; the compile wizard looks at its package file again at "Go and
// Compile!" and asks again about one that appeared or changed since page 1 (No: page 1 again, the
// file as the other program made it), refuses a folder put in its place or a file made read-only,
// and does not ask twice about one unchanged since page 1's Yes.
TEST_F(ChangedOnDisk, WhatChangedWhileAQuestionWasOpenIsCheckedAgain) {
    GetAppProfile().WriteProfileInt("specs", "WarnOverwriteProgram", 1);
    SetLibraryPrompts(nullptr);  // the real dialogs 1506 and 1221
    const QString other = box.Library("other.dll", Named({"x", "y", "z"}));
    const QString out = apptest::Q(box.dir / "out");
    const QString package = out + "/Setup.exe";
    enum Command { ctrlS, closeYes, saveAll, compile };  // File > Save, Ctrl+F4, Ctrl+Shift+S, Alt+F9
    enum Meanwhile { replaced, removed, appears, changes, folderAppears, madeReadOnly, nothing };
    struct Case {
        Command command;
        const char* existing;  // the package file before the wizard; none when null
        Meanwhile meanwhile;    // done while the question (1506), page 2 or page 3 is open
        const char* shown;      // the dialogs, in turn
        const char* words;      // the one message, when one is said
    } const cases[] = {
        {ctrlS, nullptr, replaced, "1506", "\" was changed by another program"},
        {ctrlS, nullptr, removed, "1506", "\" its cursors were read from is no longer there"},
        {closeYes, nullptr, replaced, "1506", "\" was changed by another program"},
        {closeYes, nullptr, removed, "1506", "\" its cursors were read from is no longer there"},
        {saveAll, nullptr, replaced, "1506", "\" was changed by another program"},
        {saveAll, nullptr, removed, "1506", "\" its cursors were read from is no longer there"},
        {compile, nullptr, appears, "1254,1255,1256,1257,1259,1221,1254", nullptr},
        {compile, "OLD", changes, "1254,1221,1255,1256,1257,1259,1221,1254", nullptr},
        {compile, nullptr, folderAppears, "1254,1255,1256,1257,1259,1254", "/Setup.exe\" cannot be replaced by the package: it is a folder"},
        {compile, "OLD", madeReadOnly, "1254,1221,1255,1256,1257,1259,1254", "/Setup.exe\" was made read-only meanwhile"},
        {compile, "OLD", nothing, "1254,1221,1255,1256,1257,1259,1260", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << ", meanwhile " << c.meanwhile);
        const QString path = Program("mixed.dll");
        CFileExeDoc* doc = nullptr;
        CFileCulView* library = nullptr;
        if (c.command == compile) {
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            if (c.existing) orvtest::WriteText(orv::QStringToPath(package), c.existing);
            library = box.Open(box.Library("lib.cul", Named({"a", "b"})));
            ASSERT_NE(library, nullptr);
        } else {
            doc = OpenChangedProgram(path);
            ASSERT_NE(doc, nullptr);
        }
        QStringList shown;
        int firstPage = 0;
        SetModalDialogHook([&](CVtDialog& d) {
            const int id = d.GetTemplateId();
            shown << QString::number(id);
            switch (id) {
                case 1506:  // "Overwrite this Program file?"
                    EXPECT_TRUE(QFile::remove(path));
                    if (c.meanwhile == replaced) EXPECT_TRUE(QFile::copy(other, path));
                    return QTest::mouseClick(d.GetDlgItem(kIdYes), Qt::LeftButton);
                case 1221:  // the package's "Overwrite this Program file?": Yes on page 1, No at Go
                    return QTest::mouseClick(d.GetDlgItem(shown.contains("1259") ? kIdNo : kIdYes), Qt::LeftButton);
                case 1254:
                    if (++firstPage > 1) return d.EndDialog(IDCANCEL);
                    d.SetDlgItemText(5328, "Setup");
                    d.SetDlgItemText(5447, out);
                    break;
                case 1255:
                    if (c.meanwhile == appears) orvtest::WriteText(orv::QStringToPath(package), "MADE MEANWHILE");
                    if (c.meanwhile == folderAppears) QDir().mkpath(package + "/sub");
                    break;
                case 1256:
                    if (c.meanwhile == changes) orvtest::WriteText(orv::QStringToPath(package), "CHANGED MEANWHILE");
                    if (c.meanwhile == madeReadOnly) EXPECT_TRUE(QFile::setPermissions(package, QFile::ReadOwner));
                    break;
                case 1257: break;
                case 1259: break;
                default: return d.EndDialog(IDCANCEL);  // the compilation itself is not what this is about
            }
            QTest::mouseClick(d.GetDlgItem(5494), Qt::LeftButton);  // Next, or Go and Compile!
        });
        QStringList told;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
            told << text;
            return IDOK;
        });
        messages.saveAnswer = kIdYes;
        if (c.command == ctrlS) {
            box.Frame().MdiArea()->setActiveSubWindow(doc->GetFirstView()->GetParentFrame());
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), ID_FILE_SAVE));  // File > Save
        }
        if (c.command == closeYes) {
            box.Frame().MdiArea()->setActiveSubWindow(doc->GetFirstView()->GetParentFrame());
            QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
        }
        if (c.command == saveAll) QTest::keyClick(&box.Frame(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        if (c.command == compile) {
            library->List().SelectAll();
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32824));  // Cursor Library > Compile...
        }
        QCoreApplication::processEvents();
        apptest::FlushDeletes();
        SetMessageBoxHook({});
        SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
        EXPECT_EQ(shown.join(','), c.shown);
        if (c.words) {
            // Save All also names, after the refusal, what it left unsaved.
            ASSERT_EQ(told.size(), c.command == saveAll ? 2 : 1) << told.join('\n').toStdString();
            EXPECT_TRUE(told.front().contains(c.words)) << told.front().toStdString();
            if (c.command == saveAll) EXPECT_TRUE(told.back().contains(path)) << told.back().toStdString();
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
        }
        switch (c.meanwhile) {
            case replaced: EXPECT_EQ(FileBytes(path), FileBytes(other)) << "the other program's file is left"; break;
            case removed: EXPECT_FALSE(QFileInfo::exists(path)) << "nothing is written in its place"; break;
            case appears: EXPECT_EQ(FileBytes(package), "MADE MEANWHILE"); break;
            case changes: EXPECT_EQ(FileBytes(package), "CHANGED MEANWHILE"); break;
            case folderAppears: EXPECT_TRUE(QFileInfo::exists(package + "/sub")); break;
            case madeReadOnly:
                EXPECT_EQ(FileBytes(package), "OLD");
                QFile::setPermissions(package, QFile::ReadOwner | QFile::WriteOwner);
                break;
            case nothing: break;
        }
        if (doc) {
            ASSERT_EQ(box.OpenCount(), 1) << "the window stays";
            EXPECT_TRUE(doc->IsModified());
            doc->SetModifiedFlag(false);
        }
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
        QFile::remove(path);
    }
    SetLibraryPrompts(&box.libPrompts);
}
