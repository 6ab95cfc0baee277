// Printing of cursor projects: the thumbnail layout as a table, and the three kinds printed to
// PDF through the view's commands, the pages counted by an independent reader.
#include <QApplication>
#include <QPrinter>
#include <QTest>

#include "EditorTestSupport.h"
#include "settings/AppSettings.h"
#include "common/TestSupport.h"
#include "platform/QtConvert.h"
#include "editor/CursorPrinting.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using editortest::EditorTest;

namespace {

void ToPdf(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setOutputFileName(path);
}

}  // namespace

TEST(CursorPrintLayout, ThumbnailGrid) {
    struct Case {
        QSize page;
        int dpi, images, columns, rows, pages;
    };
    const Case cases[] = {
        // 8 x 11 inches: 4 columns, (6600 - 2 x 450) / 1200 = 4 rows.
        {{4800, 6600}, 600, 16, 4, 4, 1},
        {{4800, 6600}, 600, 17, 4, 4, 2},
        // 3 x 4 cells: 9 images fit one page, the 13th starts page 2.
        {{3600, 5700}, 600, 9, 3, 4, 1},
        {{3600, 5700}, 600, 13, 3, 4, 2},
        // A page smaller than a cell still holds one.
        {{300, 300}, 600, 3, 1, 1, 3},
        {{4800, 6600}, 600, 0, 4, 4, 0},
    };
    for (const Case& c : cases) {
        const ThumbnailPageLayout grid = GetThumbnailPageLayout(c.page, {c.dpi, c.dpi}, c.images);
        EXPECT_EQ(grid.columns, c.columns) << c.page.width();
        EXPECT_EQ(grid.rows, c.rows) << c.page.height();
        EXPECT_EQ(grid.pages, c.pages) << c.images;
    }
}

TEST(CursorPrintLayout, ThumbnailCells) {
    const QSize page(4800, 6600), dpi(600, 600);
    const ThumbnailPageLayout grid = GetThumbnailPageLayout(page, dpi, 16);
    // The grid is centred: x0 = 0, y0 = (6600 - 4800) / 2.
    const ThumbnailCell big = GetThumbnailCell(page, dpi, grid, 5, {64, 64});
    EXPECT_EQ(big.cell, QRect(1200, 900 + 1200, 1200, 1200));
    // Picture area: 150 in from the sides, 60 below the top, 300 above the bottom.
    EXPECT_EQ(big.picture, QRect(1200 + 150, 2100 + 60, 900, 840));
    // 16 x 16 is a third of the area each way, centred.
    const ThumbnailCell small = GetThumbnailCell(page, dpi, grid, 5, {16, 16});
    EXPECT_EQ(small.picture, QRect(1350 + 300, 2160 + 280, 300, 280));
    EXPECT_EQ(big.frame, QRect(QPoint(1250, 2125), QPoint(2349, 3224)));
    EXPECT_EQ(big.penWidth, 6);
    EXPECT_EQ(big.caption.top(), 2100 + 900 + 60 - 25);
    EXPECT_EQ(big.name.top(), big.caption.top() + 75);
}

class CursorPrinting : public EditorTest {
protected:
    CCursorView* OpenThree() {
        std::vector<std::unique_ptr<CIconImage>> images;
        images.push_back(cursortest::MakeImage(32, 32, 32, 1));
        images.push_back(cursortest::MakeImage(32, 32, 8, 2));
        images.push_back(cursortest::MakeImage(16, 16, 4, 3));
        return Open(WriteCur("three.cur", images));
    }
    QString Pdf(const char* name) { return box.File(name); }
};

