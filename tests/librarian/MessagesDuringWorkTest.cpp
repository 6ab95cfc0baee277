// Messages that open on their own while long work runs: F1 with a desktop opener that fails late,
// a settings file that can no longer be written, a file that a later start hands over, a picture a
// host plug-in puts in the transfer folder (asked how to open), Hostwire's outcome and its Retry /
// Cancel question. Each meets every kind of long work as the user starts
// it: a resize from the Image menu, the preview a click on an adjustment slider starts, a File
// Browser batch (Ctrl+Shift+X), a Delete in the librarian, Hostwire running. The message waits
// until the work has ended and then answers its key or its button; the work's result is in place
// and nothing is left stuck.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/AppPrompts.h"
#include "app/ControlClicks.h"
#include "app/DocTemplates.h"
#include "app/Heartbeat.h"
#include "app/InstanceHandOver.h"
#include "app/LongWorkAsStarted.h"
#include "app/MainFrame.h"
#include "browse/ui/ExplorerView.h"
#include "common/DesktopWithoutOpener.h"
#include "common/HostwireByAdministrator.h"
#include "devices/OvpsFile.h"
#include "devices/PluginInstall.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibView.h"
#include "librarian/ItemListFixture.h"
#include "platform/MDIChildWnd.h"
#include "platform/RunningJob.h"
#include "plugininstaller/PluginInstaller.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

namespace fs = std::filesystem;
using worktest::RunEventsUntil;

constexpr int kCmdResize = 32864, kCmdBrightness = 32952, kCmdPhotoshopPlugin = 33313;
constexpr int kResizeDialog = 1362, kBrightnessDialog = 1280, kBatchImagesDialog = 1420, kPluginDialog = 1422,
              kLoadErrorDialog = 1296, kTransferOptionsDialog = 1421;

enum class Source { opener, settings, handOver, transfer, hostwireOutcome, hostwireQuestion };
enum class Way { enter, space, escape, click };

struct SourceRow {
    Source source;
    const char* what;
    Way way;  // how the user answers it
};
constexpr SourceRow kSources[] = {
    {Source::opener, "F1, its page not opened by the desktop", Way::enter},
    {Source::settings, "the settings file made a folder", Way::space},
    {Source::handOver, "a file handed over that is no picture", Way::escape},
    {Source::transfer, "a picture a host plug-in transfers", Way::escape},
    {Source::hostwireOutcome, "Hostwire's outcome", Way::click},
    {Source::hostwireQuestion, "Hostwire's Retry / Cancel", Way::escape},
};

// The key or click of `way` given to the box where the user gives it: the box active, the key to
// the control that has its focus.
void Answer(QWidget* box, Way way, QAbstractButton* button) {
    QApplication::setActiveWindow(box);
    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
    switch (way) {
        case Way::enter: QTest::keyClick(target, Qt::Key_Return); break;
        case Way::space: QTest::keyClick(target, Qt::Key_Space); break;
        case Way::escape: QTest::keyClick(target, Qt::Key_Escape); break;
        case Way::click:
            if (button) QTest::mouseClick(button, Qt::LeftButton);
            break;
    }
}

// The program's own question how to open a transferred picture (the sandbox's scripted prompts
// answer it unasked).
struct TransferAsked : apptest::ScriptedPrompts {
    bool TransferOptions(bool editorActive, int& action, bool& dontPrompt) override {
        return CAppPrompts::TransferOptions(editorActive, action, dontPrompt);
    }
};

// The message of one source as the user meets it: seen, answered by its key or button (else
// closed by the test, the answer having been dropped), and whether work still ran then.
struct Met {
    bool seen = false;
    bool answered = false;
    bool whileWorkRan = false;
    void Reset() { *this = {}; }
};

