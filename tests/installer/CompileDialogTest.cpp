// The compilation dialog: stages and result, the Test button, a confirmed stop, the worker held
// while the stop question is open, a failure with the message log offered.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "common/EventWait.h"
#include "common/SmallDiskMount.h"
#include "common/TestSupport.h"
#include "cursor/IconGroup.h"
#include "installer/CursorFixtures.h"
#include "library/ui/PackageCompilerDialog.h"
#include "platform/ResourceStoreQt.h"
#include "ui/MessageBox.h"
#include "ui/ScreenInfo.h"
#include "ui/UiResources.h"
#include "ui/VtDialog.h"
#include "ui/VtPicture.h"
#include "ui/WinStyles.h"
#include "util/TempFiles.h"

using namespace installertest;
namespace fs = std::filesystem;

namespace {

// Compiles a cursor package through the real dialog and follows it to success, a stop or a
// failure. Create starts a worker that takes its input from m_job, so the cursor list and
// callbacks must be in place before it. The worker's outcome reaches the dialog through the event
// loop, which is why the tests wait with qWaitFor instead of blocking. The fixture supplies one
// small cursor, the global package settings and a hook that records questions and returns
// m_answer. Files in the private directory then show whether a package was made and whether
// temporary data stayed behind.
class CompileDialog : public ::testing::Test {
protected:
    void SetUp() override {
        orv::InstallProgramResources();
        // A folder of its own for temporary files, so leftovers are not mixed up with the cursor
        // and the finished package.
        fs::create_directories(m_dir / "tmp");
        orv::SetTempFolder((m_dir / "tmp").string());
        orvtest::WriteAll(m_dir / "a.cur", MakeCurFile({SolidImage(32, 8)}));
        m_group = std::make_unique<CIconGroup>();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with a
        // group that did not load.
        ASSERT_TRUE(m_group->LoadFromFile(m_dir / "a.cur"));
        m_group->m_strName = "Arrow";
        // Plain pointers: m_group stays the owner and has to live as long as a dialog uses the
        // list.
        m_cursors = {m_group.get()};
        // The settings are global, so they are reset first; otherwise values from an earlier test
        // would carry over.
        g_packageSettings = PackageSettings();
        g_packageSettings.installLocation = m_dir.path().string();
        g_packageSettings.installFileName = "Set";
        g_packageSettings.title = "Set";
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            m_questions << text;
            // Read when the question is asked, so a test can still set m_answer after SetUp.
            return m_answer;
        });
    }
    void TearDown() override {
        // The hook refers to this fixture and would otherwise outlive it.
        SetMessageBoxHook({});
        SetPackageRunner({});
        orv::SetProgramResources({});
        orv::SetTempFolder("");
    }
    QString ButtonText(CDialCompilation& d, int id) { return qobject_cast<QPushButton*>(d.GetDlgItem(id))->text(); }

    orvtest::TempDir m_dir;
    std::unique_ptr<CIconGroup> m_group;
    std::vector<CIconGroup*> m_cursors;
    QStringList m_questions;
    // No by default: a stop is not confirmed and the message log is not opened unless a test asks
    // for it.
    int m_answer = IDNO;
};

}  // namespace

TEST_F(CompileDialog, SuccessShowsTheTestButton) {
    CDialCompilation dialog;
    dialog.m_job.cursors = &m_cursors;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    EXPECT_FALSE(dialog.GetDlgItem(5746)->isVisible());
    EXPECT_EQ(ButtonText(dialog, IDCANCEL), "Stop");
    // Runs the event loop while waiting; a plain sleep would keep the dialog from receiving the
    // worker's result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_bFinished; }, orvtest::kEventWaitMs));
    EXPECT_EQ(dialog.GetDlgItemText(5429), "Compilation Successfully Completed.");
    EXPECT_EQ(ButtonText(dialog, IDCANCEL), "Close");
    EXPECT_TRUE(dialog.GetDlgItem(5746)->isVisible());
    EXPECT_FALSE(dialog.GetDlgItem(5036)->isVisible());
    for (CVtPicture* mark : dialog.m_pStageMarks) {
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->m_nFrame, 1);
    }
    EXPECT_TRUE(m_questions.isEmpty());
    EXPECT_TRUE(fs::exists(m_dir / "Set.exe"));

    QString ran;
    // Takes the place of starting the program, so the test sees the path and nothing is run.
    SetPackageRunner([&ran](const QString& path) { ran = path; });
    qobject_cast<QPushButton*>(dialog.GetDlgItem(5746))->click();
    EXPECT_EQ(ran, QString::fromStdString((m_dir / "Set.exe").string()));
    qobject_cast<QPushButton*>(dialog.GetDlgItem(IDCANCEL))->click();
    // Close is the same button as Stop, so the result is IDCANCEL even after a success.
    EXPECT_EQ(dialog.result(), IDCANCEL);
}

