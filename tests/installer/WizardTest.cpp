// Stowline's wizard: the step table, the pages in the user's language, the agreement, the list
// drawing, the copy and the closing page.

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "common/EventWait.h"
#include "common/DesktopWithoutOpener.h"
#include "common/SmallDiskMount.h"
#include "common/TestSupport.h"
#include "installer/CursorFixtures.h"
#include "installer/InstallerApp.h"
#include "installer/StepDialogs.h"
#include "installer/core/InstallerLanguage.h"

using namespace installertest;
namespace fs = std::filesystem;

namespace {

// Catches the addresses the wizard hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() {
        for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlCatcher() override {
        for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// The installer state for one test, from package data built here.
// Each warning box that opens is read into `warning` and closed, while the timer lives.
std::unique_ptr<QTimer> ReadAndCloseWarnings(QString& warning) {
    auto answer = std::make_unique<QTimer>();
    answer->setInterval(10);
    QObject::connect(answer.get(), &QTimer::timeout, [&warning] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->accept();
        }
    });
    answer->start();
    return answer;
}

class Wizard : public ::testing::Test {
protected:
    void Load(int language, std::vector<std::string> texts, const std::vector<TestCursor>& cursors) {
        CInstallerState& state = Installer();
        state = CInstallerState();
        state.language = language;
        texts.resize(7);
        const Bytes data = MakePackageData(texts, cursors);
        auto package = ParsePackageData(data.data(), data.size(), language);
        ASSERT_TRUE(package);
        state.package = std::move(*package);
        state.fonts = CreateInstallerFonts(96);
        state.destination = QString::fromStdString((m_dir / "dest").string());
    }
    void TearDown() override {
        SetDialogRunner({});
        SetCopyPauses(true);
        Installer() = CInstallerState();
    }
    static std::vector<TestCursor> Cursors(int n) {
        std::vector<TestCursor> list;
        for (int i = 0; i < n; ++i)
            list.push_back({"C" + std::to_string(i), MakeCurFile({SolidImage(32, 8, static_cast<uint8_t>(i))})});
        return list;
    }
    // The wizard from its first page until it ends, signals ending it as they end the program's.
    static void RunStepsToTheEnd() {
        CMainWindowSteps steps;
        EndStepsOnSignals(steps);
        bool finished = false;
        QObject::connect(&steps, &CMainWindowSteps::finished, [&finished] { finished = true; });
        steps.PostCommand(ID_START);
        ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished; }, orvtest::kEventWaitMs));
    }
    template <class T>
    static T* Item(QWidget& dialog, int id) {
        return qobject_cast<T*>(GetDlgItem(&dialog, id));
    }
    orvtest::TempDir m_dir;
};

}  // namespace