struct MessagesDuringWork : libtest::ItemListFixture {
    orvtest::TempDir tools;
    std::unique_ptr<orvtest::PathOnly> path;
    std::unique_ptr<orvtest::ReadOnlyFolder> protectedPlugins;
    QString plugins;
    QTimer answerer;
    const SourceRow* row = nullptr;  // the source of the cell that runs
    Met met;
    QStringList others;  // the other messages, answered with Enter
    int cell = 0;
    TransferAsked transferAsked;

    void SetUp() override {
        // A user is there to be told (a settings file that cannot be written is told then).
        box.greetUser = true;
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("prefs", "ShowSplashScreen", 0);
            store.WriteProfileInt("prefs", "ShowWelcome", 0);
        }
        // The help's contents, which F1 hands to the desktop's opener.
        box.File("bin/help/Main/index.htm", "<html><body>Contents</body></html>");
        box.File("bad.png", "this is no picture\n");
        libtest::ItemListFixture::SetUp();
        ASSERT_TRUE(bar);
        // Real message boxes from here on, answered by the user below.
        SetMessageBoxHook({});
        // The desktop: an opener that finds no program (it ends with 3, as xdg-open does then) once
        // the test lets it end; an administrator tool that runs Hostwire's part the same way.
        fs::create_directories(tools / "bin");
        orvtest::WriteText(tools / "bin/xdg-open", "#!/bin/sh\nwhile [ ! -e '" + (tools / "go-opener").string() +
                                                       "' ]; do /bin/sleep 0.02; done\nexit 3\n");
        orvtest::WriteAdministratorTool(tools.path());
        fs::permissions(tools / "bin/xdg-open", fs::perms::owner_all);
        path = std::make_unique<orvtest::PathOnly>(apptest::Q(tools / "bin"));
        // A host's plug-in folder only the administrator may write: Hostwire goes through pkexec.
        plugins = apptest::Q(box.dir / "host/Plug-ins");
        ASSERT_TRUE(QDir().mkpath(plugins));
        protectedPlugins = std::make_unique<orvtest::ReadOnlyFolder>(box.dir / "host/Plug-ins");
        ASSERT_TRUE(protectedPlugins->ok());

