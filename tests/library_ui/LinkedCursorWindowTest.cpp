// Cursors opened from a library window in the cursor editor: linked windows write back into the
// library and close with it; "open as new" makes an unlinked copy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QTest>

#include "LibraryUiTestSupport.h"
#include "ui/RealMessageBox.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "library/ModuleCursors.h"
#include "app/MainFrame.h"
#include "app/WindowArrangement.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "image/Cdib.h"
#include "library/CursorLibrary.h"
#include "platform/CmdUI.h"
#include "platform/CommandIds.h"
#include "platform/QtConvert.h"
#include <QFile>

using namespace libuitest;

namespace {

// The program's own "Save Changes?" and library questions, for a test that answers them in their
// dialogs; the sandbox's scripted answers come back afterwards.
struct RealQuestions : apptest::ScriptedPrompts {
    LibrarySandbox& box;
    explicit RealQuestions(LibrarySandbox& sandbox) : box(sandbox) {
        SetPrompts(this);
        SetLibraryPrompts(nullptr);
    }
    ~RealQuestions() override {
        SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
        SetLibraryPrompts(&box.libPrompts);
        SetPrompts(&box.prompts);
    }
    int SaveChanges(const QString& path) override { return CAppPrompts::SaveChanges(path); }
};

class LinkedCursorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCursorEditorKinds();
        ASSERT_TRUE(box.StartQuiet());
        std::vector<std::unique_ptr<CIconGroup>> groups;
        groups.push_back(StaticGroup("a", 1));
        groups.push_back(StaticGroup("b", 2));
        path = box.Library("linked.cul", groups);
        library = box.Open(path);
        ASSERT_NE(library, nullptr);
    }
    QMdiArea* Area() const { return library->GetParentFrame()->mdiArea(); }
    CCursorView* ActiveCursorView() const {
        CMDIChildWnd* frame = ChildFramesInOrder(Area()).front();
        return dynamic_cast<CCursorView*>(frame->GetActiveView());
    }
    QByteArray FileBytes() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The second cursor, opened linked by Enter in the list and edited through the menu bar.
    void EditSecondCursor() {
        library->List().DeselectAll();
        library->List().SetSel(1, true);
        library->List().setFocus();
        QTest::keyClick(&library->List(), Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Image > Invert Colors
    }
    void OpenRow(int row, bool linked) {
        library->List().DeselectAll();
        library->List().SetSel(row, true);
        linked ? library->OnOpenCursor() : library->OnOpenAsNewCursor();
        QCoreApplication::processEvents();
    }
    LibrarySandbox box;
    QString path;
    CFileCulView* library = nullptr;
};

}  // namespace

TEST_F(LinkedCursorWindowTest, OpenSaveBackAndCloseWithTheLibrary) {
    const int key = library->List().GetGroup(1)->m_nId;
    OpenRow(1, true);
    CCursorView* cursor = ActiveCursorView();
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->IsEditingItemOf(library, key));
    EXPECT_EQ(cursor->GetDoc()->GetImageCount(), 1);
    const size_t frames = ChildFramesInOrder(Area()).size();
    OpenRow(1, true);
    EXPECT_EQ(ChildFramesInOrder(Area()).size(), frames) << "the window that edits it is reused";
    EXPECT_EQ(ActiveCursorView(), cursor);

    // A second format, saved: the library's cell takes both and the library is modified.
    cursor->GetDoc()->m_arrImages.push_back(std::make_unique<CCursorObject>(32, 48, 48, false, true));
    cursor->GetDoc()->SetModifiedFlag(true);
    EXPECT_EQ(CountModifiedLinkedWindows(Area(), library), 1);
    ASSERT_TRUE(cursor->GetDoc()->DoFileSave());
    EXPECT_EQ(library->List().GetGroup(1)->GetImageCount(), 2);
    EXPECT_TRUE(library->GetDocument()->IsModified());
    EXPECT_EQ(CountModifiedLinkedWindows(Area(), library), 0);

    // Closing the library with an edited linked window asks 1228: Cancel keeps everything open.
    cursor->GetDoc()->m_arrImages.pop_back();
    cursor->GetDoc()->SetModifiedFlag(true);
    box.libPrompts.saveDocsAnswer = 2;
    EXPECT_FALSE(library->GetDocument()->SaveModified());
    EXPECT_EQ(box.libPrompts.asked.last(), "savedocs:" + path);
    EXPECT_EQ(ActiveCursorView(), cursor);

    // Yes: the window writes back and closes; the library's own question follows.
    box.libPrompts.saveDocsAnswer = 6;
    box.prompts.saveAnswer = 7;
    EXPECT_TRUE(library->GetDocument()->SaveModified());
    QCoreApplication::processEvents();
    EXPECT_EQ(library->List().GetGroup(1)->GetImageCount(), 1);
    EXPECT_EQ(ChildFramesInOrder(Area()).size(), frames - 1);
    library->SetModified(false);
}

