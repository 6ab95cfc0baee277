// The cursor view hands its images over: a new project from the current image, and the cursor or
// its image added to the librarian (a librarian bar faked by the test, the real main frame).
#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <functional>
#include <map>

#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "cursor/CursorObject.h"
#include "cursor/NewCursorRequest.h"
#include "cursor/ui/CursorContainer.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/FormatListBars.h"
#include "editor/HandOverNames.h"
#include "image/PackedDib.h"
#include "imagedoc/DibDoc.h"
#include "ui/DibImage.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "common/TestSupport.h"
#include "platform/core/AtomicSave.h"
#include "platform/QtConvert.h"

namespace {

// A library that only records what it was given.
class RecordingLibrary : public CCursorContainer {
public:
    // The overrides give fixed answers and leave their arguments alone, so what a test can check
    // is the address of this object, which the bar hands back and the document then holds.
    Kind GetContainerKind() const override { return Librarian; }
    void CopyItemImages(int, CursorObjectList&, QString*) override {}
    bool ReplaceCursor(int, CCursorDoc*) override { return true; }
    QString GetContainerTitle() const override { return QStringLiteral("Arrows"); }
};

// Takes the place of the librarian bar inside the real main frame. A test sets the public fields,
// and the cursor view reads them through the overrides at the moment it asks, so a change between
// two commands takes effect with the second one.
class FakeLibrarianBar : public CLibrarianBarBase {
public:
    explicit FakeLibrarianBar(QWidget* parent) : CLibrarianBarBase(parent) {}
    QString folder;
    // False sends the added cursor to a file in `folder`; true sends it through
    // AddCursorToShownLibrary instead.
    bool libraryShown = false;
    // With 2 the add commands run; one test switches to 3 to see them disabled.
    int kind = 2;
    QStringList added;  // "name:file size"
    RecordingLibrary library;
    QString CurrentFolder() const override { return folder; }
    bool IsLibraryShown() const override { return libraryShown; }
    int GetSelectedItemKind() const override { return kind; }
    QString GetSelectedText() const override { return QStringLiteral("Arrows.cul"); }
    CCursorContainer* AddCursorToShownLibrary(const QString& file, const QString& name, int& item) override {
        // The part after the colon is the result of the comparison, 1 for a file with content and
        // 0 for an empty or absent one, not the size itself. The file is looked at during the
        // call, so it has to be complete by then: "pointer" typed in the dialog gives "Pointer:1".
        added << name + ":" + QString::number(QFileInfo(file).size() > 0);
        // An arbitrary number that the test expects to find again in the document's m_nItem.
        item = 7;
        // The library is a member of the bar, so the pointer the document keeps is good only while
        // the bar lives.
        return &library;
    }
};

// Set by the registered factory when the main frame builds its bar, and null between tests. It
// does not own the bar.
FakeLibrarianBar* g_fakeBar = nullptr;

// Runs each test with the fake bar in place and a fresh script of dialog answers. A test stores a
// function in `answers` under a dialog's id; it runs when that dialog opens, and `shown` lists the
// ids of the dialogs that came up.
class LibrarianHandOverTest : public editortest::EditorTest {
protected:
    void SetUp() override {
        // The factory has to be registered before the base SetUp, which builds the main frame and
        // with it the bar. Registered later, it would leave g_fakeBar null and the assertion below
        // would fail.
        RegisterLibrarianBar([](QWidget* parent) {
            g_fakeBar = new FakeLibrarianBar(parent);
            return g_fakeBar;
        });
        EditorTest::SetUp();
        // The documents folder comes from the test box, so it is asked for only after the base
        // SetUp. The folder is made here because several tests count the files in it or put
        // obstacles there.
        folder = box.Documents() + "/Librarian/Arrows";
        QDir().mkpath(folder);
        ASSERT_NE(g_fakeBar, nullptr);
        g_fakeBar->folder = folder;
    }
    void TearDown() override {
        // The window goes first, while the factory and the pointer are still as it knew them. The
        // empty factory then keeps the fake bar out of other fixtures that run later in the same
        // process.
        EditorTest::TearDown();
        RegisterLibrarianBar({});
        g_fakeBar = nullptr;
    }
    // Types the name (and the format) and presses OK.
    static std::function<void(CVtDialog&)> Answer(const QString& name, int format = -1) {
        // Name and format are captured by value, because the function runs when the dialog opens,
        // long after this call has returned.
        return [name, format](CVtDialog& dlg) {
            qobject_cast<QLineEdit*>(dlg.GetDlgItem(5487))->setText(name);
            // The format is a row of the first combo box found. The default of -1 keeps the row
            // the dialog chose itself, and a dialog without a combo box ignores the format.
            if (auto* combo = dlg.findChild<QComboBox*>(); combo && format >= 0) combo->setCurrentIndex(format);
            editortest::PressButton(dlg, IDOK);
        };
    }
    QString folder;
    // Has to stand before the two references below: members are initialised in the order of their
    // declaration, and the references bind to parts of this object.
    editortest::DialogAnswers script;
    std::vector<int>& shown = script.shown;
    std::map<int, std::function<void(CVtDialog&)>>& answers = script.answers;
};

}  // namespace

