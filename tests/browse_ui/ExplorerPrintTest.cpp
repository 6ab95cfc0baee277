// The File Browser's thumbnail sheets through its commands: the options dialog 1335, pages
// printed to PDF, Print Preview, and "No item to print."
#include <QComboBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "ExplorerViewFixtures.h"
#include "browse/BrowseFixtures.h"
#include "browse/ui/ThumbnailPrint.h"
#include "cursor/IconGroup.h"
#include "library/CursorLibrary.h"
#include "platform/ProfileStore.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using namespace browsetest;

namespace {

struct ExplorerPrint : ExplorerFixture {
    void SetUp() override {
        ExplorerFixture::SetUp();
        SetProfileFilesForTesting(orv::ToQString((files / "app.ini").string()), orv::ToQString((files / "maker.ini").string()));
        // 28 more pictures: 31 files with arrow.cur, wide.png and broken.jpg.
        for (int i = 0; i < 28; ++i)
            orvtest::WriteAll(files / ("p" + std::to_string(i) + ".png"), cursortest::EncodePng(8, 8, cursortest::PatternRgba(8, 8)));
        SetMessageBoxHook([this](const QString&, const QString&, uint32_t) {
            ++messages;
            return IDOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHook({});
        SetModalDialogHook({});
        SetThumbnailPrintHooks({});
        SetProfileFilesForTesting({}, {});
        ExplorerFixture::TearDown();
    }
    // Letter without margins at 600 dpi into a PDF file.
    static void ToPdf(QPrinter& printer, const std::string& path) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(path));
        printer.setResolution(600);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    }
    int messages = 0;
};

}  // namespace

TEST_F(ExplorerPrint, SmallItemsPrintOnTwoPages) {
    OpenView v(files.path().string());
    ASSERT_EQ(v.view.PrintableItems().size(), 31u);
    std::vector<int> shown;
    SetModalDialogHook([&](CVtDialog& dlg) {
        shown.push_back(dlg.GetTemplateId());
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);  // all items, Small, header and footer
    });
    const std::string pdf = (files / "sheet.pdf").string();
    ThumbnailPrintHooks hooks;
    hooks.printSetup = [&](QPrinter& printer) {
        ToPdf(printer, pdf);
        return true;
    };
    int previewPages = -1;
    hooks.preview = [&](QPrinter& printer, const std::function<void(QPrinter*)>&) {
        ToPdf(printer, (files / "preview.pdf").string());
        previewPages = v.view.PrintThumbnails(printer, true);
    };
    SetThumbnailPrintHooks(hooks);
    ASSERT_TRUE(v.view.onCommand(32900));
    ASSERT_TRUE(v.view.onCommand(57609));
    EXPECT_EQ(shown, (std::vector<int>{1335, 1335}));
    EXPECT_EQ(orvtest::PdfPageCount(pdf), 2);
    EXPECT_EQ(previewPages, 2);
    EXPECT_EQ(messages, 0);
}

// A file name as long as the folder takes (255 bytes, in Cyrillic too) prints: the unfinished
// file beside it needs a name of its own that the folder takes as well.
TEST_F(ExplorerPrint, LongestFileNamePrints) {
    OpenView v(files.path().string());
    SetModalDialogHook([](CVtDialog& dlg) { dlg.OnCommand(IDOK, BN_CLICKED, nullptr); });
    orvtest::TempDir out;
    const std::string cyrillic = "\u043b\u0438\u0441\u0442";  // 8 bytes
    for (const std::string& name : {std::string(251, 'n') + ".pdf", std::string(35, '_') + [&] {
             std::string many;
             for (int i = 0; i < 27; ++i) many += cyrillic;
             return many;
         }() + ".pdf"}) {
        SCOPED_TRACE(name.size());
        ASSERT_EQ(name.size(), 255u);
        const std::string pdf = (out / name).string();
        ThumbnailPrintHooks hooks;
        hooks.printSetup = [&](QPrinter& printer) {
            ToPdf(printer, pdf);
            return true;
        };
        SetThumbnailPrintHooks(hooks);
        ASSERT_TRUE(v.view.onCommand(32900));
        EXPECT_EQ(messages, 0);
        EXPECT_EQ(orvtest::PdfPageCount(pdf), 2);
        EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1);
        fs::remove(pdf);
    }
}

