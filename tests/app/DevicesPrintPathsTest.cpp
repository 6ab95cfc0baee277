// The Print Preview window's own Print button checks its file and its range as every other print
// does (a pipe nobody reads refused with its reason, a range typed backwards printed in order),
// and every page of a long print carries the date and time the print started.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "EditorKinds.h"
#include "PrintDialogAnswer.h"
#include "common/PrintDialogAnswer.h"
#include "common/EventWait.h"
#include "common/LatePipeReader.h"
#include "common/TestSupport.h"
#include "cursor/CursorFixtures.h"
#include "library_ui/LibraryUiTestSupport.h"
#include "platform/CommandRouter.h"
#include "platform/MDIChildWnd.h"
#include "ui/PrintHeaderFooter.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

class DevicesPrintPaths : public ::testing::Test {
protected:
    void SetUp() override {
        if (!orvtest::HasProgram("pdfinfo") || !orvtest::HasProgram("pdftoppm") || !orvtest::HasProgram("pdftotext"))
            GTEST_SKIP() << "poppler's tools are missing";
        SetLibraryPrompts(nullptr);
        ASSERT_TRUE(box.StartQuiet());
        box.Frame().resize(1000, 800);
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
    }
    void TearDown() override { SetModalDialogHook({}); }

    // The image print options (1338): one page, or a poster 40 by 30 inches.
    static void AnswerImageOptions(bool poster) {
        SetModalDialogHook([poster](CVtDialog& dlg) {
            if (dlg.GetTemplateId() == 1338 && poster) {
                dlg.CheckDlgButton(5570, 0);
                dlg.CheckDlgButton(5576, 1);
                dlg.SetDlgItemText(5299, QStringLiteral("40"));
                dlg.SetDlgItemText(5272, QStringLiteral("30"));
            }
            dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        });
    }
    QString Picture() {
        const std::vector<uint8_t> png = cursortest::EncodePng(400, 300, cursortest::PatternRgba(400, 300));
        return box.File("picture.png", QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())));
    }
    QString Folder(const char* name) {
        const QString folder = apptest::Q(box.dir / name);
        QDir().mkpath(folder);
        return folder;
    }
    // Clicks the printer button of the open preview window once its events run (the click opens
    // the print dialog in a loop of its own).
    static bool ClickPreviewPrint() {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview || !preview->isVisible()) return false;
        for (QToolBar* bar : preview->findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (QWidget* button = bar->widgetForAction(action); button && action->text() == QStringLiteral("Print")) {
                    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
                    return true;
                }
        ADD_FAILURE() << "the preview window has no Print button";
        preview->reject();
        return false;
    }
    // The picture window's own Print Preview button (the picture windows have no menu item for it).
    bool ClickPrintPreviewButton() {
        box.Frame().UpdateUiOnTimer();  // the toolbar's buttons as the heartbeat sets them
        CMDIChildWnd* frame = box.Frame().ActiveChildFrame();
        QToolBar* bar = frame ? frame->findChild<QToolBar*>() : nullptr;
        if (!bar) return false;
        for (QAction* a : bar->actions())
            if (a->property(CCommandRouter::kCommandIdProperty).toInt() == 57609) {
                QWidget* button = bar->widgetForAction(a);
                if (!button || !button->isEnabled()) return false;
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        return false;
    }
    // Chooses File > Print... (32913), or clicks Print Preview (0); each print dialog that comes
    // is given to `answer` (which returns whether it answers the next one too); in a preview, its
    // own Print button is clicked first.
    void ChooseAndAnswer(int command, const std::function<bool(QPrintDialog&)>& answer) {
        const bool preview = command == 0;
        bool clicked = !preview, more = true;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!clicked) {
                clicked = ClickPreviewPrint();
                return;
            }
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible() && more) more = answer(*dialog);
        });
        poll.start(20);
        EXPECT_TRUE(preview ? ClickPrintPreviewButton() : apptest::ChooseMenuCommand(box.Frame(), command));
        EXPECT_TRUE(clicked) << "no preview window came";
    }
    // The pages of a PDF drawn by poppler, one picture each.
    static std::vector<QByteArray> PageImages(const QString& pdf, const QString& prefix) {
        std::vector<QByteArray> pages;
        if (orvtest::RunCommand("pdftoppm -r 12 '" + pdf.toStdString() + "' '" + prefix.toStdString() + "'") != 0) return pages;
        const QFileInfo at(prefix);
        for (const QFileInfo& page : QDir(at.path()).entryInfoList({at.fileName() + QStringLiteral("-*.ppm")}, QDir::Files, QDir::Name)) {
            QFile file(page.filePath());
            if (file.open(QIODevice::ReadOnly)) pages.push_back(file.readAll());
        }
        return pages;
    }

    apptest::EditorKinds kinds;
    libuitest::LibrarySandbox box;
};

