// The browser window's print dialog and the window's life.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>

#include "AppTestSupport.h"
#include "PrintDialogAnswer.h"
#include "common/TestSupport.h"
#include "LocalHttpServer.h"
#include "app/MainFrame.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "WebTestSupport.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"

// The window is closed while File > Print's dialog is up (its own event loop goes on meanwhile):
// it goes out of sight once its page agrees and is deleted once the dialog is answered, never
// under it.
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
        hidden = WaitUntil([&] { return frame && !frame->isVisible() && box.Frame().ActiveChildFrame() != frame; });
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
void AnswerPrintDialogs(const QStringList& typed, int* asked) {
    QList<PrintDialogAnswer> answers;
    for (const QString& file : typed) answers.push_back({file, 0, 0, false});
    printtest::AnswerPrintDialogs(answers, asked);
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

// A served page of `paragraphs` paragraphs, titled "Printed", whose prints the engine begins and
// then holds: the page asks the server at each print, which answers once a file named "go" is in
// the sandbox (`Release`).
std::string HeldPageServer(const QString& folder) {
    return PythonHttpServer("        if self.path == '/hold':\n"
                            "            while not os.path.exists(os.path.join(folder, 'go')): time.sleep(0.02)\n"
                            "            body = b'go'\n"
                            "        else:\n"
                            "            with open(os.path.join(folder, os.path.basename(self.path)), 'rb') as f: body = f.read()\n"
                            "        self.send_response(200); self.send_header('Content-Type', 'text/html')\n"
                            "        self.send_header('Content-Length', str(len(body))); self.end_headers(); self.wfile.write(body)\n",
                            folder);
}

class WebPrintWindow : public ::testing::Test {
public:
    void SetUp() override { RegisterBrowserKind(); }
    apptest::AppSandbox box;
    CLocalHttpServer server;
    // Where the prints go.
    QString Prints() const { return apptest::Q(box.dir / "prints"); }
    // The held page in a browser window, loaded; null when it never loads.
    CBrowserView* OpenPrintedPage(int paragraphs = 1, const QByteArray& extra = {}) {
        WritePrintedPage(paragraphs, extra);
        return ShowPrintedPage();
    }
    void WritePrintedPage(int paragraphs, const QByteArray& extra = {}) {
        QByteArray body = extra;
        for (int k = 0; k < paragraphs; ++k) body += "<p>Paragraph " + QByteArray::number(k) + " of the long page.</p>";
        box.File("printed.html", "<html><head><title>Printed</title><script>window.onbeforeprint = function() {"
                                 " var r = new XMLHttpRequest(); r.open('GET', '/hold', false); r.send(); };"
                                 "</script></head><body>" + body + "</body></html>");
    }
    // The page written last, served and shown in a browser window.
    CBrowserView* ShowPrintedPage() {
        QDir().mkpath(Prints());
        if (!server.Port() && server.Start(HeldPageServer(apptest::Q(box.dir / "")).c_str()) <= 0) return nullptr;
        box.app->OpenWebPage(server.Url("/printed.html"), false);
        CMDIChildWnd* frame = box.Frame().ActiveChildFrame();
        auto* view = frame ? dynamic_cast<CBrowserView*>(frame->GetActiveView()) : nullptr;
        if (!view || !WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Printed"); })) return nullptr;
        return view;
    }
    void Release() { box.File("go"); }
    // File > Print, its dialog answered with `answer`.
    void Print(const PrintDialogAnswer& answer) {
        int asked = 0;
        printtest::AnswerPrintDialogs({answer}, &asked);
        EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print
        EXPECT_EQ(asked, 1);
    }
    // The files in the prints' folder, hidden ones too.
    QStringList PrintFiles() const { return QDir(Prints()).entryList(QDir::Files | QDir::Hidden); }
};

}  // namespace

// Print again while the first print is under way: both files are written, one after the other.
TEST_F(WebPrintWindow, ASecondPrintWhileTheFirstRunsFollowsIt) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenPrintedPage(), nullptr);
    const QString first = Prints() + "/first.pdf", second = Prints() + "/second.pdf";
    int asked = 0;
    AnswerPrintDialogs({first, second}, &asked);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(PrintFiles().isEmpty()) << "the first print was not held";
    Release();
    EXPECT_TRUE(WaitUntil([&] { return IsWholePdf(first, 1) && IsWholePdf(second, 1); }))
        << PrintFiles().join(", ").toStdString();
    EXPECT_TRUE(WaitUntil([&] { return PrintFiles() == QStringList{"first.pdf", "second.pdf"}; }))
        << PrintFiles().join(", ").toStdString();
    EXPECT_TRUE(box.prompts.messages.isEmpty());
}

