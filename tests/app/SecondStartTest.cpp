// A second start of the program beside a running one: what it hands over opens as the user
// named it, and the running instance keeps its socket whatever an earlier instance does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QTest>
#include <QTimer>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "AppTestSupport.h"
#include "InstanceHandOver.h"
#include "desktop/handover/CommandLine.h"
#include "common/EventWait.h"
#include "platform/DocTemplate.h"
#include "platform/View.h"
#include "platform/MDIChildWnd.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using apptest::AppSandbox;

namespace {

void WaitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < orvtest::kEventWaitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The working folder of the process while it lives.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder) : m_saved(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(m_saved); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_saved;
};

}  // namespace

// A file named like a web address ("www.other.cur") in the folder the start was made from, and a
// file whose path is longer than a handed-over line: each opens as that file, at a first start
// and handed to the running instance; nothing is fetched, nothing reported missing.
TEST(SecondStartTest, FilesNamedAsTheyAreOpenAsThoseFiles) {
    AppSandbox box;
    const QString sub = apptest::Q(box.dir / "sub dir");
    const QString likeAddress = box.CursorFile("sub dir/www.other.cur");
    std::string deep;
    for (char c : {'d', 'e', 'f'}) deep += std::string(200, c) + "/";
    const QString longPath = box.CursorFile(deep + "long.cur");
    ASSERT_GT(longPath.size(), kInstanceLineMax);
    ASSERT_TRUE(QFileInfo::exists(longPath));

    struct Case {
        QString arg, opened;
    };
    const Case cases[] = {{"www.other.cur", likeAddress}, {longPath, longPath}};
    for (bool handedOver : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((handedOver ? "handed over: " : "first start: ") + c.arg.left(40).toStdString());
            if (handedOver) {
                ASSERT_TRUE(box.StartWithoutNewProject());
                ASSERT_TRUE(apptest::HandOver(box.Socket(), sub, {c.arg}));
                WaitFor([&] { return box.OpenCount() == 1; });
            } else {
                const CurrentFolder here(sub);
                ASSERT_TRUE(box.Start({c.arg}));
            }
            const std::vector<CDocument*> cursors = box.DocsAt(kTplStaticCursor);
            EXPECT_EQ(box.OpenCount(), 1);
            EXPECT_EQ(cursors.size(), 1u);
            if (!cursors.empty()) EXPECT_EQ(cursors[0]->GetPathName(), c.opened);
            EXPECT_TRUE(box.prompts.downloads.isEmpty()) << box.prompts.downloads.join(" / ").toStdString();
            EXPECT_TRUE(box.prompts.asked.isEmpty()) << box.prompts.asked.join(" / ").toStdString();
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" / ").toStdString();
            EXPECT_FALSE(g_astrRecentlyUsed.join('\n').contains("://")) << g_astrRecentlyUsed.join(" / ").toStdString();
            box.Stop();
            box.prompts.downloads.clear();
            box.prompts.asked.clear();
            box.prompts.messages.clear();
        }
    }
}

// Names a forwarded line used to lose: a double quote in one, a blank ending another. Handed to
// the running instance, each does what it does at a first start: the file of that name opens.
TEST(SecondStartTest, AHandOverTakesANameAsAFirstStartDoes) {
    AppSandbox box;
    const QString sub = apptest::Q(box.dir / "sub dir");
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage image(8, 8, QImage::Format_RGB888);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
    }
    const QString quoted = box.CursorFile("sub dir/say \"hi\".cur");
    const QString blankEnd = box.File("sub dir/tr.png ", png);
    for (const QString& arg : {QStringLiteral("say \"hi\".cur"), QStringLiteral("tr.png ")}) {
        SCOPED_TRACE(arg.toStdString());
        QStringList opened[2], said[2];
        for (const bool handedOver : {false, true}) {
            if (handedOver) {
                ASSERT_TRUE(box.StartWithoutNewProject());
                ASSERT_TRUE(apptest::HandOver(box.Socket(), sub, {arg}));
                WaitFor([&] { return box.OpenCount() > 0 || !box.prompts.asked.isEmpty() || !box.prompts.messages.isEmpty(); });
            } else {
                const CurrentFolder here(sub);
                ASSERT_TRUE(box.Start({arg}));
            }
            for (int k = 0; k < kTemplateCount; ++k)
                for (CDocument* doc : box.DocsAt(k)) opened[handedOver] << doc->GetPathName();
            said[handedOver] = box.prompts.asked + box.prompts.messages;
            box.Stop();
            box.prompts.asked.clear();
            box.prompts.messages.clear();
        }
        EXPECT_EQ(opened[1], opened[0]);
        EXPECT_EQ(said[1], said[0]);
        // The name arrives whole: the file is opened, or named whole in what is said about it.
        if (arg.endsWith(' '))
            EXPECT_TRUE(opened[0] == QStringList{blankEnd} || said[0].join('\n').contains(blankEnd + '"'))
                << said[0].join(" / ").toStdString();
        else
            EXPECT_EQ(opened[0], QStringList{quoted}) << said[0].join(" / ").toStdString();
    }
}