// Closing a library whose linked cursor window holds an edit, by Ctrl+Shift+F4, Ctrl+F4 or
// File > Exit: Yes to the linked windows' question, then Cancel on the library's "Save Changes?"
// closes nothing, the edited window included, and writes nothing.
TEST_F(LinkedCursorWindowTest, CancelOnTheLibraryQuestionClosesNothing) {
    const RealQuestions questions(box);
    box.Frame().show();
    const QByteArray saved = FileBytes();
    std::vector<int> shown;
    const auto answer = [&shown](int linked, int library) {
        shown.clear();
        SetModalDialogHook([=, &shown](CVtDialog& d) {
            shown.push_back(d.GetTemplateId());
            const int id = d.GetTemplateId() == 1228 ? linked : d.GetTemplateId() == 1229 ? library : kIdCancel;
            QTest::mouseClick(d.GetDlgItem(id), Qt::LeftButton);
        });
    };
    enum Way { closeAll, close, exitProgram };
    for (const Way way : {closeAll, close, exitProgram}) {
        SCOPED_TRACE(way);
        EditSecondCursor();
        CCursorView* cursor = ActiveCursorView();
        ASSERT_NE(cursor, nullptr);
        ASSERT_TRUE(cursor->IsModified());
        answer(kIdYes, kIdCancel);
        if (way == closeAll) QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier);
        if (way == close) {
            Area()->setActiveSubWindow(library->GetParentFrame());  // the user brings it to the front
            QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
            QCoreApplication::processEvents();  // the window closes once the key is handled
        }
        if (way == exitProgram) ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665));  // File > Exit
        apptest::FlushDeletes();
        EXPECT_EQ(shown, (std::vector<int>{1228, 1229}));
        ASSERT_EQ(ChildFramesInOrder(Area()).size(), 2u) << "the library and its cursor window stay";
        EXPECT_TRUE(cursor->IsModified()) << "the edit is still the window's";
        EXPECT_FALSE(library->GetDocument()->IsModified());
        EXPECT_EQ(FileBytes(), saved);
    }

    library->SetModified(false);
    for (CDocument* doc : box.DocsAt(kTplStaticCursor)) doc->SetModifiedFlag(false);
}

// The caption of a linked cursor window names its library as the library's own caption does:
// after the library's Save As, under its new name.
TEST_F(LinkedCursorWindowTest, LinkedCaptionFollowsTheLibrarysSaveAs) {
    box.Frame().show();
    OpenRow(1, true);
    CCursorView* cursor = ActiveCursorView();
    ASSERT_NE(cursor, nullptr);
    CMDIChildWnd* frame = cursor->GetParentFrame();
    EXPECT_TRUE(frame->windowTitle().contains("(embedded in \"linked.cul\")")) << frame->windowTitle().toStdString();
    const QString saved = apptest::Q(box.dir / "lib1.cul");
    box.libPrompts.saveNames = {saved};
    Area()->setActiveSubWindow(library->GetParentFrame());
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), ID_FILE_SAVE_AS));
    ASSERT_EQ(library->GetDocument()->GetPathName(), saved);
    EXPECT_TRUE(frame->windowTitle().contains("(embedded in \"lib1.cul\")")) << frame->windowTitle().toStdString();
}