// Pins the two ways of tidying that the other tests rely on. A cursor name loses its outer spaces
// and its extension and gets a capital, so "pointer" arrives as "Pointer"; an object name keeps
// its case, so "glow" stays "glow".
TEST(LibrarianNames, TidyingAndRefusals) {
    EXPECT_EQ(handover::TidyCursorName("  my arrow.cur "), "My arrow");
    EXPECT_EQ(handover::TidyCursorName("busy"), "Busy");
    EXPECT_EQ(handover::TidyCursorName("   "), "");
    EXPECT_EQ(handover::TidyObjectName(" glow.png"), "glow");
    EXPECT_EQ(handover::JoinFolder("/a/b", "c.cur"), "/a/b/c.cur");
    EXPECT_EQ(handover::JoinFolder("/a/b/", "c.cur"), "/a/b/c.cur");
    // "x..y" holds no separator and is refused all the same: two dots in a row are enough,
    // wherever they stand. The empty name is refused too, which is what a name of spaces becomes
    // once tidied.
    for (const char* bad : {"../evil", "a/b", "a\\b", "..", "x..y", "tab\there", "bell\x07", ""})
        EXPECT_FALSE(handover::IsAcceptableFileName(QString::fromUtf8(bad))) << bad;
    // A single leading dot is allowed. The last name is written as UTF-8 bytes, which is why the
    // strings go through fromUtf8.
    for (const char* good : {"Arrow", "Blue arrow 2", ".hidden", "caf\xC3\xA9"})
        EXPECT_TRUE(handover::IsAcceptableFileName(QString::fromUtf8(good))) << good;
}