TEST_F(ExplorerPrint, NothingToPrintSaysSo) {
    OpenView v(files.path().string());
    v.view.List()->SelectionModel()->clearSelection();
    const int sub = v.view.List()->FindRowByName("Sub");
    const int arrow = v.view.List()->FindRowByName("arrow.cur");
    for (int row : {sub, arrow})
        v.view.List()->SelectionModel()->select(v.view.List()->Model()->index(row, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    bool printed = false;
    ThumbnailPrintHooks hooks;
    hooks.printSetup = [&](QPrinter& printer) {
        ToPdf(printer, (files / "selected.pdf").string());
        return printed = true;
    };
    SetThumbnailPrintHooks(hooks);
    // Selected items only, then only the folder selected: nothing prints.
    SetModalDialogHook([&](CVtDialog& dlg) {
        EXPECT_TRUE(dlg.IsDlgButtonChecked(5578)) << "two selected: Print Selected Items";
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    ASSERT_TRUE(v.view.onCommand(32900));
    EXPECT_TRUE(printed);
    EXPECT_EQ(messages, 0);
    // Only the folder selected, Print Selected Items: nothing prints.
    printed = false;
    v.view.List()->SelectionModel()->select(v.view.List()->Model()->index(arrow, 0),
                                             QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    SetModalDialogHook([&](CVtDialog& dlg) {
        dlg.CheckDlgButton(5577, 0);
        dlg.CheckDlgButton(5578, 1);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    ASSERT_TRUE(v.view.onCommand(32900));
    SetModalDialogHook({});
    EXPECT_FALSE(printed);
    EXPECT_EQ(messages, 1);
}

// Print to a file named after a pipe that no program reads: the print dialog says why it cannot
// print there and stays open (its own check of the file would wait for a reader, and the whole
// program with it); the name typed again prints.
TEST_F(ExplorerPrint, PipeWithoutReaderIsRefusedInThePrintDialog) {
    OpenView v(files.path().string());
    orvtest::TempDir elsewhere;
    const std::string pipe = (elsewhere / "pipe.pdf").string(), pdf = (elsewhere / "sheet.pdf").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Before the check existed the program waited in the dialog for a reader: one comes late, so
    // that such a run fails instead of hanging.
    std::mutex lock;
    std::condition_variable wake;
    bool finished = false;
    std::thread reader([&] {
        std::unique_lock<std::mutex> hold(lock);
        if (wake.wait_for(hold, std::chrono::milliseconds(orvtest::kEventWaitMs), [&] { return finished; })) return;
        const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        char buffer[4096];
        while (fd >= 0 && !wake.wait_for(hold, std::chrono::milliseconds(20), [&] { return finished; }))
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        if (fd >= 0) ::close(fd);
    });
    std::vector<QString> said;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        said.push_back(text);
        return IDOK;
    });
    SetModalDialogHook([](CVtDialog& dlg) { dlg.OnCommand(IDOK, BN_CLICKED, nullptr); });
    bool openAfterPipe = false;
    int step = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* question = qobject_cast<QMessageBox*>(modal)) return question->accept();
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (!dialog || step > 1) return;
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!printers || !name) {
            ADD_FAILURE() << "the print dialog has no printer list or file name box";
            return dialog->reject();
        }
        printers->setCurrentIndex(printers->findText(QStringLiteral("PDF"), Qt::MatchContains));
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QString::fromStdString(step == 0 ? pipe : pdf));
        const QPointer<QPrintDialog> shown = dialog;
        QTest::keyClick(name, Qt::Key_Return);
        if (step++ == 0) openAfterPipe = shown && shown->isVisible();
    });
    poll.start(20);
    ASSERT_TRUE(v.view.onCommand(32900));
    poll.stop();
    {
        const std::lock_guard<std::mutex> hold(lock);
        finished = true;
    }
    wake.notify_all();
    reader.join();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].contains(QString::fromStdString(pipe))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QString::fromLocal8Bit(std::strerror(ENXIO)))) << said[0].toStdString();
    EXPECT_TRUE(openAfterPipe);
    EXPECT_EQ(step, 2);
    EXPECT_GT(orvtest::PdfPageCount(pdf), 0);
}

namespace {

// What an independent reader finds in a PDF: its text (pdftotext) and its number of pictures
// (pdfimages); empty and -1 when the tools are not there.
QString PdfText(const fs::path& pdf) {
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf.string()), QStringLiteral("-")});
    if (!tool.waitForFinished(orvtest::kEventWaitMs) || tool.exitCode() != 0) return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

