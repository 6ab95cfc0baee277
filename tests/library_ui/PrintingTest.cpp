#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

#include "LibraryUiTestSupport.h"
#include "library/ui/CulPrinting.h"
#include "library/ui/LibraryPrompts.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using namespace libuitest;

namespace {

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
    EXPECT_TRUE(view->onCommand(32900));
    EXPECT_FALSE(box.libPrompts.asked.contains("printsetup"));
    box.libPrompts.printOptionsAnswer = true;
    EXPECT_TRUE(view->onCommand(32900));
    EXPECT_TRUE(box.libPrompts.asked.contains("printsetup"));

    auto print = [&](const std::string& name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        const QString pdf = apptest::Q(box.dir / name);
        printer.setOutputFileName(pdf);
        const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
        const int expected = std::max(GetPrintGrid(page.width(), page.height(), 600, 600,
                                                   static_cast<int>(view->PrintItems().size())).pages, 1);
        EXPECT_EQ(view->PrintTo(printer), expected);
        EXPECT_EQ(PdfPages(pdf), expected) << name;
        return expected;
    };
    EXPECT_EQ(print("all.pdf"), 2);
    view->List().DeselectAll();
    for (int i : {5, 50, 99}) view->List().SetSel(i, true);
    view->m_bPrintSelection = true;
    EXPECT_EQ(view->PrintItems(), (std::vector<int>{5, 50, 99}));
    EXPECT_EQ(print("selection.pdf"), 1);
}

// The libraries' print options are dialog 1337: its answers come back to the view's printing.
TEST(CursorPrinting, LibraryOptionsAreDialog1337) {
    CLibraryPrompts prompts;
    bool selection = true, headerFooter = true;
    QString header = QStringLiteral("{filename}"), footer = QStringLiteral("{page}");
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
    SetModalDialogHook({});
    EXPECT_FALSE(selection);
    EXPECT_FALSE(headerFooter);
    EXPECT_EQ(header, QStringLiteral("{filename}"));
    EXPECT_EQ(footer, QStringLiteral("Page {page}"));
}