// Print... asks 1336, then the print dialog; the pages land in the PDF with the counts the
// layouts give.
TEST_F(CursorPrinting, PosterAndThumbnailsPrintToPdf) {
    CCursorView* view = OpenThree();
    ASSERT_NE(view, nullptr);
    QString pdf;
    int setups = 0;
    SetCursorPrintHooks({[&](QPrinter& printer) {
                             ++setups;
                             ToPdf(printer, pdf);
                             return true;
                         },
                         {}});
    int kind = 1;
    SetModalDialogHook([&](CVtDialog& dlg) {
        ASSERT_EQ(dlg.GetTemplateId(), 1336);
        dlg.CheckDlgButton(5570, kind == 0);
        dlg.CheckDlgButton(5576, kind == 1);
        dlg.CheckDlgButton(5561, kind == 2);
        dlg.SetDlgItemText(5299, QStringLiteral("20"));
        dlg.SetDlgItemText(5272, QStringLiteral("20"));
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });

    // A 32 x 32 image as a 20-inch poster: 375 dots a pixel; pages counted from the printable area.
    pdf = Pdf("poster.pdf");
    ASSERT_TRUE(view->onCommand(32900));
    EXPECT_EQ(view->m_nPrintType, 1);
    EXPECT_EQ(g_nPrintType, 1) << "kept for views opened later";
    QPrinter probe(QPrinter::HighResolution);
    ToPdf(probe, Pdf("probe.pdf"));
    const QSize page = probe.pageRect(QPrinter::DevicePixel).toRect().size();
    const int posterPages = ComputePosterPage({32, 32}, page, {600, 600}, 20, 20, 1).pages;
    EXPECT_EQ(posterPages, 6);  // 12 x 17 pixels on a page at 4960 x 7015 dots
    EXPECT_EQ(orvtest::PdfPageCount(orv::QStringToPath(pdf)), posterPages);

    // Three images as thumbnails fit one page; the one-page kind prints one.
    kind = 2;
    pdf = Pdf("thumbs.pdf");
    ASSERT_TRUE(view->onCommand(32900));
    EXPECT_EQ(orvtest::PdfPageCount(orv::QStringToPath(pdf)), 1);
    kind = 0;
    pdf = Pdf("one.pdf");
    ASSERT_TRUE(view->onCommand(32900));
    EXPECT_EQ(orvtest::PdfPageCount(orv::QStringToPath(pdf)), 1);
    EXPECT_EQ(setups, 3);

    // Cancel prints nothing; the toolbar's Print asks no options.
    SetModalDialogHook([](CVtDialog& dlg) { dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr); });
    ASSERT_TRUE(view->onCommand(32900));
    EXPECT_EQ(setups, 3);
    pdf = Pdf("plain.pdf");
    ASSERT_TRUE(view->onCommand(57607));
    EXPECT_EQ(setups, 4);
    EXPECT_EQ(orvtest::PdfPageCount(orv::QStringToPath(pdf)), 1);
    SetModalDialogHook({});
    SetCursorPrintHooks({});
}