// A long page printed to a PDF file keeps its text as text (a few hundred KB, not pictures of the
// pages), and the file bears its name only once it is whole.
TEST_F(WebPrintWindow, APageInAPdfFileKeepsItsText) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenPrintedPage(200), nullptr);
    const QString file = Prints() + "/text.pdf";
    int asked = 0;
    AnswerPrintDialogs({file}, &asked);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print
    ASSERT_EQ(asked, 1);
    Release();
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(file); })) << "no file";
    // Whole as soon as it has its name.
    EXPECT_TRUE(IsWholePdf(file, 2));
    EXPECT_LT(QFileInfo(file).size(), 1 << 20);
    if (orvtest::HasProgram("pdftotext")) {
        std::string text;
        ASSERT_EQ(orvtest::RunCommand("pdftotext '" + file.toStdString() + "' -", &text), 0);
        for (const char* said : {"Paragraph 0 of the long page.", "Paragraph 199 of the long page."})
            EXPECT_NE(text.find(said), std::string::npos) << said;
    } else {
        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.readAll().contains("/FontFile")) << "no font in the file";
    }
    EXPECT_EQ(PrintFiles(), QStringList{"text.pdf"});
    EXPECT_TRUE(box.prompts.messages.isEmpty());
}

// The window is closed (Ctrl+F4) while its page prints: it goes, and the page is printed to the end.
TEST_F(WebPrintWindow, ClosingTheWindowWhileItPrintsFinishesTheFile) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    CBrowserView* view = OpenPrintedPage();
    ASSERT_NE(view, nullptr);
    QPointer<CMDIChildWnd> frame = view->GetParentFrame();
    const QString file = Prints() + "/closed.pdf";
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
    Release();
    EXPECT_TRUE(WaitUntil([&] { return IsWholePdf(file, 1); })) << "the file is not whole: " << QFileInfo(file).size();
    EXPECT_TRUE(box.prompts.messages.isEmpty());
}

// File > Exit while the page prints to p5.pdf and is to print to p6.pdf next: the question names
// both files; Yes closes the program's documents and ends it once both are written (holding its
// windows meanwhile, never going by itself while it still takes edits), No stops them and leaves
// no file of theirs, Cancel stays and lets them end.
void ExitWhilePagesPrint(WebPrintWindow& test, int answer) {
    apptest::AppSandbox& box = test.box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(test.OpenPrintedPage(200), nullptr);
    const QString p5 = test.Prints() + "/p5.pdf", p6 = test.Prints() + "/p6.pdf";
    int asked = 0;
    AnswerPrintDialogs({p5, p6}, &asked);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // and again, while it prints
    ASSERT_EQ(asked, 2);
    bool closed = false;
    QObject::connect(&box.Frame(), &CMainFrame::closing, [&] { closed = true; });
    // The prints go on from the moment the user answers.
    QStringList questions;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        questions << text;
        if (questions.size() > 1) return kIdOk;
        test.Release();
        return answer;
    });
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665));  // File > Exit
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(p5) && questions[0].contains(p6)) << questions[0].toStdString();
    if (answer == IDNO) {
        EXPECT_TRUE(closed);
        box.Stop();
        EXPECT_TRUE(test.PrintFiles().isEmpty()) << test.PrintFiles().join(", ").toStdString();
    } else if (answer == IDYES) {
        // The exit has returned once both are written.
        EXPECT_TRUE(closed);
        EXPECT_TRUE(IsWholePdf(p5, 2) && IsWholePdf(p6, 2)) << QFileInfo(p5).size() << " " << QFileInfo(p6).size();
    } else {
        EXPECT_FALSE(closed) << "closed before the prints ended";
        EXPECT_TRUE(WaitUntil([&] { return IsWholePdf(p5, 2) && IsWholePdf(p6, 2); }))
            << QFileInfo(p5).size() << " " << QFileInfo(p6).size();
        EXPECT_FALSE(WaitUntil([&] { return closed; }, 500));
    }
    EXPECT_EQ(questions.size(), 1) << questions.join(" | ").toStdString();
    SetMessageBoxHook({});
    box.Stop();
}

