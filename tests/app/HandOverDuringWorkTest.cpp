// Files a later start hands over while the user is in the middle of something the prompt of that
// file would land in: long work on a large picture, a drag in a File Browser. Each waits for its
// end, then opens (or is named) where the user can answer it; the status bar shows only what runs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "AppTestSupport.h"
#include "InstanceHandOver.h"
#include "bars/StatusBarEx.h"
#include "browse/ui/ExplorerView.h"
#include "common/EventWait.h"
#include "platform/View.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using apptest::AppSandbox;

namespace {

constexpr int kCmdUndo = 57643;
constexpr int kLoadErrorDialog = 1296;

void WaitFor(const std::function<bool()>& done) { (void)QTest::qWaitFor(done, orvtest::kEventWaitMs); }

// What a later start hands over is acted on by the events queued when it was answered.
void RunQueuedEvents() {
    bool queued = false;
    QTimer::singleShot(0, [&] { queued = true; });
    WaitFor([&] { return queued; });
    QCoreApplication::processEvents();
}

bool ShowActive(CMainFrame& frame) {
    frame.show();
    QApplication::setActiveWindow(&frame);
    return QTest::qWaitForWindowActive(&frame);
}

// The Load Error prompt as the user meets it: what the window showed when it came up, and
// whether the user's Esc or click on Cancel closed it.
struct PromptMet {
    bool seen = false;
    bool progressShown = false;  // the status bar still showed the work's progress
    bool resultApplied = false;  // the picture was already changed by the work
    bool answered = false;
};

}  // namespace

// Image > Filters > Sharpen More (Blur More) on a large picture, and while it works a later start
// hands over bad.png, a text file: its Load Error prompt comes only once the work has ended and
// its result is applied, answers Esc (a click on Cancel), and the status bar keeps no progress.
TEST(HandOverDuringWorkTest, AFileHandedOverDuringLongWorkWaitsForIt) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(ShowActive(box.Frame()));
    box.File("bad.png", "this is no picture\n");
    struct Case {
        const char* what;
        int command;
        bool escape;  // answered with Esc, else with a click on Cancel
    } const cases[] = {
        {"Filters > Sharpen More, Esc", 32963, true},
        {"Filters > Blur More, Cancel", 32956, false},
    };
    QImage image(4000, 3000, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 7 & 255, y * 3 & 255, (x ^ y) & 255));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = apptest::Q(box.dir / ("large" + std::to_string(++n) + ".png"));
        ASSERT_TRUE(image.save(path));
        CDocument* doc = box.app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        const int openBefore = box.OpenCount();
        const QString paneBefore = box.Frame().StatusPaneText(0);

        PromptMet met;
        QTimer prompt;
        QObject::connect(&prompt, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<CVtDialog*>(QApplication::activeModalWidget());
            if (met.seen || !dialog || dialog->GetTemplateId() != kLoadErrorDialog) return;
            met.seen = true;
            met.progressShown = box.Frame().Progress().IsActive();
            met.resultApplied = doc->IsModified();
            const QPointer<QDialog> kept = dialog;
            if (c.escape) {
                QWidget* focus = dialog->focusWidget();
                QTest::keyClick(focus ? focus : dialog, Qt::Key_Escape);
            } else {
                auto* cancel = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(IDCANCEL));
                ASSERT_NE(cancel, nullptr);
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
            met.answered = !kept || !kept->isVisible();
            if (kept && kept->isVisible()) kept->reject();  // the user's answer was dropped
        });
        prompt.start(10);

        bool handed = false;
        QTimer later;
        QObject::connect(&later, &QTimer::timeout, [&] {
            if (handed || doc->IsModified() || !box.Frame().Progress().IsActive()) return;
            handed = true;
            EXPECT_TRUE(apptest::HandOver(box.Socket(), apptest::Q(box.dir.path()), {"bad.png"}));
            RunQueuedEvents();
        });
        later.start(10);
        // On a machine whose cores are all busy, the work can end before this thread has seen its
        // progress: that run is undone and the command given again.
        for (int attempt = 0; attempt < 5 && !handed; ++attempt) {
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), c.command));
            if (!handed) ASSERT_TRUE(box.Frame().RouteCommand(kCmdUndo));
        }
        later.stop();
        ASSERT_TRUE(handed) << "no progress shown while the work ran";
        WaitFor([&] { return met.seen && !QApplication::activeModalWidget(); });
        prompt.stop();
        ASSERT_TRUE(met.seen) << "no Load Error prompt";
        EXPECT_FALSE(met.progressShown) << "the prompt came while the work ran";
        EXPECT_TRUE(met.resultApplied) << "the work's result waited for the prompt";
        EXPECT_TRUE(met.answered) << "the user's answer to the prompt was dropped";
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(box.OpenCount(), openBefore) << "bad.png was refused";
        EXPECT_FALSE(box.Frame().Progress().IsActive());
        EXPECT_EQ(box.Frame().StatusPaneText(0), paneBefore) << "a progress text was left in the status bar";
        doc->OnCloseDocument();
    }
}