TEST_F(LibrarianHandOverTest, AddToTheLibrarianFolderNamesTheFileAndKeepsEditingIt) {
    CCursorView* view = OpenOne("orig.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    // Marked as modified beforehand, so that the check for an unmodified document further down
    // proves that the command cleared the flag.
    doc->SetModifiedFlag(true);
    // A name that would leave the folder is refused, and the dialog comes back.
    int dialogs = 0;
    // Called each time the dialog opens. The count picks the answer: a refused name the first
    // time, a good one the second. Without that change the refusal would repeat.
    answers[1206] = [&](CVtDialog& dlg) {
        ++dialogs;
        if (dialogs == 1) {
            EXPECT_EQ(dlg.GetDlgItemText(5487), "orig");
        }
        // Answer only builds the function; the trailing (dlg) runs it at once on the open dialog.
        Answer(dialogs == 1 ? "../evil" : "blue arrow.cur")(dlg);
    };
    // Returns only when both rounds of the dialog are over, so the results can be checked without
    // processing events first.
    view->onCommand(32770);
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(box.prompts.messages.value(0).contains("must not contain")) << box.prompts.messages.join("|").toStdString();
    // Where "../evil" would have led: one level up from Librarian/Arrows.
    EXPECT_FALSE(QFileInfo::exists(box.Documents() + "/Librarian/evil.cur"));
    // The typed "blue arrow.cur" gets its capital and ends up with one extension, not two.
    const QString file = folder + "/Blue arrow.cur";
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(doc->GetPathName(), file);
    EXPECT_FALSE(doc->IsModified());
    // Hidden files are listed as well, so a temporary file whose name starts with a dot would be
    // counted.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size() == 1) << "no passing file left";
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The length is given because the text starts with zero bytes and would otherwise end at once.
    // A cursor file begins with the reserved word 0 and the type word 2, low byte first.
    EXPECT_EQ(in.read(4), QByteArray("\0\0\2\0", 4)) << "a cursor file";

    // The file exists now: No asks for another name, Cancel stops and keeps the old file.
    box.prompts.overwriteAnswer = kIdNo;
    dialogs = 0;
    answers[1206] = [&](CVtDialog& dlg) {
        ++dialogs;
        if (dialogs == 1)
            Answer("Blue arrow")(dlg);
        else
            editortest::PressButton(dlg, IDCANCEL);
    };
    box.prompts.asked.clear();
    view->onCommand(32770);
    EXPECT_EQ(dialogs, 2);
    // Exactly one question: "Blue arrow" without its extension still meets the existing file, and
    // the Cancel in the second round ends the command before another name is checked.
    EXPECT_EQ(box.prompts.asked, QStringList{"overwrite:" + file});
}

TEST_F(LibrarianHandOverTest, AddToAShownLibraryLinksTheDocumentAndGuardsDisable) {
    CCursorView* view = OpenOne("second.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    g_fakeBar->libraryShown = true;
    answers[1206] = Answer("pointer");
    box.Frame().activateWindow();
    view->setFocus();
    box.Frame().OnTimer();
    // The starting point for the later checks: the pane shows the file's name now, so " Pointer"
    // afterwards is a real change.
    ASSERT_EQ(box.Frame().StatusPaneText(1), " second.cur");
    QTest::keyClick(view, Qt::Key_F3);
    QCoreApplication::processEvents();
    ASSERT_EQ(g_fakeBar->added, QStringList{"Pointer:1"});
    CCursorDoc* doc = view->GetDoc();
    // The document takes over what the bar returned: the library's address, the item number from
    // the out parameter, and the text of GetSelectedText ("Arrows.cul"), not the container's own
    // title ("Arrows").
    EXPECT_EQ(doc->m_pContainerWnd, &g_fakeBar->library);
    EXPECT_EQ(doc->m_nItem, 7);
    EXPECT_EQ(doc->m_strItemName, "Arrows.cul");
    EXPECT_EQ(doc->GetTitle(), "Pointer");
    EXPECT_FALSE(doc->IsModified());
    // The window and the status bar both name the library's item, not the file read first.
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_TRUE(view->GetParentFrame()->windowTitle().startsWith("Pointer - Static Cursor (embedded in"))
        << view->GetParentFrame()->windowTitle().toStdString();
    EXPECT_EQ(box.Frame().StatusPaneText(1), " Pointer");
    // The timer refreshes the status bar, so a name that was set only once could be replaced by
    // the file's name on a later tick.
    for (int tick = 0; tick < 3; ++tick) box.Frame().OnTimer();
    EXPECT_EQ(box.Frame().StatusPaneText(1), " Pointer");

    g_fakeBar->kind = 3;  // Deleted Items
    CCmdUI ui(32770);
    view->onUpdateCommand(32770, ui);
    EXPECT_FALSE(ui.m_bEnabled);
    // Add to the Librarian has already recorded its dialog here; without clearing, the check for
    // no dialogs would fail.
    shown.clear();
    // Called directly, past the disabled menu items, so the command handlers have to check the
    // selected kind themselves before they open a dialog.
    view->onCommand(32770);
    view->onCommand(33366);
    EXPECT_TRUE(shown.empty());
}

TEST_F(LibrarianHandOverTest, ImageObjectsArePngOrBmpFilesInTheFolder) {
    CCursorView* view = OpenOne("glow.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    answers[1501] = [](CVtDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(5487), "glow") << "a saved cursor offers its file name";
        // The second argument is the row in the format list. This test uses 0 for PNG, 1 for JPEG
        // 2000 and 2 for BMP.
        Answer("glow", 0)(dlg);
    };
    view->onCommand(33366);
    const QImage png(folder + "/glow.png");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(32, 32));
    EXPECT_TRUE(png.hasAlphaChannel());
    // The name is remembered in the settings; the unsaved project further down is offered this
    // value.
    EXPECT_EQ(g_settings.AddToLibAsObjectName, "glow");

    // An unsaved project with a default title offers the last name; BMP this time.
    answers[1489] = [](CVtDialog& dlg) {
        editortest::PressButton(dlg, IDOK);
    };
    box.Frame().RouteCommand(33322);
    QCoreApplication::processEvents();
    auto* fresh = dynamic_cast<CCursorView*>(box.app->DocManager().GetActiveFrame()->GetActiveView());
    ASSERT_NE(fresh, nullptr);
    // A precondition for the next dialog: with a default title there is no file name to offer, so
    // "glow" there can come only from the settings.
    ASSERT_TRUE(fresh->GetDoc()->GetTitle().startsWith("Project"));
    answers[1501] = [](CVtDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(5487), "glow");
        Answer("second", 2)(dlg);
    };
    fresh->onCommand(33366);
    EXPECT_FALSE(QImage(folder + "/second.bmp").isNull());
    EXPECT_EQ(g_settings.AddToLibAsObjectFormat, 2);

    // JPEG 2000 asks its options first; Cancel there writes nothing.
    answers[1501] = Answer("third", 1);
    // The options dialog opens after the name dialog has closed with OK, so a Cancel here comes
    // when the name is already settled. The file must still not appear.
    answers[1495] = [](CVtDialog& dlg) { editortest::PressButton(dlg, IDCANCEL); };
    fresh->onCommand(33366);
    EXPECT_FALSE(QFileInfo::exists(folder + "/third.jp2"));
    answers[1495] = [](CVtDialog& dlg) { editortest::PressButton(dlg, IDOK); };
    fresh->onCommand(33366);
    QFile jp2(folder + "/third.jp2");
    ASSERT_TRUE(jp2.open(QIODevice::ReadOnly));
    // The twelve bytes of the JPEG 2000 signature box: its length 12 as four bytes, the type "jP
    // ", then 0D 0A 87 0A. The length is passed because of the leading zeros.
    EXPECT_EQ(jp2.read(12), QByteArray("\0\0\0\x0CjP  \r\n\x87\n", 12)) << "a JPEG 2000 file";
}