TEST_F(WebPrintWindow, ExitWhilePagesPrintWaitsForThemOnYes) { ExitWhilePagesPrint(*this, IDYES); }
TEST_F(WebPrintWindow, ExitWhilePagesPrintStopsThemOnNo) { ExitWhilePagesPrint(*this, IDNO); }
TEST_F(WebPrintWindow, ExitWhilePagesPrintStaysOnCancel) { ExitWhilePagesPrint(*this, IDCANCEL); }

// A print into a file that cannot be written is said, and leaves nothing.
TEST_F(WebPrintWindow, APrintThatFailsIsSaid) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenPrintedPage(), nullptr);
    Release();
    // A folder nobody may write into, the administrator included.
    const QString file = QStringLiteral("/sys/page.pdf");
    int asked = 0;
    AnswerPrintDialogs({file}, &asked);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print
    ASSERT_EQ(asked, 1);
    EXPECT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); })) << "nothing said";
    // The text, then the system's reason.
    const QStringList lines = box.prompts.messages.value(0).split('\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("The page could not be printed to \"%1\". Nothing of the print has been kept.").arg(file));
    EXPECT_FALSE(lines.value(1).isEmpty()) << "no reason";
    EXPECT_FALSE(QFileInfo::exists(file));
}

// Under a file size limit (ulimit -f) the engine, which hands the pages over through shared
// memory, would end the whole program: the print fails as a write past the limit does, said, with
// no file left, and the program goes on.
TEST_F(WebPrintWindow, APrintUnderAFileSizeLimitIsRefusedWithItsReason) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenPrintedPage(), nullptr);
    Release();
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    ASSERT_EQ(before.rlim_cur, RLIM_INFINITY) << "the test needs to set the limit itself";
    rlimit limited = before;
    limited.rlim_cur = rlim_t{1} << 30;  // far above anything the test writes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString file = Prints() + "/limited.pdf";
    int asked = 0;
    AnswerPrintDialogs({file}, &asked);
    const bool chosen = apptest::ChooseMenuCommand(box.Frame(), 32913);  // File > Print
    const bool said = WaitUntil([&] { return !box.prompts.messages.isEmpty(); });
    setrlimit(RLIMIT_FSIZE, &before);
    ASSERT_TRUE(chosen);
    ASSERT_EQ(asked, 1);
    ASSERT_TRUE(said) << "nothing said";
    const QStringList lines = box.prompts.messages.value(0).split('\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("The page could not be printed to \"%1\". Nothing of the print has been kept.").arg(file));
    EXPECT_EQ(lines.value(1), QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_TRUE(PrintFiles().isEmpty()) << PrintFiles().join(", ").toStdString();
}

namespace {

// A coloured picture of `side` pixels of noise (it does not compress), as an image tag.
QByteArray NoisePicture(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) image.setPixel(x, y, 0xFF000000u | (random.generate() & 0xFF0000u) | 0x2040u);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "<img src=\"data:image/png;base64," + png.toBase64() + "\">";
}

int PdfInfoPages(const QString& path) {
    std::string out;
    if (!QFileInfo::exists(path) || orvtest::RunCommand("pdfinfo '" + path.toStdString() + "' 2>&1", &out) != 0) return -1;
    const size_t at = out.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + 6));
}

// The pages of the shown page printed whole into all.pdf; -1 when that print never came.
int PagesOfTheWholePage(WebPrintWindow& test) {
    const QString all = test.Prints() + "/all.pdf";
    test.Print({all, 0, 0, false});
    if (!WaitUntil([&] { return QFileInfo::exists(all); })) return -1;
    return PdfInfoPages(all);
}

}  // namespace

