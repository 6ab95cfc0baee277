// Scanning through SANE's "test" device (a configuration folder that names only it): the state
// steps, rounds into pages equal to scanimage's, a read error, and the frame checks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

#include "AppTestSupport.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "devices/ScanAcquirer.h"
#include "devices/ScanFrames.h"
#include "ui/WinStyles.h"

#include <QComboBox>

namespace {

class RecordingAcquirer : public CTwainAcquirer {
public:
    std::vector<PackedDib> images;
    std::vector<int> errors, states;
    bool done = false;

protected:
    void OnImageReceived(PackedDib dib) override { images.push_back(std::move(dib)); }
    void OnError(int code) override { errors.push_back(code); }
    void OnStateChanged(int state) override { states.push_back(state); }
    void OnTransferDone() override { done = true; }
};

// SANE reads its configuration folder once per process, at its first use, and every start of the
// program asks whether scanning is there: the folder is chosen before the first test of the
// process runs, whatever the order. It names only the "test" device; a process started with
// ORV_SANE_CONFIG_DIR takes that folder instead.
class SaneConfiguration : public ::testing::Environment {
public:
    void SetUp() override {
        QByteArray folder = qgetenv("ORV_SANE_CONFIG_DIR");
        if (folder.isEmpty()) {
            static QTemporaryDir dir;
            QFile conf(dir.filePath(QStringLiteral("dll.conf")));
            ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
            conf.write("test\n");
            conf.close();
            folder = dir.path().toLocal8Bit();
        }
        qputenv("SANE_CONFIG_DIR", folder);
        // Kept loaded after sane_exit, so that what the device itself leaks is told by its name.
        dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
    }
};
[[maybe_unused]] ::testing::Environment* const g_saneConfiguration = ::testing::AddGlobalTestEnvironment(new SaneConfiguration);

class ScanTest : public ::testing::Test {
protected:
    static bool Pump(RecordingAcquirer& a) {
        QElapsedTimer t;
        t.start();
        while (!a.done && t.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return a.done;
    }
};

// The pixel rows of a binary PNM file (P5 or P6), top first.
QByteArray PnmPixels(const QByteArray& pnm, int& w, int& h) {
    QList<QByteArray> fields;
    int pos = 0;
    while (fields.size() < 4 && pos < pnm.size()) {
        while (pos < pnm.size() && QChar(pnm[pos]).isSpace()) ++pos;
        if (pos < pnm.size() && pnm[pos] == '#') {
            while (pos < pnm.size() && pnm[pos] != '\n') ++pos;
            continue;
        }
        const int start = pos;
        while (pos < pnm.size() && !QChar(pnm[pos]).isSpace()) ++pos;
        fields << pnm.mid(start, pos - start);
    }
    w = fields.value(1).toInt();
    h = fields.value(2).toInt();
    return pnm.mid(pos + 1);
}

}  // namespace

TEST(ScanFrames, FramesAreCheckedAgainstWhatWasAnnounced) {
    struct {
        ScanFrameInfo info;
        size_t bytes;
        bool ok;
    } const rows[] = {
        {{kScanGray, 10, 10, 2, 8}, 20, true},
        {{kScanRgb, 30, 10, 2, 8}, 60, true},
        {{kScanGray, 2, 10, 3, 1}, 6, true},
        {{kScanGray, 20, 10, 2, 16}, 40, false},      // 16 bits refused
        {{kScanRgb, 30, 10, 2, 1}, 60, false},        // unknown depth for colour
        {{2, 10, 10, 2, 8}, 20, false},               // a three-pass frame
        {{kScanRgb, 29, 10, 2, 8}, 58, false},        // line shorter than the pixels
        {{kScanGray, 30001, 30001, 1, 8}, 30001, false},  // wider than 30000
        {{kScanGray, 10, 10, 30001, 8}, 300010, false},   // taller than 30000
        {{kScanGray, 10, 10, 3, 8}, 29, false},       // fewer lines than announced
        {{kScanGray, 10, 10, -1, 8}, 35, true},       // unknown height: the whole lines
        {{kScanGray, 10, 0, 2, 8}, 20, false},
    };
    for (const auto& r : rows) {
        std::vector<uint8_t> data(r.bytes, 0x40);
        EXPECT_EQ(bool(ScanFrameToDib(r.info, data)), r.ok) << r.info.format << " " << r.info.depth << " " << r.info.pixelsPerLine;
    }
    const PackedDib unknownHeight = ScanFrameToDib({kScanGray, 10, 10, -1, 8}, std::vector<uint8_t>(35, 1));
    EXPECT_EQ(GetDibHeight(unknownHeight.Data()), 3);
    // One bit: the scanner's 1 is black, the bitmap's index 0.
    const PackedDib bw = ScanFrameToDib({kScanGray, 1, 3, 1, 1}, std::vector<uint8_t>{0xA0});
    ASSERT_TRUE(bw);
    EXPECT_EQ(GetDibBits(bw.Data())[0], 0x40);
    EXPECT_EQ(ScanFix32(150.5), 0x00968000);
    EXPECT_EQ(ScanFix32(-1.25), -0x14000);
    EXPECT_EQ(ScanFix32(0.5 / 65536), 1);  // half away from zero
    EXPECT_EQ(ScanFix32(-0.5 / 65536), -1);
}

TEST_F(ScanTest, StatesFollowEveryStep) {
    RecordingAcquirer a;
    a.SetShowUI(false);
    EXPECT_FALSE(a.SetResolution(100));  // no open source
    EXPECT_EQ(a.errors, std::vector<int>{CTwainAcquirer::kErrNoOpenSource});
    ASSERT_TRUE(a.OpenSourceManager());
    EXPECT_EQ(a.GetState(), 3);
    EXPECT_TRUE(a.GetSources().contains(QStringLiteral("test:0")));
    EXPECT_FALSE(a.OpenSource(QStringLiteral("nothing:0")));
    EXPECT_EQ(a.GetState(), 3);
    ASSERT_TRUE(a.OpenSource());
    EXPECT_EQ(a.GetState(), 4);
    EXPECT_TRUE(a.SetResolution(150.5));
    EXPECT_EQ(a.GetOption(QStringLiteral("resolution")), QStringLiteral("151"));
    EXPECT_TRUE(a.SetPixelType(QStringLiteral("Color")));
    EXPECT_EQ(a.GetOption(QStringLiteral("mode")), QStringLiteral("Color"));
    EXPECT_FALSE(a.SetPixelType(QStringLiteral("Infrared")));
    ASSERT_TRUE(a.EnableSource());
    EXPECT_TRUE(a.DropToState(1));
    EXPECT_EQ(a.states, (std::vector<int>{2, 3, 4, 5, 4, 3, 2, 1}));
}

TEST_F(ScanTest, RoundsGivePagesEqualToScanimageAndAReadErrorNone) {
    QProcess scanimage;
    scanimage.start(QStringLiteral("scanimage"), {QStringLiteral("-d"), QStringLiteral("test:0"), QStringLiteral("--mode"),
                                                  QStringLiteral("Color"), QStringLiteral("--resolution"), QStringLiteral("30"),
                                                  QStringLiteral("--test-picture"), QStringLiteral("Color pattern"),
                                                  QStringLiteral("--format=pnm")});
    ASSERT_TRUE(scanimage.waitForFinished(orvtest::kEventWaitMs));
    int w = 0, h = 0;
    const QByteArray expected = PnmPixels(scanimage.readAllStandardOutput(), w, h);
    ASSERT_GT(w, 0);
    ASSERT_EQ(expected.size(), qsizetype(w) * h * 3);

    RecordingAcquirer a;
    a.SetShowUI(false);
    ASSERT_TRUE(a.OpenSourceManager());
    ASSERT_TRUE(a.OpenSource(QStringLiteral("test:0")));
    ASSERT_TRUE(a.SetPixelType(QStringLiteral("Color")));
    ASSERT_TRUE(a.SetResolution(30));
    ASSERT_TRUE(a.SetOption(QStringLiteral("test-picture"), QStringLiteral("Color pattern")));
    a.SetTransferCount(3);
    a.states.clear();
    ASSERT_TRUE(a.Acquire());
    ASSERT_TRUE(Pump(a));
    EXPECT_TRUE(a.errors.empty());
    ASSERT_EQ(a.images.size(), 3u);
    // The pages in, the source is disabled and closed.
    EXPECT_EQ(a.states, (std::vector<int>{5, 5, 4, 3}));
    EXPECT_EQ(a.GetState(), 3);
    const PackedDib& page = a.images[2];
    ASSERT_EQ(GetDibWidth(page.Data()), w);
    ASSERT_EQ(GetDibHeight(page.Data()), h);
    const uint8_t* bits = GetDibBits(page.Data());
    const size_t row = DibRowBytes(w, 24);
    bool same = true;
    for (int y = 0; y < h && same; ++y)
        for (int x = 0; x < w && same; ++x)
            for (int c = 0; c < 3; ++c)
                same &= bits[size_t(h - 1 - y) * row + size_t(x) * 3 + size_t(2 - c)] ==
                        uint8_t(expected[qsizetype(y) * w * 3 + x * 3 + c]);
    EXPECT_TRUE(same);

    // A read error: no page, the error told.
    a.done = false;
    a.images.clear();
    ASSERT_TRUE(a.OpenSource(QStringLiteral("test:0")));
    ASSERT_TRUE(a.SetOption(QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_IO_ERROR")));
    a.SetTransferCount(1);
    ASSERT_TRUE(a.Acquire());
    ASSERT_TRUE(Pump(a));
    EXPECT_TRUE(a.images.empty());
    EXPECT_EQ(a.errors, std::vector<int>{CTwainAcquirer::kErrRead});
    EXPECT_EQ(a.GetState(), 3);
}

// Without a page count a document feeder gives every page it holds (the test device's feeder
// holds ten), a flatbed one page; a count reads no more than the feeder has.
TEST_F(ScanTest, PagesOfAFeederWithoutACount) {
    struct Case {
        const char* source;
        int count;
        size_t pages;
    } const cases[] = {{"Automatic Document Feeder", 0, 10}, {"Flatbed", 0, 1}, {"Automatic Document Feeder", 12, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + std::to_string(c.count));
        RecordingAcquirer a;
        a.SetShowUI(false);
        ASSERT_TRUE(a.OpenSourceManager());
        ASSERT_TRUE(a.OpenSource(QStringLiteral("test:0")));
        ASSERT_TRUE(a.SetResolution(10));
        ASSERT_TRUE(a.SetOption(QStringLiteral("source"), QString::fromLatin1(c.source)));
        a.SetTransferCount(c.count);
        ASSERT_TRUE(a.Acquire());
        ASSERT_TRUE(Pump(a));
        EXPECT_TRUE(a.errors.empty());
        EXPECT_EQ(a.images.size(), c.pages);
        EXPECT_EQ(a.GetState(), 3);
    }
}

TEST_F(ScanTest, SourceDialogSetsModeResolutionAndSource) {
    RecordingAcquirer a;
    ASSERT_TRUE(a.OpenSourceManager());
    ASSERT_TRUE(a.OpenSource(QStringLiteral("test:0")));
    EXPECT_EQ(a.GetOptionChoices(QStringLiteral("mode")), (QStringList{"Gray", "Color"}));
    // Cancel: the source stays open and not enabled.
    SetModalDialogHook([](CVtDialog& dlg) { dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr); });
    EXPECT_FALSE(a.EnableSource());
    EXPECT_EQ(a.GetState(), 4);
    // A resolution that is not a number keeps the dialog open.
    int tries = 0;
    const QString shown = a.GetOption(QStringLiteral("resolution"));
    SetModalDialogHook([&](CVtDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(1002), shown);
        qobject_cast<QComboBox*>(dlg.GetDlgItem(1001))->setCurrentText(QStringLiteral("Color"));
        qobject_cast<QComboBox*>(dlg.GetDlgItem(1003))->setCurrentIndex(1);
        dlg.SetDlgItemText(1002, QStringLiteral("abc"));
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        tries += dlg.isVisible() ? 1 : 0;
        dlg.SetDlgItemText(1002, QStringLiteral("75"));
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    EXPECT_TRUE(a.EnableSource());
    SetModalDialogHook({});
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(a.GetState(), 5);
    EXPECT_TRUE(a.DisableSource());
    EXPECT_EQ(a.GetOption(QStringLiteral("mode")), QStringLiteral("Color"));
    EXPECT_EQ(a.GetOption(QStringLiteral("resolution")), QStringLiteral("75"));
    EXPECT_EQ(a.GetOption(QStringLiteral("source")), QStringLiteral("Automatic Document Feeder"));
}

namespace {

class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

struct AcquireRun {
    std::vector<bool> offered;  // Select Source, Acquire as the update pass finds them at start
    std::vector<bool> offeredAfter;  // the same once the dialog or message has gone and the pages are in
    int sourceDialogs = 0;
    int imageDocuments = 0;
    QStringList messages;
    // Right after the choice: the list is read elsewhere, the busy cursor shows, the window
    // paints, and neither command can be chosen again.
    bool waitedAwayFromTheWindow = false;
};

// What the user does in the source dialog: Cancel, or Scan from the feeder at a low resolution.
void CancelSourceDialog(CVtDialog& dialog) { dialog.EndDialog(IDCANCEL); }
void ScanFromTheFeeder(CVtDialog& dialog) {
    auto* source = qobject_cast<QComboBox*>(dialog.GetDlgItem(1003));
    if (source) source->setCurrentText(QStringLiteral("Automatic Document Feeder"));
    if (auto* edit = dialog.GetDlgItem(1002)) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("10"));
    }
    QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
}

// File > Acquire chosen in the main window's menu; the window goes on until the source dialog or
// the message comes, then until the pages are in.
AcquireRun ChooseAcquire(void (*inDialog)(CVtDialog&) = CancelSourceDialog) {
    AcquireRun run;
    apptest::AppSandbox box;
    EXPECT_TRUE(box.StartWithoutNewProject());
    for (const int id : {33141, 33142}) {
        CCmdUI ui(id);
        box.Frame().Router().updateCommand(ui);
        run.offered.push_back(ui.m_bEnabled);
    }
    SetModalDialogHook([&](CVtDialog& dialog) {
        if (dialog.GetTemplateId() != 1590) {
            dialog.EndDialog(IDCANCEL);
            return;
        }
        ++run.sourceDialogs;
        inDialog(dialog);
    });
    EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33142));
    const QCursor* busy = QApplication::overrideCursor();
    const bool dialogAtOnce = run.sourceDialogs > 0;
    PaintCounter painted;
    box.Frame().installEventFilter(&painted);
    box.Frame().update();
    QElapsedTimer t;
    t.start();
    bool offeredMeanwhile = true;
    while (run.sourceDialogs == 0 && box.prompts.messages.isEmpty() && t.elapsed() < 30000) {
        CCmdUI ui(33142);
        box.Frame().Router().updateCommand(ui);
        offeredMeanwhile = offeredMeanwhile && ui.m_bEnabled;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    box.Frame().removeEventFilter(&painted);
    run.waitedAwayFromTheWindow =
        !dialogAtOnce && busy && busy->shape() == Qt::WaitCursor && !offeredMeanwhile && painted.count > 0;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor goes with the list read";
    SetModalDialogHook({});
    const auto offeredNow = [&] {
        std::vector<bool> offered;
        for (const int id : {33141, 33142}) {
            CCmdUI ui(id);
            box.Frame().Router().updateCommand(ui);
            offered.push_back(ui.m_bEnabled);
        }
        return offered;
    };
    for (t.start(); offeredNow() != std::vector<bool>{true, true} && t.elapsed() < 30000;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    run.offeredAfter = offeredNow();
    run.imageDocuments = static_cast<int>(box.DocsAt(kTplImage).size());
    run.messages = box.prompts.messages;
    box.Stop();
    return run;
}

}  // namespace

// The device list is not read at start: Acquire and Select Source are offered at once, and the
// list is read when Acquire runs: with a device its source dialog comes, without one a message.
// Cancel in that dialog closes the source without a message: both commands are offered again.
TEST_F(ScanTest, AcquireReadsTheDevicesWhenChosen) {
    const AcquireRun run = ChooseAcquire();
    EXPECT_EQ(run.offered, (std::vector<bool>{true, true}));
    EXPECT_TRUE(run.waitedAwayFromTheWindow);
    EXPECT_EQ(run.sourceDialogs, 1);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(run.offeredAfter, (std::vector<bool>{true, true}));
    EXPECT_EQ(run.imageDocuments, 0);
}

// Scan from the feeder: one image document per page, and the commands are offered again.
TEST_F(ScanTest, AcquireMakesADocumentPerPageAndIsOfferedAgain) {
    const AcquireRun run = ChooseAcquire(ScanFromTheFeeder);
    EXPECT_EQ(run.sourceDialogs, 1);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(run.imageDocuments, 10);
    EXPECT_EQ(run.offeredAfter, (std::vector<bool>{true, true}));
}

// Without a device Acquire says so. SANE keeps the folder it read first, so the case runs in a
// process of its own whose folder names no device.
TEST_F(ScanTest, AcquireWithoutADeviceSaysSo) {
    if (qEnvironmentVariableIsEmpty("ORV_SANE_CONFIG_DIR")) {
        QTemporaryDir empty;
        QFile none(empty.filePath(QStringLiteral("dll.conf")));
        ASSERT_TRUE(none.open(QIODevice::WriteOnly));
        none.close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_SANE_CONFIG_DIR"), empty.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ScanTest.AcquireWithoutADeviceSaysSo")});
        ASSERT_TRUE(child.waitForFinished(180000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
        return;
    }
    const AcquireRun run = ChooseAcquire();
    EXPECT_EQ(run.offered, (std::vector<bool>{true, true}));
    EXPECT_TRUE(run.waitedAwayFromTheWindow);
    EXPECT_EQ(run.sourceDialogs, 0);
    EXPECT_EQ(run.messages, QStringList{QStringLiteral("A TWAIN error occurred.")});
}