        QObject::connect(&answerer, &QTimer::timeout, [this] { AnswerShownBox(); });
        answerer.start(10);
        onDialog = [this](CVtDialog& d) { AnswerDialog(d); };
    }
    void TearDown() override {
        answerer.stop();
        SetJobLoopHook({});
        SetPrompts(&box.prompts);
        if (box.app) box.Frame().StopTimer();
        protectedPlugins.reset();
        path.reset();
        libtest::ItemListFixture::TearDown();
    }

    bool IsSourceText(const QString& text) const {
        switch (row->source) {
            case Source::opener: return text.contains("The help could not be shown");
            case Source::settings: return text.contains("The settings could not be saved");
            case Source::hostwireOutcome: return text.contains("is protected");
            case Source::hostwireQuestion: {
                const std::string_view q = GetHostwireMessage(kMsgPluginInUse);
                return text == QString::fromUtf8(q.data(), qsizetype(q.size()));
            }
            default: return false;
        }
    }

    // The user at the message box on the screen: the source's message answered its way, any other
    // with Enter.
    void AnswerShownBox() {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!shown) return;
        const QPointer<QMessageBox> box(shown);
        if (!row || !IsSourceText(shown->text())) {
            others << shown->text();
            QTest::keyClick(shown, Qt::Key_Return);
            if (box && box->isVisible()) box->reject();
            return;
        }
        met.seen = true;
        met.whileWorkRan = JobLoopRuns();
        Answer(shown, row->way, shown->button(QMessageBox::Ok));
        met.answered = !box || !box->isVisible();
        if (box && box->isVisible()) box->reject();  // the answer was dropped: the test goes on
    }

    // The program's dialogs: the work's options typed as the user types them; Load Error (the
    // handed-over file's prompt) and Transfer Options answered with Esc.
    std::function<void(CVtDialog&)> workDialog;
    void AnswerDialog(CVtDialog& d) {
        const bool sourceDialog =
            row && ((row->source == Source::handOver && d.GetTemplateId() == kLoadErrorDialog) ||
                    (row->source == Source::transfer && d.GetTemplateId() == kTransferOptionsDialog));
        if (sourceDialog) {
            met.seen = true;
            met.whileWorkRan = JobLoopRuns();
            QApplication::setActiveWindow(&d);
            QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape);
            met.answered = !d.isVisible();
            return static_cast<QDialog&>(d).reject();
        }
        if (d.GetTemplateId() == kPluginDialog) return apptest::TypeAndEnter(d.GetDlgItem(5447), plugins);
        if (workDialog) return workDialog(d);
        static_cast<QDialog&>(d).reject();
    }

    // What the source does before the work starts (F1 pressed, Hostwire started, the heartbeat that
    // looks for transferred pictures running).
    void Before() {
        fs::remove(tools / "go-opener");
        fs::remove(tools / "go-hostwire");
        fs::remove(tools / "ask");
        fs::remove(tools / "answer");
        met.Reset();
        switch (row->source) {
            case Source::opener: {
                QApplication::setActiveWindow(&box.Frame());
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_F1);
                break;
            }
            case Source::transfer:
                SetPrompts(&transferAsked);
                box.Frame().StartTimer();
                break;
            case Source::hostwireQuestion: orvtest::WriteText(tools / "ask", "1");
                [[fallthrough]];
            case Source::hostwireOutcome:
                ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdPhotoshopPlugin));
                ASSERT_TRUE(IsHostwireRunning());
                break;
            default: break;
        }
    }

    // What comes while the work runs: the opener and Hostwire end, the settings file becomes a
    // folder as something is stored, a later start hands a file over, a plug-in writes a picture
    // into the transfer folder. Answers once it has come.
    bool Meanwhile() {
        const size_t waiting = WaitingForJobs();
        switch (row->source) {
            case Source::opener: orvtest::WriteText(tools / "go-opener", "1"); break;
            case Source::hostwireOutcome:
            case Source::hostwireQuestion: orvtest::WriteText(tools / "go-hostwire", "1"); break;
            case Source::settings:
                fs::remove(box.dir / "Orvanet.ini");
                fs::create_directory(box.dir / "Orvanet.ini");
                GetAppProfile().WriteProfileInt(QStringLiteral("specs"), QStringLiteral("MessagesDuringWork"), ++cell);
                break;
            case Source::handOver:
                return apptest::HandOver(box.Socket(), apptest::Q(box.dir.path()), {"bad.png"});
            case Source::transfer: {
                const std::string folder = GetOvpsTransferFolder();
                const std::vector<uint8_t> pixels(20 * 10 * 3, 0x80);
                if (!WriteOvpsFile(folder + "ovps00001.ov", 20, 10, 3, pixels.data())) return false;
                fs::rename(folder + "ovps00001.ov", folder + kOvpsTransferName);
                // Come: asked, or passed by the heartbeat's looks (one in ten of its ticks, from
                // the thirtieth on).
                const uint32_t looked = std::max<uint32_t>(g_nTickCount, 30) + 20;
                return RunEventsUntil([&] { return met.seen || g_nTickCount >= looked; });
            }
        }
        // Come: shown (and met by the user), or waiting for the work's end.
        return RunEventsUntil([&] { return met.seen || WaitingForJobs() > waiting; });
    }

    // The source's message when the work starts its loop; true once it came there.
    bool cameDuringWork = false;
    void ArmForWork() {
        cameDuringWork = false;
        SetJobLoopHook([this] {
            SetJobLoopHook({});
            cameDuringWork = Meanwhile();
        });
    }

    // After the work: the message answered, Hostwire ended; the settings file given back.
    void After() {
        EXPECT_TRUE(RunEventsUntil([&] { return met.seen && !IsHostwireRunning() && !QApplication::activeModalWidget(); }))
            << "no message, or Hostwire still runs";
        EXPECT_TRUE(met.seen) << "the message never came";
        EXPECT_TRUE(met.answered) << "its answer was dropped";
        EXPECT_FALSE(met.whileWorkRan) << "it opened while the work held the input";
        EXPECT_FALSE(JobLoopRuns());
        EXPECT_FALSE(box.Frame().Progress().IsActive());
        if (row->source == Source::hostwireQuestion) {
            QFile answer(apptest::Q(tools / "answer"));
            EXPECT_TRUE(answer.open(QIODevice::ReadOnly) && answer.readAll().trimmed() == "c") << "Hostwire did not get Cancel";
        }
        if (row->source == Source::settings) {
            fs::remove(box.dir / "Orvanet.ini");
        }
        if (row->source == Source::transfer) {
            EXPECT_FALSE(fs::exists(GetOvpsTransferFolder() + kOvpsTransferName)) << "the transfer was never looked at";
            box.Frame().StopTimer();
            SetPrompts(&box.prompts);
        }
        SetJobLoopHook({});
    }

    // A picture in its window, the window active with the focus in the picture.
    CDibDoc* picture = nullptr;
    void OpenPicture() {
        picture = worktest::OpenSmallPicture(box);
        ASSERT_NE(picture, nullptr);
    }
    void FocusPicture() { worktest::FocusView(box.Frame(), dynamic_cast<CView*>(picture->GetFirstView())); }
};

}  // namespace