TEST(WizardSteps, TheStepTable) {
    const struct {
        int command, result;
        bool info, licence;
        int next;
    } cases[] = {
        {ID_START, kResultNext, false, false, ID_CHOOSEFOLDER},
        {ID_START, kResultNext, true, true, ID_INFORMATION},
        {ID_START, kResultNext, false, true, ID_AGREEMENT},
        {ID_START, kResultCancel, true, true, ID_EXIT},
        {ID_INFORMATION, kResultNext, true, false, ID_CHOOSEFOLDER},
        {ID_INFORMATION, kResultNext, true, true, ID_AGREEMENT},
        {ID_INFORMATION, kResultBack, true, true, ID_START},
        {ID_AGREEMENT, kResultNext, false, true, ID_CHOOSEFOLDER},
        {ID_AGREEMENT, kResultBack, false, true, ID_START},
        {ID_AGREEMENT, kResultBack, true, true, ID_INFORMATION},
        {ID_CHOOSEFOLDER, kResultBack, false, false, ID_START},
        {ID_CHOOSEFOLDER, kResultBack, true, false, ID_INFORMATION},
        {ID_CHOOSEFOLDER, kResultBack, true, true, ID_AGREEMENT},
        {ID_CHOOSEFOLDER, kResultNext, false, false, ID_COPYPROGRESS},
        {ID_COPYPROGRESS, kResultNext, false, false, ID_INSTALLDONE},
        {ID_COPYPROGRESS, kResultBack, false, false, ID_INSTALLERROR},
        {ID_INSTALLERROR, kResultBack, false, false, ID_CHOOSEFOLDER},
        {ID_INSTALLERROR, kResultCancel, false, false, ID_EXIT},
        {ID_INSTALLDONE, kResultCancel, false, false, ID_EXIT},
        {ID_INSTALLDONE, kResultNext, false, false, ID_EXIT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextStep(c.command, c.result, c.info, c.licence), c.next) << c.command << " " << c.result;
}

TEST_F(Wizard, PagesSpeakTheUserLanguage) {
    Load(kLangFrench, {"Neon"}, Cursors(3));
    CMainDialog main;
    EXPECT_EQ(main.DialogName(), "MAINDLG_FR");
    EXPECT_EQ(main.windowTitle(), " Neon - Installation");
    EXPECT_EQ(Item<QPushButton>(main, 1)->text(), "Installer >");
    EXPECT_EQ(Item<QLabel>(main, 10004)->text(), "3");
    EXPECT_EQ(Item<QListWidget>(main, 10002)->count(), 3);
    // Only English has the kind line under the previews.
    EXPECT_EQ(LoadLocalizedString(515), "");
    EXPECT_EQ(LoadLocalizedString(507), "Mes Curseurs");

    CChooseFolderDialog folder;
    EXPECT_EQ(folder.windowTitle(), " Neon - Dossier de destination");
    EXPECT_EQ(Item<QPushButton>(folder, 3)->text(), "< Pr\u00e9c\u00e9dent");

    Load(kLangRussian, {"Neon"}, Cursors(1));
    CInstallErrorDialog error;
    EXPECT_EQ(error.windowTitle(), " Neon - \u041e\u0448\u0438\u0431\u043a\u0430 \u043f\u0440\u0438 \u0443\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0435!");
    EXPECT_EQ(LoadLocalizedString(513), QString::fromUtf8("Невозможно инициализировать установку.\nОшибка чтения данных библиотеки значков. "));

    // Every language has every text of every dialog.
    for (int language : {kLangEnglish, kLangFrench, kLangDutch, kLangGerman, kLangChinese, kLangSerbian, kLangRussian}) {
        for (const char* dialog : {"MAINDLG", "INFORMATION", "AGREEMENT", "CHOOSEFOLDER", "COPYPROGRESS", "INSTALLDONE",
                                   "INSTALLERROR", "ABOUTBOX"}) {
            const QString name = QString::fromStdString(GetLocalizedDialogName(dialog, language));
            EXPECT_FALSE(GetDialogText(name, "caption").isEmpty()) << name.toStdString();
            EXPECT_NE(GetDialogText(name, "2"), "") << name.toStdString();
        }
        for (int id : {501, 504, 506, 507, 508, 513})
            EXPECT_FALSE(LoadInstallerString(GetLocalizedStringId(id, language)).isEmpty()) << language << " " << id;
    }
}

// The captions carry the library title once: no display name that the window system appends.
TEST_F(Wizard, CaptionsAreNotDoubled) {
    const QString name = QCoreApplication::applicationName();
    SetUpInstallerApplication();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    Load(kLangEnglish, {"Neon"}, Cursors(1));
    CCopyProgressDialog copy;
    EXPECT_EQ(copy.windowTitle(), " Neon - Installing Cursors");
    QCoreApplication::setApplicationName(name);
    QApplication::setQuitOnLastWindowClosed(true);
}

TEST_F(Wizard, AgreementNeedsTheBoxAndKeepsIt) {
    Load(kLangEnglish, {"Set", "", "", "", "", "", "Terms\r\nMore"}, Cursors(1));
    {
        CAgreementDialog agreement;
        QPushButton* next = Item<QPushButton>(agreement, 1);
        EXPECT_FALSE(next->isEnabled());
        next->click();
        EXPECT_EQ(agreement.result(), 0);
        Item<QCheckBox>(agreement, 10012)->click();
        EXPECT_TRUE(next->isEnabled());
        EXPECT_TRUE(Installer().accepted);
    }
    CAgreementDialog again;
    EXPECT_TRUE(Item<QCheckBox>(again, 10012)->isChecked());
    EXPECT_TRUE(Item<QPushButton>(again, 1)->isEnabled());
}

TEST_F(Wizard, PreviewsAreScaledOrCentred) {
    const Bytes big = MakeCurFile({{64, 64, 24, MakeDibImage(64, 64, 24, [](int, int) { return 0xFF0000u; })}});
    const Bytes small = MakeCurFile({{32, 32, 24, MakeDibImage(32, 32, 24, [](int, int) { return 0x0000FFu; })}});
    Load(kLangEnglish, {"Set"}, {{"Big", big}, {"Small", small}});
    CCursorItemDelegate delegate;
    QStyleOptionViewItem option;
    QListWidget list;
    for (int k = 0; k < 2; ++k) list.addItem(new QListWidgetItem);
    list.item(0)->setData(Qt::UserRole, 0);
    list.item(1)->setData(Qt::UserRole, 1);
    EXPECT_EQ(delegate.sizeHint(option, list.model()->index(0, 0)), QSize(67, 88));
    for (int k = 0; k < 2; ++k) {
        QImage canvas(67, 88, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        option.rect = QRect(0, 0, 67, 88);
        delegate.paint(&painter, option, list.model()->index(k, 0));
        painter.end();
        const QRect expected = k == 0 ? QRect(8, 6, 48, 48) : QRect(16, 14, 32, 32);
        const QRgb colour = k == 0 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
        EXPECT_EQ(canvas.pixel(expected.topLeft()), colour) << k;
        EXPECT_EQ(canvas.pixel(expected.bottomRight()), colour) << k;
        EXPECT_NE(canvas.pixel(expected.topLeft() - QPoint(1, 1)), colour) << k;
        EXPECT_NE(canvas.pixel(expected.bottomRight() + QPoint(1, 1)), colour) << k;
    }
}

TEST_F(Wizard, CopyReportsProgressThen99) {
    Load(kLangEnglish, {"Set"}, Cursors(4));
    SetCopyPauses(false);
    CCopyProgressDialog copy;
    std::vector<int> values;
    QObject::connect(Item<QProgressBar>(copy, 10016), &QProgressBar::valueChanged,
                     [&values](int v) { values.push_back(v); });
    EXPECT_EQ(copy.exec(), kResultNext);
    EXPECT_EQ(values, (std::vector<int>{25, 50, 75, 100, 99}));
    EXPECT_TRUE(fs::exists(m_dir / "dest/C3.cur"));

    // A destination below a file fails: the error page follows.
    orvtest::WriteText(m_dir / "file", "x");
    Installer().destination = QString::fromStdString((m_dir / "file/sub").string());
    CCopyProgressDialog failing;
    EXPECT_EQ(failing.exec(), kResultBack);
}

// Cancel stops the copy between two files and takes back what this run wrote: the folder it made
// goes with the files; in a folder that was there, the user's own files stay.
TEST_F(Wizard, CancelStopsTheCopyAndTakesBackWhatItWrote) {
    Load(kLangEnglish, {"Set"}, Cursors(5));
    SetCopyPauses(false);
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "existing folder" : "new folder");
        if (existed) {
            fs::create_directories(m_dir / "dest");
            orvtest::WriteText(m_dir / "dest/C0.cur", "mine");
        }
        CCopyProgressDialog copy;
        QObject::connect(Item<QProgressBar>(copy, 10016), &QProgressBar::valueChanged, [&copy](int v) {
            if (v == 40) Item<QPushButton>(copy, 2)->click();
        });
        EXPECT_EQ(copy.exec(), kResultCancel);
        EXPECT_EQ(fs::exists(m_dir / "dest"), existed);
        if (existed) {
            EXPECT_EQ(orvtest::ReadAll(m_dir / "dest/C0.cur"), Bytes({'m', 'i', 'n', 'e'}));
            EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "dest"), fs::directory_iterator()), 1);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// A file that cannot be written whole (the file size limit stands in for a full disk) ends the copy