// The first instance stops answering (stopped, or busy) and a second start takes its socket and
// runs on its own; when the first one ends, the second keeps its socket: the next start hands
// its file to the second instead of coming up as a third instance on the same profile.
TEST(SecondStartTest, AnInstanceEndingAfterItWasReplacedLeavesTheNewSocket) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    // The program's thread runs no events while the second start waits for its answer.
    apptest::AnsweringInstance second(box.Socket());
    ASSERT_TRUE(second.listening);

    box.Frame().close();
    box.Stop();
    EXPECT_TRUE(QFileInfo::exists(box.Socket()));

    COrvanetApp::Options options = box.Options();
    {
        COrvanetApp third(options);
        EXPECT_FALSE(third.InitInstance({"x.cur"}));
        EXPECT_TRUE(third.HandedOver());
        EXPECT_EQ(third.MainFrame(), nullptr);
    }
    WaitFor([&] { return !second.Received().empty(); });
    EXPECT_EQ(second.Received(), std::vector<QStringList>{QStringList{"x.cur"}});
}

// The first instance is stopped (here: busy) and a second start replaces it; the first goes on,
// and the second ends. The first takes its socket's name back: the next start hands its file
// to it instead of coming up as another instance on the same profile.
TEST(SecondStartTest, AResumedInstanceTakesItsNameBackWhenTheOneThatReplacedItEnds) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    {
        apptest::AnsweringInstance second(box.Socket());
        ASSERT_TRUE(second.listening);
    }
    EXPECT_FALSE(QFileInfo::exists(box.Socket())) << "the second removed its socket at its end";
    const QString file = box.CursorFile("c1.cur");
    bool handed = false;
    QElapsedTimer t;
    t.start();
    while (!handed && t.elapsed() < orvtest::kEventWaitMs) {
        handed = apptest::HandOver(box.Socket(), apptest::Q(box.dir.path()), {file});
        if (!handed) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_TRUE(handed);
    WaitFor([&] { return box.OpenCount() == 1; });
    ASSERT_EQ(box.DocsAt(kTplStaticCursor).size(), 1u);
    EXPECT_EQ(box.DocsAt(kTplStaticCursor)[0]->GetPathName(), file);
}

// An instance that ends while another one still runs (one that was stopped and went on beside
// it) leaves the temporary files alone, and so does a start beside it; the last one to run cleans.
TEST(SecondStartTest, TheTemporaryFilesOfAnInstanceStillRunningStay) {
    AppSandbox box;
    const QString othersFile = apptest::Q(box.dir / "tmp" / "vtov0042.tmp");
    const auto plant = [&] {
        QFile f(othersFile);
        return f.open(QIODevice::WriteOnly) && f.write("download") == 8;
    };
    ASSERT_TRUE(plant());
    {
        // The other instance's mark of a running instance, held for as long as it runs.
        const int other = ::open(QFile::encodeName(box.Socket() + ".running").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_SH), 0);
        ASSERT_TRUE(box.StartWithoutNewProject());
        EXPECT_TRUE(QFileInfo::exists(othersFile)) << "a start beside a running instance";
        box.Stop();
        EXPECT_TRUE(QFileInfo::exists(othersFile)) << "an end beside a running instance";
        ::close(other);
    }
    ASSERT_TRUE(box.StartWithoutNewProject());
    EXPECT_FALSE(QFileInfo::exists(othersFile)) << "the only instance cleans what an earlier run left";
    ASSERT_TRUE(plant());
    box.Stop();
    EXPECT_FALSE(QFileInfo::exists(othersFile)) << "and at its end";
}