// Test the Installation Package Now... says why the package did not start: removed after the
// compilation, or compiled onto a volume whose programs do not run.
TEST_F(CompileDialog, TestSaysWhyThePackageDidNotStart) {
    const fs::path volume = m_dir / "noexec";
    // Needs the right to mount. Without it the mounted flag is false, and the row below takes away
    // the execute permission instead, which leads to the same error.
    testdisk::SmallDisk noexec(volume, 8192, MS_NOEXEC);
    const struct {
        const char* failure;
        fs::path folder;
        // Runs between the compilation and the click on Test, so the package is made normally and
        // just its start fails.
        std::function<void(const fs::path&)> after;
        const char* cause;
    } rows[] = {
        {"package removed", m_dir / "gone", [](const fs::path& package) { fs::remove(package); },
         "No such file or directory"},
        // Without the right to mount, a package that may not run stands in for the volume.
        {"noexec volume", volume,
         [&noexec](const fs::path& package) {
             if (!noexec.mounted) fs::permissions(package, fs::perms::owner_read | fs::perms::owner_write);
         },
         "Permission denied"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.failure);
        fs::create_directories(row.folder);
        g_packageSettings.installLocation = row.folder.string();
        m_questions.clear();
        CDialCompilation dialog;
        dialog.m_job.cursors = &m_cursors;
        ASSERT_TRUE(dialog.Create());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_bFinished; }, orvtest::kEventWaitMs));
        const fs::path package = row.folder / "Set.exe";
        ASSERT_TRUE(fs::exists(package));
        row.after(package);
        // No runner is set in this test, so the click makes a real attempt to start the package
        // and the system's own error text comes back.
        qobject_cast<QPushButton*>(dialog.GetDlgItem(5746))->click();
        EXPECT_EQ(m_questions, QStringList{QStringLiteral("The installation package could not be started: %1.\nThe "
                                                          "package is \"%2\".")
                                               .arg(row.cause, QString::fromStdString(package.string()))});
        qobject_cast<QPushButton*>(dialog.GetDlgItem(IDCANCEL))->click();
    }
}