// on the error page, which names the file and the system's reason; the files written before and
// the folder the run made are gone.
TEST_F(Wizard, FailedCopyNamesTheFileAndTakesBackWhatItWrote) {
    std::vector<TestCursor> cursors = Cursors(2);
    cursors.push_back({"Big", MakeCurFile({SolidImage(128, 32, 3)})});
    cursors.push_back({"After", MakeCurFile({SolidImage(32, 8, 4)})});
    Load(kLangEnglish, {"Set"}, cursors);
    Installer().destination = QString::fromStdString((m_dir / "new/dest").string());
    SetCopyPauses(false);
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = -1;
    {
        CCopyProgressDialog copy;
        result = copy.exec();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, kResultBack);
    EXPECT_FALSE(fs::exists(m_dir / "new")) << "the folders the run made";
    const QString path = QString::fromStdString((m_dir / "new/dest/Big.cur").string());
    EXPECT_EQ(Installer().errorDetail, QStringLiteral("\"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
    CInstallErrorDialog page;
    QLabel* detail = Item<QLabel>(page, kInstallErrorDetailId);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->text(), Installer().errorDetail);

    // A destination that cannot be made: its path and reason; a folder that was there stays.
    orvtest::WriteText(m_dir / "file", "x");
    Installer().destination = QString::fromStdString((m_dir / "file/sub").string());
    {
        CCopyProgressDialog copy;
        EXPECT_EQ(copy.exec(), kResultBack);
    }
    EXPECT_EQ(Installer().errorDetail, QStringLiteral("\"%1\": %2")
                                           .arg(Installer().destination, QString::fromLocal8Bit(std::strerror(ENOTDIR))));
    EXPECT_TRUE(fs::exists(m_dir / "file"));
}

// The copy page as the screen shows it, taken between the steps of the copy with its real pauses:
// it is painted (not a black rectangle) and shows each file as it goes. Also run under a real X
// server (see CMakeLists.txt).
TEST_F(Wizard, CopyPagePaintsAndUpdatesWhileCopying) {
    Load(kLangEnglish, {"Set"}, Cursors(6));
    CCopyProgressDialog copy;
    struct Shot {
        int progress;
        QString file;
        QImage image;
    };
    std::vector<Shot> shots;
    QTimer grabber;
    QObject::connect(&grabber, &QTimer::timeout, [&] {
        QApplication::processEvents();
        // The page may have ended while the events ran.
        if (!copy.isVisible()) return;
        QImage image;
        if (QScreen* screen = copy.screen()) image = screen->grabWindow(copy.winId()).toImage();
        shots.push_back({Item<QProgressBar>(copy, 10016)->value(), Item<QLabel>(copy, 10017)->text(), image});
    });
    grabber.start(25);
    EXPECT_EQ(copy.exec(), kResultNext);
    grabber.stop();

    std::set<int> progressSeen;
    std::map<int, QImage> byProgress;  // the last grab of each step, long after the page was shown
    for (const Shot& shot : shots) {
        ASSERT_FALSE(shot.image.isNull());
        progressSeen.insert(shot.progress);
        byProgress[shot.progress] = shot.image;
    }
    // Grabs between the files: several steps were seen while the copy ran.
    EXPECT_GE(progressSeen.size(), 4u) << shots.size();
    EXPECT_TRUE(progressSeen.count(0) && progressSeen.count(99));
    // Each grab is a painted page: many colours, mostly not black.
    for (const auto& [progress, image] : byProgress) {
        std::set<QRgb> colours;
        size_t black = 0;
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x) {
                const QRgb c = rgb.pixel(x, y) & 0xFFFFFF;
                colours.insert(c);
                black += c == 0;
            }
        EXPECT_GT(colours.size(), 8u) << progress;
        EXPECT_LT(black * 2, static_cast<size_t>(rgb.width() * rgb.height())) << progress;
    }
    // And what it shows changes with the copy.
    EXPECT_NE(byProgress.begin()->second, byProgress.rbegin()->second);
    EXPECT_TRUE(fs::exists(m_dir / "dest/C5.cur"));
}