// Image > Rotate Image... is open on w.png when a start hands over g8d.bmp: nothing opens under
// the dialog, which stays in front and whose document stays the active one; g8d.bmp opens once
// the dialog has closed.
TEST(SecondStartTest, AHandOverWaitsForAnOpenDialog) {
    AppSandbox box;
    QImage image(33, 21, QImage::Format_RGB888);
    image.fill(Qt::darkGreen);
    const QString w = apptest::Q(box.dir / "w.png");
    const QString g = apptest::Q(box.dir / "g8d.bmp");
    ASSERT_TRUE(image.save(w));
    ASSERT_TRUE(image.convertToFormat(QImage::Format_Indexed8).save(g));
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(box.app->OpenDocumentFile(w));
    QMdiArea* area = box.Frame().MdiArea();
    QMdiSubWindow* before = area->activeSubWindow();
    ASSERT_TRUE(before);

    bool dialogSeen = false;
    int openWhileUp = -1;
    QMdiSubWindow* activeWhileUp = nullptr;
    QWidget* frontWhileUp = nullptr;
    QDialog* rotate = nullptr;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialogSeen) return;
        dialogSeen = true;
        rotate = dialog;
        watch.stop();
        EXPECT_TRUE(apptest::HandOver(box.Socket(), apptest::Q(box.dir.path()), {g}));
        // The hand-over is acted on by the events queued when it was answered, before this one.
        bool queued = false;
        QTimer::singleShot(0, [&] { queued = true; });
        WaitFor([&] { return queued; });
        QCoreApplication::processEvents();
        openWhileUp = box.OpenCount();
        activeWhileUp = area->activeSubWindow();
        frontWhileUp = QApplication::activeWindow();
        dialog->reject();
    });
    watch.start();
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33400));  // Image > Rotate Image...
    ASSERT_TRUE(dialogSeen);
    EXPECT_EQ(openWhileUp, 1);
    EXPECT_EQ(activeWhileUp, before);
    EXPECT_EQ(frontWhileUp, rotate) << "the dialog, not the main window, comes forward";
    WaitFor([&] { return box.OpenCount() == 2; });
    EXPECT_EQ(box.OpenCount(), 2);
}

// A launcher that quotes its arguments passes a name with its double quotes: at a first start and
// handed over from another folder, the file it names opens, by its clean path, not one joined
// onto the sender's folder.
TEST(SecondStartTest, AQuotedNameOpensThatFile) {
    AppSandbox box;
    const QString elsewhere = apptest::Q(box.dir / "elsewhere");
    QDir().mkpath(elsewhere);
    QImage image(9, 7, QImage::Format_RGB888);
    image.fill(Qt::blue);
    const QString pic = apptest::Q(box.dir / "t" / "pic.png");
    QDir().mkpath(QFileInfo(pic).path());
    ASSERT_TRUE(image.save(pic));
    for (const QString& quoted : {'"' + pic + '"', QStringLiteral("\"../t/pic.png\"")}) {
        for (const bool handedOver : {false, true}) {
            SCOPED_TRACE((handedOver ? "handed over " : "first start ") + quoted.toStdString());
            if (handedOver) {
                ASSERT_TRUE(box.StartWithoutNewProject());
                ASSERT_TRUE(apptest::HandOver(box.Socket(), elsewhere, {quoted}));
                WaitFor([&] { return box.OpenCount() > 0 || !box.prompts.messages.isEmpty() || !box.prompts.asked.isEmpty(); });
            } else {
                const CurrentFolder here(elsewhere);
                ASSERT_TRUE(box.Start({quoted}));
            }
            QStringList opened;
            for (int k = 0; k < kTemplateCount; ++k)
                for (CDocument* doc : box.DocsAt(k)) opened << doc->GetPathName();
            EXPECT_EQ(opened, QStringList{pic});
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" / ").toStdString();
            EXPECT_TRUE(box.prompts.asked.isEmpty()) << box.prompts.asked.join(" / ").toStdString();
            box.Stop();
            box.prompts.asked.clear();
            box.prompts.messages.clear();
        }
    }
}

