// The one print path of every window: a print that cannot start says why and makes no file; a
// PDF is judged whole only when written to its end; a preview is never judged as a file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include "AppTestSupport.h"
#include "common/TestSupport.h"
#include "devices/PrintJob.h"
#include "settings/AppTexts.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

struct PrintJob : ::testing::Test {
    apptest::SettingsSandbox box;
    QStringList told;
    void SetUp() override {
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            told << text;
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }
    static void ToPdf(QPrinter& printer, const QString& path) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    }
    static void Page(QPainter& p, int page) { p.drawText(100, 100, QStringLiteral("Page %1").arg(page)); }
};

}  // namespace

// A file the print cannot open: the user hears the file and the system's reason, nothing is made,
// and no page counts as printed.
TEST_F(PrintJob, APrintThatCannotStartSaysWhy) {
    const QString pdf = apptest::Q(box.dir / "missing" / "out.pdf");
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, pdf);
    int painted = 0;
    EXPECT_EQ(RunPrintJob(printer, 2, [&](QPainter& p, int page) { ++painted, Page(p, page); }), 0);
    EXPECT_EQ(painted, 0);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().startsWith(AppFormat(62870, {pdf}))) << told.front().toStdString();
    QFile probe(pdf);
    probe.open(QIODevice::Append);
    EXPECT_TRUE(told.front().contains(probe.errorString())) << told.front().toStdString();
    EXPECT_TRUE(told.front().contains(AppText(62874)));
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// Pages print in turn and count; nothing to print starts nothing and says nothing.
TEST_F(PrintJob, PagesPrintInTurn) {
    const QString pdf = apptest::Q(box.dir / "three.pdf");
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, pdf);
    std::vector<int> pages;
    EXPECT_EQ(RunPrintJob(printer, 3, [&](QPainter& p, int page) { pages.push_back(page), Page(p, page); }), 3);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(orvtest::PdfPageCount(orv::QStringToPath(pdf)), 3);
    EXPECT_TRUE(IsPdfFileWhole(pdf));
    const QString none = apptest::Q(box.dir / "none.pdf");
    ToPdf(printer, none);
    EXPECT_EQ(RunPrintJob(printer, 0, [&](QPainter& p, int page) { Page(p, page); }), 0);
    EXPECT_FALSE(QFileInfo::exists(none));
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
}

// A PDF cut anywhere (in its pages, in its cross-reference, in its last bytes) is not whole, nor
// is an empty file or one that is missing; a device cannot be judged.
TEST_F(PrintJob, APdfIsWholeOnlyToItsEnd) {
    const QString pdf = apptest::Q(box.dir / "whole.pdf");
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, pdf);
    ASSERT_EQ(RunPrintJob(printer, 2, [&](QPainter& p, int page) { Page(p, page); }), 2);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    EXPECT_TRUE(IsPdfFileWhole(pdf));
    const qsizetype xref = whole.lastIndexOf("\nxref") + 1;
    for (const qsizetype size : {qsizetype(0), qsizetype(9), whole.size() / 2, xref, xref + 10, whole.size() - 7,
                                 whole.size() - 3}) {
        SCOPED_TRACE(size);
        const QString cut = apptest::Q(box.dir / "cut.pdf");
        orvtest::WriteAll(orv::QStringToPath(cut), std::vector<uint8_t>(whole.begin(), whole.begin() + size));
        EXPECT_FALSE(IsPdfFileWhole(cut));
    }
    // Bytes lost in the middle move the cross-reference away from where the file says it is.
    QByteArray holed = whole;
    holed.remove(whole.size() / 3, 100);
    const QString holedPath = apptest::Q(box.dir / "holed.pdf");
    orvtest::WriteAll(orv::QStringToPath(holedPath), std::vector<uint8_t>(holed.begin(), holed.end()));
    EXPECT_FALSE(IsPdfFileWhole(holedPath));
    EXPECT_FALSE(IsPdfFileWhole(apptest::Q(box.dir / "missing.pdf")));
    EXPECT_TRUE(IsPdfFileWhole(QStringLiteral("/dev/null")));
}