// "~" is the home folder and a relative path is refused: nothing is created in the working folder.
TEST_F(Wizard, ChosenFolderIsAFullPath) {
    Load(kLangEnglish, {"Set"}, Cursors(1));
    CChooseFolderDialog page;
    QLineEdit* edit = Item<QLineEdit>(page, 10014);
    edit->setText(QStringLiteral("~/Cursors"));
    EXPECT_EQ(Item<QLabel>(page, 10034)->text(), "Full path: " + QDir::homePath() + "/Cursors");

    edit->setText(QStringLiteral("Cursors"));
    QString warning;
    QTimer::singleShot(0, [&warning] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->accept();
        }
    });
    Item<QPushButton>(page, 1)->click();
    EXPECT_EQ(warning, page.Text(QStringLiteral("m1")));
    EXPECT_EQ(page.result(), 0);
    EXPECT_EQ(Installer().destination, QString::fromStdString((m_dir / "dest").string()));

    edit->setText(QStringLiteral("~/Cursors"));
    Item<QPushButton>(page, 1)->click();
    EXPECT_EQ(page.result(), kResultNext);
    EXPECT_EQ(Installer().destination, QDir::homePath() + "/Cursors");
    EXPECT_EQ(edit->text(), Installer().destination);
}

// Browse... opens at the destination, or at its nearest existing folder while it is still to be
// made; the folder chosen there becomes the destination.
TEST_F(Wizard, BrowseStartsAtTheNearestExistingFolder) {
    Load(kLangEnglish, {"Set"}, Cursors(1));
    fs::create_directories(m_dir / "have/sub");
    const QString have = QString::fromStdString((m_dir / "have").string());
    const struct {
        QString typed;
        QString opensAt;
    } cases[] = {
        {have + "/sub", have + "/sub"},
        {have + "/My Cursors/Set", have},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CChooseFolderDialog page;
        Item<QLineEdit>(page, 10014)->setText(c.typed);
        QString opened;
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                opened = dialog->directory().absolutePath();
                dialog->selectFile(have + "/sub");
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        QTest::mouseClick(Item<QPushButton>(page, 10015), Qt::LeftButton);
        EXPECT_EQ(opened.toStdString(), c.opensAt.toStdString());
        EXPECT_EQ(Item<QLineEdit>(page, 10014)->text(), have + "/sub");
    }
}