// A range typed into the print dialog: within the page's pages it prints those, cut at the last
// page; wholly past the end it prints nothing and says so. Grey prints grey pictures.
TEST_F(WebPrintWindow, TheRangeAndGreyOfThePrintDialogHold) {
    for (const char* tool : {"pdfinfo", "pdftotext", "pdfimages"})
        if (!orvtest::HasProgram(tool)) GTEST_SKIP() << tool << " is missing";
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenPrintedPage(150, NoisePicture(64)), nullptr);
    Release();
    const int pages = PagesOfTheWholePage(*this);
    ASSERT_GE(pages, 2);

    struct Case {
        const char* name;
        int from, to;
        int printed;  // -1: nothing, and said
    };
    const Case cases[] = {
        {"last.pdf", pages, pages + 5, 1},
        {"second.pdf", 2, 2, 1},
        {"past.pdf", pages + 1, pages + 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.prompts.messages.clear();
        const QString file = Prints() + "/" + c.name;
        Print({file, c.from, c.to, false});
        if (c.printed < 0) {
            ASSERT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); })) << "nothing said";
            EXPECT_EQ(box.prompts.messages[0], QStringLiteral("Pages %1 to %2 lie past the end of the print, which has %3 pages.\nNothing has been printed.")
                                                   .arg(c.from).arg(c.to).arg(pages));
            continue;
        }
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(file); }));
        EXPECT_EQ(PdfInfoPages(file), c.printed);
        std::string text;
        orvtest::RunCommand("pdftotext '" + file.toStdString() + "' -", &text);
        EXPECT_EQ(text.find("Paragraph 0 of"), std::string::npos) << "the first page printed";
        if (c.from == pages) EXPECT_NE(text.find("Paragraph 149 of"), std::string::npos) << "the last page is missing";
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(Prints() + "/past.pdf"));

    // Grey: the pictures in the file are grey (the engine's own file holds the picture in colour).
    const QString grey = Prints() + "/grey.pdf";
    Print({grey, 1, 1, true});
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(grey); })) << box.prompts.messages.join('|').toStdString();
    EXPECT_EQ(PdfInfoPages(grey), 1);
    std::string list;
    ASSERT_EQ(orvtest::RunCommand("pdfimages -list '" + grey.toStdString() + "'", &list), 0);
    EXPECT_EQ(list.find(" rgb "), std::string::npos) << list;
    EXPECT_NE(list.find(" gray "), std::string::npos) << list;
    EXPECT_TRUE(WaitUntil([&] { return PrintFiles().size() == 4; })) << PrintFiles().join(", ").toStdString();
}

// File > Exit while the page prints, answered once the print has ended: the answer counts for
// what still prints then (nothing): Yes and No both leave the program, the finished file kept.
void ExitAnsweredAfterThePrintEnded(WebPrintWindow& test, int answer) {
    apptest::AppSandbox& box = test.box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(test.OpenPrintedPage(), nullptr);
    const QString file = test.Prints() + "/ended.pdf";
    int asked = 0;
    AnswerPrintDialogs({file}, &asked);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print
    ASSERT_EQ(asked, 1);
    bool closed = false;
    QObject::connect(&box.Frame(), &CMainFrame::closing, [&] { closed = true; });
    QStringList questions;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        questions << text;
        test.Release();
        EXPECT_TRUE(WaitUntil([&] { return IsWholePdf(file, 1); })) << "the print did not end";
        return answer;
    });
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665));  // File > Exit
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(WaitUntil([&] { return closed; })) << "the program stays";
    SetMessageBoxHook({});
    box.Stop();
    EXPECT_TRUE(IsWholePdf(file, 1));
    EXPECT_EQ(test.PrintFiles(), QStringList{"ended.pdf"});
}

TEST_F(WebPrintWindow, ExitAnsweredYesAfterThePrintEndedLeaves) { ExitAnsweredAfterThePrintEnded(*this, IDYES); }
TEST_F(WebPrintWindow, ExitAnsweredNoAfterThePrintEndedLeaves) { ExitAnsweredAfterThePrintEnded(*this, IDNO); }

