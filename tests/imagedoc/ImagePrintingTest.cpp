#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>

#include "common/TestSupport.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/ImagePrinting.h"
#include "ui/DibImage.h"

using namespace imagedoc;

TEST(ImagePrinting, OnePageLayout) {
    // Fitted to the width, centred between the half-inch margins.
    EXPECT_EQ(OnePageImageRect({100, 100}, {4800, 6600}, {600, 600}), QRect(0, 900, 4800, 4800));
    // Too tall for the width: fitted to the usable height, centred across.
    EXPECT_EQ(OnePageImageRect({100, 400}, {4800, 6600}, {600, 600}), QRect(1650, 300, 1500, 6000));
    EXPECT_EQ(OnePageImageRect({0, 0}, {4800, 6600}, {600, 600}), QRect());
}

TEST(ImagePrinting, PosterLayout) {
    // 30 inches across 300 pixels at 600 dpi: 60 dots a pixel, 80 pixels a page, 4 pages across.
    const PosterPage first = ComputePosterPage({300, 150}, {4800, 6600}, {600, 600}, 30, 15, 1);
    EXPECT_EQ(first.pages, 4 * 2);
    EXPECT_EQ(first.source, QRect(0, 0, 80, 110));
    EXPECT_EQ(first.dest, QRect(0, 0, 4800, 6600));
    const PosterPage last = ComputePosterPage({300, 150}, {4800, 6600}, {600, 600}, 30, 15, 8);
    EXPECT_EQ(last.source, QRect(240, 110, 60, 40));
    EXPECT_EQ(ComputePosterPage({300, 150}, {4800, 6600}, {600, 600}, 30, 15, 9).pages, 0);
    EXPECT_EQ(ComputePosterPage({300, 150}, {4800, 6600}, {600, 600}, 0, 15, 1).pages, 0) << "sizes below 1";
    EXPECT_EQ(ComputePosterPage({300, 150}, {4800, 6600}, {600, 600}, 30, 0.5, 1).pages, 0);
}

namespace {

int PdfPages(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QString text = QString::fromLatin1(f.readAll());
    return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

}  // namespace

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
    EXPECT_EQ(PdfPages(onePage), 1);

    const QString poster = QString::fromStdString((dir / "poster.pdf").string());
    QPrinter posterPrinter(QPrinter::HighResolution);
    posterPrinter.setOutputFormat(QPrinter::PdfFormat);
    posterPrinter.setOutputFileName(poster);
    settings.type = 1;
    settings.posterWidth = 30;
    settings.posterHeight = 15;
    const QSize page = posterPrinter.pageRect(QPrinter::DevicePixel).toRect().size();
    const int dpi = posterPrinter.resolution();
    const int expected = ComputePosterPage({300, 150}, page, {dpi, dpi}, 30, 15, 1).pages;
    EXPECT_GT(expected, 4);
    EXPECT_EQ(PrintImage(posterPrinter, doc, settings), expected);
    EXPECT_EQ(PdfPages(poster), expected);
}