// A cursor renamed in the library window (F6, one or several at once) is renamed in the caption
// of its open window at once, static or animated, and stays so after the library is saved.
TEST_F(LinkedCursorWindowTest, LinkedCaptionFollowsARenameInTheLibrary) {
    box.Frame().show();
    std::vector<std::unique_ptr<CIconGroup>> groups;
    groups.push_back(StaticGroup("a", 1));
    groups.push_back(StaticGroup("user32 002", 2));
    groups.push_back(AnimatedGroup("Anim"));
    path = box.Library("three.cul", groups);
    library = box.Open(path);
    ASSERT_NE(library, nullptr);
    std::vector<CMDIChildWnd*> frames;
    for (int row : {1, 2}) {
        OpenRow(row, true);
        ASSERT_NE(ActiveCursorView(), nullptr);
        frames.push_back(ActiveCursorView()->GetParentFrame());
    }
    const auto rename = [&](std::initializer_list<int> rows, const QString& to) {
        Area()->setActiveSubWindow(library->GetParentFrame());
        library->List().DeselectAll();
        for (int row : rows) library->List().SetSel(row, true);
        library->List().setFocus();
        box.libPrompts.renameTo = to;
        box.libPrompts.zerosAnswer = true;
        QTest::keyClick(&library->List(), Qt::Key_F6);
        QCoreApplication::processEvents();
    };
    rename({1}, "IBeam");
    EXPECT_TRUE(frames[0]->windowTitle().startsWith("IBeam - Static Cursor")) << frames[0]->windowTitle().toStdString();
    rename({2}, "Anim2");
    EXPECT_TRUE(frames[1]->windowTitle().startsWith("Anim2 - Animated Cursor")) << frames[1]->windowTitle().toStdString();
    rename({1, 2}, "Pic");
    EXPECT_TRUE(frames[0]->windowTitle().startsWith("Pic01 - ")) << frames[0]->windowTitle().toStdString();
    EXPECT_TRUE(frames[1]->windowTitle().startsWith("Pic02 - ")) << frames[1]->windowTitle().toStdString();
    Area()->setActiveSubWindow(library->GetParentFrame());
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), ID_FILE_SAVE));
    EXPECT_TRUE(frames[1]->windowTitle().startsWith("Pic02 - ")) << frames[1]->windowTitle().toStdString();
}

TEST_F(LinkedCursorWindowTest, OpenAsNewIsNotLinked) {
    // Ctrl+Enter in the list opens as a new cursor.
    library->List().DeselectAll();
    library->List().SetSel(0, true);
    QTest::keyClick(&library->List(), Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    CCursorView* copy = ActiveCursorView();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsEditingItemOf(library, 0));
    EXPECT_EQ(copy->GetDoc()->GetImageCount(), 1);
    EXPECT_TRUE(copy->GetDoc()->IsModified());
    copy->GetDoc()->SetModifiedFlag(false);
    // Nothing selected: nothing opens.
    library->List().DeselectAll();
    const size_t frames = ChildFramesInOrder(Area()).size();
    library->OnOpenCursor();
    EXPECT_EQ(ChildFramesInOrder(Area()).size(), frames);
}

// A program with data after its image opens its cursors restricted: no format may be added or
// removed; the same cursor opened as new is free.
TEST_F(LinkedCursorWindowTest, ProgramCursorsOpenRestricted) {
    std::vector<std::unique_ptr<CIconGroup>> groups;
    groups.push_back(StaticGroup("a", 1));
    const QString dll = apptest::Q(box.dir / "tools.dll");
    ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(dll), orv::GroupPointers(groups)).ok());
    {
        QFile f(dll);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("trailing data");
    }
    CDocument* doc = box.app->OpenDocumentFile(dll);
    auto* program = doc ? dynamic_cast<CFileCulView*>(doc->GetFirstView()) : nullptr;
    ASSERT_NE(program, nullptr);
    program->List().SetSel(0, true);
    program->OnOpenCursor();
    QCoreApplication::processEvents();
    auto* linked = dynamic_cast<CCursorView*>(box.app->DocManager().GetActiveFrame()->GetActiveView());
    ASSERT_NE(linked, nullptr);
    EXPECT_TRUE(linked->IsFromProgram());
    EXPECT_TRUE(linked->IsRestricted());
    CCmdUI ui(33024);
    linked->onUpdateCommand(33024, ui);
    EXPECT_FALSE(ui.m_bEnabled) << "New Image Format";
    EXPECT_FALSE(g_bOpenRestricted || g_bOpenFromProgram) << "the flags are for one window";

    program->OnOpenAsNewCursor();
    QCoreApplication::processEvents();
    auto* free = dynamic_cast<CCursorView*>(box.app->DocManager().GetActiveFrame()->GetActiveView());
    ASSERT_NE(free, nullptr);
    EXPECT_FALSE(free->IsRestricted());
    free->GetDoc()->SetModifiedFlag(false);
}

