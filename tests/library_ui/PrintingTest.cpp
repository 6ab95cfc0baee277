/*
 * Checks how a cursor library prints: the number of pages, the options dialog and the texts on the
 * page. Page counts from GetPrintGrid are held against what PrintTo returns and against the page
 * objects in the PDF it writes. Texts are checked by letting PrintPage paint on a TextPaper, whose
 * engine records strings instead of drawing. The list's selection and m_bPrintSelection decide
 * which cursors PrintItems gives, and the header and footer come from g_settings, so both are set
 * before painting. Dialogs are answered by a hook that has to be in place before the call that
 * opens them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include "LibraryUiTestSupport.h"
#include "library/ui/CulPrinting.h"
#include "library/ui/FileCulView.h"
#include "settings/AppSettings.h"
#include "library/ui/LibraryPrompts.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using namespace libuitest;

namespace {

// Counts the page objects in the PDF's raw bytes, or gives -1 when the file can't be opened, which
// no expected count equals. Latin-1 turns each byte into one character, so binary streams can't
// upset the search. The [^s] keeps out the "/Type /Pages" node of the page tree, which would add
// to the count.
int PdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return static_cast<int>(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

}  // namespace

TEST(CursorPrinting, GridOfOneInchCells) {
    struct Case {
        int w, h, dpi, items, columns, rows, pages;
    };
    // At 600 dpi a width of 4800 gives 8 columns; a height of 6600 is 11 inches, yet 9 rows are
    // expected. That makes 72 cells: 72 items fill one page, 73 need a second and 0 need none. A
    // page smaller than one cell, 300 by 400, still gets one cell, so 5 items take 5 pages.
    for (const Case c : {Case{4800, 6600, 600, 100, 8, 9, 2}, Case{4800, 6600, 600, 72, 8, 9, 1},
                         Case{4800, 6600, 600, 73, 8, 9, 2}, Case{4800, 6600, 600, 0, 8, 9, 0},
                         Case{300, 400, 600, 5, 1, 1, 5}}) {
        const CulPrintGrid g = GetPrintGrid(c.w, c.h, c.dpi, c.dpi, c.items);
        EXPECT_EQ(g.columns, c.columns) << c.w;
        EXPECT_EQ(g.rows, c.rows) << c.h;
        EXPECT_EQ(g.cells, c.columns * c.rows);
        EXPECT_EQ(g.pages, c.pages) << c.items;
    }
}

// A library prints to PDF on as many pages as its grid needs; a selection prints alone.
TEST(CursorPrinting, PrintsPagesToPdf) {
    LibrarySandbox box;
    ASSERT_TRUE(box.StartQuiet());
    std::vector<std::unique_ptr<CIconGroup>> groups;
    for (int i = 0; i < 100; ++i) groups.push_back(StaticGroup("c" + std::to_string(i), static_cast<uint32_t>(i + 1), i % 2 ? 32 : 16));
    CFileCulView* view = box.Open(box.Library("hundred.cul", groups));
    ASSERT_NE(view, nullptr);

    // The print command asks the options, then the printer; cancelling either prints nothing.
    box.libPrompts.printOptionsAnswer = false;
    // True means only that the command was handled, cancelled or not, so the recorded questions
    // tell the two cases apart. The cancelled run has to come first, because "printsetup" stays in
    // the list once it was asked.
    EXPECT_TRUE(view->onCommand(32900));
    EXPECT_FALSE(box.libPrompts.asked.contains("printsetup"));
    box.libPrompts.printOptionsAnswer = true;
    EXPECT_TRUE(view->onCommand(32900));
    EXPECT_TRUE(box.libPrompts.asked.contains("printsetup"));

    // Prints the view's current items to a PDF and returns the page count, so that the caller can
    // also hold it against a fixed number.
    auto print = [&](const std::string& name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        const QString pdf = apptest::Q(box.dir / name);
        printer.setOutputFileName(pdf);
        // The page rectangle is in device pixels, so it is read only after the resolution and the
        // paper size are set.
        const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
        // The floor of 1 matters for an empty list, where the grid gives 0 pages.
        const int expected = std::max(GetPrintGrid(page.width(), page.height(), 600, 600,
                                                   static_cast<int>(view->PrintItems().size())).pages, 1);
        EXPECT_EQ(view->PrintTo(printer), expected);
        EXPECT_EQ(PdfPages(pdf), expected) << name;
        return expected;
    };
    EXPECT_EQ(print("all.pdf"), 2);
    view->List().DeselectAll();
    for (int i : {5, 50, 99}) view->List().SetSel(i, true);
    // Selecting rows is not enough: this flag makes PrintItems give the selection instead of the
    // whole list.
    view->m_bPrintSelection = true;
    EXPECT_EQ(view->PrintItems(), (std::vector<int>{5, 50, 99}));
    EXPECT_EQ(print("selection.pdf"), 1);
}

// The libraries' print options are dialog 1337: its answers come back to the view's printing.
TEST(CursorPrinting, LibraryOptionsAreDialog1337) {
    CLibraryPrompts prompts;
    bool selection = true, headerFooter = true;
    QString header = QStringLiteral("{filename}"), footer = QStringLiteral("{page}");
    // Runs while PrintOptions has its dialog open. The header field is left alone, so its text
    // must come back unchanged, while the footer and both flags must change.
    SetModalDialogHook([](CVtDialog& dlg) {
        EXPECT_EQ(dlg.GetTemplateId(), 1337);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Print Options (Print Preview)"));
        EXPECT_EQ(dlg.IsDlgButtonChecked(5578), 1) << "selected cursors preselected";
        dlg.CheckDlgButton(5578, 0);
        dlg.CheckDlgButton(5577, 1);
        dlg.CheckDlgButton(5108, 0);
        dlg.SetDlgItemText(5269, QStringLiteral("Page {page}"));
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    EXPECT_TRUE(prompts.PrintOptions(true, selection, headerFooter, header, footer));
    // The hook outlives the call, so it is cleared before another dialog can meet these
    // expectations.
    SetModalDialogHook({});
    EXPECT_FALSE(selection);
    EXPECT_FALSE(headerFooter);
    EXPECT_EQ(header, QStringLiteral("{filename}"));
    EXPECT_EQ(footer, QStringLiteral("Page {page}"));
}

namespace {

// A page that keeps the texts painted on it.
class TextPaper : public QPaintDevice {
public:
    QStringList Texts() const { return m_engine.texts; }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // 4800 by 6600 at 600 dpi, the same size and resolution the tests pass to PrintPage.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth: return 4800;
            case PdmHeight: return 6600;
            case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 600;
            case PdmDepth: return 32;
            // Qt divides this metric by the same scale, which gives a pixel ratio of 1; the
            // default of 1 would make it almost 0.
            case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
            default: return 1;
        }
    }

private:
    struct Engine : QPaintEngine {
        QStringList texts;
        // With all features claimed, QPainter has no need to emulate any of them and passes its
        // operations on to this engine.
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // One entry for each text item, so contains() matches a whole item and filter() a part of
        // one.
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return User; }
    };
    // Mutable because paintEngine() is const but has to hand out a pointer through which the
    // painter changes the engine.
    mutable Engine m_engine;
};

}  // namespace

// A library opened from an internet address keeps no path (Save asks where), yet its printed
// header and footer and the compile wizard's title go by its own name, as from disk.
TEST(CursorPrinting, DownloadedLibraryGoesByItsOwnName) {
    LibrarySandbox box;
    ASSERT_TRUE(box.StartQuiet());
    box.Frame().show();
    std::vector<std::unique_ptr<CIconGroup>> groups;
    for (int i = 0; i < 3; ++i) groups.push_back(StaticGroup("c" + std::to_string(i), static_cast<uint32_t>(i + 1), 32));
    const QString served = box.Library("Arrows.cul", groups);
    // Stands in for the download by copying the file to where the program wants it. The path is
    // captured by value because the prompts belong to box, which outlives this local.
    box.prompts.download = [served](const QString&, const QString& file) { return QFile::copy(served, file); };
    CDocument* doc = box.app->OpenDocumentFile(QStringLiteral("http://127.0.0.1:9/Arrows.cul"));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    auto* view = dynamic_cast<CFileCulView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);

    g_settings.PrintHeaderFooter = 1;
    g_settings.HeaderString = QStringLiteral("{filename}");
    g_settings.FooterString = QStringLiteral("{pathname}|{page}");
    TextPaper paper;
    {
        // The inner scope ends the painter before the texts are read and before its paper goes
        // away.
        QPainter p(&paper);
        view->PrintPage(p, 4800, 6600, 600, 600, 1, view->PrintItems());
    }
    const QStringList texts = paper.Texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Arrows.cul"))) << texts.join(" / ").toStdString();
    // The slash keeps the header's bare name out of the count: only the footer's {pathname} may
    // end in "/Arrows.cul".
    EXPECT_TRUE(texts.filter(QStringLiteral("/Arrows.cul")).size() == 1) << texts.join(" / ").toStdString();
    EXPECT_TRUE(texts.filter(QStringLiteral("untitled")).isEmpty()) << texts.join(" / ").toStdString();

    // Compile Cursor Library from the menu bar: the title page proposes the library's name.
    QString title;
    // Command 5494 in dialog 1254 leads on to 1255, where the proposed title is read before the
    // fall through closes it. Other dialogs are closed at once, so none is left waiting for an
    // answer.
    SetModalDialogHook([&](CVtDialog& d) {
        switch (d.GetTemplateId()) {
            case 1254:
                d.SetDlgItemText(5447, apptest::Q(box.dir.path()));
                d.OnCommand(5494, 0, nullptr);
                break;
            case 1255: title = d.GetDlgItemText(5757); [[fallthrough]];
            default: d.EndDialog(2); break;
        }
    });
    QApplication::setActiveWindow(&box.Frame());
    view->setFocus();
    EXPECT_TRUE(apptest::ClickMenuCommand(box.Frame(), 32824));
    // The hook above refers to the local title and box, so one that captures nothing takes its
    // place before they go out of scope.
    SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
    EXPECT_EQ(title, QStringLiteral("Arrows Cursor Library"));
}

// The count line of a printed library uses the window's own words for what it holds (its status
// bar's "Total: 1 Cursors"), for all its cursors and for a selection, never "icons".
TEST(CursorPrinting, TheCountLineSaysCursorsAsTheWindowDoes) {
    LibrarySandbox box;
    ASSERT_TRUE(box.StartQuiet());
    std::vector<std::unique_ptr<CIconGroup>> groups;
    for (int i = 0; i < 4; ++i) groups.push_back(StaticGroup("c" + std::to_string(i), static_cast<uint32_t>(i + 1), 32));
    CFileCulView* view = box.Open(box.Library("four.cul", groups));
    ASSERT_NE(view, nullptr);
    g_settings.PrintHeaderFooter = 1;
    // Takes a new paper for each call, so the texts of one case can't satisfy the next.
    const auto printed = [&] {
        TextPaper paper;
        QPainter p(&paper);
        view->PrintPage(p, 4800, 6600, 600, 600, 1, view->PrintItems());
        p.end();
        return paper.Texts();
    };
    struct Case {
        std::vector<int> selected;
        QString count;
    };
    for (const Case& c : {Case{{}, "Total: 4 Cursors"}, Case{{2}, "Selection: 1 Cursors"}, Case{{0, 3}, "Selection: 2 Cursors"}}) {
        SCOPED_TRACE(c.count.toStdString());
        view->List().DeselectAll();
        for (int i : c.selected) view->List().SetSel(i, true);
        // The view is shared by the cases, so the flag is set each time: false for the empty
        // selection, which must count all 4 cursors, and true for {0, 3}, which must count 2.
        view->m_bPrintSelection = !c.selected.empty();
        const QStringList texts = printed();
        EXPECT_TRUE(texts.contains(c.count)) << texts.join(" / ").toStdString();
        EXPECT_TRUE(texts.filter(QStringLiteral("icon")).isEmpty()) << texts.join(" / ").toStdString();
    }
}