TEST_F(Wizard, ClosingPageOpensOnlyWebAddresses) {
    // A desktop without xdg-open: what is opened goes through the toolkit, to the catcher.
    orvtest::PathOnly path(QString::fromStdString((m_dir / "no-opener").string()));
    UrlCatcher catcher;
    Load(kLangEnglish, {"Set", "", "", "", ""}, Cursors(1));
    fs::create_directories(m_dir / "dest");
    {
        CInstallDoneDialog done;
        done.show();
        EXPECT_TRUE(Item<QWidget>(done, 10026)->isHidden());
        Item<QPushButton>(done, 2)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !done.isVisible() && catcher.urls.size() == 1; }, orvtest::kEventWaitMs));
        EXPECT_EQ(done.result(), 0);
    }
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(Installer().destination));

    // What is not opened is said: the button is there, and a click on it never goes unanswered.
    const struct {
        const char* address;
        const char* opens;  // null: refused in words
    } cases[] = {
        {"http://example.com/cursors", "http://example.com/cursors"},
        {"HTTPS://example.com/", "https://example.com/"},
        {"www.example.com/cursors", "http://www.example.com/cursors"},
        {"ftp://example.com/", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"example.com", nullptr},
        {"http:///nohost", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        catcher.urls.clear();
        Installer().package.webAddress = c.address;
        QString warning;
        const auto answer = ReadAndCloseWarnings(warning);
        CInstallDoneDialog done;
        EXPECT_FALSE(Item<QWidget>(done, 10026)->isHidden());
        Item<QPushButton>(done, 10020)->click();
        if (c.opens) {
            ASSERT_EQ(catcher.urls.size(), 1u);
            EXPECT_EQ(catcher.urls[0], QUrl(QString::fromLatin1(c.opens)));
            EXPECT_TRUE(warning.isEmpty());
        } else {
            EXPECT_TRUE(catcher.urls.empty());
            EXPECT_EQ(warning, QStringLiteral("The web site could not be shown: it is not a web address.\nThe address "
                                              "is \"%1\".")
                                   .arg(QString::fromLatin1(c.address)));
        }
    }
}

// On a desktop whose opener finds no program, and on one without an opener, "Visit our
// Website..." and Finish say what was not shown; Finish still ends the wizard.
TEST_F(Wizard, ClosingPageSaysWhatTheDesktopDidNotShow) {
    Load(kLangEnglish, {"Set", "", "", "", ""}, Cursors(1));
    Installer().package.webAddress = "https://example.com/cursors";
    fs::create_directories(m_dir / "dest");
    const QString failing = orvtest::PathOnly::Failing(QString::fromStdString((m_dir / "failing").string()));
    const QString none = QString::fromStdString((m_dir / "no-opener").string());
    const QString folder = QDir::toNativeSeparators(Installer().destination);
    const QString cause = QStringLiteral("no program of this desktop opened it");
    for (const QString& desktop : {failing, none}) {
        SCOPED_TRACE(desktop.toStdString());
        orvtest::PathOnly path(desktop);
        for (const int button : {10020, 2}) {
            // The box comes when the desktop has answered; it is read and closed as it shows.
            QString warning;
            const auto answer = ReadAndCloseWarnings(warning);
            CInstallDoneDialog done;
            done.show();
            Item<QPushButton>(done, button)->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !warning.isEmpty(); }, orvtest::kEventWaitMs));
            EXPECT_EQ(warning, button == 2 ? QStringLiteral("The folder could not be shown: %1.\nThe folder is \"%2\".").arg(cause, folder)
                                           : QStringLiteral("The web site could not be shown: %1.\nThe address is \"%2\".")
                                                 .arg(cause, QStringLiteral("https://example.com/cursors")));
            if (button == 2) EXPECT_TRUE(QTest::qWaitFor([&] { return !done.isVisible(); }, orvtest::kEventWaitMs));
        }
    }
}