// Types a range of pages into the print dialog as the user does, then the PDF printer and the
// file's name, and Return. True when the dialog is still open.
bool TypeIntoPrintDialog(QPrintDialog& dialog, const QString& path, int from = 0, int to = 0) {
    QApplication::setActiveWindow(&dialog);
    if (from > 0) {
        auto* range = dialog.findChild<QRadioButton*>(QStringLiteral("printRange"));
        auto* first = dialog.findChild<QSpinBox*>(QStringLiteral("from"));
        auto* last = dialog.findChild<QSpinBox*>(QStringLiteral("to"));
        if (!range || !first || !last || !range->isEnabled()) {
            ADD_FAILURE() << "the print dialog offers no range of pages";
            dialog.reject();
            return false;
        }
        QTest::mouseClick(range, Qt::LeftButton);
        printtest::TypeInto(first, from);
        printtest::TypeInto(last, to);
    }
    return orvtest::PrintToFileInDialog(dialog, path);
}

}  // namespace

// A picture, Print Preview, the preview's Print button, a file that is a pipe no program reads:
// the print dialog says why it cannot print there (the system's reason) and stays open, the
// program alive; a file name typed then prints the picture.
TEST_F(DevicesPrintPaths, ThePreviewsPrintRefusesAPipeWithoutReader) {
    ASSERT_NE(box.app->OpenDocumentFile(Picture()), nullptr);
    const QString folder = Folder("piped");
    const QString pipe = folder + QStringLiteral("/ff.pdf"), pdf = folder + QStringLiteral("/p.pdf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Without the check the program waited in the dialog for a reader: one comes late.
    orvtest::LatePipeReader reader(pipe.toStdString());
    AnswerImageOptions(false);
    bool openAfterPipe = false;
    int step = 0;
    // The dialog's question whether to overwrite the pipe it waited for is answered, so that a
    // program that waits fails the test instead of hanging it.
    QTimer questions;
    QObject::connect(&questions, &QTimer::timeout, [] {
        if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) question->accept();
    });
    questions.start(20);
    ChooseAndAnswer(0, [&](QPrintDialog& dialog) {
        const bool open = TypeIntoPrintDialog(dialog, step == 0 ? pipe : pdf);
        if (step++ == 0) openAfterPipe = open;
        return step < 2;
    });
    questions.stop();
    reader.Stop();
    EXPECT_EQ(step, 2);
    EXPECT_TRUE(openAfterPipe) << "the pipe was taken";
    ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join('|').toStdString();
    EXPECT_TRUE(box.prompts.messages[0].contains(pipe)) << box.prompts.messages[0].toStdString();
    EXPECT_TRUE(box.prompts.messages[0].contains(QString::fromLocal8Bit(std::strerror(ENXIO))))
        << box.prompts.messages[0].toStdString();
    EXPECT_EQ(orvtest::PdfPageCount(pdf.toStdString()), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A picture as a poster of many pages, printed with the range typed backwards, "4 to 2": from the
// Print Preview window's own Print button and from File > Print... alike, pages 2, 3 and 4 print,
// in that order (poppler draws the two files' pages the same).
TEST_F(DevicesPrintPaths, ARangeTypedBackwardsPrintsTheSamePagesFromThePreview) {
    ASSERT_NE(box.app->OpenDocumentFile(Picture()), nullptr);
    AnswerImageOptions(true);
    const QString folder = Folder("ranges");
    const QString direct = folder + QStringLiteral("/direct.pdf"), previewed = folder + QStringLiteral("/previewed.pdf");
    for (const auto& [command, target] : {std::pair{0, previewed}, std::pair{32913, direct}}) {
        SCOPED_TRACE(command == 0 ? "Print Preview, then its Print button" : "File > Print...");
        int asked = 0;
        const QString file = target;
        ChooseAndAnswer(command, [&](QPrintDialog& dialog) {
            ++asked;
            EXPECT_FALSE(TypeIntoPrintDialog(dialog, file, 4, 2));
            return false;
        });
        EXPECT_EQ(asked, 1);
    }
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();

    EXPECT_EQ(orvtest::PdfPageCount(direct.toStdString()), 3);
    EXPECT_EQ(orvtest::PdfPageCount(previewed.toStdString()), 3);
    const std::vector<QByteArray> fromPreview = PageImages(previewed, folder + QStringLiteral("/previewed"));
    const std::vector<QByteArray> fromPrint = PageImages(direct, folder + QStringLiteral("/direct"));
    ASSERT_EQ(fromPreview.size(), 3u);
    EXPECT_TRUE(fromPreview == fromPrint) << "the preview printed other pages than the print";
    EXPECT_FALSE(fromPrint[0] == fromPrint[1] && fromPrint[1] == fromPrint[2]) << "the poster's pages are alike";
}

// A File Browser print of pictures over several pages, on a clock that ticks at every reading: the footer's
// {date} and {time} read the same on every page, the moment the print started.
TEST_F(DevicesPrintPaths, EveryPageOfALongPrintCarriesTheTimeItStarted) {
    const std::vector<uint8_t> png = cursortest::EncodePng(32, 24, cursortest::PatternRgba(32, 24));
    const QString first = box.File("pictures/p0.png", QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())));
    for (int i = 1; i < 100; ++i) ASSERT_TRUE(QFile::copy(first, QFileInfo(first).path() + QStringLiteral("/p%1.png").arg(i)));
    // 05/06/2020 10:20:30 am, two seconds (one DOS tick) later at every reading.
    std::atomic<uint16_t> ticks{0};
    SetPrintClockHook([&ticks] {
        return PrintMoment{uint16_t((40 << 9) | (5 << 5) | 6), uint16_t((10 << 11) | (20 << 5) | (15 + ticks++ % 15))};
    });
    struct RestoreClock {
        ~RestoreClock() { SetPrintClockHook({}); }
    } restoreClock;
    // The print options as they come (the footer "{pathname}|{date}  {time}  -  Page {page}").
    SetModalDialogHook([](CVtDialog& dlg) { dlg.OnCommand(IDOK, BN_CLICKED, nullptr); });
    ASSERT_NE(box.app->OpenDocumentFile(QFileInfo(first).path()), nullptr);
    // A folder is listed on the heartbeat's steps after its window opens.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            box.Frame().UpdateUiOnTimer();
            return apptest::MenuItemState(box.Frame(), 32913).second;
        },
        orvtest::kEventWaitMs));
    const QString pdf = Folder("sheets") + QStringLiteral("/sheets.pdf");
    int asked = 0;
    printtest::AnswerPrintDialogs({{pdf}}, &asked);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print...
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();

    std::string text;
    ASSERT_EQ(orvtest::RunCommand("pdftotext '" + pdf.toStdString() + "' - 2>&1", &text), 0);
    const QRegularExpression stamp(QStringLiteral("\\d\\d/\\d\\d/\\d{4}\\s+\\d\\d:\\d\\d:\\d\\d [ap]m"));
    QStringList stamps;
    for (const QString& page : QString::fromStdString(text).split(QLatin1Char('\f'), Qt::SkipEmptyParts))
        stamps << stamp.match(page).captured().simplified();
    ASSERT_GE(stamps.size(), 2) << text;
    EXPECT_TRUE(stamps.first().startsWith(QStringLiteral("05/06/2020 10:20:"))) << text;
    EXPECT_EQ(stamps.count(stamps.first()), stamps.size()) << stamps.join(" / ").toStdString();
}