// A cursor dropped from a library on a cursor window becomes one picture there: the deepest
// format, the smallest of those; the library keeps its order.
TEST_F(LinkedCursorWindowTest, DropPictureOfAStaticCursor) {
    CIconGroup group;
    group.AddImage(*cursortest::MakeImage(48, 48, 32, 1));
    group.AddImage(*cursortest::MakeImage(16, 16, 8, 2));
    group.AddImage(*cursortest::MakeImage(32, 32, 32, 3));
    std::vector<int> order;
    for (int i = 0; i < group.GetImageCount(); ++i) order.push_back(group.GetImage(i)->m_nWidth);
    const PackedDib picture = CIconListBox::DropPicture(group);
    ASSERT_TRUE(picture);
    CDIB dib;
    dib.CopyFromHandle(picture);
    EXPECT_EQ(dib.GetWidth(), 32);
    EXPECT_EQ(dib.GetBitCount(), 32);
    for (int i = 0; i < group.GetImageCount(); ++i)
        EXPECT_EQ(group.GetImage(i)->m_nWidth, order[size_t(i)]) << "the group itself keeps its order";

    auto animated = AnimatedGroup("c");
    CDIB strip;
    strip.CopyFromHandle(CIconListBox::DropPicture(*animated));
    EXPECT_EQ(strip.GetWidth(), 64) << "two frames side by side";
    EXPECT_EQ(strip.GetHeight(), 32);
}

// Remove Cursors with the Delete key while a removed cursor is open and edited: the linked-window
// question comes first, and the window is closed, so no later save can bring the cursor back.
TEST_F(LinkedCursorWindowTest, RemoveCursorsClosesTheLinkedWindowsFirst) {
    OpenRow(1, true);
    CCursorView* cursor = ActiveCursorView();
    ASSERT_NE(cursor, nullptr);
    cursor->GetDoc()->SetModifiedFlag(true);
    library->List().DeselectAll();
    library->List().SetSel(1, true);
    library->List().setFocus();
    box.libPrompts.saveDocsAnswer = kIdNo;
    QTest::keyClick(&library->List(), Qt::Key_Delete);
    apptest::FlushDeletes();
    EXPECT_TRUE(box.libPrompts.asked.contains("savedocs:" + path));
    EXPECT_EQ(CountModifiedLinkedWindows(Area(), library), 0);
    EXPECT_EQ(ChildFramesInOrder(Area()).size(), 1u) << "only the library window is left";
    ASSERT_EQ(library->List().GetCount(), 1);
    EXPECT_EQ(library->List().GetGroup(0)->m_strName, "a");

    // Cancel in the question removes nothing.
    OpenRow(0, true);
    ActiveCursorView()->GetDoc()->SetModifiedFlag(true);
    library->List().DeselectAll();
    library->List().SetSel(0, true);
    box.libPrompts.saveDocsAnswer = kIdCancel;
    QTest::keyClick(&library->List(), Qt::Key_Delete);
    EXPECT_EQ(library->List().GetCount(), 1);
    ActiveCursorView()->GetDoc()->SetModifiedFlag(false);
}

