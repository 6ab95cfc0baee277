// Find on the Computer by size, typed into the Ctrl+G dialog: "at least N KB" keeps every file of
// N x 1024 bytes or more, "at most N KB" every file of N x 1024 bytes or fewer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <filesystem>

#include "AppTestSupport.h"
#include "ControlClicks.h"
#include "app/DocTemplates.h"
#include "browse/ExplorerElement.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/SearchDialogs.h"
#include "browse/ui/SearchView.h"
#include "common/EventWait.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace fs = std::filesystem;

namespace {

// Names from the rows of every open search document, sorted so that the order in which the search
// met the files does not matter; the expected lists must be written in sorted order too.
// Duplicates are kept, so a file listed twice fails the comparison. With no search document the
// result is empty.
std::vector<std::string> ResultNames(apptest::AppSandbox& sandbox) {
    std::vector<std::string> names;
    for (CDocument* doc : sandbox.DocsAt(kTplSearch)) {
        auto* view = dynamic_cast<CSearchView*>(doc->GetFirstView());
        if (!view) continue;
        // The idle steps are called by hand, a fixed twelve times, before the rows are read.
        for (int tick = 0; tick < 12; ++tick) view->IdleStep();
        const CExplorerListModel* model = view->List()->Model();
        for (int row = 0; row < model->rowCount(); ++row) names.push_back(model->Element(row)->m_strName);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// In a line edit the old text is selected first, so that the typed keys replace it.
void TypeInto(QWidget* box, const QString& text) {
    box->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->selectAll();
    QTest::keyClicks(box, text);
}

}  // namespace

TEST(FindBySize, TypedSizesKeepFilesOfWholeKilobytesAndParts) {
    // 4,096 bytes is 4 KB, 4,938 bytes 4.82 KB (the name BMP of the case that was missed),
    // 5,120 bytes 5 KB.
    struct Case {
        const char* mode;
        const char* kb;
        std::vector<std::string> found;
    };
    // The 4,938-byte file tells whole kilobytes from parts: it passes "at least 4" (4,096) but not
    // "at least 5" (5,120), and "at most 5" but not "at most 4". At 6 KB the limit is 6,144 bytes,
    // above the largest file.
    const Case cases[] = {
        {"at least", "4", {"a4096.bmp", "b4938.bmp", "c5120.bmp"}},
        {"at least", "5", {"c5120.bmp"}},
        {"at least", "6", {}},
        {"at most", "4", {"a4096.bmp", "small.bmp"}},
        {"at most", "5", {"a4096.bmp", "b4938.bmp", "c5120.bmp", "small.bmp"}},
        {"at most", "3", {"small.bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.kb + " KB");
        // A new sandbox for each case, since ResultNames reads all search documents and would add
        // up earlier results.
        apptest::AppSandbox sandbox;
        ASSERT_TRUE(sandbox.StartWithoutNewProject());
        const fs::path root = sandbox.dir / "sizes";
        fs::create_directories(root);
        orvtest::WriteAll(root / "small.bmp", std::vector<uint8_t>(1000, 1));
        orvtest::WriteAll(root / "a4096.bmp", std::vector<uint8_t>(4096, 1));
        orvtest::WriteAll(root / "b4938.bmp", std::vector<uint8_t>(4938, 1));
        orvtest::WriteAll(root / "c5120.bmp", std::vector<uint8_t>(5120, 1));

        bool typed = false;
        // Answers both dialogs, the one for the question and the one for the progress. A failed
        // ASSERT in here leaves only the lambda; typed then stays false and stops the test below.
        SetModalDialogHook([&](CVtDialog& dialog) {
            if (dynamic_cast<CDialFindOnComputer*>(&dialog)) {
                TypeInto(dialog.GetDlgItem(5487), QStringLiteral("bmp"));
                TypeInto(dialog.GetDlgItem(5276), apptest::Q(root));
                // Clicked only when off: a click on a checked box would clear it.
                if (!dialog.IsDlgButtonChecked(5113)) apptest::ClickControl(dialog.GetDlgItem(5113));
                auto* mode = qobject_cast<QComboBox*>(dialog.GetDlgItem(5158));
                ASSERT_NE(mode, nullptr);
                ASSERT_TRUE(mode->isEnabled());
                ASSERT_TRUE(apptest::ChooseFromDropDown(mode, QString::fromUtf8(c.mode)));
                TypeInto(dialog.GetDlgItem(5286), QString::fromUtf8(c.kb));
                typed = true;
                apptest::ClickControl(dialog.GetDlgItem(IDOK));
            } else if (auto* progress = dynamic_cast<CDialSearchingComputer*>(&dialog)) {
                // The wait is bounded, so a search that does not finish cannot hold the test in
                // this loop.
                QElapsedTimer clock;
                clock.start();
                while (!progress->State().IsFinished() && clock.elapsed() < orvtest::kEventWaitMs) QTest::qWait(5);
                progress->OnTick();  // a finished worker closes the dialog
            }
        });
        QTest::keyClick(&sandbox.Frame(), Qt::Key_G, Qt::ControlModifier);
        // The hook refers to locals of this pass, so it is removed before an ASSERT can leave the
        // test.
        SetModalDialogHook({});
        ASSERT_TRUE(typed);
        EXPECT_EQ(ResultNames(sandbox), c.found);
    }
}