// Finish hands the folder to the desktop and the wizard ends only when the desktop has answered:
// an opener that takes its time is heard (not killed by the end of the program), and one that
// cannot show the folder is said before the end.
TEST_F(Wizard, FinishWaitsForTheDesktopsAnswer) {
    const struct {
        int code;
        bool said;
    } cases[] = {{0, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Load(kLangEnglish, {"Set"}, Cursors(1));
        SetCopyPauses(false);
        const QString desktop = QString::fromStdString((m_dir / ("slow" + std::to_string(c.code))).string());
        const QString record = desktop + "/answered";
        QDir().mkpath(desktop);
        {
            QFile opener(desktop + "/xdg-open");
            ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
            opener.write(QStringLiteral("#!/bin/sh\n/bin/sleep 1\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                             .arg(record)
                             .arg(c.code)
                             .toLocal8Bit());
            opener.close();
            opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        orvtest::PathOnly path(desktop);
        QString warning;
        const auto answer = ReadAndCloseWarnings(warning);
        bool answeredAtTheEnd = false;
        QString warningAtTheEnd;
        SetDialogRunner([&](CWizardDialog& dialog) -> int {
            if (dialog.DialogName() == "COPYPROGRESS") return dialog.exec();
            if (dialog.DialogName() != "INSTALLDONE") return kResultNext;
            QTimer::singleShot(0, &dialog, [&dialog] { QTest::mouseClick(Item<QPushButton>(dialog, 2), Qt::LeftButton); });
            return dialog.exec();
        });
        CMainWindowSteps steps;
        bool finished = false;
        QObject::connect(&steps, &CMainWindowSteps::finished, [&] {
            finished = true;
            answeredAtTheEnd = QFileInfo::exists(record);
            warningAtTheEnd = warning;
        });
        steps.PostCommand(ID_START);
        ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished; }, orvtest::kEventWaitMs));
        EXPECT_TRUE(answeredAtTheEnd) << "the opener was heard before the wizard ended";
        QFile shown(record);
        ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLocal8Bit(shown.readAll()), Installer().destination);
        if (c.said)
            EXPECT_EQ(warningAtTheEnd, QStringLiteral("The folder could not be shown: no program of this desktop opened "
                                                      "it.\nThe folder is \"%1\".")
                                           .arg(QDir::toNativeSeparators(Installer().destination)));
        else EXPECT_TRUE(warningAtTheEnd.isEmpty()) << warningAtTheEnd.toStdString();
        SetDialogRunner({});
    }
}

// The destination turns read-only while the cursors are copied: what was written cannot be taken
// back, and the user is told which files stay - in a box when the copy was stopped, on the error
// page when a file then failed.
TEST_F(Wizard, FilesThatCannotBeTakenBackAreNamed) {
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "Cancel" : "a file fails");
        testdisk::SmallDisk disk(m_dir / (stopped ? "disk1" : "disk2"), 1024);
        if (!disk.mounted) GTEST_SKIP() << "mounting needs root";
        Load(kLangEnglish, {"Set"}, Cursors(5));
        Installer().destination = QString::fromStdString((m_dir / (stopped ? "disk1" : "disk2") / "dest").string());
        SetCopyPauses(false);
        QString warning;
        const auto answer = ReadAndCloseWarnings(warning);
        int result = -1;
        {
            CCopyProgressDialog copy;
            QObject::connect(Item<QProgressBar>(copy, 10016), &QProgressBar::valueChanged, [&](int v) {
                if (v != 40) return;
                ASSERT_TRUE(disk.ReadOnly());
                if (stopped) Item<QPushButton>(copy, 2)->click();
            });
            result = copy.exec();
        }
        const QString dest = Installer().destination;
        const QString kept = QStringLiteral("These files were written and could not be taken back; they stay in the "
                                            "folder \"%1\":\nC0.cur: %2\nC1.cur: %2")
                                 .arg(dest, QString::fromLocal8Bit(std::strerror(EROFS)));
        EXPECT_TRUE(QFileInfo::exists(dest + "/C0.cur"));
        EXPECT_TRUE(QFileInfo::exists(dest + "/C1.cur"));
        if (stopped) {
            EXPECT_EQ(result, kResultCancel);
            EXPECT_EQ(warning, kept);
        } else {
            EXPECT_EQ(result, kResultBack);
            EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
            CInstallErrorDialog page;
            QLabel* detail = Item<QLabel>(page, kInstallErrorDetailId);
            ASSERT_NE(detail, nullptr);
            EXPECT_TRUE(detail->text().startsWith(QStringLiteral("\"%1/C2.cur\": ").arg(dest))) << detail->text().toStdString();
            EXPECT_TRUE(detail->text().endsWith(QStringLiteral("\n\n") + kept)) << detail->text().toStdString();
        }
    }
}

