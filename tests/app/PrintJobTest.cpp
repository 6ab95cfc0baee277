// The one print path of every window: a print that cannot start says why and makes no file; a
// PDF is judged whole only when written to its end; a preview is never judged as a file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "AppTestSupport.h"
#include "common/TestSupport.h"
#include "common/EventWait.h"
#include "devices/PrintJob.h"
#include "platform/TerminationSignals.h"
#include "platform/core/WorkingFiles.h"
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

// Copies the printer cannot repeat itself (a PDF) are painted: collated the whole range again,
// else each page in turn, last page first when asked; a preview shows each page once, in order.
TEST_F(PrintJob, CopiesPrintInTheirOrder) {
    struct Case {
        int copies;
        bool collate;
        int from, to;
        bool reverse;
        std::vector<int> painted;
    };
    const Case cases[] = {
        {2, true, 2, 3, false, {2, 3, 2, 3}},
        {2, false, 2, 3, false, {2, 2, 3, 3}},
        {3, true, 0, 0, false, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}},
        {3, false, 4, 4, false, {4, 4, 4}},
        {1, true, 0, 0, false, {1, 2, 3, 4}},
        {1, true, 0, 0, true, {4, 3, 2, 1}},
        {2, true, 2, 4, true, {4, 3, 2, 4, 3, 2}},
        {2, false, 2, 4, true, {4, 4, 3, 3, 2, 2}},
        {2, true, 3, 3, true, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.copies << " copies, collate " << c.collate << ", " << c.from << " to "
                                          << c.to << ", reverse " << c.reverse);
        const QString pdf = apptest::Q(box.dir / "copies.pdf");
        QPrinter printer(QPrinter::HighResolution);
        ToPdf(printer, pdf);
        printer.setCopyCount(c.copies);
        printer.setCollateCopies(c.collate);
        printer.setPageOrder(c.reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        if (c.from) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.to);
        }
        std::vector<int> painted;
        EXPECT_EQ(RunPrintJob(printer, 4, [&](QPainter& p, int page) { painted.push_back(page), Page(p, page); }),
                  static_cast<int>(c.painted.size()));
        EXPECT_EQ(painted, c.painted);
        EXPECT_EQ(orvtest::PdfPageCount(orv::QStringToPath(pdf)), static_cast<int>(c.painted.size()));
        // The file's pages in that order, as pdftotext reads them.
        std::string text;
        if (orvtest::HasProgram("pdftotext")) {
            orvtest::RunCommand("pdftotext '" + pdf.toStdString() + "' - 2>&1", &text);
            std::vector<int> filed;
            for (const QString& sheet : QString::fromStdString(text).split(QLatin1Char('\f'), Qt::SkipEmptyParts))
                if (sheet.trimmed().startsWith(QStringLiteral("Page ")))
                    filed.push_back(sheet.trimmed().mid(5).toInt());
            EXPECT_EQ(filed, c.painted) << text;
        }
        std::vector<int> previewed;
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* target) {
            RunPrintJob(*target, 4, [&](QPainter& p, int page) { previewed.push_back(page), Page(p, page); });
        });
        preview.updatePreview();
        EXPECT_EQ(previewed, (std::vector<int>{1, 2, 3, 4}));
    }
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
}

// While the pages are painted the window repaints and the progress window shows the print; Esc
// in the window, Cancel, or a close of the window stop the print after the page under way, and
// nothing of the file is left. Nothing is said.
TEST_F(PrintJob, APrintUnderWayCanBeStopped) {
    enum How { escape, cancel, close };
    for (const How how : {escape, cancel, close}) {
        SCOPED_TRACE(how);
        QWidget window;
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        struct PaintCount : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) ++paints;
                return false;
            }
        } counter;
        window.installEventFilter(&counter);
        const QString folder = apptest::Q(box.dir / ("stop" + std::to_string(how)));
        QDir().mkpath(folder);
        QPrinter printer(QPrinter::HighResolution);
        ToPdf(printer, folder + QStringLiteral("/out.pdf"));
        printer.setDocName(QStringLiteral("long"));
        // The first page waits until the window has repainted and the user has acted.
        std::atomic<bool> acted{false}, firstPageUnderWay{false};
        QTimer poll;
        int paintsBefore = -1;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* progress = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // On a busy machine the painting thread may not have begun yet: the user acts on a
            // page under way.
            if (!progress || !progress->isVisible() || acted || !firstPageUnderWay) return;
            if (paintsBefore < 0) {
                paintsBefore = counter.paints;
                window.update();
                return;
            }
            if (counter.paints == paintsBefore) return;
            if (how == escape) QTest::keyClick(&window, Qt::Key_Escape);
            if (how == cancel) {
                auto* button = progress->findChild<QPushButton*>();
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->property("ctrlId").toInt(), 2);
                button->click();
            }
            if (how == close) window.close();
            acted = true;
        });
        poll.start(10);
        int painted = 0;
        const int printed = RunPrintJob(printer, 1000, [&](QPainter& p, int page) {
            ++painted, Page(p, page);
            if (page == 1) firstPageUnderWay = true;
            // A print that holds the event loop never sees the user act.
            QDeadlineTimer deadline(orvtest::kEventWaitMs);
            while (page == 1 && !acted && !deadline.hasExpired()) std::this_thread::yield();
        });
        poll.stop();
        EXPECT_EQ(printed, 0);
        EXPECT_EQ(painted, 1);
        EXPECT_GT(counter.paints, paintsBefore) << "the window repainted while the print ran";
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The close put off while the print ran is made once it has stopped.
        if (how == close) EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, orvtest::kEventWaitMs));
    }
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
}