// File > Close All with an edited cursor window open on a library's item asks as closing the
// library does: its question about the cursor windows (1228), then, when the library changed,
// its "Save Changes?" (1229), each answered in the real dialog. Nothing is lost or asked twice,
// and no window closes before the last answer.
TEST_F(LinkedCursorWindowTest, FileCloseAllAsksAboutLinkedWindowsThroughTheirLibrary) {
    const RealQuestions questions(box);
    box.Frame().show();
    library->GetParentFrame()->close();
    apptest::FlushDeletes();
    struct Case {
        int windows, library;   // the answers to 1228 and to 1229
        std::vector<int> shown;  // the dialogs in their order
        int formatsInFile;       // of the edited cursor, in the library file afterwards
        bool closed;
    };
    const Case cases[] = {
        {kIdYes, kIdYes, {1228, 1229}, 2, true},
        {kIdYes, kIdNo, {1228, 1229}, 1, true},
        {kIdNo, kIdYes, {1228}, 1, true},
        {kIdCancel, kIdYes, {1228}, 1, false},
        {kIdYes, kIdCancel, {1228, 1229}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answers " << c.windows << ", " << c.library);
        std::vector<std::unique_ptr<CIconGroup>> groups;
        groups.push_back(StaticGroup("a", 1));
        groups.push_back(StaticGroup("b", 2));
        ASSERT_EQ(box.Library("linked.cul", groups), path);
        library = box.Open(path);
        ASSERT_NE(library, nullptr);
        OpenRow(1, true);
        CCursorView* cursor = ActiveCursorView();
        ASSERT_TRUE(cursor && cursor->IsEditingItemOf(library, 0));
        cursor->GetDoc()->m_arrImages.push_back(std::make_unique<CCursorObject>(32, 48, 48, false, true));
        cursor->GetDoc()->SetModifiedFlag(true);

        std::vector<int> shown;
        SetModalDialogHook([&](CVtDialog& d) {
            shown.push_back(d.GetTemplateId());
            QTest::mouseClick(d.GetDlgItem(d.GetTemplateId() == 1228 ? c.windows : c.library), Qt::LeftButton);
        });
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33371));
        SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
        apptest::FlushDeletes();
        EXPECT_EQ(shown, c.shown);
        IconGroupArray saved;
        LoadCursorsFromFile(saved, orv::QStringToPath(path));
        ASSERT_EQ(saved.size(), 2u);
        EXPECT_EQ(saved[1]->GetImageCount(), c.formatsInFile);
        EXPECT_EQ(box.OpenCount(), c.closed ? 0 : 2) << "a Cancel closes no window";
        if (c.closed) continue;
        // What Cancel kept: the edit, in its cursor window.
        EXPECT_TRUE(cursor->IsModified());
        EXPECT_EQ(library->List().GetGroup(1)->GetImageCount(), 1);
        for (CDocument* doc : box.DocsAt(kTplStaticCursor)) doc->SetModifiedFlag(false);
        library->SetModified(false);
        EXPECT_TRUE(box.app->OnFileCloseAll());
        apptest::FlushDeletes();
    }
}

// Close All and File > Exit with an edited linked cursor window and a later modified document:
// whatever the library's questions were answered, a Cancel at the later document closes nothing,
// the linked window included, which keeps its edit; the library keeps its list and its file.
TEST_F(LinkedCursorWindowTest, CancelAtALaterDocumentKeepsTheLinkedWindowOpen) {
    const RealQuestions questions(box);
    box.Frame().show();
    const QByteArray saved = FileBytes();
    enum Way { closeAll, exitProgram };
    struct Case {
        Way way;
        int windows;  // the answer to 1228; the library's own "Save Changes?" gets No
        std::vector<int> shown;
    } const cases[] = {
        {closeAll, kIdNo, {1228, 1229}},        {closeAll, kIdYes, {1228, 1229, 1229}},
        {exitProgram, kIdNo, {1228, 1229}},     {exitProgram, kIdYes, {1228, 1229, 1229}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "way " << c.way << ", answer " << c.windows);
        EditSecondCursor();
        CCursorView* cursor = ActiveCursorView();
        ASSERT_TRUE(cursor && cursor->IsEditingItemOf(library, 0) && cursor->IsModified());
        // A new cursor, edited: a document asked after the library.
        CDocument* later = box.app->OpenTemplate(kTplStaticCursor);
        ASSERT_NE(later, nullptr);
        QCoreApplication::processEvents();
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));
        ASSERT_TRUE(later->IsModified());
        const size_t frames = ChildFramesInOrder(Area()).size();

        std::vector<int> shown;
        SetModalDialogHook([&](CVtDialog& d) {
            shown.push_back(d.GetTemplateId());
            const bool ofLibrary = d.GetDlgItemText(5513) == path;
            const int id = d.GetTemplateId() == 1228 ? c.windows : ofLibrary ? kIdNo : kIdCancel;
            QTest::mouseClick(d.GetDlgItem(id), Qt::LeftButton);
        });
        if (c.way == closeAll) ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33371));
        if (c.way == exitProgram) ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665));
        SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
        apptest::FlushDeletes();
        EXPECT_EQ(shown, c.shown);
        ASSERT_EQ(ChildFramesInOrder(Area()).size(), frames) << "a Cancel closes no window";
        EXPECT_TRUE(box.Frame().isVisible());
        EXPECT_TRUE(cursor->IsModified()) << "the edit is still the window's";
        EXPECT_TRUE(cursor->IsEditingItemOf(library, 0));
        EXPECT_EQ(FileBytes(), saved);

        // Answered No at the later document, everything closes and the file stays as it was.
        SetModalDialogHook([&](CVtDialog& d) { QTest::mouseClick(d.GetDlgItem(kIdNo), Qt::LeftButton); });
        QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier);  // Close All
        SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
        apptest::FlushDeletes();
        EXPECT_EQ(box.OpenCount(), 0);
        EXPECT_EQ(FileBytes(), saved);
        library = box.Open(path);
        ASSERT_NE(library, nullptr);
    }
}