// A preview paints through the same path while its printer names a file that cannot be written:
// nothing is said and no file is made.
TEST_F(PrintJob, APreviewIsNotJudgedAsAFile) {
    const QString pdf = apptest::Q(box.dir / "missing" / "preview.pdf");
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, pdf);
    int printed = -1;
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* target) {
        printed = RunPrintJob(*target, 2, [&](QPainter& p, int page) { Page(p, page); });
    });
    preview.updatePreview();
    EXPECT_EQ(printed, 2);
    EXPECT_EQ(preview.pageCount(), 2);
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// The printer's range chooses the pages within the print's pages; a range past the last page
// prints nothing and says so. A preview shows every page whatever the range.
TEST_F(PrintJob, TheRangeChoosesThePages) {
    struct Case {
        int pages, from, to;
        std::vector<int> painted;
        QString told;
    };
    const Case cases[] = {
        {6, 0, 0, {1, 2, 3, 4, 5, 6}, {}},
        {6, 2, 2, {2}, {}},
        {6, 5, 9, {5, 6}, {}},
        {6, 7, 9, {}, QStringLiteral("Pages 7 to 9 lie past the end of the print, which has 6 pages.\nNothing has been printed.")},
        {1, 2, 2, {}, QStringLiteral("Pages 2 to 2 lie past the end of the print, which has one page.\nNothing has been printed.")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pages << " pages, " << c.from << " to " << c.to);
        told.clear();
        const QString folder = apptest::Q(box.dir / ("range" + std::to_string(++n)));
        QDir().mkpath(folder);
        const QString pdf = folder + QStringLiteral("/out.pdf");
        QPrinter printer(QPrinter::HighResolution);
        ToPdf(printer, pdf);
        if (c.from) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.to);
        }
        std::vector<int> painted;
        EXPECT_EQ(RunPrintJob(printer, c.pages, [&](QPainter& p, int page) { painted.push_back(page), Page(p, page); }),
                  static_cast<int>(c.painted.size()));
        EXPECT_EQ(painted, c.painted);
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (c.painted.empty()) {
            EXPECT_TRUE(files.isEmpty()) << files.join(", ").toStdString();
            EXPECT_EQ(told, QStringList{c.told});
            continue;
        }
        EXPECT_EQ(files, QStringList{"out.pdf"});
        EXPECT_EQ(orvtest::PdfPageCount(orv::QStringToPath(pdf)), static_cast<int>(c.painted.size()));
        EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
        if (c.from == 0 || c.pages == 1) continue;
        int previewed = 0;
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* target) {
            RunPrintJob(*target, c.pages, [&](QPainter& p, int page) { ++previewed, Page(p, page); });
        });
        preview.updatePreview();
        EXPECT_EQ(previewed, c.pages);
    }
}

// While pages print into a PDF file, the file's name is not there yet: the pages go into a new
// file beside it, which takes the name once whole, keeping the permissions of the file it replaces.
// A print stopped meanwhile leaves nothing, and says nothing.
TEST_F(PrintJob, APdfTakesItsNameOnlyWhenWhole) {
    const QString folder = apptest::Q(box.dir / "beside");
    QDir().mkpath(folder);
    const QString pdf = folder + QStringLiteral("/out.pdf");
    orvtest::WriteAll(orv::QStringToPath(pdf), std::vector<uint8_t>{'o', 'l', 'd'});
    QFile(pdf).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, pdf);
    QStringList during;
    QByteArray old;
    EXPECT_EQ(RunPrintJob(printer, 3,
                          [&](QPainter& p, int page) {
                              Page(p, page);
                              if (page != 2) return;
                              during = QDir(folder).entryList(QDir::Files | QDir::Hidden);
                              QFile file(pdf);
                              if (file.open(QIODevice::ReadOnly)) old = file.readAll();
                          }),
              3);
    EXPECT_EQ(during.size(), 2) << during.join(", ").toStdString();
    EXPECT_EQ(old, QByteArray("old")) << "the old file stays until the new one is whole";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
    EXPECT_EQ(orvtest::PdfPageCount(orv::QStringToPath(pdf)), 3);
    const QFileDevice::Permissions ownerGroupOther(0x7077);
    EXPECT_EQ(QFileInfo(pdf).permissions() & ownerGroupOther,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(printer.outputFileName(), pdf) << "the printer names its file again";

    QFile::remove(pdf);
    int painted = 0;
    EXPECT_EQ(RunPrintJob(printer, 5,
                          [&](QPainter& p, int page) {
                              ++painted, Page(p, page);
                              if (page == 2) StopPrintJobs();
                          }),
              0);
    EXPECT_EQ(painted, 2);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
    // The next print is not stopped.
    EXPECT_EQ(RunPrintJob(printer, 1, [&](QPainter& p, int page) { Page(p, page); }), 1);
}