TEST_F(LibrarianHandOverTest, NewProjectFromASelectionHandsOverASquareImage) {
    CCursorView* view = OpenOne("source.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    CCursorObject* format = view->GetCurrentObject();
    format->m_rcSelection = {2, 3, 11, 22};  // 10 x 20, inclusive
    format->m_bSelectionActive = true;
    int width = 0, height = 0, transparentColumns = 0;
    answers[1504] = [](CVtDialog& dlg) {
        editortest::PressButton(dlg, 5936);
    };
    // The source image is examined while the dialog is open, since the request is what carries it
    // from the view to the new project. Cancel afterwards keeps a project from being made.
    answers[1309] = [&](CVtDialog& dlg) {
        DibInfo info;
        ASSERT_TRUE(GetDibInfo(NewCursorRequest.m_pSourceImage, info));
        width = info.width;
        height = info.height;
        CDIB source;
        source.CopyFromHandle(NewCursorRequest.m_pSourceImage);
        for (int x = 0; x < width; ++x) {
            // A column counts only when each of its pixels has alpha 0; a single visible pixel
            // rules it out.
            bool clear = true;
            for (int y = 0; y < height; ++y) {
                int alpha = 0;
                source.GetPixel(x, y, &alpha);
                clear = clear && alpha == 0;
            }
            transparentColumns += clear;
        }
        editortest::PressButton(dlg, IDCANCEL);
    };
    view->onCommand(33305);
    QCoreApplication::processEvents();  // the posted New Cursor Project
    // Dialog 1504 has an answer above but must not appear: this way to a new project leads
    // straight to 1309.
    EXPECT_EQ(shown, (std::vector<int>{1309}));
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 20);
    // The longer side, 20, sets the square. The selection fills 10 columns, which leaves 20 - 10 =
    // 10 for the two margins together, 5 on each side when centred.
    EXPECT_EQ(transparentColumns, 10) << "the selection centred between transparent margins";
}

namespace {

// A picture of width x height whose columns of `cell` pixels each have their own red value.
PackedDib MakeCellStrip(int width, int height, int cell) {
    QImage picture(width, height, QImage::Format_ARGB32);
    // The integer division gives the cell's number, so with cells of 32 pixels, column 70 lies in
    // cell 2 and gets red 20 + 25 * 2 = 70. Red has to stay within 255, which allows ten cells at
    // most.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) picture.setPixelColor(x, y, QColor(20 + 25 * (x / cell), 90, 160));
    return orv::ui::QImageToDib(picture, true);
}

// Both edges belong to the selection, hence the + 1: from 0 to 15 is 16 pixels.
int FloatingWidth(const CCursorObject& f) { return f.m_rcSelection.right - f.m_rcSelection.left + 1; }

}  // namespace