// Image > Resize Image..., the width typed, Enter: the picture takes the new size.
TEST_F(MessagesDuringWork, DuringAResize) {
    ASSERT_NO_FATAL_FAILURE(OpenPicture());
    int width = picture->m_nWidth;
    for (const SourceRow& r : kSources) {
        SCOPED_TRACE(r.what);
        row = &r;
        width += 8;
        workDialog = [&](CVtDialog& d) {
            ASSERT_EQ(d.GetTemplateId(), kResizeDialog);
            apptest::TypeAndEnter(d.GetDlgItem(5299), QString::number(width));
        };
        ASSERT_NO_FATAL_FAILURE(Before());
        ASSERT_NO_FATAL_FAILURE(FocusPicture());
        ArmForWork();
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdResize));
        EXPECT_TRUE(cameDuringWork) << "the message did not come while the work ran";
        EXPECT_EQ(picture->m_nWidth, width) << "the resize was not applied";
        After();
    }
}

// Image > Brightness/Contrast..., a click on the brightness track: its preview is made with the
// dialog open, and OK applies it.
TEST_F(MessagesDuringWork, DuringAPreview) {
    ASSERT_NO_FATAL_FAILURE(OpenPicture());
    for (const SourceRow& r : kSources) {
        SCOPED_TRACE(r.what);
        row = &r;
        const QByteArray before(reinterpret_cast<const char*>(picture->m_dib.m_hDIB.Data()), qsizetype(picture->m_dib.m_hDIB.Size()));
        const auto changed = [&] {
            return QByteArray(reinterpret_cast<const char*>(picture->m_dib.m_hDIB.Data()), qsizetype(picture->m_dib.m_hDIB.Size())) != before;
        };
        bool previewed = false;
        workDialog = [&](CVtDialog& d) {
            ASSERT_EQ(d.GetTemplateId(), kBrightnessDialog);
            auto* slider = qobject_cast<QSlider*>(d.GetDlgItem(5655));
            ASSERT_NE(slider, nullptr);
            worktest::ClickTrack(slider);
            // The preview shown, and the message met, with the dialog open.
            EXPECT_TRUE(RunEventsUntil([&] { return changed() && !JobLoopRuns() && met.seen && !QApplication::activeModalWidget(); }));
            previewed = changed();
            QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        };
        ASSERT_NO_FATAL_FAILURE(Before());
        ASSERT_NO_FATAL_FAILURE(FocusPicture());
        ArmForWork();
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdBrightness));
        EXPECT_TRUE(cameDuringWork) << "the message did not come while the preview was made";
        EXPECT_TRUE(previewed) << "no preview shown";
        EXPECT_TRUE(changed()) << "OK did not apply the adjustment";
        After();
    }
}

