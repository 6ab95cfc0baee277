// The File Browser's batch commands through the window: the option dialogs, outputs beside the
// sources read back by Pillow and icotool, and the messages for selections without a usable file.
#include "ExplorerViewFixtures.h"
#include <QKeyEvent>
#include <QThread>

#include <atomic>

#include "browse/BrowseFixtures.h"
#include "browse/ui/BatchCommands.h"
#include "platform/CmdUI.h"
#include "platform/ProfileStore.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using namespace browsetest;

namespace {

struct ExplorerBatch : ExplorerFixture {
    void SetUp() override {
        ExplorerFixture::SetUp();
        SetProfileFilesForTesting(orv::ToQString((files / "app.ini").string()), orv::ToQString((files / "maker.ini").string()));
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            messages << text;
            return IDOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHook({});
        SetModalDialogHook({});
        SetProfileFilesForTesting({}, {});
        ExplorerFixture::TearDown();
    }
    static void Select(OpenView& v, std::initializer_list<const char*> names) {
        v.view.List()->SelectionModel()->clearSelection();
        for (const char* name : names) {
            const int row = v.view.List()->FindRowByName(name);
            ASSERT_GE(row, 0) << name;
            v.view.List()->SelectionModel()->select(v.view.List()->Model()->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        v.view.OnListFocused();
        v.view.CountSelection();
    }
    QStringList messages;
};

std::string Output(const std::string& command) {
    std::string out;
    orvtest::RunCommand(command, &out);
    return out;
}

}  // namespace

TEST_F(ExplorerBatch, ImagesAndCursorsBesideTheSources) {
    WriteCursorFile(files / "hand.cur", 2);
    orvtest::WriteAll(files / "arrow.png", {'o', 'l', 'd'});  // taken: the output becomes arrow (2).png
    OpenView v(files.path().string());
    Select(v, {"arrow.cur", "hand.cur", "wide.png"});
    std::vector<int> shown;
    SetModalDialogHook([&](CVtDialog& dlg) {
        shown.push_back(dlg.GetTemplateId());
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    ASSERT_TRUE(v.view.onCommand(33312));  // PNG, 32 x 32, transparency kept
    ASSERT_TRUE(v.view.onCommand(33310));  // the four 32 x 32 formats
    SetModalDialogHook({});
    EXPECT_EQ(shown, (std::vector<int>{1420, 1419}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_EQ(orvtest::ReadAll(files / "arrow.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    const std::string python = orvtest::PythonWithPillow();
    ASSERT_FALSE(python.empty());
    for (const char* png : {"arrow (2).png", "hand.png"}) {
        EXPECT_EQ(Output(python + " -c \"from PIL import Image; im = Image.open('" + (files / png).string() +
                      "'); print(im.format, im.mode, im.size)\""),
                  "PNG RGBA (32, 32)\n")
            << png;
    }
    // Cursors from the two cursors and the picture.
    for (const char* cur : {"arrow (2).cur", "hand (2).cur", "wide.cur"}) {
        const std::string listing = Output("icotool -l '" + (files / cur).string() + "' 2>/dev/null");
        EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 4) << cur << listing;
    }
}

TEST_F(ExplorerBatch, NothingUsableSaysSo) {
    OpenView v(files.path().string());
    Select(v, {"wide.png"});
    int dialogs = 0;
    SetModalDialogHook([&](CVtDialog& dlg) {
        ++dialogs;
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    v.view.onCommand(33312);
    v.view.onCommand(33330);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(messages, (QStringList{"No Static or Animated Cursor found in selection.", "No Windows icon found in selection."}));
    // Cancel writes nothing.
    Select(v, {"arrow.cur"});
    v.view.onCommand(33335);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(fs::exists(files / "arrow.ani"));
}

// Esc during a batch stops it after the file being converted; the interface keeps running.
TEST(BatchRunner, EscStopsAfterTheCurrentFile) {
    QWidget target;
    target.show();
    std::atomic<int> started{0};
    const size_t done = RunBatchSteps(55950, 10, [&](size_t i) {
        ++started;
        if (i == 1) QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QThread::msleep(150);
    });
    EXPECT_EQ(done, static_cast<size_t>(started.load()));
    EXPECT_GE(done, 2u);
    EXPECT_LT(done, 10u);
}