// A start hands c1.cur over while File > Exit's "Save Changes?" about w2.png is open: whatever the
// answer, c1.cur is not dropped. No lets the end decide, and the end stops for c1.cur, which
// opens; Cancel keeps the program as Cancel does, and c1.cur opens too.
TEST(SecondStartTest, AHandOverDuringExitsQuestionIsNotDropped) {
    struct RealQuestion : apptest::ScriptedPrompts {
        int SaveChanges(const QString& path) override { return CAppPrompts::SaveChanges(path); }
    };
    for (const int answer : {kIdNo, kIdCancel}) {
        SCOPED_TRACE(answer == kIdNo ? "No" : "Cancel");
        AppSandbox box;
        QImage image(30, 20, QImage::Format_RGB888);
        image.fill(Qt::darkRed);
        const QString w2 = apptest::Q(box.dir / "w2.png");
        ASSERT_TRUE(image.save(w2));
        const QString c1 = box.CursorFile("c1.cur");
        ASSERT_TRUE(box.StartWithoutNewProject());
        RealQuestion prompts;
        SetPrompts(&prompts);
        CMainFrame& frame = box.Frame();
        frame.show();
        QApplication::setActiveWindow(&frame);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        CDocument* picture = box.app->OpenDocumentFile(w2);
        ASSERT_NE(picture, nullptr);
        picture->SetModifiedFlag(true);
        bool handedOver = false;
        SetModalDialogHook([&](CVtDialog& d) {
            if (d.GetTemplateId() != 1229) return;
            handedOver = apptest::HandOver(box.Socket(), apptest::Q(box.dir.path()), {c1});
            // The question's event loop runs what the hand-over queued before it is answered.
            QCoreApplication::processEvents();
            QTest::mouseClick(d.GetDlgItem(answer), Qt::LeftButton);
        });
        ASSERT_TRUE(apptest::ClickMenuCommand(frame, 57665));  // File > Exit
        SetModalDialogHook({});
        EXPECT_TRUE(handedOver);
        WaitFor([&] { return box.DocsAt(kTplStaticCursor).size() == 1; });
        ASSERT_EQ(box.DocsAt(kTplStaticCursor).size(), 1u) << "c1.cur opened";
        EXPECT_EQ(box.DocsAt(kTplStaticCursor).front()->GetPathName(), c1);
        EXPECT_TRUE(frame.isVisible()) << "the program stays for it";
        EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u) << "nothing was closed";
        picture->SetModifiedFlag(false);
        SetPrompts(&box.prompts);
    }
}

// A file handed over while a modal dialog, a menu, a submenu, a drop-down list or a toolbar
// drop-down is open waits until it is closed: the thing open stays the one the keys go to, the
// window it belongs to stays the active one, and the file opens once it is gone.
TEST(SecondStartTest, AHandOverWaitsForWhatIsOpen) {
    AppSandbox box;
    QImage image(33, 21, QImage::Format_RGB888);
    image.fill(Qt::darkGreen);
    const QString w = apptest::Q(box.dir / "w.png");
    ASSERT_TRUE(image.save(w));
    ASSERT_TRUE(box.StartWithoutNewProject());
    CMainFrame& frame = box.Frame();
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(box.app->OpenDocumentFile(w));
    QMdiArea* area = frame.MdiArea();
    QMenuBar* bar = frame.MenuBar();
    QMenu* fileMenu = bar->actions().value(0) ? bar->actions().value(0)->menu() : nullptr;
    ASSERT_NE(fileMenu, nullptr);

    const std::pair<const char*, std::function<void()>> openers[] = {
        {"modal dialog", [&] { apptest::ClickMenuCommand(frame, 33400); }},  // Image > Rotate Image...
        {"menu",
         [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().value(0)).center()); }},
        {"submenu",
         [&] {
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().value(0)).center());
             for (int k = 0; k < fileMenu->actions().size() && !(fileMenu->activeAction() && fileMenu->activeAction()->menu());
                  ++k)
                 QTest::keyClick(fileMenu, Qt::Key_Down);
             QTest::keyClick(fileMenu, Qt::Key_Right);
         }},
        {"drop-down list",
         [&] {
             QComboBox* combo = nullptr;
             for (QComboBox* c : frame.findChildren<QComboBox*>())
                 if (c->isVisible() && c->count() > 0 && !combo) combo = c;
             ASSERT_NE(combo, nullptr);
             combo->setFocus();
             QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
         }},
        {"toolbar drop-down",
         [&] {
             QToolButton* button = nullptr;
             for (QToolButton* b : frame.findChildren<QToolButton*>())
                 if (b->isVisible() && b->isEnabled() && b->menu() && b->popupMode() == QToolButton::MenuButtonPopup &&
                     !button)
                     button = b;
             ASSERT_NE(button, nullptr);
             QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
         }},
    };
    int copies = 0;
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        const QString handed = apptest::Q(box.dir / ("h" + std::to_string(++copies) + ".png"));
        ASSERT_TRUE(image.save(handed));
        QApplication::setActiveWindow(&frame);
        QMdiSubWindow* before = area->activeSubWindow();
        ASSERT_TRUE(before);
        const int openBefore = box.OpenCount();
        QWidget* seen = nullptr;
        int openWhileUp = -1;
        QMdiSubWindow* activeWhileUp = nullptr;
        QWidget* keysGoToWhileUp = nullptr;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* up = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                            : QApplication::activePopupWidget();
            if (!up || seen) return;
            seen = up;
            watch.stop();
            EXPECT_TRUE(apptest::HandOver(box.Socket(), apptest::Q(box.dir.path()), {handed}));
            bool queued = false;
            QTimer::singleShot(0, [&] { queued = true; });
            WaitFor([&] { return queued; });
            QTest::qWait(300);  // past the waits between looks at what is open
            openWhileUp = box.OpenCount();
            activeWhileUp = area->activeSubWindow();
            keysGoToWhileUp = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                : QApplication::activePopupWidget();
            // Closed as the user closes it: Escape until nothing is open.
            for (int k = 0; k < 4; ++k) {
                QWidget* still = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                                  : QApplication::activeModalWidget();
                if (!still) break;
                QTest::keyClick(still, Qt::Key_Escape);
            }
        });
        watch.start();
        open();
        WaitFor([&] { return seen && !QApplication::activePopupWidget() && !QApplication::activeModalWidget(); });
        watch.stop();
        ASSERT_NE(seen, nullptr) << "nothing opened";
        EXPECT_EQ(openWhileUp, openBefore) << "opened under what was open";
        EXPECT_EQ(activeWhileUp, before);
        EXPECT_EQ(keysGoToWhileUp, seen) << "what was open no longer takes the keys";
        WaitFor([&] { return box.OpenCount() == openBefore + 1; });
        EXPECT_EQ(box.OpenCount(), openBefore + 1) << "the file handed over never opened";
        area->setActiveSubWindow(before);
    }
}