TEST_F(LibrarianHandOverTest, InsertedImagesArePastedAtTheirSizeOrFittedIntoTheFormat) {
    CCursorView* view = OpenOne("insert.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    // Goes first, while the document is still unmodified; after a real insertion the check below
    // could no longer tell whether the null image had done anything.
    view->InsertDib(PackedDib());
    EXPECT_FALSE(view->GetDoc()->IsModified()) << "a null image does nothing";
    view->InsertDib(MakeCellStrip(16, 16, 16));
    CCursorObject* f = view->GetCurrentObject();
    ASSERT_TRUE(f->HasFloatingSelection());
    EXPECT_EQ(FloatingWidth(*f), 16) << "1:1";
    EXPECT_TRUE(view->GetDoc()->IsModified());
    // Inserted while the picture before it is still floating. Its 40 pixels do not fit into 32, so
    // it is scaled down instead of being cut or left at its size.
    view->InsertDib(MakeCellStrip(40, 40, 40));
    ASSERT_TRUE(f->HasFloatingSelection());
    EXPECT_EQ(FloatingWidth(*f), 32) << "fitted into the editor area";
}

TEST_F(LibrarianHandOverTest, AStripInsertedIntoSelectedFramesGivesEachFrameItsCell) {
    answers[1504] = [](CVtDialog& dlg) { editortest::PressButton(dlg, 5937); };
    answers[1488] = [](CVtDialog& dlg) {
        dlg.SetDlgItemText(5946, "8");
        editortest::PressButton(dlg, IDOK);
    };
    box.Frame().RouteCommand(33323);
    QCoreApplication::processEvents();
    auto* view = dynamic_cast<CCursorView*>(box.app->DocManager().GetActiveFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    ASSERT_EQ(doc->GetImageCount(), 8);
    CAniFrameListBox* list = view->GetFrameListBox();
    ASSERT_NE(list, nullptr);
    // All eight rows are selected, as many as the strip has cells: 256 / 32 = 8.
    list->SelectRows({0, 1, 2, 3, 4, 5, 6, 7});
    QStringList asked;
    // Answers the message box in place of the user and keeps its text. It refers to the local
    // list, so it has to be taken out again before the test ends.
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        asked << text;
        return IDYES;
    });
    view->InsertDib(MakeCellStrip(256, 32, 32));
    SetMessageBoxHook({});
    EXPECT_EQ(asked, QStringList{"Duplicate the image object on selected frames?"});
    for (int i = 0; i < 8; ++i) {
        CCursorObject* frame = doc->GetImage(i);
        ASSERT_TRUE(frame->HasFloatingSelection()) << i;
        // The inserted cell still floats above the frame; dropping it makes it part of the picture
        // that is read next.
        frame->DropFloatingSelection();
        CDIB picture;
        frame->GetDibWithAlpha(picture, true);
        // The lowest byte of the pixel value is red, which identifies the cell. Frame 3 has to
        // show 20 + 25 * 3 = 95; a frame given the wrong cell would differ by at least 25.
        EXPECT_EQ(picture.GetPixel(16, 16) & 0xFF, static_cast<uint32_t>(20 + 25 * i)) << "frame " << i;
    }
}

TEST_F(LibrarianHandOverTest, AFailedWriteKeepsWhatWasThereAndSaysSo) {
    CCursorView* view = OpenOne("keep.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    CCursorDoc* doc = view->GetDoc();
    const QString path = doc->GetPathName();
    // Targets that cannot be replaced: folders of those names, with something inside.
    ASSERT_TRUE(QDir().mkpath(folder + "/Keep.cur/inside"));
    // The subfolder matters: an empty folder might be removed to make room for the file, one with
    // content is not. The two names differ in case because cursor names get a capital and object
    // names do not.
    ASSERT_TRUE(QDir().mkpath(folder + "/keep.png/inside"));
    // Refused in words when chosen, never offered as a file to overwrite.
    box.prompts.overwriteAnswer = kIdYes;
    answers[1206] = Answer("keep");
    view->onCommand(32770);
    // The script would type "keep" again each time, so a single message also shows that the
    // command ended after the refusal.
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_EQ(box.prompts.messages[0], "\"" + folder + "/Keep.cur\" cannot be written: it is a folder, not a file.");
    EXPECT_TRUE(box.prompts.asked.filter("overwrite:").isEmpty()) << box.prompts.asked.join('|').toStdString();
    EXPECT_EQ(doc->GetPathName(), path) << "the document keeps its file";
    EXPECT_TRUE(QFileInfo(folder + "/Keep.cur/inside").isDir());

    // Would agree to overwriting if that question came up; the count of 0 below shows that it did
    // not.
    answers[1220] = [](CVtDialog& dlg) { editortest::PressButton(dlg, IDYES); };
    answers[1501] = Answer("keep", 0);
    view->onCommand(33366);
    ASSERT_EQ(box.prompts.messages.size(), 2);
    EXPECT_EQ(box.prompts.messages[1], "\"" + folder + "/keep.png\" cannot be written: it is a folder, not a file.");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 1220), 0) << "no overwrite question for a folder";
    EXPECT_TRUE(QFileInfo(folder + "/keep.png/inside").isDir());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0) << "no passing file left";
}

