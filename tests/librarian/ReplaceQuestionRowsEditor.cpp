// The rows of the editor's and the image windows' questions: the Colors bar's Save Swatches and
// Save Palette, the cursor window's image exports, the cursor and image windows' hand-over to the
// librarian, an image project's Save As and an animation's Save As Filmstrip.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "../app/AppTestSupport.h"
#include "app/MainFrame.h"
#include "librarian/ReplaceQuestionTable.h"
#include "tools/ui/ColorBar.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kSaveAs = 57604, kSaveSwatches = 33140, kSavePalette = 33139, kExportPng = 33302,
              kAddToLibrarian = 32770, kAddAsImageObject = 33366, kNewImageProject = 33346,
              kSaveAsFilmstrip = 33389;
constexpr int kAddCursorDialog = 1206, kAddImageDialog = 1207, kAddImageObjectDialog = 1501, kNewImageProjectDialog = 1500,
              kNameBox = 5487;

// Bytes that are there before the program writes, whatever their kind.
bool WriteSome(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("before the question") > 0;
}

// A cursor of one 32 x 32 image of that depth, opened in its window.
bool OpenCursor(ReplaceQuestionTable& t, const QString& path, int bits) {
    return libtest::WriteCursorFile(path, 1, bits) && t.box.app->OpenDocumentFile(path) != nullptr;
}

// The Colors bar follows the active window at the frame's heartbeat: in palette mode or not.
bool ColorsFollow(ReplaceQuestionTable& t, bool palette) {
    CColorBar* bar = t.box.Frame().ColorBar();
    return bar && QTest::qWaitFor(
                      [&] {
                          t.box.Frame().OnTimer();
                          return bar->IsPaletteMode() == palette;
                      },
                      orvtest::kEventWaitMs);
}

void SaveSwatches(ReplaceQuestionTable& t, const QString& work) {
    ASSERT_TRUE(OpenCursor(t, work + "/true.cur", 32));
    ASSERT_TRUE(ColorsFollow(t, false));
    ASSERT_TRUE(WriteSome(t.target() = work + "/target.vtco"));
    apptest::AnswerSaveDialog(t.target());
    ASSERT_TRUE(apptest::ChooseMenuCommand(t.box.Frame(), kSaveSwatches));  // Edit > Colors > Save Swatches
}

void SavePalette(ReplaceQuestionTable& t, const QString& work) {
    // An 8-bit cursor puts the bar in palette mode.
    ASSERT_TRUE(OpenCursor(t, work + "/eight.cur", 8));
    ASSERT_TRUE(ColorsFollow(t, true));
    ASSERT_TRUE(WriteSome(t.target() = work + "/target.vtct"));
    apptest::AnswerSaveDialog(t.target());
    ASSERT_TRUE(apptest::ClickMenuCommand(t.box.Frame(), kSavePalette));  // Image > Save Palette
}

void ExportPng(ReplaceQuestionTable& t, const QString& work) {
    ASSERT_TRUE(OpenCursor(t, work + "/c.cur", 32));
    ASSERT_TRUE(libtest::WritePng(t.target() = work + "/target.png", Qt::blue));
    apptest::AnswerSaveDialog(t.target());
    ASSERT_TRUE(apptest::ChooseMenuCommand(t.box.Frame(), kExportPng));  // File > Export > PNG
}

// The name typed in the hand-over's own dialog (and row `format` of its list of formats), and OK.
void NameInHandOverDialog(ReplaceQuestionTable& t, int dialog, const QString& name, int format) {
    t.onOtherDialog = [dialog, name, format](CVtDialog& d) {
        if (d.GetTemplateId() != dialog) return static_cast<QDialog&>(d).reject();
        auto* box = qobject_cast<QLineEdit*>(d.GetDlgItem(kNameBox));
        ASSERT_NE(box, nullptr);
        box->selectAll();
        QTest::keyClicks(box, name);
        if (auto* formats = d.findChild<QComboBox*>()) formats->setCurrentIndex(format);
        d.OnCommand(IDOK, BN_CLICKED, d.GetDlgItem(IDOK));
    };
}

