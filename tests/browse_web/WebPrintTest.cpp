// The browser window's print dialog and the window's life.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "WebTestSupport.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"

// The window is closed while File > Print's dialog is up (its own event loop goes on meanwhile):
// it goes out of sight at once and is deleted once the dialog is answered, never under it.
TEST(WebPrint, WindowClosedWhileItsPrintDialogIsUpGoesAfterTheDialog) {
    RegisterBrowserKind();
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString page = box.File("print.html", "<html><head><title>Print me</title></head><body>x</body></html>");
    CDocument* doc = box.app->OpenDocumentFile(page);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CBrowserView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Print me"); }));
    QPointer<CMDIChildWnd> frame = view->GetParentFrame();
    QPointer<CDocument> kept = doc;

    bool asked = false, hidden = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        asked = true;
        frame->close();
        QTest::qWait(100);
        hidden = frame && !frame->isVisible() && box.Frame().ActiveChildFrame() != frame;
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll.start(20);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print
    EXPECT_TRUE(asked) << "the print dialog came up";
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(WaitUntil([&] { return !frame && !kept; })) << "the window goes once the dialog is answered";
    EXPECT_EQ(box.OpenCount(), 0);
}

namespace {

// The next print dialogs print to the PDF files of `typed`, one each, as the user picks the
// file printer and types the name; `asked` counts the dialogs.
void AnswerPrintDialogs(QStringList typed, int* asked) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, typed, asked]() mutable {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        if (typed.isEmpty()) return;
        ++*asked;
        const QString file = typed.takeFirst();
        if (typed.isEmpty()) {
            poll->stop();
            poll->deleteLater();
        }
        if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"))) {
            const int pdf = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
            if (pdf >= 0) printers->setCurrentIndex(pdf);
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!name) {
            ADD_FAILURE() << "the print dialog has no file name box";
            return dialog->reject();
        }
        name->setText(file);
        dialog->accept();
    });
    poll->start(20);
}

// A whole PDF file: its header, the end of its trailer, and `pages` pages.
bool IsWholePdf(const QString& path, int pages) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    int found = 0;
    for (auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)")).globalMatch(QString::fromLatin1(bytes)); it.hasNext(); it.next())
        ++found;
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF") && found >= pages;
}

class WebPrintWindow : public ::testing::Test {
protected:
    void SetUp() override { RegisterBrowserKind(); }
    apptest::AppSandbox box;
    // A page in a browser window, loaded.
    CBrowserView* OpenPrintedPage() {
        const QString page = box.File("printed.html", "<html><head><title>Printed</title></head><body><h1>To print</h1></body></html>");
        CDocument* doc = box.app->OpenDocumentFile(page);
        auto* view = doc ? dynamic_cast<CBrowserView*>(doc->GetFirstView()) : nullptr;
        if (!view || !WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Printed"); })) return nullptr;
        return view;
    }
};

}  // namespace

// Print again while the first print still writes its file: both files are written, one after
// the other.
TEST_F(WebPrintWindow, ASecondPrintWhileTheFirstRunsFollowsIt) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenPrintedPage(), nullptr);
    const QString first = apptest::Q(box.dir / "first.pdf"), second = apptest::Q(box.dir / "second.pdf");
    int asked = 0;
    AnswerPrintDialogs({first, second}, &asked);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(WaitUntil([&] { return IsWholePdf(first, 1); }, 60000)) << "the first print";
    EXPECT_TRUE(WaitUntil([&] { return IsWholePdf(second, 1); }, 60000)) << "the second print";
    EXPECT_TRUE(box.prompts.messages.isEmpty());
}