// Thumbnails of 13 images with 12 cells a page take two pages; a poster of any size keeps at
// least one image pixel a page.
// The first print options of a run start with Constrain proportions ticked.
TEST_F(CursorPrinting, ConstrainProportionsStartsTicked) {
    CCursorView* view = OpenThree();
    ASSERT_NE(view, nullptr);
    int ticked = -1;
    SetModalDialogHook([&](CVtDialog& dlg) {
        ticked = dlg.IsDlgButtonChecked(5110);
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    ASSERT_TRUE(view->onCommand(32900));
    SetModalDialogHook({});
    EXPECT_EQ(ticked, 1);
}

TEST_F(CursorPrinting, PageCountsOfManyImagesAndHugePosters) {
    std::vector<std::unique_ptr<CIconImage>> images;
    for (int i = 0; i < 13; ++i) images.push_back(cursortest::MakeImage(16, 16, 4, static_cast<uint32_t>(i + 1)));
    CCursorView* view = Open(WriteCur("many.cur", images));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetDoc()->GetImageCount(), 13);

    QPrinter printer(QPrinter::HighResolution);
    const QString thumbs = Pdf("many.pdf");
    ToPdf(printer, thumbs);
    // A page of 6.5 x 9.5 inches: 3 columns, 4 rows.
    printer.setPageSize(QPageSize(QSizeF(6.5, 9.5), QPageSize::Inch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    view->m_nPrintType = 2;
    EXPECT_EQ(view->PrintTo(printer), 2);
    EXPECT_EQ(orvtest::PdfPageCount(orv::QStringToPath(thumbs)), 2);

    QPrinter huge(QPrinter::HighResolution);
    const QString poster = Pdf("huge.pdf");
    ToPdf(huge, poster);
    view->m_nPrintType = 1;
    view->m_nPosterWidth = 99999;
    view->m_nPosterHeight = 1;
    // 16 pixels across, each far wider than a page: 16 pages, one pixel each; 1 inch high fits.
    EXPECT_EQ(view->PrintTo(huge), 16);
    EXPECT_EQ(orvtest::PdfPageCount(orv::QStringToPath(poster)), 16);
}

// Print Preview asks the options marked for the preview, then paints the pages into the preview.
TEST_F(CursorPrinting, PreviewAsksThenPaints) {
    CCursorView* view = OpenThree();
    ASSERT_NE(view, nullptr);
    QString caption;
    SetModalDialogHook([&](CVtDialog& dlg) {
        caption = dlg.windowTitle();
        dlg.CheckDlgButton(5570, 0);
        dlg.CheckDlgButton(5561, 1);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    const QString pdf = Pdf("preview.pdf");
    int previews = 0;
    SetCursorPrintHooks({{}, [&](QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
                             ++previews;
                             ToPdf(printer, pdf);
                             paint(&printer);
                         }});
    ASSERT_TRUE(view->onCommand(57609));
    SetModalDialogHook({});
    SetCursorPrintHooks({});
    EXPECT_EQ(caption, QStringLiteral("Print Options (Print Preview)"));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(view->m_nPrintType, 2);
    EXPECT_EQ(orvtest::PdfPageCount(orv::QStringToPath(pdf)), 1);
}

// File > Printer Settings chooses the printer every later print and preview starts from: its
// page, its orientation, its colour mode and its output file.
TEST_F(CursorPrinting, PrintAndPreviewStartFromThePrinterSettings) {
    struct ChoosingPrompts : apptest::ScriptedPrompts {
        QString pdf;
        bool PrinterSettings(QPrinter& printer) override {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5),
                                              QPageLayout::Millimeter));
            printer.setColorMode(QPrinter::GrayScale);
            return true;
        }
    } prompts;
    prompts.pdf = Pdf("chosen.pdf");
    SetPrompts(&prompts);
    struct Restore {
        apptest::AppSandbox& box;
        ~Restore() {
            SetPrompts(&box.prompts);
            SetModalDialogHook({});
            SetCursorPrintHooks({});
        }
    } restore{box};
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57606));
    CCursorView* view = OpenThree();
    ASSERT_NE(view, nullptr);

    // What a printer started from: page, orientation, colour mode and file.
    const auto describe = [](const QPrinter& p) {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(p.pageLayout().pageSize().id())
            .arg(p.pageLayout().orientation())
            .arg(p.colorMode())
            .arg(p.outputFileName());
    };
    const QString chosen = QStringLiteral("%1 %2 %3 %4")
                               .arg(QPageSize::A5)
                               .arg(QPageLayout::Landscape)
                               .arg(QPrinter::GrayScale)
                               .arg(prompts.pdf);
    QStringList seen;
    SetCursorPrintHooks({[&](QPrinter& printer) {
                             seen << describe(printer);
                             return true;
                         },
                         [&](QPrinter& printer, const std::function<void(QPrinter*)>&) { seen << describe(printer); }});
    SetModalDialogHook([](CVtDialog& dlg) {
        dlg.CheckDlgButton(5570, 1);
        dlg.CheckDlgButton(5576, 0);
        dlg.CheckDlgButton(5561, 0);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // Print...
    EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32915));  // Print Preview
    EXPECT_EQ(seen, (QStringList{chosen, chosen}));
    // The page went to the chosen file.
    EXPECT_EQ(orvtest::PdfPageCount(orv::QStringToPath(prompts.pdf)), 1);
}
