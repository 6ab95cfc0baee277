/*
 * Exercises opening, editing and saving program files that hold cursors, through the real document
 * and view classes with scripted prompts. The fixture starts a sandboxed application and writes a
 * DLL with trailing bytes; the tests open it, find a row by its kind and format count, select it,
 * and replace its cursor from a generated file. Results are checked in the view, in the recorded
 * prompts and in the bytes on disk. Prompts and the dialog hook are installed globally, so a test
 * that swaps in its own must put back what the next step or test expects before its locals go out
 * of scope.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include "LibraryUiTestSupport.h"
#include "settings/AppSettings.h"
#include "app/ControlClicks.h"
#include "ui/VtDialog.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "bars/StatusLayouts.h"
#include "cursor/CurIcoFile.h"
#include "library/ui/FileExeDoc.h"
#include "library/ui/FileExeView.h"
#include "platform/ProfileStore.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "cursor/ui/CursorDoc.h"
#include <QMdiArea>
#include "platform/FilesAsNobody.h"
#include <sys/stat.h>

using namespace libuitest;

namespace {

// Appended after the PE image in SetUp. The save tests look for these exact bytes at the end of
// the written file, so the text must not also occur inside the image itself.
const QByteArray kTrailer = "TRAILING-DATA-OF-AN-INSTALLER";

// One cursor of two formats (32 and 16, seeds s and s + 1).
std::unique_ptr<CIconGroup> TwoFormats(const std::string& name, uint32_t seed) {
    auto group = std::make_unique<CIconGroup>();
    group->AddImage(*cursortest::MakeImage(32, 32, 32, seed));
    group->AddImage(*cursortest::MakeImage(16, 16, 32, seed + 1));
    group->m_strName = name;
    return group;
}

// Gives every test its own sandbox and a newly written DLL, so a test may overwrite or save over
// the file without affecting the others.
class FileExeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests may rely on a
        // started application and a written DLL.
        ASSERT_TRUE(box.StartQuiet());
        // A PE DLL with three cursor resources (the library writer's DLL form) and data after it.
        std::vector<std::unique_ptr<CIconGroup>> groups;
        // The three groups differ in the pair that IndexOf searches by: a is static with 2
        // formats, b is static with 1, c is animated with 2. A further group should keep these
        // pairs distinct, or IndexOf would find whichever comes first.
        groups.push_back(TwoFormats("a", 1));
        groups.push_back(StaticGroup("b", 9));
        groups.push_back(AnimatedGroup("c"));
        dll = apptest::Q(box.dir / "tools.dll");
        ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(dll), orv::GroupPointers(groups)).ok());
        QFile f(dll);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Buffered by QFile and flushed when f is destroyed at the end of SetUp, so the trailer is
        // on disk before a test opens the DLL.
        f.write(kTrailer);
    }
    // Null means either that the application refused the file or that it opened in another kind of
    // view. Callers assert on the result before using it.
    CFileExeView* Open(const QString& path) {
        CDocument* doc = box.app->OpenDocumentFile(path);
        return doc ? dynamic_cast<CFileExeView*>(doc->GetFirstView()) : nullptr;
    }
    // Builds a static cursor file with one 32-bit image per side length and returns its path. The
    // seed rises by one per image: {16, 32} with seed 40 gives a 16x16 image of seed 40 and a
    // 32x32 image of seed 41, so different seeds give different pictures to compare.
    QString CurFile(const std::string& name, std::initializer_list<int> sides, uint32_t seed) {
        std::vector<std::unique_ptr<CIconImage>> images;
        // Borrowed from images, which has to outlive the WriteCurToMemory call.
        std::vector<const CIconImage*> pointers;
        for (int side : sides) images.push_back(cursortest::MakeImage(side, side, 32, seed++));
        for (auto& i : images) pointers.push_back(i.get());
        std::vector<uint8_t> bytes;
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // this function returns a QString.
        EXPECT_TRUE(WriteCurToMemory(bytes, pointers));
        return box.File(name, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
    LibrarySandbox box;
    QString dll;
};

// Finds the first row with the given kind and exact number of formats, or -1 if there is none.
// Rows are looked up because the list puts animated cursors first and so does not follow the order
// in which the groups were written.
int IndexOf(CFileExeView& view, bool animated, int formats) {
    for (int i = 0; i < view.List().GetCount(); ++i)
        if (view.List().GetGroup(i)->m_bAnimated == animated && view.List().GetGroup(i)->GetImageCount() == formats)
            return i;
    return -1;
}

}  // namespace

TEST(ProgramFileRules, RestrictedMatching) {
    const auto old = TwoFormats("x", 1);
    const auto sameOtherOrder = std::make_unique<CIconGroup>();
    // Put straight into the array, so the stored order is 16 then 32 whatever AddImage does with
    // order.
    sameOtherOrder->m_arrImages.push_back(cursortest::MakeImage(16, 16, 32, 5));
    sameOtherOrder->m_arrImages.push_back(cursortest::MakeImage(32, 32, 32, 6));
    EXPECT_TRUE(CursorFormatsMatch(*old, *sameOtherOrder));
    // A copy with both matching formats and a 48x48 one on top: containing the old formats is not
    // enough, the sets must be equal.
    auto extra = std::make_unique<CIconGroup>(*sameOtherOrder);
    extra->AddImage(*cursortest::MakeImage(48, 48, 32, 7));
    EXPECT_FALSE(CursorFormatsMatch(*old, *extra));
    auto otherDepth = std::make_unique<CIconGroup>();
    // Same sizes as the old cursor, but the 32x32 image has 4 bits per pixel instead of 32, so
    // colour depth counts as part of a format.
    otherDepth->AddImage(*cursortest::MakeImage(32, 32, 4, 1));
    otherDepth->AddImage(*cursortest::MakeImage(16, 16, 32, 1));
    EXPECT_FALSE(CursorFormatsMatch(*old, *otherDepth));
}

// A DLL with data after its image opens restricted with numbered captions; the view is the
// program-file kind and has no library editing.
TEST_F(FileExeViewTest, OpensTheCursorsOfAProgram) {
    CFileExeView* view = Open(dll);
    ASSERT_NE(view, nullptr);
    CFileExeDoc* doc = view->GetExeDocument();
    EXPECT_EQ(box.PositionOf(doc), kTplProgramFile);
    EXPECT_EQ(doc->m_nFileForm, 3);
    EXPECT_TRUE(doc->IsRestrictedMode());
    // Fatal, since the checks below index rows 0 to 2.
    ASSERT_EQ(view->List().GetCount(), 3);
    EXPECT_TRUE(view->List().m_bProgramFile);
    EXPECT_EQ(view->List().m_nViewMode, 3) << "ExeDisplaySize's default";
    EXPECT_TRUE(IsProgramFileView(&view->List()));
    // Animated cursors first, then the static ones in resource order; the numbers follow it.
    EXPECT_TRUE(view->List().GetGroup(0)->m_bAnimated);
    // Captions come from the file's base name and the row's position counted from 1, not from the
    // resource names. The animated group c was written last but is listed first, so it becomes
    // "tools 001".
    EXPECT_EQ(view->List().GetGroup(0)->m_strName, "tools 001");
    EXPECT_FALSE(view->List().GetGroup(1)->m_bAnimated);
    EXPECT_EQ(view->List().GetGroup(1)->GetImageCount(), 2) << "a, the first static resource";
    EXPECT_EQ(view->List().GetGroup(2)->m_strName, "tools 003");
    EXPECT_FALSE(view->hasCommandHandler(32973)) << "no import in program files";
    EXPECT_FALSE(view->hasCommandHandler(33199));
    box.Frame().RunUpdateOnce();
    EXPECT_EQ(box.Frame().StatusLayout(), kStatusProgramFile);
    EXPECT_TRUE(box.Frame().StatusPaneText(2).startsWith("Selection: Cursor 1 ("));
    EXPECT_FALSE(view->grab().isNull());

    // Starts with the MZ signature but has no program behind it, so opening must fail with a
    // message instead of giving an empty window.
    EXPECT_EQ(box.app->OpenDocumentFile(box.File("plain.exe", "MZ no program")), nullptr);
    EXPECT_TRUE(box.prompts.messages.contains("The specified file does not contains cursors."));
}

TEST_F(FileExeViewTest, ReplaceFollowsTheRestrictedMode) {
    CFileExeView* view = Open(dll);
    ASSERT_NE(view, nullptr);
    const int two = IndexOf(*view, false, 2), anim = IndexOf(*view, true, 2);
    ASSERT_GE(two, 0);
    ASSERT_GE(anim, 0);
    view->List().DeselectAll();
    view->List().SetSel(two, true);
    // Three formats against the two of the selected cursor: refused in restricted mode, and the
    // document must stay unmodified.
    EXPECT_FALSE(view->ReplaceCursorFromFile(CurFile("three.cur", {48, 32, 16}, 3)));
    EXPECT_TRUE(box.prompts.messages.last().startsWith("The cursor does not have the same properties"));
    EXPECT_FALSE(view->GetDocument()->IsModified());
    // The same two formats in the other order, and with other pictures, are accepted.
    EXPECT_TRUE(view->ReplaceCursorFromFile(CurFile("same.cur", {16, 32}, 40)));
    EXPECT_TRUE(view->GetDocument()->IsModified());
    EXPECT_TRUE(view->List().GetGroup(two)->m_bModified);
    EXPECT_EQ(view->List().GetSelectedIndices(), std::vector<int>{two});

    view->List().DeselectAll();
    view->List().SetSel(anim, true);
    // An animated cursor is checked for the kind of file first: a static one gets the ANI message,
    // not the one about properties.
    EXPECT_FALSE(view->ReplaceCursorFromFile(CurFile("x.cur", {32}, 1)));
    EXPECT_EQ(box.prompts.messages.last(), "The selected file is not a valid Animated Cursor (ANI).");

    // Full mode: any cursor replaces a static one.
    EXPECT_TRUE(view->onCommand(33405));
    EXPECT_FALSE(view->GetExeDocument()->IsRestrictedMode());
    view->List().DeselectAll();
    view->List().SetSel(two, true);
    // The same three sizes that were refused above now pass, which shows that the mode alone made
    // the difference.
    EXPECT_TRUE(view->ReplaceCursorFromFile(CurFile("big.cur", {48, 32, 16}, 70)));
    view->GetDocument()->SetModifiedFlag(false);
}

// Saving asks first, rewrites the changed cursor only and keeps the trailing data once.
TEST_F(FileExeViewTest, SaveRewritesTheChangedCursor) {
    CFileExeView* view = Open(dll);
    ASSERT_NE(view, nullptr);
    const int two = IndexOf(*view, false, 2), one = IndexOf(*view, false, 1);
    std::vector<uint8_t> untouched;
    // Taken before the save, as the reference for the cursor that must come through with identical
    // bytes.
    view->List().GetGroup(one)->GetImage(0)->AppendTo(untouched);
    view->List().DeselectAll();
    view->List().SetSel(two, true);
    ASSERT_TRUE(view->ReplaceCursorFromFile(CurFile("same.cur", {16, 32}, 40)));
    std::vector<uint8_t> replaced;
    view->List().GetGroup(two)->GetImage(0)->AppendTo(replaced);

    // This answer declines the warning: the save reports false and the change stays pending, so
    // the second attempt below still has something to write.
    box.libPrompts.modifyAnswer = 7;
    EXPECT_FALSE(view->GetExeDocument()->DoFileSave());
    EXPECT_TRUE(view->GetDocument()->IsModified());
    EXPECT_EQ(box.libPrompts.asked.filter("modify:").size(), 1);

    box.libPrompts.modifyAnswer = 6;
    box.libPrompts.modifyDontAsk = true;
    EXPECT_TRUE(view->GetDocument()->onCommand(57603));
    EXPECT_FALSE(view->GetDocument()->IsModified());
    // The default passed is 1, so a result of 0 can only come from a stored value.
    EXPECT_EQ(GetAppProfile().GetProfileInt("specs", "WarnOverwriteProgram", 1), 0);
    const QByteArray saved = FileBytes(dll);
    EXPECT_TRUE(saved.endsWith(kTrailer));
    // endsWith alone would also pass if the save had added the trailer a second time; the count
    // rules that out.
    EXPECT_EQ(saved.count(kTrailer), 1);

    IconGroupArray read;
    ASSERT_EQ(LoadModuleCursors(read, orv::QStringToPath(dll)), ModuleReadResult::Cursors);
    ASSERT_EQ(read.size(), 3u);
    bool foundReplaced = false, foundUntouched = false;
    for (const auto& g : read)
        for (int i = 0; i < g->GetImageCount(); ++i) {
            std::vector<uint8_t> bytes;
            g->GetImage(i)->AppendTo(bytes);
            // Compared with every image of every group, because the order after reading back need
            // not be that of the view.
            foundReplaced |= bytes == replaced;
            foundUntouched |= bytes == untouched;
        }
    EXPECT_TRUE(foundReplaced);
    EXPECT_TRUE(foundUntouched);
    // An independent reader checks the resource table. The tool must be installed, or
    // waitForFinished returns false and the test fails here.
    QProcess wrestool;
    wrestool.start(QStringLiteral("wrestool"), {QStringLiteral("-l"), dll});
    ASSERT_TRUE(wrestool.waitForFinished(20000));
    const QString listing = QString::fromLocal8Bit(wrestool.readAllStandardOutput());
    // Type 1 is a single cursor image and type 12 a cursor group. Group a has two images and b
    // one, which makes 3 images in 2 groups; the animated cursor is stored under another type. The
    // space after the 1 keeps "--type=12" from being counted as well.
    EXPECT_EQ(listing.count(QStringLiteral("--type=1 ")), 3) << listing.toStdString();
    EXPECT_EQ(listing.count(QStringLiteral("--type=12")), 2) << listing.toStdString();

    // The warning is not shown again once declined for the future.
    view->GetDocument()->SetModifiedFlag(true);
    // The earlier questions are still recorded, so they must go before checking that no new one
    // was asked.
    box.libPrompts.asked.clear();
    EXPECT_TRUE(view->GetExeDocument()->DoFileSave());
    EXPECT_TRUE(box.libPrompts.asked.filter("modify:").isEmpty());
}

// A 16-bit program opens (restricted) and reports code 103 when saved, with why; the file is
// unchanged.
TEST_F(FileExeViewTest, SixteenBitProgramCannotBeRewritten) {
    const QString ne = apptest::Q(box.dir / "old.exe");
    std::vector<std::unique_ptr<CIconGroup>> groups;
    groups.push_back(StaticGroup("n", 3));
    ASSERT_TRUE(orv::WriteCursorLibraryNe(orv::QStringToPath(ne), orv::GroupPointers(groups)).ok());
    const QByteArray before = FileBytes(ne);
    CFileExeView* view = Open(ne);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetExeDocument()->m_nFileForm, 0);
    // Flags are set by hand, without a replacement, so that the save has a change to write and
    // gets as far as the error.
    view->List().GetGroup(0)->m_bModified = true;
    view->SetModified(true);
    EXPECT_FALSE(view->GetExeDocument()->DoFileSave());
    EXPECT_EQ(box.prompts.messages.last(),
              QStringLiteral("Unable to save changes in program file \"%1\". (error code 103)\nOnly the cursors of "
                             "32-bit and 64-bit programs can be saved; this file is not one.")
                  .arg(ne));
    EXPECT_EQ(FileBytes(ne), before);
    view->SetModified(false);
}

// Save As writes a copy; the source stays as it was.
TEST_F(FileExeViewTest, SaveAsWritesACopy) {
    CFileExeView* view = Open(dll);
    ASSERT_NE(view, nullptr);
    const QByteArray before = FileBytes(dll);
    const int two = IndexOf(*view, false, 2);
    view->List().DeselectAll();
    view->List().SetSel(two, true);
    ASSERT_TRUE(view->ReplaceCursorFromFile(CurFile("same.cur", {16, 32}, 40)));
    const QString copy = apptest::Q(box.dir / "copy.dll");
    // The name the scripted Save As prompt will hand back.
    box.libPrompts.saveNames = {copy};
    EXPECT_TRUE(view->GetDocument()->onCommand(57604));
    EXPECT_TRUE(box.libPrompts.asked.filter("modify:").isEmpty()) << "a new file is not the program";
    EXPECT_EQ(FileBytes(dll), before);
    EXPECT_TRUE(FileBytes(copy).endsWith(kTrailer));
    // After Save As the document belongs to the copy, so later saves go there and not to the
    // source.
    EXPECT_EQ(view->GetDocument()->GetPathName(), copy);
    IconGroupArray read;
    EXPECT_EQ(LoadModuleCursors(read, orv::QStringToPath(copy)), ModuleReadResult::Cursors);
    EXPECT_EQ(read.size(), 3u);
}

// A program with data after its code asks the frame for the mode once its window is up (Escape
// keeps the restricted mode, the Full Mode button leaves it); a 16-bit one shows the
// limited-access notice.
TEST_F(FileExeViewTest, NoticesChooseTheMode) {
    QList<int> shown;
    // Called through a reference by the hook, so each phase below changes the reaction by
    // assigning a new function. It must be set before a dialog appears, as calling an empty
    // std::function throws.
    std::function<void(CVtDialog&)> answer;
    SetModalDialogHook([&](CVtDialog& dlg) {
        shown << dlg.GetTemplateId();
        answer(dlg);
    });
    answer = [](CVtDialog& dlg) { static_cast<QDialog&>(dlg).reject(); };  // Escape
    CFileExeView* view = Open(dll);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GetExeDocument()->IsRestrictedMode());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QList<int>{1539});
    EXPECT_TRUE(view->GetExeDocument()->IsRestrictedMode()) << "Escape keeps the restricted mode";

    shown.clear();
    answer = [](CVtDialog& dlg) { apptest::ClickControl(dlg.GetDlgItem(2)); };  // Ignore, open in Full Mode
    // Asks for the same notice again without reopening the file, this time answered with the Full
    // Mode button.
    box.app->MainFrame()->OnProgramFileInfo(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QList<int>{1539});
    EXPECT_FALSE(view->GetExeDocument()->IsRestrictedMode());

    const QString ne = apptest::Q(box.dir / "old.exe");
    std::vector<std::unique_ptr<CIconGroup>> groups;
    groups.push_back(StaticGroup("n", 3));
    ASSERT_TRUE(orv::WriteCursorLibraryNe(orv::QStringToPath(ne), orv::GroupPointers(groups)).ok());
    shown.clear();
    g_settings.ShowWarnExeType = 1;
    answer = [](CVtDialog& dlg) {
        // The box is ticked before the button is pressed, since the setting checked below has to
        // be taken from the dialog when it closes.
        apptest::ClickControl(dlg.GetDlgItem(33028));
        apptest::ClickControl(dlg.GetDlgItem(1));
    };
    CFileExeView* old = Open(ne);
    ASSERT_NE(old, nullptr);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QList<int>{1388});
    EXPECT_EQ(g_settings.ShowWarnExeType, 0) << "Do not prompt in the future";
    EXPECT_TRUE(old->GetExeDocument()->IsRestrictedMode());
    // The hook refers to shown and answer, which end with this test, so it must not stay
    // installed.
    SetModalDialogHook({});
}

// Ctrl+F4 on a changed program file: "Save Changes?" names the file with its folder, as it does
// for every other document; No closes it unchanged.
TEST_F(FileExeViewTest, SaveChangesNamesTheWholePath) {
    struct RealQuestions : apptest::ScriptedPrompts {
        // Bypasses the scripted answer, so the real dialog appears and the hook can read its text;
        // the other prompts stay scripted.
        int SaveChanges(const QString& path) override { return CAppPrompts::SaveChanges(path); }
    } prompts;
    SetPrompts(&prompts);
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    const QByteArray before = FileBytes(dll);
    CFileExeView* view = Open(dll);
    ASSERT_NE(view, nullptr);
    QCoreApplication::processEvents();
    view->List().DeselectAll();
    view->List().SetSel(IndexOf(*view, false, 2), true);
    // Arranged before the command, which asks for the file while it is running.
    apptest::AnswerSaveDialog(CurFile("same.cur", {16, 32}, 40));
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33385));
    ASSERT_TRUE(view->GetDocument()->IsModified());

    QStringList asked;
    SetModalDialogHook([&](CVtDialog& d) {
        asked << QStringLiteral("%1: %2").arg(d.GetTemplateId()).arg(d.GetDlgItemText(5513));
        QTest::mouseClick(d.GetDlgItem(kIdNo), Qt::LeftButton);
    });
    view->List().setFocus();
    QTest::keyClick(&view->List(), Qt::Key_F4, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        apptest::FlushDeletes();
    }
    SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
    // The fixture's prompts go back in before the local ones are destroyed.
    SetPrompts(&box.prompts);
    EXPECT_EQ(asked, QStringList{"1229: " + dll});
    EXPECT_TRUE(box.DocsAt(kTplProgramFile).empty()) << "No closes the window";
    EXPECT_EQ(FileBytes(dll), before);
}

// Program File > Replace Cursor... on a cursor whose edit window holds a drawing asks about the
// edit windows as Remove Cursors does: Yes or No replaces it and closes them, so that no window
// is left on a cursor the file no longer holds; Cancel replaces nothing and keeps the drawing.
TEST_F(FileExeViewTest, ReplaceCursorAsksAboutItsEditedWindow) {
    RegisterCursorEditorKinds();
    struct Case {
        int answer;
        bool replaced;
    } const cases[] = {{kIdNo, true}, {kIdYes, true}, {kIdCancel, false}};
    // A program of which every cursor may be replaced by any other (no data after it).
    std::vector<std::unique_ptr<CIconGroup>> groups;
    groups.push_back(TwoFormats("a", 1));
    groups.push_back(StaticGroup("b", 9));
    // Written once but opened in each pass, so it relies on the sandbox folder outlasting Stop and
    // StartQuiet, and on no pass saving to it.
    const QString full = apptest::Q(box.dir / "full.dll");
    ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(full), orv::GroupPointers(groups)).ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer);
        // A fresh start for each answer; the cursor windows are of the kinds registered before it.
        box.Stop();
        ASSERT_TRUE(box.StartQuiet());
        SetLibraryPrompts(nullptr);  // the real dialog 1228
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        CFileExeView* view = Open(full);
        ASSERT_NE(view, nullptr);
        const int row = IndexOf(*view, false, 2);
        ASSERT_GE(row, 0);
        // Identifies the cursor itself rather than its row: a replacement takes the same row under
        // a new id, which is how the check below tells the two outcomes apart.
        const int key = view->List().GetGroup(row)->m_nId;
        view->List().DeselectAll();
        view->List().SetSel(row, true);
        view->List().setFocus();
        QTest::keyClick(&view->List(), Qt::Key_Return);  // opens it in its edit window
        QCoreApplication::processEvents();
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Image > Invert Colors
        auto* cursor = dynamic_cast<CCursorView*>(box.app->DocManager().GetActiveFrame()->GetActiveView());
        ASSERT_TRUE(cursor && cursor->IsEditingItemOf(view, key) && cursor->IsModified());

        // Opening the cursor made its edit window active. The program window must be active again
        // for the Program File command to reach it.
        box.Frame().MdiArea()->setActiveSubWindow(view->GetParentFrame());
        view->List().DeselectAll();
        view->List().SetSel(row, true);
        std::vector<int> shown;
        SetModalDialogHook([&](CVtDialog& d) {
            shown.push_back(d.GetTemplateId());
            // Only dialog 1228 gets the answer under test. Another dialog is cancelled, yet its id
            // is recorded too, so the check of shown fails on it.
            QTest::mouseClick(d.GetDlgItem(d.GetTemplateId() == 1228 ? c.answer : kIdCancel), Qt::LeftButton);
        });
        apptest::AnswerSaveDialog(CurFile("same.cur", {16, 32}, 40));
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33385));  // Program File > Replace Cursor...
        apptest::FlushDeletes();
        SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
        EXPECT_EQ(shown, std::vector<int>{1228});
        EXPECT_EQ(view->List().GetGroup(row)->m_nId != key, c.replaced);
        EXPECT_EQ(view->GetDocument()->IsModified(), c.replaced);
        // One window is the program file alone; two are the program file and the edit window that
        // Cancel leaves open.
        EXPECT_EQ(box.OpenCount(), c.replaced ? 1 : 2) << "no edit window left on a cursor that is gone";
        // The cursor pointer may be used only in this case: after Yes or No its window has been
        // closed and the pending deletes have been run.
        if (!c.replaced) {
            EXPECT_TRUE(cursor->IsModified()) << "Cancel keeps the drawing";
            // Both documents are marked unmodified so that closing everything raises no question
            // about saving.
            cursor->GetDoc()->SetModifiedFlag(false);
        }
        view->GetDocument()->SetModifiedFlag(false);
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
    }
    SetLibraryPrompts(&box.libPrompts);
}

// Replace Cursor... with a cursor file the user may not read says so, and changes nothing.
TEST_F(FileExeViewTest, ReplaceCursorWithAFileNotReadSaysWhy) {
    // The file the user picks in the open dialog.
    struct Chosen : apptest::ScriptedPrompts {
        QString file;
        QString OpenFile(const QString&, const QString&, const QString&, int&) override { return file; }
    } prompts;
    SetPrompts(&prompts);
    box.Frame().show();
    CFileExeView* view = Open(dll);
    ASSERT_NE(view, nullptr);
    QCoreApplication::processEvents();
    prompts.file = CurFile("locked.cur", {16, 32}, 40);
    // Done after the file is written, so that it exists with valid contents and only the
    // permission can make the read fail.
    ASSERT_EQ(::chmod(QFile::encodeName(prompts.file).constData(), 0), 0);
    view->List().DeselectAll();
    view->List().SetSel(IndexOf(*view, false, 2), true);
    {
        // Root is not held back by mode bits, so the change of user is what makes the read fail in
        // a run as root. The block limits it to the command, and the steps after it run as the
        // original user again.
        const FilesAsNobody nobody;  // an ordinary user, whom mode 000 keeps out
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33385));  // Program File > Replace Cursor...
    }
    SetPrompts(&box.prompts);
    EXPECT_EQ(prompts.messages, QStringList{"\"locked.cur\" could not be read: Permission denied."});
    EXPECT_FALSE(view->GetDocument()->IsModified());
}