// A name that is not UTF-8, given on the command line as argv holds it: at a first start and
// handed to the running instance, the file of those bytes opens (nothing said missing), and its
// save writes that file, never one of a look-alike name beside it.
TEST(SecondStartTest, ANameThatIsNotUtf8OpensAndSavesAsItsBytes) {
    AppSandbox box;
    const std::filesystem::path folder = box.dir / "odd\xfe";
    const std::filesystem::path file = folder / "n\xffo.cur";
    std::filesystem::create_directories(folder);
    const QByteArray cursor = AppSandbox::CursorBytes(false);
    orvtest::WriteAll(file, std::vector<uint8_t>(cursor.begin(), cursor.end()));
    const std::string bytes = file.string();
    for (const bool handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "handed over" : "first start");
        // As main() gets it: argv of the program's name and the file's bytes.
        const char* argv[] = {"Orvanet", bytes.c_str()};
        const QStringList args = CommandLineArguments(2, argv);
        if (handedOver) {
            ASSERT_TRUE(box.StartWithoutNewProject());
            ASSERT_TRUE(apptest::HandOver(box.Socket(), StartFolder(), args));
            WaitFor([&] { return box.OpenCount() > 0 || !box.prompts.asked.isEmpty() || !box.prompts.messages.isEmpty(); });
        } else {
            ASSERT_TRUE(box.Start(args));
        }
        const std::vector<CDocument*> cursors = box.DocsAt(kTplStaticCursor);
        EXPECT_TRUE(box.prompts.asked.isEmpty()) << box.prompts.asked.join(" / ").toStdString();
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" / ").toStdString();
        ASSERT_EQ(cursors.size(), 1u);
        EXPECT_EQ(orv::ToStdString(cursors[0]->GetPathName()), bytes);
        // An edit kept with Ctrl+S goes to that very file.
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
        cursors[0]->SetModifiedFlag(true);
        cursors[0]->GetFirstView()->setFocus();
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_FALSE(cursors[0]->IsModified()) << box.prompts.messages.join(" / ").toStdString()
                                               << (focus ? focus->metaObject()->className() : "no focus");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"n\xffo.cur"});
        box.Stop();
        box.prompts.asked.clear();
        box.prompts.messages.clear();
    }
}
