// Every print prints the pages the user typed into the print dialog's range, and nothing (with a
// word) when the range lies past the last page; a print of the selection with nothing selected
// says so instead of printing an empty page.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "AppTestSupport.h"
#include "PrintDialogAnswer.h"
#include "app/AppPrompts.h"
#include "common/EventWait.h"
#include "common/TestSupport.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFixtures.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "library/ui/FileCulView.h"
#include "library_ui/LibraryUiTestSupport.h"
#include "platform/MDIChildWnd.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

// The pages of a PDF as pdfinfo counts them; -1 when it is no PDF (or missing).
int PdfInfoPages(const QString& path) {
    if (!QFileInfo::exists(path)) return -1;
    std::string out;
    if (orvtest::RunCommand("pdfinfo '" + path.toStdString() + "' 2>&1", &out) != 0) return -1;
    const size_t at = out.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + 6));
}

// The texts of a PDF's pages as pdftotext reads them.
std::string PdfText(const QString& path) {
    std::string out;
    orvtest::RunCommand("pdftotext '" + path.toStdString() + "' - 2>&1", &out);
    return out;
}

class PrintRange : public ::testing::Test {
protected:
    void SetUp() override {
        if (!orvtest::HasProgram("pdfinfo")) GTEST_SKIP() << "pdfinfo is missing";
        RegisterCursorEditorKinds();
        // The program's own dialogs and questions, answered below.
        SetLibraryPrompts(nullptr);
        ASSERT_TRUE(box.StartQuiet());
        box.Frame().resize(1000, 800);
        box.Frame().show();
    }
    libuitest::LibrarySandbox box;
    QString Prints() const { return apptest::Q(box.dir / "prints"); }
    // The files in a folder, hidden ones too.
    static QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
    QString Cursor32() {
        std::vector<const CIconImage*> list;
        const auto image = cursortest::MakeImage(32, 32, 8, 2);
        list.push_back(image.get());
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(WriteCurToMemory(bytes, list));
        return box.File("c32.cur", QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    }
    // The options: a 20-inch poster (6 pages) for the cursor, all cursors for the library.
    static void AnswerOptions() {
        SetModalDialogHook([](CVtDialog& dlg) {
            if (dlg.GetTemplateId() == 1336) {
                dlg.CheckDlgButton(5570, 0);
                dlg.CheckDlgButton(5576, 1);
                dlg.CheckDlgButton(5561, 0);
                dlg.SetDlgItemText(5299, QStringLiteral("20"));
                dlg.SetDlgItemText(5272, QStringLiteral("20"));
            } else if (dlg.GetTemplateId() == 1337) {
                dlg.CheckDlgButton(5578, 0);
                dlg.CheckDlgButton(5577, 1);
            }
            dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        });
    }
    // Opens `path`, answers the options and the print dialog (`answer`, its file "p.pdf" in a new
    // folder of `name`) and chooses File > Print...; the folder.
    QString PrintThroughTheDialogs(const QString& path, const QString& name, PrintDialogAnswer answer) {
        EXPECT_NE(box.app->OpenDocumentFile(path), nullptr);
        AnswerOptions();
        const QString folder = Prints() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        answer.file = folder + QStringLiteral("/p.pdf");
        int asked = 0;
        printtest::AnswerPrintDialogs({answer}, &asked);
        EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));  // File > Print...
        SetModalDialogHook({});
        EXPECT_EQ(asked, 1);
        return folder;
    }
};

}  // namespace

// A cursor as a 20-inch poster (6 pages) and a library of three cursors (one page), printed
// through File > Print... with the range typed into the print dialog.
TEST_F(PrintRange, EachPrintPrintsTheTypedRange) {
    struct Case {
        const char* what;
        bool library;
        int from, to;
        int pages;  // in the file; 0: no file
        bool told;  // the range lies past the end
    };
    const Case cases[] = {
        {"poster, page 2", false, 2, 2, 1, false},
        {"poster, pages 5 to 9", false, 5, 9, 2, false},
        {"poster, pages 7 to 9", false, 7, 9, 0, true},
        {"library, page 1", true, 1, 1, 1, false},
        {"library, page 2", true, 2, 2, 0, true},
    };
    const QString cursor = Cursor32();
    std::vector<std::unique_ptr<CIconGroup>> groups;
    for (const char* name : {"alpha", "beta", "gamma"}) groups.push_back(libuitest::StaticGroup(name));
    const QString library = box.Library("three.cul", groups);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.prompts.messages.clear();
        const QString folder = PrintThroughTheDialogs(c.library ? library : cursor, QString::number(++n),
                                                      {{}, c.from, c.to, false});
        const QString pdf = folder + QStringLiteral("/p.pdf");
        EXPECT_EQ(PdfInfoPages(pdf), c.pages ? c.pages : -1);
        if (c.told) {
            ASSERT_EQ(box.prompts.messages.size(), 1);
            EXPECT_TRUE(box.prompts.messages[0].contains(QStringLiteral("Pages %1 to %2 lie past the end").arg(c.from).arg(c.to)))
                << box.prompts.messages[0].toStdString();
        } else {
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        }
        if (c.library && c.pages) {
            const std::string text = PdfText(pdf);
            for (const char* name : {"alpha", "beta", "gamma"}) EXPECT_NE(text.find(name), std::string::npos) << name;
        }
        // Nothing but the finished file, nothing beside it.
        EXPECT_EQ(FilesIn(folder), c.pages ? QStringList{"p.pdf"} : QStringList()) << FilesIn(folder).join(", ").toStdString();
        QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.OpenCount() == 0; }, orvtest::kEventWaitMs));
    }
}