// The cursor window's writes whose options come after the name was checked (Ctrl+F3 as JPEG 2000,
// Export > Image to GIF, Export > Jpeg 2000, Save As Filmstrip to JPEG 2000), while another
// program works at that name with the options open: what it did is asked about again or refused
// in words, and nothing is written over unasked.
TEST_F(LibrarianHandOverTest, WhatChangesWhileTheOptionsAreOpenIsAskedAgain) {
    // A copy, not a reference, so that the last line can put the hooks back. The ones set here
    // refer to local variables and must not outlive the test.
    const ImageDocHooks saved = GetImageDocHooks();
    QList<int> overwriteAnswers;
    QStringList overwriteAsked;
    QString target;
    // Hands out one prepared answer for each question. When none is left it cancels, so an
    // unexpected question writes nothing and shows up in the count.
    GetImageDocHooks().overwriteImage = [&](const QString& path, const QString&, const QString&) {
        overwriteAsked << path;
        return overwriteAnswers.isEmpty() ? IDCANCEL : overwriteAnswers.takeFirst();
    };
    // Stands in for the save dialog and picks the current target at once. Row 1 is the file type
    // chosen.
    GetImageDocHooks().saveAsDialog = [&](QString& path, int& row, const QString&, const QString&) {
        path = target;
        row = 1;
        return true;
    };
    const auto write = [&](const char* text) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // A missing file reads as empty, which matches none of the expected beginnings and therefore
    // counts as not written.
    const auto read = [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const struct Command {
        const char* name;
        int id;
        bool animated;
        const char* file;
        int options;  // the options window
        QByteArray magic;
    } commands[] = {
        {"Add to the Librarian as Image Object, JPEG 2000", 33366, false, "obj.jp2", 1495, QByteArray("\0\0\0\x0CjP  ", 8)},
        {"Export > Image, GIF", 33300, false, "exp.gif", 1487, "GIF8"},
        {"Export > Jpeg 2000", 33332, false, "exp.jp2", 1495, QByteArray("\0\0\0\x0CjP  ", 8)},
        {"Save As Filmstrip, JPEG 2000", 33389, true, "strip.jp2", 1495, QByteArray("\0\0\0\x0CjP  ", 8)},
    };
    // One change made by the other program, with the answers given and the outcome. In "the file
    // changes, Cancel" the first Yes agrees to replace "old"; the content then changes, so a
    // second question comes and its Cancel leaves "changed meanwhile" in place. When the file is
    // removed or stays the same, the first Yes is enough and nothing is asked twice.
    const struct Meanwhile {
        const char* what;
        const char* before;  // the file there when the name is chosen (agreed to), null for none
        std::function<void()> act;
        QList<int> answers;
        int asked;
        bool written;
        QByteArray left;
    } cases[] = {
        {"a file appears, Cancel", nullptr, [&] { write("other program"); }, {IDCANCEL}, 1, false, "other program"},
        {"a file appears, Yes", nullptr, [&] { write("other program"); }, {IDYES}, 1, true, {}},
        {"the file changes, Cancel", "old", [&] { write("changed meanwhile"); }, {IDYES, IDCANCEL}, 2, false, "changed meanwhile"},
        {"the file is removed", "old", [&] { QFile::remove(target); }, {IDYES}, 1, true, {}},
        {"nothing happens", "old", [] {}, {IDYES}, 1, true, {}},
    };
    CCursorView* still = OpenOne("glow.cur", 32, 32);
    ASSERT_NE(still, nullptr);
    CCursorView* animated = Open(box.CursorFile("moving.ani"));
    ASSERT_NE(animated, nullptr);
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        target = folder + "/" + command.file;
        CCursorView* view = command.animated ? animated : still;
        for (const Meanwhile& c : cases) {
            SCOPED_TRACE(c.what);
            // The case before may have left a file at this name, and the first two cases need the
            // name to be free.
            QFile::remove(target);
            if (c.before) write(c.before);
            answers.clear();
            answers[1501] = Answer(QFileInfo(command.file).completeBaseName(), 1);
            answers[1363] = [](CVtDialog& dlg) { editortest::PressButton(dlg, IDOK); };
            // Makes the change before pressing OK, so it falls between the check of the name and
            // the write.
            answers[command.options] = [&](CVtDialog& dlg) {
                c.act();
                editortest::PressButton(dlg, IDOK);
            };
            overwriteAnswers = c.answers;
            overwriteAsked.clear();
            box.prompts.messages.clear();
            // Two documents are open and a menu command goes to the active window, so the wanted
            // one is brought forward each time.
            view->GetParentFrame()->mdiArea()->setActiveSubWindow(view->GetParentFrame());
            QCoreApplication::processEvents();
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), command.id));
            EXPECT_EQ(overwriteAsked.size(), c.asked);
            // Compares the beginning of the file with the format's own mark: the two must match
            // exactly when a write is expected.
            EXPECT_EQ(read().startsWith(command.magic), c.written) << read().left(16).toStdString();
            if (!c.written) EXPECT_EQ(read(), c.left);
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        }
        // A folder put at the name meanwhile is refused in words.
        QFile::remove(target);
        // The name is free when it is chosen, so no overwrite question is due. The folder appears
        // only once the options are open, and the check before the write has to find it.
        answers[command.options] = [&](CVtDialog& dlg) {
            QDir().mkpath(target + "/inside");
            editortest::PressButton(dlg, IDOK);
        };
        overwriteAsked.clear();
        box.prompts.messages.clear();
        view->GetParentFrame()->mdiArea()->setActiveSubWindow(view->GetParentFrame());
        QCoreApplication::processEvents();
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), command.id));
        EXPECT_TRUE(overwriteAsked.isEmpty());
        EXPECT_EQ(box.prompts.messages.join('|'), "\"" + target + "\" cannot be written: it is a folder, not a file.");
        EXPECT_TRUE(QFileInfo(target + "/inside").isDir());
        QDir(target).removeRecursively();
    }
    GetImageDocHooks() = saved;
}

