// The File Browser's thumbnail sheets through its commands: the options dialog 1335, pages
// printed to PDF, Print Preview, and "No item to print."
#include <QPageLayout>
#include <QPrinter>

#include "ExplorerViewFixtures.h"
#include "browse/BrowseFixtures.h"
#include "browse/ui/ThumbnailPrint.h"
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