// A library window with no cursor chosen (a click on empty space), Print... or Print Preview with
// "Print Selected Cursors": "No item to print.", and no print dialog or preview comes.
TEST_F(PrintRange, ASelectionOfNothingIsSaid) {
    std::vector<std::unique_ptr<CIconGroup>> groups;
    for (const char* name : {"alpha", "beta"}) groups.push_back(libuitest::StaticGroup(name));
    CDocument* doc = box.app->OpenDocumentFile(box.Library("two.cul", groups));
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CFileCulView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    view->GetParentFrame()->showMaximized();
    QWidget* list = view->List().viewport();
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(list->width() - 5, list->height() - 5));
    ASSERT_TRUE(view->List().GetSelectedIndices().empty()) << "a click on empty space chooses nothing";
    for (const int command : {32913, 32915}) {  // File > Print..., File > Print Preview
        SCOPED_TRACE(command);
        box.prompts.messages.clear();
        int options = 0;
        SetModalDialogHook([&](CVtDialog& dlg) {
            ++options;
            dlg.CheckDlgButton(5577, 0);
            dlg.CheckDlgButton(5578, 1);
            dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        });
        bool printDialog = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                printDialog = true;
                modal->close();
            }
        });
        poll.start(20);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), command));
        poll.stop();
        SetModalDialogHook({});
        EXPECT_EQ(options, 1);
        EXPECT_FALSE(printDialog) << "a print dialog or preview came";
        EXPECT_EQ(box.prompts.messages, QStringList{QStringLiteral("No item to print.")});
    }
}

// Copies typed into the print dialog print as many times, collated or not, last page first when
// Reverse is ticked, and a range typed backwards prints the same pages in order, whether a poster
// or a library prints.
TEST_F(PrintRange, CopiesAndABackwardsRangePrintWhatWasTyped) {
    enum Library { none, two, big };
    struct Case {
        const char* what;
        Library library;
        int from, to, copies;
        bool collate, reverse;
        int pages;                // in the file
        std::vector<int> sheets;  // the big library's page on each page of the file
    };
    const Case cases[] = {
        {"poster, 2 copies of pages 2 to 3, collated", none, 2, 3, 2, true, false, 4, {}},
        {"poster, 2 copies of pages 2 to 3, not collated", none, 2, 3, 2, false, false, 4, {}},
        {"poster, pages 5 to 2", none, 5, 2, 0, true, false, 4, {}},
        {"poster, 2 copies of pages 2 to 3, reversed", none, 2, 3, 2, true, true, 4, {}},
        {"library, 3 copies", two, 0, 0, 3, true, false, 3, {}},
        {"two-page library", big, 0, 0, 0, true, false, 2, {1, 2}},
        {"two-page library, reversed", big, 0, 0, 0, true, true, 2, {2, 1}},
        {"two-page library, 2 copies, collated, reversed", big, 0, 0, 2, true, true, 4, {2, 1, 2, 1}},
        {"two-page library, 2 copies, not collated, reversed", big, 0, 0, 2, false, true, 4, {2, 2, 1, 1}},
    };
    const QString cursor = Cursor32();
    std::vector<std::unique_ptr<CIconGroup>> groups;
    for (const char* name : {"alpha", "beta"}) groups.push_back(libuitest::StaticGroup(name));
    const QString library = box.Library("two.cul", groups);
    // More cursors than a page holds: "item001" starts the first page, "item100" ends the second.
    std::vector<std::unique_ptr<CIconGroup>> many;
    for (int i = 1; i <= 100; ++i)
        many.push_back(libuitest::StaticGroup(QStringLiteral("item%1").arg(i, 3, 10, QLatin1Char('0')).toStdString(),
                                              static_cast<uint32_t>(i)));
    const QString bigLibrary = box.Library("big.cul", many);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.prompts.messages.clear();
        PrintDialogAnswer answer{{}, c.from, c.to, false};
        answer.copies = c.copies;
        answer.collate = c.collate;
        answer.reverse = c.reverse;
        const QString& path = c.library == none ? cursor : c.library == two ? library : bigLibrary;
        const QString folder = PrintThroughTheDialogs(path, QStringLiteral("copies%1").arg(++n), answer);
        const QString pdf = folder + QStringLiteral("/p.pdf");
        EXPECT_EQ(PdfInfoPages(pdf), c.pages);
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        if (c.library == two) {
            // Every copy is the whole list.
            const std::string text = PdfText(pdf);
            size_t count = 0;
            for (size_t at = text.find("beta"); at != std::string::npos; at = text.find("beta", at + 1)) ++count;
            EXPECT_EQ(count, static_cast<size_t>(c.copies)) << text;
        }
        if (c.library == big) {
            const std::string text = PdfText(pdf);
            std::vector<int> sheets;
            for (const QString& sheet : QString::fromStdString(text).split(QLatin1Char('\f'), Qt::SkipEmptyParts)) {
                const bool first = sheet.contains(QStringLiteral("item001")), last = sheet.contains(QStringLiteral("item100"));
                if (first || last) sheets.push_back(first == last ? 0 : first ? 1 : 2);
            }
            EXPECT_EQ(sheets, c.sheets) << text;
        }
        EXPECT_EQ(FilesIn(folder), QStringList{"p.pdf"});
        QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.OpenCount() == 0; }, orvtest::kEventWaitMs));
    }
}