namespace {

// A page of `pages` printed pages, one short paragraph each, so that a print of it stays light
// on a busy machine; loaded and let print.
constexpr int kBrokenPages = 6;
QByteArray BrokenPages() {
    QByteArray body;
    for (int k = 0; k < kBrokenPages; ++k)
        body += "<p style=\"page-break-after: " + QByteArray(k + 1 < kBrokenPages ? "always" : "auto") + "\">Page " +
                QByteArray::number(k + 1) + " of the long page.</p>";
    return body;
}

}  // namespace

// Grey prints of a range of a long page, into PDF files: the engine's worker prints the pages
// of the range, for a range at the start, in the middle and at the end, and one past the end.
TEST_F(WebPrintWindow, GreyPrintsOfARangeOfPagesPrintThose) {
    if (!orvtest::HasProgram("pdfinfo")) GTEST_SKIP() << "pdfinfo is missing";
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenPrintedPage(0, BrokenPages()), nullptr);
    Release();
    const int pages = kBrokenPages;

    struct Case {
        const char* name;
        int from, to;
    };
    const Case cases[] = {{"start.pdf", 1, 2}, {"middle.pdf", 2, 3}, {"end.pdf", pages - 1, pages}, {"late.pdf", pages - 2, pages + 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Prints() + "/" + c.name;
        Print({file, c.from, c.to, true});
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(file); })) << box.prompts.messages.join('|').toStdString();
        EXPECT_EQ(PdfInfoPages(file), std::min(c.to, pages) - c.from + 1);
    }
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
}

// Two grey copies of a range typed into the print dialog print the range twice; then the program
// goes on: another print goes through whole.
TEST_F(WebPrintWindow, GreyCopiesOfARangePrintTwiceThenTheProgramGoesOn) {
    if (!orvtest::HasProgram("pdfinfo")) GTEST_SKIP() << "pdfinfo is missing";
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenPrintedPage(0, BrokenPages()), nullptr);
    Release();
    const int pages = kBrokenPages;
    const QString copies = Prints() + "/copies.pdf";
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        answer.stop();
        auto* count = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
        ASSERT_TRUE(count && count->isEnabled()) << "the print dialog offers no copies";
        printtest::TypeInto(count, 2);
        printtest::Answer(dialog, {copies, pages - 1, pages, true});
    });
    answer.start(20);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(copies); })) << box.prompts.messages.join('|').toStdString();
    EXPECT_EQ(PdfInfoPages(copies), 4);
    // The program is still there: another print goes through.
    const QString after = Prints() + "/after.pdf";
    Print({after, 0, 0, false});
    EXPECT_TRUE(WaitUntil([&] { return IsWholePdf(after, pages); }));
    EXPECT_EQ(PdfInfoPages(after), pages);
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
}

// File > Exit while the page prints, with the question shown as the user sees it: once the print
// has ended, the question goes by itself and the program closes.
TEST_F(WebPrintWindow, TheExitQuestionGoesByItselfOnceThePrintEnds) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenPrintedPage(), nullptr);
    const QString file = Prints() + "/waited.pdf";
    int asked = 0;
    AnswerPrintDialogs({file}, &asked);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print
    ASSERT_EQ(asked, 1);
    bool closed = false;
    QObject::connect(&box.Frame(), &CMainFrame::closing, [&] { closed = true; });
    SetMessageBoxHook({});
    // The print is let go once the question is up; a question still up well after the file is
    // whole is closed by Cancel here so that the test ends.
    QPointer<QMessageBox> question;
    bool questioned = false, stuck = false;
    QElapsedTimer whole;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!questioned && shown) {
            questioned = true;
            question = shown;
            Release();
        }
        if (!question || shown != question) return;
        if (!whole.isValid() && IsWholePdf(file, 1)) whole.start();
        if (whole.isValid() && whole.elapsed() > orvtest::kEventWaitMs) {
            stuck = true;
            watch.stop();
            if (QAbstractButton* cancel = question->button(QMessageBox::Cancel)) cancel->click();
        }
    });
    watch.start(50);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665));  // File > Exit
    EXPECT_TRUE(questioned) << "no question";
    EXPECT_TRUE(WaitUntil([&] { return closed || stuck; }));
    watch.stop();
    EXPECT_FALSE(stuck) << "the question stayed after the print had ended";
    EXPECT_TRUE(closed);
    EXPECT_TRUE(IsWholePdf(file, 1));
    box.Stop();
}