// The cursor window's F3 and Ctrl+F3 write into the folder the librarian shows.
void HandOver(ReplaceQuestionTable& t, const QString& work, bool asImage) {
    t.Show(work);
    ASSERT_TRUE(OpenCursor(t, work + "/source.cur", 32));
    if (asImage) ASSERT_TRUE(libtest::WritePng(t.target() = work + "/Arrow.png", Qt::blue));
    else ASSERT_TRUE(libtest::WriteCursorFile(t.target() = work + "/Arrow.cur", 5));
    NameInHandOverDialog(t, asImage ? kAddImageObjectDialog : kAddCursorDialog, QStringLiteral("Arrow"), 0);  // PNG
    ASSERT_TRUE(apptest::ClickMenuCommand(t.box.Frame(), asImage ? kAddAsImageObject : kAddToLibrarian));
}

// The image window's F3 writes the picture into the folder the librarian shows.
void ImageHandOver(ReplaceQuestionTable& t, const QString& work) {
    t.Show(work);
    ASSERT_TRUE(libtest::WritePng(t.Outside("red.png"), Qt::red));
    ASSERT_NE(t.box.app->OpenDocumentFile(t.Outside("red.png")), nullptr);
    ASSERT_TRUE(libtest::WritePng(t.target() = work + "/pic.png", Qt::blue));
    NameInHandOverDialog(t, kAddImageDialog, QStringLiteral("pic"), 2);  // PNG
    ASSERT_TRUE(apptest::ClickMenuCommand(t.box.Frame(), kAddToLibrarian));
}

void ProjectSaveAs(ReplaceQuestionTable& t, const QString& work) {
    t.onOtherDialog = [](CVtDialog& d) {
        if (d.GetTemplateId() != kNewImageProjectDialog) return static_cast<QDialog&>(d).reject();
        d.OnCommand(IDOK, BN_CLICKED, d.GetDlgItem(IDOK));  // the size and background it proposes
    };
    ASSERT_TRUE(apptest::ChooseMenuCommand(t.box.Frame(), kNewImageProject));  // File > New > Image Project
    ASSERT_TRUE(WriteSome(t.target() = work + "/target.vio"));
    apptest::AnswerSaveDialog(t.target());
    ASSERT_TRUE(apptest::ClickMenuCommand(t.box.Frame(), kSaveAs));
}

// An animated GIF of two 1 x 1 frames (black, then white).
QByteArray TwoFrameGif() {
    const QByteArray head("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19);
    const QByteArray frame("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02", 12);
    return head + frame + QByteArray("\x44\x01\x00", 3) + frame + QByteArray("\x4c\x01\x00", 3) + ';';
}

void Filmstrip(ReplaceQuestionTable& t, const QString& work) {
    QFile gif(work + "/two.gif");
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly) && gif.write(TwoFrameGif()) > 0);
    gif.close();
    ASSERT_NE(t.box.app->OpenDocumentFile(gif.fileName()), nullptr);
    ASSERT_TRUE(libtest::WritePng(t.target() = work + "/target.png", Qt::blue));
    apptest::AnswerSaveDialog(t.target());
    ASSERT_TRUE(apptest::ClickMenuCommand(t.box.Frame(), kSaveAsFilmstrip));  // File > Save As Filmstrip
}

}  // namespace

std::vector<QuestionRow> EditorQuestionRows() {
    return {
        {"Colors bar Save Swatches", "src/tools/ui/ColorBar.cpp", false, SaveSwatches},
        {"Colors bar Save Palette", "src/tools/ui/ColorBar.cpp", false, SavePalette},
        {"cursor Export as PNG", "src/editor/CursorImageExports.cpp", false, ExportPng},
        {"cursor Add to the Librarian", "src/editor/CursorViewHandOver.cpp", false,
         [](ReplaceQuestionTable& t, const QString& work) { HandOver(t, work, false); }},
        {"cursor Add to the Librarian as Image Object", "src/editor/CursorViewHandOver.cpp", false,
         [](ReplaceQuestionTable& t, const QString& work) { HandOver(t, work, true); }},
        {"image Add to the Librarian", "src/imagedoc/AddToLibrarian.cpp", false, ImageHandOver},
        {"image project Save As", "src/imagedoc/ImageObjectDoc.cpp", false, ProjectSaveAs},
        {"image Save As Filmstrip", "src/imagedoc/DibView.cpp", false, Filmstrip},
    };
}

