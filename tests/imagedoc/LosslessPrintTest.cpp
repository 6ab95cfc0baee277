// Pictures print pixel for pixel: a picture printed to a PDF file is stored there losslessly, so
// pixel art keeps its hard edges.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTest>

#include "../app/AppTestSupport.h"
#include "common/TestSupport.h"
#include "imagedoc/DibDoc.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdPrint = 32913;  // File > Print...

// 40 x 30 pixels of hard edges: 4 x 3 blocks of saturated colours, crossed by one-pixel lines.
QImage PixelArt() {
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0),
                            qRgb(0, 0, 0),   qRgb(255, 255, 255), qRgb(255, 0, 255), qRgb(0, 128, 128)};
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool line = x % 7 == 3 || y % 5 == 2;
            image.setPixel(x, y, line ? colours[(x + y) % 8] : colours[(x / 10 + 4 * (y / 10)) % 8]);
        }
    return image;
}

}  // namespace

// An 8-bit GIF and a 24-bit PCX made by ImageMagick, File > Print to a PDF file: pdfimages finds
// the picture in the file exactly as it is, and the file holds no JPEG.
TEST(LosslessPrint, PrintedPictureIsThePictureExactly) {
    if (!orvtest::HasProgram("convert") || !orvtest::HasProgram("pdfimages"))
        GTEST_SKIP() << "ImageMagick or pdfimages (poppler-utils) is not installed";
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QImage art = PixelArt();
    const std::string ppm = (box.dir / "art.ppm").string();
    ASSERT_TRUE(art.save(QString::fromStdString(ppm)));
    struct Row {
        const char* file;
        const char* options;
    };
    for (const Row& row : {Row{"art.gif", ""}, Row{"art.pcx", "-type TrueColor"}}) {
        SCOPED_TRACE(row.file);
        const std::string file = (box.dir / row.file).string();
        ASSERT_EQ(orvtest::RunCommand("convert '" + ppm + "' " + row.options + " '" + file + "'"), 0);
        ASSERT_NE(box.app->OpenDocumentFile(QString::fromStdString(file)), nullptr);
        const std::string pdf = file + ".pdf";
        const ImageDocHooks saved = GetImageDocHooks();
        ImageDocHooks hooks = saved;
        hooks.printSetup = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
        SetImageDocHooks(hooks);
        // The print options as they come: one page.
        int options = 0;
        SetModalDialogHook([&](CVtDialog& dlg) {
            options = dlg.GetTemplateId();
            QTest::mouseClick(dlg.GetDlgItem(IDOK), Qt::LeftButton, {}, QPoint(4, 4));
        });
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdPrint));
        SetModalDialogHook({});
        SetImageDocHooks(saved);
        EXPECT_EQ(options, 1338);

        const std::vector<uint8_t> bytes = orvtest::ReadAll(pdf);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("/DCTDecode"), std::string::npos) << "a JPEG in the PDF";
        const std::string prefix = (box.dir / "extracted").string() + row.file;
        ASSERT_EQ(orvtest::RunCommand("pdfimages -png '" + pdf + "' '" + prefix + "'"), 0);
        const QImage printed = QImage(QString::fromStdString(prefix + "-000.png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(printed.size(), art.size());
        int worst = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const QRgb a = art.pixel(x, y), b = printed.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_EQ(worst, 0) << "largest difference of a channel";
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
    }
    box.Stop();
}