namespace {

// The number on each page of a PDF file, in the order of its pages ("Page N" on each); empty when
// the file does not read.
QList<int> NumberedPages(const QString& path) {
    std::string text;
    if (!QFileInfo::exists(path) || orvtest::RunCommand("pdftotext '" + path.toStdString() + "' -", &text) != 0) return {};
    QList<int> numbers;
    const QStringList pages = QString::fromStdString(text).split(QLatin1Char('\f'));
    static const QRegularExpression number(QStringLiteral("Page (\\d+)"));
    for (const QString& page : pages) {
        const QRegularExpressionMatch m = number.match(page);
        if (m.hasMatch()) numbers << m.captured(1).toInt();
        else if (!page.trimmed().isEmpty()) numbers << -1;
    }
    return numbers;
}

}  // namespace

// A local page of seven pages printed in colour to a PDF file: the copies, their collation, the
// reversed order and a range typed into the print dialog all hold, and the pages stay text.
TEST_F(WebPrintWindow, CopiesAndReverseOrderOfTheDialogHold) {
    if (!orvtest::HasProgram("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
    ASSERT_TRUE(box.StartWithoutNewProject());
    QByteArray body;
    for (int k = 1; k <= 7; ++k) body += "<div style='page-break-after:always'>Page " + QByteArray::number(k) + "</div>";
    const QString page = box.File("seven.html", "<html><head><title>Seven</title></head><body>" + body + "</body></html>");
    ASSERT_NE(box.app->OpenDocumentFile(page), nullptr);
    CMDIChildWnd* frame = box.Frame().ActiveChildFrame();
    auto* view = frame ? dynamic_cast<CBrowserView*>(frame->GetActiveView()) : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Seven") && !view->Browser()->IsLoading(); }));
    QDir().mkpath(Prints());

    struct Case {
        const char* name;
        PrintDialogAnswer answer;
        QList<int> pages;
    };
    const Case cases[] = {
        {"once.pdf", {{}, 0, 0, false, 1, true, false}, {1, 2, 3, 4, 5, 6, 7}},
        {"reversed.pdf", {{}, 0, 0, false, 2, false, true}, {7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1}},
        {"collated.pdf", {{}, 0, 0, false, 2, true, false}, {1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7}},
        {"range.pdf", {{}, 2, 3, false, 2, true, false}, {2, 3, 2, 3}},
        {"backwards.pdf", {{}, 3, 5, false, 1, true, true}, {5, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintDialogAnswer answer = c.answer;
        answer.file = Prints() + "/" + c.name;
        Print(answer);
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(answer.file); })) << box.prompts.messages.join('|').toStdString();
        EXPECT_EQ(NumberedPages(answer.file), c.pages);
    }
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
    // Only the files asked for, each bearing its name once whole.
    EXPECT_EQ(PrintFiles().size(), static_cast<qsizetype>(std::size(cases))) << PrintFiles().join(", ").toStdString();
}

namespace {

// The print progress window on the screen, or null.
QDialog* ShownPrintProgress() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("printProgress") && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

}  // namespace

// A page's print shows the progress window every print shows, naming what it prints into, while
// the program goes on; its Cancel stops the print (nothing written, nothing said). A print whose
// page window is closed keeps its window until it has ended.
TEST_F(WebPrintWindow, APrintShowsItsProgressAndCancelStopsIt) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenPrintedPage(), nullptr);
    const QString stopped = Prints() + "/stopped.pdf", next = Prints() + "/next.pdf", closed = Prints() + "/closed.pdf";
    Print({stopped, 0, 0, false});
    QPointer<QDialog> progress;
    ASSERT_TRUE(WaitUntil([&] { return (progress = ShownPrintProgress()) != nullptr; })) << "no progress window";
    QLabel* said = nullptr;
    for (QLabel* label : progress->findChildren<QLabel*>())
        if (label->text().contains(stopped)) said = label;
    EXPECT_NE(said, nullptr) << "the window does not say what prints";
    auto* cancel = progress->findChild<QDialogButtonBox*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return progress.isNull() || !progress->isVisible(); })) << "Cancel leaves the window";
    // The program goes on: another print follows once the stopped one has ended in the engine.
    Print({next, 0, 0, false});
    Release();
    EXPECT_TRUE(WaitUntil([&] { return IsWholePdf(next, 1); }));
    EXPECT_TRUE(WaitUntil([&] { return ShownPrintProgress() == nullptr; })) << "the window stays after the print";
    EXPECT_EQ(PrintFiles(), QStringList{"next.pdf"});

    // Held again, in a window closed while it prints.
    ASSERT_TRUE(QFile::remove(apptest::Q(box.dir / "go")));
    ASSERT_NE(ShowPrintedPage(), nullptr);
    Print({closed, 0, 0, false});
    ASSERT_TRUE(WaitUntil([&] { return (progress = ShownPrintProgress()) != nullptr; })) << "no progress window";
    ASSERT_NE(box.Frame().ActiveChildFrame(), nullptr);
    box.Frame().ActiveChildFrame()->close();
    apptest::FlushDeletes();
    QTest::qWait(200);
    EXPECT_TRUE(progress && progress->isVisible()) << "the progress window went with the page's window";
    Release();
    EXPECT_TRUE(WaitUntil([&] { return IsWholePdf(closed, 1); }));
    EXPECT_TRUE(WaitUntil([&] { return progress.isNull() || !progress->isVisible(); })) << "the window stays after the print";
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
}