int PdfPictureCount(const fs::path& pdf) {
    QProcess tool;
    tool.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QString::fromStdString(pdf.string())});
    if (!tool.waitForFinished(orvtest::kEventWaitMs) || tool.exitCode() != 0) return -1;
    // Two heading lines, then one line a picture (a soft mask has a line of its own).
    int pictures = 0;
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n'))
        if (line.simplified().split(' ').value(2) == "image") ++pictures;
    return pictures;
}

}  // namespace

// Printed and previewed before the list has read its files (as a print started at once, or the
// last pages of a long folder): each picture's caption gives its size, read for the print, never
// "(0x0 - )"; a library prints its first cursor and its count, as its tile in the list shows it.
TEST_F(ExplorerPrint, CaptionsAndLibrariesAreReadForThePrint) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "needs pdftotext and pdfimages";
    const fs::path folder = files / "sheet";
    fs::create_directory(folder);
    for (int i = 0; i < 6; ++i)
        orvtest::WriteAll(folder / ("i" + std::to_string(i) + ".png"), cursortest::EncodePng(32, 32, cursortest::PatternRgba(32, 32, i + 1)));
    CIconGroup arrow;
    arrow.AddImage(*cursortest::MakeImage(32, 32, 32, 3));
    arrow.m_strName = "Arrow";
    const CIconGroup* groups[] = {&arrow};
    ASSERT_TRUE(orv::WriteCursorLibrary(folder / "lib.cul", groups).ok());
    // Files as a folder holds them, not ones being written this moment (those wait for the writer).
    for (const auto& entry : fs::directory_iterator(folder)) AgeFile(entry.path(), 100);

    g_settings.ActualPath = orv::ToQString(folder.string());
    CExplorerView view;
    view.setGeometry(QRect(0, 0, 900, 600));
    view.show();
    view.OnInitialUpdate();
    // The step that fills the list reads no file yet.
    ASSERT_TRUE(RunSteps(view, [&] { return view.PrintableItems().size() == 7u; }));
    for (const CExplorerElement* item : view.PrintableItems()) ASSERT_FALSE(item->m_bLoaded) << item->m_strName;

    SetModalDialogHook([](CVtDialog& dlg) { dlg.OnCommand(IDOK, BN_CLICKED, nullptr); });
    const fs::path printed = folder / "printed.pdf", previewed = folder / "previewed.pdf";
    ThumbnailPrintHooks hooks;
    hooks.printSetup = [&](QPrinter& printer) {
        ToPdf(printer, printed.string());
        return true;
    };
    hooks.preview = [&](QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
        ToPdf(printer, previewed.string());
        paint(&printer);
    };
    SetThumbnailPrintHooks(hooks);
    ASSERT_TRUE(view.onCommand(57609));
    ASSERT_TRUE(view.onCommand(32900));
    for (const fs::path& pdf : {previewed, printed}) {
        SCOPED_TRACE(pdf.filename().string());
        const QString text = PdfText(pdf);
        EXPECT_EQ(text.count(QStringLiteral("(32x32 - ")), 6) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("(0x0"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("(1 Cursor)"))) << text.toStdString();
        EXPECT_EQ(PdfPictureCount(pdf), 7) << "six pictures and the library's cursor";
    }
    EXPECT_EQ(messages, 0);
}

// Print... with all items, OK; while the print dialog is open another program removes one of the
// pictures: it is named as no longer there and not printed (the 30 left fill one page of Small
// items, 31 would take two), and its row leaves the list.
TEST_F(ExplorerPrint, AFileRemovedUnderThePrintDialogIsNamedAndNotPrinted) {
    OpenView v(files.path().string());
    ASSERT_EQ(v.view.PrintableItems().size(), 31u);
    SetModalDialogHook([](CVtDialog& dlg) { dlg.OnCommand(IDOK, BN_CLICKED, nullptr); });
    QStringList told;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        told << text;
        return IDOK;
    });
    const fs::path removed = files / "p7.png";
    const std::string pdf = (files / "sheet.pdf").string();
    ThumbnailPrintHooks hooks;
    hooks.printSetup = [&](QPrinter& printer) {
        fs::remove(removed);
        ToPdf(printer, pdf);
        return true;
    };
    SetThumbnailPrintHooks(hooks);
    ASSERT_TRUE(v.view.onCommand(32900));
    EXPECT_EQ(told, QStringList{QString::fromStdString("'" + removed.string() +
                                                       "' is no longer there: it was moved or deleted meanwhile.")});
    EXPECT_EQ(orvtest::PdfPageCount(pdf), 1);
    EXPECT_EQ(v.view.List()->FindRowByName("p7.png"), -1);
    EXPECT_EQ(v.view.PrintableItems().size(), 30u);
}
