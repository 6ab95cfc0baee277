/*
 * Checks how an image is laid out and printed, either fitted to one page or spread over a poster
 * of several. The layout functions are tested first with fixed page sizes in dots, so their
 * results are exact. The PDF tests then print a real document and compare the count PrintImage
 * returns with the pages in the written file, taking the expected poster count from
 * ComputePosterPage. The last test feeds the values answered in the options dialog into such a
 * print.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPrinter>

#include "settings/AppSettings.h"
#include "common/TestSupport.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/ImagePrinting.h"
#include "ui/DibImage.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using namespace imagedoc;

// At 600 dpi the margins take 300 dots at top and bottom, leaving 6000 of 6600. The square image
// scales by 48 to 4800, so its top is (6600 - 4800) / 2 = 900. The 100 x 400 image scales by 6000
// / 400 = 15 to 1500 wide, so its left is (4800 - 1500) / 2 = 1650.
TEST(ImagePrinting, OnePageLayout) {
    // Fitted to the width, centred between the half-inch margins.
    EXPECT_EQ(OnePageImageRect({100, 100}, {4800, 6600}, {600, 600}), QRect(0, 900, 4800, 4800));
    // Too tall for the width: fitted to the usable height, centred across.
    EXPECT_EQ(OnePageImageRect({100, 400}, {4800, 6600}, {600, 600}), QRect(1650, 300, 1500, 6000));
    // An image without pixels gives a null rectangle, with no scale computed from a zero size.
    EXPECT_EQ(OnePageImageRect({0, 0}, {4800, 6600}, {600, 600}), QRect());
}

TEST(ImagePrinting, PosterLayout) {
    // 30 inches across 300 pixels at 600 dpi: 60 dots a pixel, 80 pixels a page, 4 pages across.
    const PosterPage first = ComputePosterPage({300, 150}, {4800, 6600}, {600, 600}, 30, 15, 1);
    // Down the poster, 15 inches over 150 pixels is also 60 dots a pixel, so a page holds 110 rows
    // and two pages are needed.
    EXPECT_EQ(first.pages, 4 * 2);
    EXPECT_EQ(first.source, QRect(0, 0, 80, 110));
    EXPECT_EQ(first.dest, QRect(0, 0, 4800, 6600));
    const PosterPage last = ComputePosterPage({300, 150}, {4800, 6600}, {600, 600}, 30, 15, 8);
    // The last page gets only what remains: 300 - 240 = 60 columns and 150 - 110 = 40 rows.
    EXPECT_EQ(last.source, QRect(240, 110, 60, 40));
    // A page number past the last one is answered with a count of 0, as are unusable sizes.
    EXPECT_EQ(ComputePosterPage({300, 150}, {4800, 6600}, {600, 600}, 30, 15, 9).pages, 0);
    EXPECT_EQ(ComputePosterPage({300, 150}, {4800, 6600}, {600, 600}, 0, 15, 1).pages, 0) << "sizes below 1";
    EXPECT_EQ(ComputePosterPage({300, 150}, {4800, 6600}, {600, 600}, 30, -2, 1).pages, 0);
    // Centimetres become fractions of an inch: 1 cm still prints.
    EXPECT_EQ(ComputePosterPage({300, 150}, {4800, 6600}, {600, 600}, 30, 1 / 2.54, 1).pages, 4);
}


// Printed to PDF: one page, or as many pages as the poster needs.
TEST(ImagePrinting, PrintsToPdfWithThePageCount) {
    orvtest::TempDir dir;
    QImage image(300, 150, QImage::Format_ARGB32);
    image.fill(qRgba(200, 0, 0, 128));
    CDibDoc doc;
    CDIB dib;
    dib.Attach(orv::ui::QImageToDib(image, true));
    ASSERT_TRUE(doc.SetDib(dib));
    doc.SetTitle("poster");

    const QString onePage = QString::fromStdString((dir / "one.pdf").string());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(onePage);
    PrintSettings settings;
    EXPECT_EQ(PrintImage(printer, doc, settings), 1);
    EXPECT_EQ(orvtest::PdfPageCount(dir / "one.pdf"), 1);

    const QString poster = QString::fromStdString((dir / "poster.pdf").string());
    QPrinter posterPrinter(QPrinter::HighResolution);
    posterPrinter.setOutputFormat(QPrinter::PdfFormat);
    posterPrinter.setOutputFileName(poster);
    // Type 1 selects the poster; the default settings above gave the single page.
    settings.type = 1;
    settings.posterWidth = 30;
    settings.posterHeight = 15;
    // Page size and resolution are read from the printer, so the expected count follows its paper
    // and margins.
    const QSize page = posterPrinter.pageRect(QPrinter::DevicePixel).toRect().size();
    const int dpi = posterPrinter.resolution();
    const int expected = ComputePosterPage({300, 150}, page, {dpi, dpi}, 30, 15, 1).pages;
    // Keeps the comparison below from passing on a rejected layout, where the count would be 0.
    EXPECT_GT(expected, 4);
    EXPECT_EQ(PrintImage(posterPrinter, doc, settings), expected);
    EXPECT_EQ(orvtest::PdfPageCount(dir / "poster.pdf"), expected);
}

// Print... and Print Preview ask 1338 first: the answers go back to the view's values and the
// header and footer into the settings; the poster then prints on the pages it needs.
TEST(ImagePrinting, OptionsDialogThenPoster) {
    orvtest::TempDir dir;
    // The dialog writes the header into the global settings, so they are kept here and put back
    // for later tests.
    const CAppSettings saved = g_settings;
    int type = 0, width = 30, height = 15, constrain = 1;
    SetModalDialogHook([](CVtDialog& dlg) {
        EXPECT_EQ(dlg.GetTemplateId(), 1338);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Print Options (Print Preview)"));
        dlg.CheckDlgButton(5570, 0);
        dlg.CheckDlgButton(5576, 1);
        dlg.SetDlgItemText(5299, QStringLiteral("10"));
        dlg.SetDlgItemText(5271, QStringLiteral("{filename}|{page}"));
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    ASSERT_TRUE(AskImagePrintOptions(nullptr, true, type, width, height, constrain));
    SetModalDialogHook({});
    EXPECT_EQ(type, 1);
    EXPECT_EQ(width, 10);
    // The height stays 15 although constrain is 1 and the width was changed.
    EXPECT_EQ(height, 15);
    EXPECT_EQ(g_settings.HeaderString, QStringLiteral("{filename}|{page}"));

    SetModalDialogHook([](CVtDialog& dlg) { dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr); });
    EXPECT_FALSE(AskImagePrintOptions(nullptr, false, type, width, height, constrain));
    SetModalDialogHook({});
    EXPECT_EQ(width, 10) << "Cancel keeps the values";
    g_settings = saved;

    QImage image(300, 150, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    CDibDoc doc;
    CDIB dib;
    dib.Attach(orv::ui::QImageToDib(image, false));
    ASSERT_TRUE(doc.SetDib(dib));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Set before pageRect is read, because that rectangle is in device pixels and scales with the
    // resolution.
    printer.setResolution(300);
    printer.setOutputFileName(QString::fromStdString((dir / "ten.pdf").string()));
    PrintSettings settings;
    settings.type = type;
    settings.posterWidth = width;
    settings.posterHeight = height;
    const QSize page = printer.pageRect(QPrinter::DevicePixel).toRect().size();
    // The image is stretched here: 3000 dots over 300 pixels is 10 a pixel across, 4500 over 150
    // is 30 down.
    const int expected = ComputePosterPage({300, 150}, page, {300, 300}, 10, 15, 1).pages;
    EXPECT_EQ(PrintImage(printer, doc, settings), expected);
    EXPECT_EQ(orvtest::PdfPageCount(dir / "ten.pdf"), expected);
}