// A print of a page whose window was closed, cancelled, then File > Exit: the cancelled print is
// no question ("Pages are still being printed" is not asked), the program closes, and when the
// engine has still not ended the print at the end of the wait, the program ends at once instead of
// tearing the engine down under it; nothing of the print is written.
TEST_F(WebPrintWindow, ACancelledPrintIsNoQuestionAndOutlivingTheQuitEndsTheProgram) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenPrintedPage(), nullptr);
    Print({Prints() + "/huge.pdf", 0, 0, false});
    QPointer<QDialog> progress;
    ASSERT_TRUE(WaitUntil([&] { return (progress = ShownPrintProgress()) != nullptr; })) << "no progress window";
    ASSERT_NE(box.Frame().ActiveChildFrame(), nullptr);
    const QPointer<QWebEngineView> page = box.Frame().ActiveChildFrame()->findChild<QWebEngineView*>();
    ASSERT_NE(page, nullptr);
    box.Frame().ActiveChildFrame()->close();
    apptest::FlushDeletes();
    // The page prints on out of sight.
    ASSERT_FALSE(page.isNull()) << "the page went while it printed";
    ASSERT_TRUE(progress);
    auto* buttons = progress->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return progress.isNull() || !progress->isVisible(); })) << "Cancel leaves the window";

    bool closed = false, endedAtOnce = false;
    QObject::connect(&box.Frame(), &CMainFrame::closing, [&] { closed = true; });
    QStringList questions;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        questions << text;
        return IDNO;
    });
    // Where the program would end at once, the test goes on.
    SetStoppedPrintsDeadline(std::chrono::milliseconds(300), [&] { endedAtOnce = true; });
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665));  // File > Exit
    SetStoppedPrintsDeadline(std::chrono::minutes(2));
    SetMessageBoxHook({});
    EXPECT_TRUE(questions.isEmpty()) << questions.join(" | ").toStdString();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(endedAtOnce) << "the program went on to tear the engine down under the print";
    EXPECT_TRUE(PrintFiles().isEmpty()) << PrintFiles().join(", ").toStdString();
    // The test's own end: the engine ends the print, and the page goes.
    Release();
    box.Stop();
    EXPECT_TRUE(WaitUntil([&] { return page.isNull(); }));
}