// F3 into a folder that takes no new file (no write right, or a read-only volume) says why.
TEST_F(LibrarianHandOverTest, AddToAFolderThatTakesNoFileSaysWhy) {
    CCursorView* view = OpenOne("locked.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    // Made read-only only after the cursor is open, and still so when the folder is listed at the
    // end.
    orvtest::ReadOnlyFolder lock(orv::QStringToPath(folder));
    // Where the folder stays writable in spite of the lock, the write would succeed and the test
    // would prove nothing, so it is skipped.
    if (!lock.ok()) GTEST_SKIP() << "the folder cannot be made read-only here";
    answers[1206] = Answer("locked");
    box.Frame().activateWindow();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F3);
    QCoreApplication::processEvents();
    ASSERT_EQ(box.prompts.messages.size(), 1);
    const QString text = box.prompts.messages[0];
    EXPECT_TRUE(text.startsWith("Unable to add icon to the librarian")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(orv::FileErrorWords(EACCES))) ||
                text.contains(QString::fromStdString(orv::FileErrorWords(EROFS))))
        << text.toStdString();
    // Which cursor was to go where.
    EXPECT_TRUE(text.contains(QStringLiteral("The cursor \"Locked.cur\" was to be written into the folder \"%1\".")
                                  .arg(QDir::cleanPath(folder))))
        << text.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// The texts file of an item removed outside the program stays at its name: F3 (and Ctrl+F3) with
// that name would give the new item those texts, so it is refused in words and the name asked
// again; the other name typed then is written, and the stray texts stay as they are.
TEST_F(LibrarianHandOverTest, ANameWithAnotherItemsTextsIsAskedAgain) {
    CCursorView* view = OpenOne("fresh source.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    // The texts file is named after the item's file, with the dot turned into an underscore and
    // ".ii" added: "Fresh.cur" goes with "Fresh_cur.ii".
    const struct {
        Qt::KeyboardModifiers keys;
        int dialog;
        const char* written;
        const char* stray;
        const char* other;
    } cases[] = {{Qt::NoModifier, 1206, "Fresh.cur", "Fresh_cur.ii", "Other.cur"},
                 {Qt::ControlModifier, 1501, "fresh.png", "fresh_png.ii", "other.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const QString stray = folder + "/" + c.stray;
        orvtest::WriteText(orv::QStringToPath(stray), "STRAY-TITLE\nSTRAY-AUTHOR");
        int dialogs = 0;
        answers[c.dialog] = [&](CVtDialog& dlg) {
            ++dialogs;
            // The name comes back as it was typed, in small letters, although the cursor would
            // have been written as "Fresh.cur".
            if (dialogs == 2) EXPECT_EQ(dlg.GetDlgItemText(5487), "fresh") << "the name typed comes back";
            Answer(dialogs == 1 ? "fresh" : "other", 0)(dlg);
        };
        box.prompts.messages.clear();
        box.Frame().activateWindow();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F3, c.keys);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs, 2);
        ASSERT_EQ(box.prompts.messages.size(), 1);
        EXPECT_EQ(box.prompts.messages[0],
                  QStringLiteral("'%1' cannot be used as a name: the texts file '%2' of another item is there, and the "
                                 "new item would take them over. Move or delete that file first.")
                      .arg(c.written, c.stray));
        EXPECT_FALSE(QFileInfo::exists(folder + "/" + c.written));
        EXPECT_TRUE(QFileInfo::exists(folder + "/" + c.other));
        QFile texts(stray);
        ASSERT_TRUE(texts.open(QIODevice::ReadOnly));
        EXPECT_EQ(texts.readAll(), "STRAY-TITLE\nSTRAY-AUTHOR");
        // The function refers to this round's counter and case, so it must not stay behind for the
        // next round.
        answers.erase(c.dialog);
    }
}