// The whole wizard through its step machine, the user answering each page.
// A signal (a logout, kill) while the cursors are copied: the copy stops as its Cancel does and
// takes back what it wrote, and the installer ends instead of leaving part of the set behind.
TEST_F(Wizard, SignalDuringTheCopyTakesBackWhatItWroteAndEnds) {
    Load(kLangEnglish, {"Set"}, Cursors(100));
    SetCopyPauses(false);
    std::vector<QString> pages;
    bool signalled = false;
    SetDialogRunner([&](CWizardDialog& dialog) -> int {
        pages.push_back(dialog.DialogName());
        if (dialog.DialogName() != "COPYPROGRESS") return kResultNext;
        QObject::connect(Item<QProgressBar>(dialog, 10016), &QProgressBar::valueChanged, [&signalled](int v) {
            if (v < 10 || signalled) return;
            signalled = true;
            ::kill(::getpid(), SIGTERM);
        });
        return dialog.exec();
    });
    ASSERT_NO_FATAL_FAILURE(RunStepsToTheEnd());
    EXPECT_TRUE(signalled);
    EXPECT_EQ(pages, (std::vector<QString>{"MAINDLG", "CHOOSEFOLDER", "COPYPROGRESS"}));
    EXPECT_FALSE(fs::exists(m_dir / "dest"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The page shows 99% for a second after the last file: a Cancel, an Esc or a signal then still
// takes everything back as one between two files does, and the success page never follows.
TEST_F(Wizard, CancelAfterTheLastFileStillTakesEverythingBack) {
    enum class Way { cancelButton, escape, signal };
    for (const Way way : {Way::cancelButton, Way::escape, Way::signal}) {
        SCOPED_TRACE(way == Way::cancelButton ? "Cancel" : way == Way::escape ? "Esc" : "SIGTERM");
        Load(kLangEnglish, {"Set"}, Cursors(2));
        Installer().destination = QString::fromStdString((m_dir / "new/dest").string());
        SetCopyPauses(true);  // the real second at 99%
        std::vector<QString> pages;
        bool acted = false;
        SetDialogRunner([&](CWizardDialog& dialog) -> int {
            pages.push_back(dialog.DialogName());
            if (dialog.DialogName() == "INSTALLDONE") return kResultCancel;
            if (dialog.DialogName() != "COPYPROGRESS") return kResultNext;
            QObject::connect(Item<QProgressBar>(dialog, 10016), &QProgressBar::valueChanged, &dialog, [&, way](int v) {
                if (v != 99) return;
                // From the event loop, as the user's key or click comes.
                QTimer::singleShot(0, &dialog, [&, way] {
                    acted = true;
                    if (way == Way::cancelButton) QTest::mouseClick(Item<QPushButton>(dialog, 2), Qt::LeftButton);
                    else if (way == Way::escape)
                        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Escape);
                    else ::kill(::getpid(), SIGTERM);
                });
            });
            return dialog.exec();
        });
        ASSERT_NO_FATAL_FAILURE(RunStepsToTheEnd());
        EXPECT_TRUE(acted);
        EXPECT_EQ(pages, (std::vector<QString>{"MAINDLG", "CHOOSEFOLDER", "COPYPROGRESS"}));
        EXPECT_FALSE(fs::exists(m_dir / "new")) << "the files and folders the run made";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(Wizard, WholeRunInstallsIntoTheChosenFolder) {
    UrlCatcher catcher;
    Load(kLangGerman, {"Neon", "", "", "", "", "Info", "#ifgerman\nLizenz\n#endif\n"}, Cursors(2));
    SetCopyPauses(false);
    const fs::path chosen = m_dir / "Gew\u00e4hlt";
    std::vector<QString> pages;
    bool backedOnce = false;
    SetDialogRunner([&](CWizardDialog& dialog) -> int {
        pages.push_back(dialog.DialogName());
        const QString name = dialog.DialogName();
        if (name == "MAINDLG_GE") return kResultNext;
        if (name == "INFORMATION_GE") return kResultNext;
        if (name == "AGREEMENT_GE") {
            if (!Installer().accepted) Item<QCheckBox>(dialog, 10012)->click();
            return kResultNext;
        }
        if (name == "CHOOSEFOLDER_GE") {
            if (!backedOnce) {
                backedOnce = true;
                return kResultBack;
            }
            Item<QLineEdit>(dialog, 10014)->setText(QString::fromStdString(chosen.string()));
            Item<QPushButton>(dialog, 1)->click();
            return dialog.result();
        }
        if (name == "COPYPROGRESS_GE") return dialog.exec();
        return kResultCancel;  // INSTALLDONE: Finish
    });
    CMainWindowSteps steps;
    bool finished = false;
    QObject::connect(&steps, &CMainWindowSteps::finished, [&finished] { finished = true; });
    steps.PostCommand(ID_START);
    ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished; }, orvtest::kEventWaitMs));
    EXPECT_EQ(pages, (std::vector<QString>{"MAINDLG_GE", "INFORMATION_GE", "AGREEMENT_GE", "CHOOSEFOLDER_GE",
                                           "AGREEMENT_GE", "CHOOSEFOLDER_GE", "COPYPROGRESS_GE", "INSTALLDONE_GE"}));
    EXPECT_TRUE(fs::exists(chosen / "C0.cur"));
    EXPECT_TRUE(fs::exists(chosen / "C1.cur"));
}

// A package whose information and licence texts are each one line of 3 MB (a package changed by
// hand): both pages come up with their whole text, drawn, and answer Next and Esc.
TEST_F(Wizard, OneLineOfMegabytesShowsWholeAndAnswers) {
    std::string words;
    while (words.size() < 3'000'000) words += "terms and conditions ";
    const std::string unbroken(3'000'000, 'x');
    Load(kLangEnglish, {"Set", "", "", "", "", words, unbroken}, Cursors(1));
    std::vector<QString> pages;
    std::map<QString, QString> shown;
    std::map<QString, bool> drawn;
    SetDialogRunner([&](CWizardDialog& dialog) -> int {
        const QString name = dialog.DialogName();
        pages.push_back(name);
        if (name == "MAINDLG") return kResultNext;
        if (name != "INFORMATION" && name != "AGREEMENT") return kResultCancel;
        // Once the page is up, as the user sees it.
        QTimer::singleShot(0, &dialog, [&, name] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            auto* text = Item<QPlainTextEdit>(dialog, 10010);
            shown[name] = text->toPlainText().remove(QLatin1Char('\n'));
            const QImage seen = text->viewport()->grab().toImage();
            bool ink = false;
            for (int y = 0; y < seen.height() && !ink; ++y)
                for (int x = 0; x < seen.width() && !ink; ++x) ink = qGray(seen.pixel(x, y)) < 128;
            drawn[name] = ink;
            if (name == "INFORMATION") QTest::mouseClick(Item<QPushButton>(dialog, 1), Qt::LeftButton);
            else QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Escape);
        });
        return dialog.exec();
    });
    ASSERT_NO_FATAL_FAILURE(RunStepsToTheEnd());
    EXPECT_EQ(pages, (std::vector<QString>{"MAINDLG", "INFORMATION", "AGREEMENT"}));
    EXPECT_TRUE(shown["INFORMATION"] == QString::fromStdString(words)) << "the whole information text";
    EXPECT_TRUE(shown["AGREEMENT"] == QString::fromStdString(unbroken)) << "the whole licence text";
    EXPECT_TRUE(drawn["INFORMATION"]);
    EXPECT_TRUE(drawn["AGREEMENT"]);
}

#include "WizardTest.moc"