// File > Exit answered No while a print is held inside the engine: the program waits for the
// engine to end that print before it goes, and says so meanwhile, naming the print, instead of
// leaving the empty main window up without a word. Nothing of the print is left.
TEST_F(WebPrintWindow, ExitAnsweredNoSaysWhatItWaitsFor) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenPrintedPage(), nullptr);
    const QString file = Prints() + "/held.pdf";
    Print({file, 0, 0, false});
    ASSERT_TRUE(WaitUntil([&] { return ShownPrintProgress() != nullptr; })) << "no progress window";
    bool closed = false;
    QObject::connect(&box.Frame(), &CMainFrame::closing, [&] { closed = true; });
    SetMessageBoxHook([&](const QString&, const QString&, uint32_t) { return IDNO; });
    // The print is let go once the wait is said.
    QString said;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!said.isEmpty()) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("printProgress") && w->isVisible())
                for (QLabel* label : w->findChildren<QLabel*>())
                    if (label->text().contains(file) && !label->text().startsWith(QLatin1String("Printing the page"))) said = label->text();
        if (!said.isEmpty()) Release();
    });
    watch.start(20);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665));  // File > Exit, No
    watch.stop();
    SetMessageBoxHook({});
    EXPECT_TRUE(closed);
    EXPECT_TRUE(said.startsWith(QLatin1String("The program closes once the web engine has ended the stopped prints of:")))
        << said.toStdString();
    EXPECT_EQ(ShownPrintProgress(), nullptr) << "the window stays after the wait";
    EXPECT_TRUE(PrintFiles().isEmpty()) << PrintFiles().join(", ").toStdString();
    box.Stop();
}

// File > Exit answered No while a print is held inside the engine: while the program waits for
// the engine to end it, its documents already closed, nothing new starts: File > New > Internet
// Browser (Ctrl+B) pressed on the main window opens no window that would go unasked.
TEST_F(WebPrintWindow, NothingStartsWhileTheProgramWaitsForAStoppedPrint) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_NE(OpenPrintedPage(), nullptr);
    Print({Prints() + "/held.pdf", 0, 0, false});
    ASSERT_TRUE(WaitUntil([&] { return ShownPrintProgress() != nullptr; })) << "no progress window";
    bool closed = false;
    QObject::connect(&box.Frame(), &CMainFrame::closing, [&] { closed = true; });
    SetMessageBoxHook([&](const QString&, const QString&, uint32_t) { return IDNO; });
    bool tried = false;
    size_t opened = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QDialog* wait = ShownPrintProgress();
        if (tried || !wait) return;
        bool waiting = false;
        for (QLabel* label : wait->findChildren<QLabel*>())
            if (label->text().startsWith(QLatin1String("The program closes once"))) waiting = true;
        if (!waiting) return;
        tried = true;
        // The user clicks the main window and presses the key.
        box.Frame().activateWindow();
        QTest::qWait(50);
        QTest::keyClick(box.Frame().windowHandle(), Qt::Key_B, Qt::ControlModifier);
        WaitUntil([&] { return !box.DocsAt(kTplBrowser).empty(); }, 500);
        opened = box.DocsAt(kTplBrowser).size();
        Release();
    });
    watch.start(20);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665));  // File > Exit, No
    watch.stop();
    SetMessageBoxHook({});
    EXPECT_TRUE(closed);
    EXPECT_TRUE(tried) << "the program did not wait";
    EXPECT_EQ(opened, 0u) << "a window opened while the program waited to end";
    box.Stop();
}

// A pop-up whose page prints itself and closes its window once loaded: the print the page asked
// for is made, then the window goes.
TEST_F(WebPrintWindow, APopUpThatPrintsAndClosesItselfPrintsFirst) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.File("pop.html", "<html><head><title>Pop</title></head><body onload='window.print(); window.close()'>"
                         "<p>The pop-up's page.</p></body></html>");
    WritePrintedPage(1, "<script>window.onload = function() { window.open('pop.html'); };</script>");
    const QString file = Prints() + "/pop.pdf";
    int asked = 0;
    AnswerPrintDialogs({file}, &asked);
    Release();
    ASSERT_NE(ShowPrintedPage(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return IsWholePdf(file, 1); })) << "nothing printed";
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(WaitUntil([&] {
        apptest::FlushDeletes();
        return box.DocsAt(kTplBrowser).size() == 1;
    })) << "the pop-up stays";
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
}
