// Pictures the editor resamples keep what they were: a flat opaque picture made into a smaller
// format is still flat and opaque in the file Ctrl+S writes.
#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "common/TestSupport.h"
#include "util/Colors.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdNewImageFormat = 33024;

class ResampledFormatTest : public editortest::EditorTest {};

}  // namespace

// A 256 x 256 opaque red picture stored in a cursor by icotool, Format > New Image Format, 48 x 48
// RGB/A based on it, Ctrl+S: icotool finds every pixel of the new format opaque red.
TEST_F(ResampledFormatTest, NewFormatFromAFlatOpaquePictureStaysFlatAndOpaque) {
    if (!orvtest::HasProgram("icotool")) GTEST_SKIP() << "icotool is not installed";
    QImage red(256, 256, QImage::Format_ARGB32);
    red.fill(qRgba(255, 0, 0, 255));
    const QString png = apptest::Q(box.dir / "red.png");
    const QString cur = apptest::Q(box.dir / "red.cur");
    ASSERT_TRUE(red.save(png));
    ASSERT_EQ(orvtest::RunCommand("icotool -c --cursor -r '" + png.toStdString() + "' -o '" + cur.toStdString() + "'"),
              0);
    CCursorView* view = Open(cur);
    ASSERT_NE(view, nullptr);
    view->setFocus();

    editortest::DialogAnswers script;
    script.answers[1308] = [](CVtDialog& dlg) {
        for (const int id : {5939, 5876}) editortest::PressButton(dlg, id);  // 48x48, RGB/A
        if (!dlg.IsDlgButtonChecked(5681)) editortest::PressButton(dlg, 5681);  // based on the image
        editortest::PressButton(dlg, IDOK);
    };
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdNewImageFormat));
    ASSERT_EQ(script.shown, std::vector<int>{1308});
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();

    const QString out = apptest::Q(box.dir / "out");
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_EQ(orvtest::RunCommand("icotool -x -o '" + out.toStdString() + "' '" + cur.toStdString() + "'"), 0);
    QImage small;
    for (const QString& name : QDir(out).entryList({QStringLiteral("*.png")})) {
        const QImage image(out + QLatin1Char('/') + name);
        if (image.size() == QSize(48, 48)) small = image.convertToFormat(QImage::Format_ARGB32);
    }
    ASSERT_FALSE(small.isNull()) << "no 48 x 48 format was saved";
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) wrong += small.pixel(x, y) != qRgba(255, 0, 0, 255);
    EXPECT_EQ(wrong, 0) << "of 2304 pixels";
}

// Scale (S) of a format without alpha resamples its colours: a 32 x 32 cursor of a black left
// half and a white right half made 21 x 21 has a grey column where the halves meet, in the file
// Ctrl+S writes as icotool takes it out. A format of a colour table (icotool's 16 colours of black
// and white) keeps the colours of its table: the window shows, pixel for pixel, what is written,
// and the mask stays sharp (the border the smaller picture leaves is transparent).
TEST_F(ResampledFormatTest, ScaleResamplesColoursAndKeepsTheTable) {
    if (!orvtest::HasProgram("icotool")) GTEST_SKIP() << "icotool is not installed";
    QImage halves(32, 32, QImage::Format_ARGB32);
    halves.fill(qRgba(0, 0, 0, 255));
    for (int y = 0; y < 32; ++y)
        for (int x = 16; x < 32; ++x) halves.setPixel(x, y, qRgba(255, 255, 255, 255));
    const QString png = apptest::Q(box.dir / "halves.png");
    ASSERT_TRUE(halves.save(png));
    struct Case {
        const char* name;
        int bits;
        bool greys;  // the saved picture has grey pixels
    } const cases[] = {{"true.cur", 24, true}, {"table.cur", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cur = apptest::Q(box.dir / c.name);
        ASSERT_EQ(orvtest::RunCommand("icotool -c --cursor -b " + std::to_string(c.bits) + " -o '" + cur.toStdString() +
                                      "' '" + png.toStdString() + "'"),
                  0);
        CCursorView* view = Open(cur);
        ASSERT_NE(view, nullptr);
        CCursorObject* f = view->GetCurrentObject();
        ASSERT_EQ(f->m_nBitCount, c.bits);
        box.Frame().activateWindow();
        view->setFocus();
        editortest::DialogAnswers script;
        script.answers[1279] = [](CVtDialog& dlg) {
            dlg.CheckDlgButton(5109, 1);
            auto* width = qobject_cast<QLineEdit*>(dlg.GetDlgItem(5299));
            width->selectAll();
            QTest::keyClicks(width, QStringLiteral("21"));
            editortest::PressButton(dlg, IDOK);
        };
        QTest::keyClick(view, Qt::Key_S);
        QCoreApplication::processEvents();
        ASSERT_EQ(script.shown, std::vector<int>{1279});
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        ASSERT_FALSE(view->IsModified());

        const QString out = apptest::Q(box.dir / (std::string(c.name) + ".out"));
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_EQ(orvtest::RunCommand("icotool -x -o '" + out.toStdString() + "' '" + cur.toStdString() + "'"), 0);
        const QStringList pngs = QDir(out).entryList({QStringLiteral("*.png")});
        ASSERT_EQ(pngs.size(), 1);
        const QImage saved = QImage(out + QLatin1Char('/') + pngs[0]).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(saved.size(), QSize(32, 32));
        int greys = 0, differing = 0, halfTransparent = 0, border = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb p = saved.pixel(x, y);
                const bool inside = x >= 5 && x < 26 && y >= 5 && y < 26;
                halfTransparent += qAlpha(p) != 0 && qAlpha(p) != 255;
                border += !inside && qAlpha(p) == 0;
                if (qAlpha(p) == 255) greys += qRed(p) > 0 && qRed(p) < 255;
                const bool masked = f->m_bmpMask.GetRaw(x, y) != 0;
                const bool same = masked ? qAlpha(p) == 0
                                         : qAlpha(p) == 255 && (f->m_bmpImage.GetPixel(x, y) & 0xFFFFFF) ==
                                                                   RGB(qRed(p), qGreen(p), qBlue(p));
                differing += !same;
            }
        EXPECT_EQ(greys > 0, c.greys) << greys << " grey pixels";
        if (c.greys) EXPECT_LE(greys, 42) << "one boundary column, or two";
        EXPECT_EQ(differing, 0) << "pixels the file holds otherwise than the window shows them";
        EXPECT_EQ(halfTransparent, 0);
        EXPECT_EQ(border, 32 * 32 - 21 * 21) << "the border the smaller picture leaves is transparent";
    }
}