// The end of the program asks the prints to stop: a print under way is stopped and its file
// removed. A second signal ends the program at once, even while nothing reads the first, and
// removes the file of the print under way first.
TEST_F(PrintJob, ASecondSignalEndsTheProgramAtOnce) {
    const QString folder = apptest::Q(box.dir / "signalled");
    QDir().mkpath(folder);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORV_SIGNALLED_PRINT"), folder + QStringLiteral("/out.pdf"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=PrintJob.DISABLED_SignalledTwiceWhilePrinting")});
    ASSERT_TRUE(child.waitForFinished(orvtest::kEventWaitMs));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
    EXPECT_TRUE(output.contains(QStringLiteral("print file made"))) << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("still running"))) << output.toStdString();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
}

// Run by the test above in a process of its own.
TEST_F(PrintJob, DISABLED_SignalledTwiceWhilePrinting) {
    const QByteArray target = qgetenv("ORV_SIGNALLED_PRINT");
    if (target.isEmpty()) GTEST_SKIP();
    CTerminationSignals handlers;
    ASSERT_TRUE(handlers.IsInstalled());
    CPrintFileBeside file(QString::fromLocal8Bit(target));
    ASSERT_FALSE(file.Path().isEmpty());
    ASSERT_TRUE(QFileInfo::exists(file.Path()));
    std::fprintf(stderr, "print file made\n");
    ::raise(SIGTERM);
    ::raise(SIGTERM);
    std::fprintf(stderr, "still running\n");
}

// A print over a file the user may write, in a folder the user may not write (no new file can
// be made beside it): the file is printed over, whole, and nothing else is made or said.
TEST_F(PrintJob, AFileInAFolderThatTakesNoNewFileIsPrintedOver) {
    if (::geteuid() != 0 || !orvtest::HasProgram("setpriv")) GTEST_SKIP() << "needs root to run the print as nobody";
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("shared")), runtime = home.filePath(QStringLiteral("rt"));
    QDir().mkpath(folder);
    QDir().mkpath(runtime);
    const QString pdf = folder + QStringLiteral("/out.pdf");
    orvtest::WriteAll(orv::QStringToPath(pdf), std::vector<uint8_t>{'o', 'l', 'd'});
    const auto quote = [](const QString& s) { return "'" + s.toStdString() + "'"; };
    ASSERT_EQ(orvtest::RunCommand("chmod 0755 " + quote(home.path()) + " " + quote(folder) + " && chown nobody:nogroup " +
                                  quote(pdf) + " " + quote(runtime) + " && chmod 0700 " + quote(runtime)),
              0);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORV_PRINT_OVER"), pdf);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), runtime);
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=PrintJob.DISABLED_PrintOverAsNobody")});
    ASSERT_TRUE(child.waitForFinished(orvtest::kEventWaitMs));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
    EXPECT_TRUE(IsPdfFileWhole(pdf));
    EXPECT_EQ(orvtest::PdfPageCount(orv::QStringToPath(pdf)), 2);
}

// Run by the test above as nobody.
TEST_F(PrintJob, DISABLED_PrintOverAsNobody) {
    const QString pdf = QString::fromLocal8Bit(qgetenv("ORV_PRINT_OVER"));
    if (pdf.isEmpty()) GTEST_SKIP();
    // As the program's start does: copies a save cannot keep beside the file go to the profile.
    EXPECT_TRUE(orv::KeepWorkingFileNotesIn(orv::QStringToPath(QString::fromLocal8Bit(qgetenv("HOME"))) / "saving").empty());
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, pdf);
    EXPECT_EQ(RunPrintJob(printer, 2, [&](QPainter& p, int page) { Page(p, page); }), 2);
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
}