TEST_F(CompileDialog, ConfirmedStopClosesWithoutMessageOrPackage) {
    m_answer = IDYES;
    CDialCompilation dialog;
    dialog.m_job.cursors = &m_cursors;
    ASSERT_TRUE(dialog.Create());
    // Stop pressed before the worker reached its first check point.
    qobject_cast<QPushButton*>(dialog.GetDlgItem(IDCANCEL))->click();
    EXPECT_EQ(m_questions, QStringList{"Do you really want to stop the compilation process?"});
    // Disabled after Yes, so the question cannot be asked a second time while the worker winds
    // down.
    EXPECT_FALSE(dialog.GetDlgItem(IDCANCEL)->isEnabled());
    dialog.show();
    // Waits for both ends: the worker has to report that it is done and the dialog has to close
    // without another click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_job.done.load() == 1 && !dialog.isVisible(); }, orvtest::kEventWaitMs));
    EXPECT_EQ(dialog.result(), IDCANCEL);
    // Still the one stop question, so a confirmed stop is not reported as a failed compilation.
    EXPECT_EQ(m_questions.size(), 1);
    EXPECT_FALSE(fs::exists(m_dir / "Set.exe"));
    for (const auto& entry : fs::directory_iterator(m_dir / "tmp")) EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

// Stop pressed while the worker is at a given step; the question stays open for a while, as a user
// leaves it, and the worker waits behind it. Yes before the last check point stops it; Yes after
// it lets it finish; either way the dialog closes by itself. No lets it finish with a working Close.
TEST_F(CompileDialog, StopHoldsTheWorkerWhileTheQuestionIsOpen) {
    const struct {
        const char* name;
        int stopAtPercent;
        int answer;
        bool closesByItself;
        bool packageMade;
    } cases[] = {
        {"Yes in the cursor part", 6, IDYES, true, false},
        {"No in the cursor part", 6, IDNO, false, true},
        {"Yes past the last check point", 90, IDYES, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second row leaves a package behind, which would let the third row's check pass
        // without a new one.
        fs::remove(m_dir / "Set.exe");
        // Guards the two flags below, which the worker and the window's thread both use.
        std::mutex mutex;
        std::condition_variable asked;
        bool reached = false, questionOpen = false;
        CDialCompilation dialog;
        dialog.m_job.cursors = &m_cursors;
        // The worker reaches the step, then goes on once the question is open.
        dialog.m_job.onPercent = [&](int percent) {
            if (percent != c.stopAtPercent) return;
            std::unique_lock lock(mutex);
            reached = true;
            // Waiting releases the lock, so the test can read reached in the meantime. The
            // condition also covers a question that opened before the wait began, and the time
            // limit keeps the worker from hanging if none opens.
            asked.wait_for(lock, std::chrono::seconds(20), [&] { return questionOpen; });
        };
        QString shownWhileAsking;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
            m_questions << text;
            {
                // The lock ends with this block. Holding it through the long wait below would keep
                // the worker asleep and prove nothing about the dialog holding it.
                std::lock_guard lock(mutex);
                questionOpen = true;
            }
            asked.notify_all();
            // Keeps the event loop running for three seconds, long enough for a worker that was
            // not held to go on and change the status text.
            QTest::qWait(3000);
            shownWhileAsking = dialog.GetDlgItemText(5429);
            return c.answer;
        });
        ASSERT_TRUE(dialog.Create());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                std::lock_guard lock(mutex);
                return reached;
            }, orvtest::kEventWaitMs));
        auto* stop = qobject_cast<QPushButton*>(dialog.GetDlgItem(IDCANCEL));
        QTest::mouseClick(stop, Qt::LeftButton);
        // The click returns after the question is answered, so the text is already filled in here.
        // It must still be the waiting text, not a result.
        EXPECT_EQ(shownWhileAsking.toStdString(), "Please wait...");
        if (c.closesByItself) {
            EXPECT_FALSE(stop->isEnabled());
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, orvtest::kEventWaitMs));
            EXPECT_EQ(dialog.result(), IDCANCEL);
            // Even when the package was completed after the last check point, a confirmed stop
            // closes the dialog without presenting a result.
            EXPECT_FALSE(dialog.m_bFinished) << "no result shown";
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_bFinished; }, orvtest::kEventWaitMs));
            EXPECT_EQ(dialog.GetDlgItemText(5429), "Compilation Successfully Completed.");
            EXPECT_EQ(ButtonText(dialog, IDCANCEL), "Close");
            ASSERT_TRUE(stop->isEnabled());
            // Once finished, the button closes at once; the count of questions below shows that it
            // does not ask again.
            QTest::mouseClick(stop, Qt::LeftButton);
            EXPECT_FALSE(dialog.isVisible());
        }
        EXPECT_EQ(fs::exists(m_dir / "Set.exe"), c.packageMade);
        EXPECT_EQ(m_questions.size(), 1);
        m_questions.clear();
        // This hook refers to variables of the current pass, so it is removed before they go out
        // of scope.
        SetMessageBoxHook({});
    }
}