// Closing a program file whose linked cursor window holds an edit asks Yes/No/Cancel in
// the real message box, naming the file whole: Yes writes the edit into the file, No drops it,
// Cancel keeps both windows.
TEST_F(LinkedCursorWindowTest, ClosingAProgramFileAsksAboutItsEditedCursorWindows) {
    struct RealMessages : apptest::ScriptedPrompts {
        int Message(const QString& text, uint32_t flags) override { return CAppPrompts::Message(text, flags); }
    } prompts;
    SetPrompts(&prompts);
    SetMessageBoxHook({});
    prompts.saveAnswer = kIdYes;
    box.libPrompts.modifyAnswer = kIdYes;
    box.Frame().show();
    library->GetParentFrame()->close();
    apptest::FlushDeletes();
    QString dll;
    const auto formatsInFile = [&dll] {
        IconGroupArray read;
        if (LoadModuleCursors(read, orv::QStringToPath(dll)) != ModuleReadResult::Cursors) return -1;
        int n = 0;
        for (const auto& g : read) n += g->GetImageCount();
        return n;
    };
    struct Case {
        int key;
        int formats;  // in the file afterwards
        bool closed;
        const char* name;
    } const cases[] = {{Qt::Key_Escape, 2, false, "prog.dll"},
                       {Qt::Key_N, 2, true, "Прог & 程序 | p.dll"},
                       {Qt::Key_Y, 3, true, "prog.dll"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        const QString name = QString::fromUtf8(c.name);
        dll = apptest::Q(box.dir / c.name);
        std::vector<std::unique_ptr<CIconGroup>> groups;
        groups.push_back(StaticGroup("a", 1));
        groups.push_back(StaticGroup("b", 2));
        ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(dll), orv::GroupPointers(groups)).ok());
        ASSERT_EQ(formatsInFile(), 2);
        auto* program = dynamic_cast<CFileCulView*>(box.app->OpenDocumentFile(dll)->GetFirstView());
        ASSERT_NE(program, nullptr);
        library = program;
        OpenRow(1, true);
        CCursorView* cursor = ActiveCursorView();
        ASSERT_TRUE(cursor && cursor->IsEditingItemOf(program, program->List().GetGroup(1)->m_nId));
        cursor->GetDoc()->m_arrImages.push_back(std::make_unique<CCursorObject>(32, 48, 48, false, true));
        cursor->GetDoc()->SetModifiedFlag(true);

        Area()->setActiveSubWindow(program->GetParentFrame());
        uitest::SeenBox seen;
        uitest::AnswerNextMessageBox(c.key, &seen);
        program->GetParentFrame()->close();
        ASSERT_TRUE(uitest::WaitFor([&] { return seen.shown && !QApplication::activeModalWidget(); }));
        apptest::FlushDeletes();
        EXPECT_EQ(seen.text, QStringLiteral("Save changes in the all edit windows associated with the file \"%1\" ?").arg(name));
        EXPECT_EQ(seen.buttons.size(), 3);
        EXPECT_EQ(formatsInFile(), c.formats);
        ASSERT_EQ(box.OpenCount(), c.closed ? 0 : 2);
        if (c.closed) continue;
        EXPECT_TRUE(cursor->IsModified()) << "Cancel keeps the edit";
        cursor->GetDoc()->SetModifiedFlag(false);
        cursor->GetParentFrame()->close();
        program->GetDocument()->SetModifiedFlag(false);
        program->GetParentFrame()->close();
        apptest::FlushDeletes();
    }
    SetPrompts(&box.prompts);
}