// F3 with the librarian's folder under a plain file (a librarian root that is a file): the words
// name the cursor, the folder and the reason.
TEST_F(LibrarianHandOverTest, AddUnderAPlainFileNamesTheCursorAndTheFolder) {
    CCursorView* view = OpenOne("plain.cur", 32, 32);
    ASSERT_NE(view, nullptr);
    const QString root = box.Documents() + "/PlainRoot";
    orvtest::WriteText(orv::QStringToPath(root), "a file, not a folder");
    // The folder's parent is a file, so the folder can neither exist nor be created. The system
    // reports that as ENOTDIR, whose words the message has to contain.
    g_fakeBar->folder = root + "/Cursors";
    answers[1206] = Answer("plain");
    box.Frame().activateWindow();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F3);
    QCoreApplication::processEvents();
    ASSERT_EQ(box.prompts.messages.size(), 1);
    const QString text = box.prompts.messages[0];
    EXPECT_TRUE(text.startsWith("Unable to add icon to the librarian")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The cursor \"Plain.cur\" was to be written into the folder \"%1/Cursors\".").arg(root)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(orv::FileErrorWords(ENOTDIR)))) << text.toStdString();
    g_fakeBar->folder = folder;
}

// The window's keys act wherever its focus is: in the editing area, in the format list of a static
// cursor, in the frame list of an animated one, and once Add to the Librarian (F3) has closed.
TEST_F(LibrarianHandOverTest, WindowKeysActWhereverTheFocusIs) {
    // Each of these dialogs is cancelled at once: the test only asks which one a key opens, and
    // nothing may be created on the way.
    answers[1309] = answers[1490] = answers[1415] = answers[1513] = [](CVtDialog& dlg) {
        editortest::PressButton(dlg, IDCANCEL);
    };
    answers[1206] = Answer("keys");
    // The main window is active again once a dialog has closed, as on a screen.
    const auto Reactivate = [&] {
        box.Frame().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    };
    // A key as the user types it: to the widget that has the focus.
    const auto type = [&](int key) {
        // The key goes to the focused widget and not to the view, because the point is that it
        // finds its way from there to the window's command.
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr);
        // Emptied before each key, so the returned list, a copy, holds just the dialogs this key
        // opened.
        shown.clear();
        QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key(key), Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        Reactivate();
        return shown;
    };
    const std::vector<int> staticDialog{1309}, animatedDialog{1490};
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "static");
        CCursorView* view = Open(box.CursorFile(animated ? "keys.ani" : "keys.cur"));
        ASSERT_NE(view, nullptr);
        Reactivate();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(view->GetParentFrame())) sub->mdiArea()->setActiveSubWindow(sub);
        view->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), view);
        EXPECT_EQ(type(Qt::Key_Y), staticDialog) << "the editing area";
        // The same key opens a different dialog for each kind of cursor: 1513 for an animated one,
        // 1415 for a static one.
        const std::vector<int> snapshotDialog{animated ? 1513 : 1415};
        EXPECT_EQ(type(Qt::Key_P), snapshotDialog) << "the editing area";
        // Create Snapshot shows its key beside the window's own menu item.
        QAction* snapshot = apptest::MenuAction(box.Frame(), 33307);
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(snapshot->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
        EXPECT_TRUE(snapshot->isEnabled());
        // This item may be missing from the menu. If it is there, it must not show the key as
        // well, or the two items would claim the same one.
        QAction* librarianSnapshot = apptest::MenuAction(box.Frame(), 33306);
        EXPECT_TRUE(!librarianSnapshot || librarianSnapshot->shortcut().isEmpty()) << "one item shows the key";

        QWidget* list = animated ? static_cast<QWidget*>(view->GetFrameListBox())
                                 : static_cast<QWidget*>(view->GetFormatListBox());
        ASSERT_NE(list, nullptr);
        auto* items = qobject_cast<QListWidget*>(list);
        ASSERT_TRUE(items && items->count() > 0);
        // A real click on the first row moves the focus the way a user would; the assertion below
        // makes sure the list has it before the keys are tried.
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->item(0)).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), list);
        EXPECT_EQ(type(Qt::Key_Z), animatedDialog) << "the list";
        EXPECT_EQ(type(Qt::Key_Y), staticDialog) << "the list";
        EXPECT_EQ(type(Qt::Key_P), snapshotDialog) << "the list";

        shown.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QCoreApplication::processEvents();
        Reactivate();
        ASSERT_EQ(shown, std::vector<int>{1206}) << "Add to the Librarian";
        // Typed without setting the focus again: once the dialog has closed, the focus has to rest
        // on a widget from which the window's keys still work.
        EXPECT_EQ(type(Qt::Key_Z), animatedDialog) << "after Add to the Librarian";
        box.Frame().RouteCommand(57602);
        QCoreApplication::processEvents();
    }
}
