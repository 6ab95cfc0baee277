// Pictures the editor resamples keep what they were: a flat opaque picture made into a smaller
// format is still flat and opaque in the file Ctrl+S writes.
#include "DialogScriptSupport.h"
#include "EditorTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include "common/TestSupport.h"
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