// A changed library or program file closed with an edited cursor window open on one of its
// cursors, by Ctrl+F4 or File > Exit: No to the edit windows' question and Yes to the file's
// own leave the drawn pixels out of the file, and no window stops the close for an edit the user
// declined.
TEST_F(LinkedCursorWindowTest, NoToTheEditWindowsKeepsTheirEditOutOfTheFile) {
    const RealQuestions questions(box);
    struct RealMessages : apptest::ScriptedPrompts {
        int Message(const QString& text, uint32_t flags) override { return CAppPrompts::Message(text, flags); }
        int SaveChanges(const QString& path) override { return CAppPrompts::SaveChanges(path); }
    } prompts;
    SetPrompts(&prompts);
    library->GetParentFrame()->close();
    apptest::FlushDeletes();
    // The bytes of the second cursor's formats as the file holds them.
    const auto secondCursor = [](const QString& file, bool program) {
        IconGroupArray read;
        if (program) LoadModuleCursors(read, orv::QStringToPath(file));
        else LoadCursorsFromFile(read, orv::QStringToPath(file));
        std::vector<uint8_t> bytes;
        if (read.size() < 2) return bytes;
        for (int i = 0; i < read[1]->GetImageCount(); ++i) read[1]->GetImage(i)->AppendTo(bytes);
        return bytes;
    };
    enum Way { closeKey, exitProgram };
    struct Case {
        bool program;
        Way way;
    } const cases[] = {{false, closeKey}, {true, closeKey}, {false, exitProgram}, {true, exitProgram}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.program ? "program" : "library") << ", way " << c.way);
        if (!box.app) {
            ASSERT_TRUE(box.StartQuiet());
            SetPrompts(&prompts);
        }
        box.Frame().show();
        const QString file = apptest::Q(box.dir / (c.program ? "cc.dll" : "lib.cul"));
        QFile::remove(file);
        if (c.program) ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(file), orv::GroupPointers(Named({"a", "b"}))).ok());
        else ASSERT_EQ(box.Library("lib.cul", Named({"a", "b"})), file);
        const std::vector<uint8_t> before = secondCursor(file, c.program);
        ASSERT_FALSE(before.empty());
        library = box.Open(file);
        ASSERT_NE(library, nullptr);
        // The first cursor changed in the container itself, the second drawn in its own window.
        library->List().GetGroup(0)->m_bModified = true;
        library->SetModified(true);
        EditSecondCursor();
        ASSERT_TRUE(ActiveCursorView() && ActiveCursorView()->IsModified());

        std::vector<int> shown;
        SetModalDialogHook([&](CVtDialog& d) {
            shown.push_back(d.GetTemplateId());
            const int id = d.GetTemplateId() == 1228 ? kIdNo : kIdYes;  // 1229 and 1506: Yes
            d.OnCommand(id, BN_CLICKED, nullptr);
        });
        QStringList told;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
            told << text;
            return text.startsWith("Save changes in the all edit windows") ? IDNO : IDOK;
        });
        if (c.way == closeKey) {
            Area()->setActiveSubWindow(library->GetParentFrame());
            QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
            QCoreApplication::processEvents();
        }
        if (c.way == exitProgram) ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665));
        apptest::FlushDeletes();
        SetMessageBoxHook({});
        SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
        if (c.program) {
            ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
            EXPECT_TRUE(told.front().startsWith("Save changes in the all edit windows"));
            EXPECT_EQ(shown.front(), 1229);
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
            EXPECT_EQ((std::vector<int>(shown.begin(), shown.begin() + std::min<size_t>(2, shown.size()))),
                      (std::vector<int>{1228, 1229}));
        }
        EXPECT_EQ(secondCursor(file, c.program), before) << "the declined edit is not in the file";
        if (c.way == closeKey) EXPECT_EQ(box.OpenCount(), 0);
        if (c.way == exitProgram) {
            const CMainFrame* frame = box.app->MainFrame();
            EXPECT_TRUE(!frame || !frame->isVisible()) << "the program ended";
            box.Stop();
        }
    }
    SetPrompts(&box.prompts);
}