// A drag of c0.cur in a File Browser holds the mouse when a later start hands over a missing
// file: nothing is said about it until the drag has been dropped, then the file is named.
TEST(HandOverDuringWorkTest, AFileHandedOverDuringADragWaitsForTheDrop) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(ShowActive(box.Frame()));
    box.CursorFile("files/c0.cur");
    box.CursorFile("files/c1.cur");
    CDocument* browser = box.app->OpenDocumentFile(apptest::Q(box.dir / "files"));
    ASSERT_NE(browser, nullptr);
    auto* view = dynamic_cast<CExplorerView*>(browser->GetFirstView());
    ASSERT_NE(view, nullptr);
    CExplorerListCtrl* list = view->List();
    WaitFor([&] {
        view->IdleStep();
        return list->FindRowByName("c0.cur") >= 0;
    });
    const int row = list->FindRowByName("c0.cur");
    ASSERT_GE(row, 0);
    QWidget* viewport = list->CurrentView()->viewport();
    const QPoint start = list->CurrentView()->visualRect(list->Model()->index(row, 0)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport, start + QPoint(12, 12));
    ASSERT_TRUE(list->IsDragging());
    ASSERT_EQ(QWidget::mouseGrabber(), viewport);

    const auto named = [&] {
        return box.prompts.asked.join('|').contains("missing.cur") || box.prompts.messages.join('|').contains("missing.cur");
    };
    ASSERT_TRUE(apptest::HandOver(box.Socket(), apptest::Q(box.dir.path()), {"missing.cur"}));
    RunQueuedEvents();
    EXPECT_FALSE(named()) << "the missing file was named while the drag held the mouse";
    EXPECT_TRUE(list->IsDragging());

    // Dropped where it came from: nothing moves.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(12, 12));
    EXPECT_FALSE(list->IsDragging());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    WaitFor(named);
    EXPECT_TRUE(named()) << "the missing file was never named: " << box.prompts.asked.join('|').toStdString()
                         << " / " << box.prompts.messages.join('|').toStdString();
}

// A progress begun while another shows (a file read while long work writes) shows its own text;
// its end shows the outer one again, bar and all, and the last end gives the pane its text back.
TEST(HandOverDuringWorkTest, AProgressBegunWhileAnotherShowsNests) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CMainFrame& frame = box.Frame();
    frame.SetStatusPaneText(0, "Ready");
    frame.StatusBarEx()->MessagePane()->setFixedWidth(530);
    ::BeginProgress("Writing PNG...");
    ::SetProgress(40, 100);
    const int outerFilled = frame.Progress().Filled();
    ::BeginProgress("Reading PNG...");
    EXPECT_EQ(frame.StatusPaneText(0), "Reading PNG...");
    ::SetProgress(100, 100);
    ::EndProgress();
    EXPECT_TRUE(frame.Progress().IsActive()) << "the outer progress is gone";
    EXPECT_EQ(frame.StatusPaneText(0), "Writing PNG...");
    EXPECT_EQ(frame.Progress().Percentage(), 40);
    EXPECT_EQ(frame.Progress().Filled(), outerFilled);
    ::SetProgress(100, 100);
    EXPECT_EQ(frame.Progress().Percentage(), 100);
    ::EndProgress();
    EXPECT_FALSE(frame.Progress().IsActive());
    EXPECT_EQ(frame.StatusPaneText(0), "Ready");
    // An end with nothing showing leaves the pane alone.
    frame.SetStatusPaneText(0, "Saved");
    ::EndProgress();
    EXPECT_EQ(frame.StatusPaneText(0), "Saved");
}