// The window is closed (Ctrl+F4) right after Print: it goes, and the page is printed to the end.
TEST_F(WebPrintWindow, ClosingTheWindowWhileItPrintsFinishesTheFile) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    CBrowserView* view = OpenPrintedPage();
    ASSERT_NE(view, nullptr);
    QPointer<CMDIChildWnd> frame = view->GetParentFrame();
    const QString file = apptest::Q(box.dir / "closed.pdf");
    int asked = 0;
    AnswerPrintDialogs({file}, &asked);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print
    ASSERT_EQ(asked, 1);
    QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] {
        apptest::FlushDeletes();
        return frame.isNull();
    })) << "the window stays";
    EXPECT_EQ(box.OpenCount(), 0);
    EXPECT_TRUE(WaitUntil([&] { return IsWholePdf(file, 1); }, 60000)) << "the file is not whole: " << QFileInfo(file).size();
    EXPECT_TRUE(box.prompts.messages.isEmpty());
}

// File > Exit while a long page prints to p5.pdf and is to print to p6.pdf next: the question
// names both files; Yes waits (the program closes by itself once both are written), No stops
// them and leaves no file of theirs, Cancel stays and lets them end.
void ExitWhilePagesPrint(apptest::AppSandbox& box, int answer) {
    QByteArray body;
    for (int k = 0; k < 200; ++k) body += "<p>Paragraph " + QByteArray::number(k) + " of the long page.</p>";
    const QString page = box.File("long.html", "<html><head><title>Long</title></head><body>" + body + "</body></html>");
    ASSERT_TRUE(box.StartWithoutNewProject());
    CDocument* doc = box.app->OpenDocumentFile(page);
    auto* view = doc ? dynamic_cast<CBrowserView*>(doc->GetFirstView()) : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Long"); }));
    const QString p5 = apptest::Q(box.dir / "p5.pdf"), p6 = apptest::Q(box.dir / "p6.pdf");
    int asked = 0;
    AnswerPrintDialogs({p5, p6}, &asked);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // and again, while it prints
    ASSERT_EQ(asked, 2);
    bool closed = false;
    QObject::connect(&box.Frame(), &CMainFrame::closing, [&] { closed = true; });
    QStringList questions;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        questions << text;
        return questions.size() == 1 ? answer : kIdOk;
    });
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665));  // File > Exit
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(p5) && questions[0].contains(p6)) << questions[0].toStdString();
    if (answer == IDNO) {
        EXPECT_TRUE(closed);
        box.Stop();
        EXPECT_FALSE(QFileInfo::exists(p5));
        EXPECT_FALSE(QFileInfo::exists(p6));
    } else {
        EXPECT_FALSE(closed) << "closed before the prints ended";
        EXPECT_TRUE(WaitUntil([&] { return IsWholePdf(p5, 1) && IsWholePdf(p6, 1); }, 60000))
            << QFileInfo(p5).size() << " " << QFileInfo(p6).size();
        // Yes: the program goes by itself once they are written; Cancel: it stays.
        if (answer == IDYES) EXPECT_TRUE(WaitUntil([&] { return closed; })) << "the program stays";
        else EXPECT_FALSE(WaitUntil([&] { return closed; }, 500));
    }
    EXPECT_EQ(questions.size(), 1) << questions.join(" | ").toStdString();
    SetMessageBoxHook({});
    box.Stop();
}

TEST_F(WebPrintWindow, ExitWhilePagesPrintWaitsForThemOnYes) { ExitWhilePagesPrint(box, IDYES); }
TEST_F(WebPrintWindow, ExitWhilePagesPrintStopsThemOnNo) { ExitWhilePagesPrint(box, IDNO); }
TEST_F(WebPrintWindow, ExitWhilePagesPrintStaysOnCancel) { ExitWhilePagesPrint(box, IDCANCEL); }

// A print into a file that cannot be written is said, and leaves nothing.
TEST_F(WebPrintWindow, APrintThatFailsIsSaid) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenPrintedPage(), nullptr);
    // A folder nobody may write into, the administrator included.
    const QString file = QStringLiteral("/sys/page.pdf");
    int asked = 0;
    AnswerPrintDialogs({file}, &asked);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print
    ASSERT_EQ(asked, 1);
    EXPECT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); }, 60000)) << "nothing said";
    EXPECT_EQ(box.prompts.messages.value(0),
              QStringLiteral("The page could not be printed to \"%1\". Nothing of the print has been kept.").arg(file));
    EXPECT_FALSE(QFileInfo::exists(file));
}