TEST_F(CompileDialog, FailureOffersTheMessageLog) {
    // Answers that no resource exists, which makes the compilation fail for lack of its built-in
    // parts.
    orv::SetProgramResources([](const ResId&, const ResId&) { return std::optional<std::vector<uint8_t>>(); });
    CDialCompilation dialog;
    dialog.m_job.cursors = &m_cursors;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_bFinished; }, orvtest::kEventWaitMs));
    EXPECT_EQ(dialog.GetDlgItemText(5429), "One or more Errors occur while Compiling.");
    EXPECT_FALSE(dialog.GetDlgItem(5746)->isVisible());
    EXPECT_EQ(m_questions, QStringList{"There was warnings/errors while compiling library.\nDo you want to see the messages?"});
    EXPECT_FALSE(fs::exists(m_dir / "Set.exe"));
}

// A compile that cannot write its data (the file size limit stands in for a full disk): the
// message log the dialog offers gives the system's reason, and nothing is left behind.
TEST_F(CompileDialog, WriteFailureSaysWhy) {
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // The default action of this signal would end the test program. Ignored, the write that passes
    // the limit fails with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowers just the soft limit; the hard limit stays, so the old value can be put back without
    // special rights.
    small.rlim_cur = 200;  // the settings fit, the cursors do not
    m_answer = IDYES;
    QString log;
    // Stands in for the user at the log window that Yes opens: it copies the text and closes the
    // window, which would otherwise wait for someone.
    SetModalDialogHook([&](CVtDialog& d) {
        log = d.GetDlgItemText(5304);
        d.EndDialog(IDCANCEL);
    });
    CDialCompilation dialog;
    dialog.m_job.cursors = &m_cursors;
    // Set as late as possible, because the limit holds for the whole process and would also hit
    // files written by the fixture.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    // Kept in a variable and checked after the limit and signal are restored; an ASSERT here could
    // leave the function with both still changed.
    const bool finished = QTest::qWaitFor([&] { return dialog.m_bFinished; }, orvtest::kEventWaitMs);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    SetModalDialogHook({});
    ASSERT_TRUE(finished);
    EXPECT_EQ(dialog.GetDlgItemText(5429), "One or more Errors occur while Compiling.");
    EXPECT_TRUE(log.contains("Can't write temporary file")) << log.toStdString();
    // Compares with the system's text for the same error, so the check does not depend on the
    // language.
    EXPECT_TRUE(log.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << log.toStdString();
    EXPECT_FALSE(fs::exists(m_dir / "Set.exe"));
    for (const auto& entry : fs::recursive_directory_iterator(m_dir / "tmp"))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

// The header logo is there and nothing overprints it or the heading, and the buttons stay clear of
// the maker's logo in the footer band.
TEST_F(CompileDialog, LogoHeadingAndFooterAreClear) {
    CDialCompilation dialog;
    dialog.m_job.cursors = &m_cursors;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_bFinished; }, orvtest::kEventWaitMs));
    const QImage logo = orv::ui::LoadPngPicture(QStringLiteral("COMPILEEXE"));
    const QImage maker = orv::ui::LoadPngPicture(QStringLiteral("NEWLOGOVANTRELSMALL"));
    ASSERT_FALSE(logo.isNull());
    ASSERT_FALSE(maker.isNull());
    // The positions below are those of the normal font size, so the test makes sense on such a
    // screen alone.
    ASSERT_FALSE(IsLargeFontScreen());
    // Full width and down to the lower edge of the logo, which begins 12 pixels from the top; this
    // also covers the heading beside it.
    const QRect header(0, 0, dialog.width(), 12 + logo.height());
    // The footer band is 44 pixels high and the logo sits 5 below its top: in a dialog 400 high it
    // starts at 400 - 44 + 5 = 361.
    const QRect makerLogo(12, dialog.height() - 44 + 5, maker.width(), maker.height());
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        // findChildren also returns nested widgets, but geometry is relative to the direct parent,
        // so just the dialog's own children can be compared with these rectangles. Hidden controls
        // may overlap them.
        if (!child->isVisible() || child->parentWidget() != &dialog) continue;
        EXPECT_FALSE(child->geometry().intersects(header)) << child->property("ctrlId").toInt();
        EXPECT_FALSE(child->geometry().intersects(makerLogo)) << child->property("ctrlId").toInt();
    }
}