// A File Browser on a folder of cursors, every file selected, Ctrl+Shift+X, OK: a PNG beside each.
TEST_F(MessagesDuringWork, DuringABatch) {
    const QString cursors = apptest::Q(box.dir / "cursors");
    ASSERT_TRUE(QDir().mkpath(cursors));
    for (const char* name : {"a.cur", "b.cur", "c.cur"}) ASSERT_TRUE(libtest::WriteCursorFile(cursors + '/' + name));
    CExplorerView* browser = worktest::OpenFileBrowser(box, cursors, 3);
    ASSERT_NE(browser, nullptr);
    const auto pngs = [&] { return QDir(cursors).entryList({"*.png"}, QDir::Files).size(); };
    for (const SourceRow& r : kSources) {
        SCOPED_TRACE(r.what);
        row = &r;
        workDialog = [&](CVtDialog& d) {
            ASSERT_EQ(d.GetTemplateId(), kBatchImagesDialog);
            QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        };
        ASSERT_NO_FATAL_FAILURE(Before());
        worktest::SelectAllIn(box.Frame(), browser);
        const qsizetype made = pngs();
        ArmForWork();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(cameDuringWork) << "the message did not come while the batch ran";
        EXPECT_EQ(pngs(), made + 3) << "the batch did not write its pictures";
        After();
    }
}

// The librarian's list, three items selected, Delete: they go into Deleted Items.
TEST_F(MessagesDuringWork, DuringALibrarianDelete) {
    for (const SourceRow& r : kSources) {
        SCOPED_TRACE(r.what);
        row = &r;
        const std::string n = std::to_string(++cell);
        const std::string a = "a" + n + ".cur", b = "b" + n + ".cur", c = "c" + n + ".cur";
        ASSERT_NO_FATAL_FAILURE(Before());
        ASSERT_NO_FATAL_FAILURE(ShowFolder(QString::fromStdString("Items" + n), {a.c_str(), b.c_str(), c.c_str()}));
        ASSERT_NO_FATAL_FAILURE(Select({a.c_str(), b.c_str(), c.c_str()}));
        ArmForWork();
        ASSERT_NO_FATAL_FAILURE(Type(Qt::Key_Delete));
        EXPECT_TRUE(cameDuringWork) << "the message did not come while the items were deleted";
        EXPECT_EQ(Files("*.cur"), QStringList()) << "the items were not deleted";
        After();
    }
}

// Hostwire run by File > Install Photoshop Plug-in: the other messages come while it runs and are
// answered at once (no loop holds the input); its own outcome comes when it ends.
TEST_F(MessagesDuringWork, WhileHostwireRuns) {
    for (const SourceRow& r : kSources) {
        if (r.source == Source::hostwireOutcome || r.source == Source::hostwireQuestion) continue;
        SCOPED_TRACE(r.what);
        row = &r;
        ASSERT_NO_FATAL_FAILURE(Before());
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdPhotoshopPlugin));
        ASSERT_TRUE(IsHostwireRunning());
        EXPECT_TRUE(Meanwhile());
        EXPECT_TRUE(RunEventsUntil([&] { return met.seen && !QApplication::activeModalWidget(); }));
        EXPECT_TRUE(IsHostwireRunning());
        // Then Hostwire ends, and says so.
        others.clear();
        orvtest::WriteText(tools / "go-hostwire", "1");
        After();
        EXPECT_EQ(others.filter("is protected").size(), 1) << "Hostwire's outcome: " << others.join('|').toStdString();
    }
}
