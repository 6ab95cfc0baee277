// Prints that fail while they write, from every window that prints, as a user prints: File >
// Print... in the menu bar (Ctrl+P in the librarian's list), the print options accepted, the print dialog's file typed and Print
// pressed. The disk fills up under the print (the process may write only a few hundred bytes
// into a file); the user is told why and no unfinished PDF stays. The same prints with room on
// the disk write whole files and say nothing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>

#include <sys/resource.h>

#include <csignal>
#include <functional>

#include "browse/ui/ExplorerView.h"
#include "common/EventWait.h"
#include "common/TestSupport.h"
#include "devices/PrintJob.h"
#include "devices/PrintOptionsDialogs.h"
#include "editor/CursorEditorKinds.h"
#include "librarian/LibrarianTestSupport.h"
#include "library/ui/LibraryPrompts.h"
#include "platform/QtConvert.h"
#include "settings/AppTexts.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

// While it lives, files of this process cannot grow beyond `bytes` (a write past it fails as on a
// full disk, instead of stopping the process).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() { Lift(); }
    void Lift() {
        if (m_set) setrlimit(RLIMIT_FSIZE, &m_old);
        m_set = false;
        if (m_oldSignal != SIG_ERR) std::signal(SIGXFSZ, m_oldSignal);
        m_oldSignal = SIG_ERR;
    }
    bool Set() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
    void (*m_oldSignal)(int) = SIG_ERR;
};

struct PrintFailure : ::testing::Test {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = nullptr;
    QString folder;   // a folder of the librarian
    QString outside;  // documents outside it
    QStringList optionsShown;

    void SetUp() override {
        RegisterCursorEditorKinds();
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 780, 580));
        ASSERT_TRUE(bar);
        // The library windows ask with the program's own dialogs.
        SetLibraryPrompts(nullptr);
        folder = g_strLibrarianRoot + "Mine";
        outside = apptest::Q(box.dir / "outside");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(outside + "/pictures"));
        for (const char* name : {"a.cur", "b.cur"}) ASSERT_TRUE(libtest::WriteCursorFile(folder + '/' + name));
        ASSERT_TRUE(libtest::WriteCursorFile(outside + "/pointer.cur"));
        ASSERT_TRUE(libtest::WriteCursorFile(outside + "/pictures/c.cur"));
        orvtest::WriteAll(orv::QStringToPath(outside + "/picture.png"),
                          cursortest::EncodePng(40, 30, cursortest::PatternRgba(40, 30)));
        orvtest::WriteAll(orv::QStringToPath(outside + "/pictures/d.png"),
                          cursortest::EncodePng(20, 20, cursortest::PatternRgba(20, 20)));
        ASSERT_TRUE(libuitest::WriteLibrary(outside + "/cursors.cul", libuitest::Named({"one", "two"})));
        // Every print options dialog is accepted as it comes.
        SetModalDialogHook([this](CVtDialog& d) {
            if (!dynamic_cast<CPrintOptionsDialog*>(&d)) {
                ADD_FAILURE() << "another dialog came: " << d.windowTitle().toStdString();
                static_cast<QDialog&>(d).reject();
                return;
            }
            optionsShown << d.metaObject()->className();
            QApplication::setActiveWindow(&d);
            QWidget* ok = d.GetDlgItem(IDOK);
            ASSERT_TRUE(ok);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
    }
    void TearDown() override {
        SetModalDialogHook({});
        box.Stop();
        RegisterLibrarianBar({});
    }
    void Activate() {
        box.Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    }
    // Print... of the active window's File menu, chosen in the menu bar.
    void FilePrint() {
        Activate();
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 32913))
            << (QApplication::activePopupWidget() ? "another pop-up" : "no pop-up");
        QCoreApplication::processEvents();
    }
    // Ctrl+P typed where the focus is.
    void CtrlP() {
        Activate();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, Qt::Key_P, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    // Runs `run` while each print dialog that comes up prints to `pdf` (with the file size
    // limited to `limit` bytes from the press of Print on, when not 0), with the frame's heartbeat
    // going until the windows are those of before; the number of print dialogs.
    int PrintTo(const std::function<void()>& run, const QString& pdf, rlim_t limit) {
        std::unique_ptr<FileSizeLimit> limited;
        const int shown = libtest::WithPrintDialogs(box, run, [&](QPrintDialog* dialog) {
            for (QComboBox* printers : dialog->findChildren<QComboBox*>())
                if (const int row = printers->findText(QStringLiteral("Print to File (PDF)")); row >= 0)
                    printers->setCurrentIndex(row);
            QLineEdit* name = libtest::PrintDialogFileName(dialog);
            QPushButton* print = libtest::PrintDialogPrintButton(dialog);
            if (!name || !print) {
                ADD_FAILURE() << "no file name or Print button in the print dialog";
                dialog->reject();
                return;
            }
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, pdf);
            if (limit) {
                limited = std::make_unique<FileSizeLimit>(limit);
                ASSERT_TRUE(limited->Set());
            }
            QTest::mouseClick(print, Qt::LeftButton);
        });
        limited.reset();
        return shown;
    }
};

}  // namespace

// A cursor, an image, a library, a File Browser sheet and a librarian folder printed to a PDF:
// with the disk full under the print the user hears which file and why and the unfinished file is
// gone; with room the file is a whole PDF and nothing is said.
TEST_F(PrintFailure, EveryPrintThatFailsWhileItWritesSaysWhyAndLeavesNoHalfFile) {
    struct Case {
        const char* name;
        const char* options;
        std::function<void()> open;  // the window the user prints from, with the focus in it
        bool ctrlP = false;          // else File > Print... in the menu bar
    };
    const Case cases[] = {
        {"cursor", "CDialPrintOptionsCursor", [&] { ASSERT_TRUE(box.app->OpenDocumentFile(outside + "/pointer.cur")); }},
        {"image", "CDialPrintOptionsImage", [&] { ASSERT_TRUE(box.app->OpenDocumentFile(outside + "/picture.png")); }},
        {"library", "CDialPrintOptionsLibrary", [&] { ASSERT_TRUE(box.app->OpenDocumentFile(outside + "/cursors.cul")); }},
        {"file browser", "CDialPrintOptionsList",
         [&] {
             CDocument* doc = box.app->OpenDocumentFile(outside + "/pictures");
             ASSERT_TRUE(doc);
             auto* view = dynamic_cast<CExplorerView*>(doc->GetFirstView());
             ASSERT_TRUE(view);
             // The list fills on the heartbeat.
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] {
                     box.Frame().OnTimer();
                     return view->List()->Model()->rowCount() > 0;
                 },
                 orvtest::kEventWaitMs));
         }},
        {"librarian folder", "CDialPrintOptionsList",
         [&] {
             libtest::ShowPathInFrame(box, *bar, folder);
             bar->FileList()->SetViewMode(2);
             QCoreApplication::processEvents();
             QAbstractItemView* items = bar->FileList()->CurrentView();
             const int row = bar->FileList()->FindRowByName("a.cur");
             ASSERT_GE(row, 0);
             QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                               items->visualRect(bar->FileList()->Model()->index(row, 0)).center());
             ASSERT_EQ(QApplication::focusWidget(), items);
         },
         true},
    };
    const QString failed = AppText(62871).section(QLatin1Char('"'), 0, 0);
    for (const Case& c : cases) {
        for (const bool full : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (full ? ", disk full" : ", room"));
            const QString pdf = apptest::Q(box.dir / (QString::fromLatin1(c.name).replace(' ', '-') +
                                                      (full ? "-full.pdf" : "-room.pdf")).toStdString());
            optionsShown.clear();
            box.prompts.messages.clear();
            c.open();
            Activate();
            const int dialogs = PrintTo([&] { c.ctrlP ? CtrlP() : FilePrint(); }, pdf, full ? 512 : 0);
            EXPECT_EQ(dialogs, 1);
            EXPECT_EQ(optionsShown, QStringList{c.options});
            if (full) {
                ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join('|').toStdString();
                const QString told = box.prompts.messages.front();
                EXPECT_TRUE(told.startsWith(failed)) << told.toStdString();
                EXPECT_TRUE(told.contains(pdf)) << told.toStdString();
                EXPECT_TRUE(told.contains(AppText(62875))) << told.toStdString();
                EXPECT_FALSE(QFileInfo::exists(pdf)) << "the unfinished file stays";
            } else {
                EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
                EXPECT_TRUE(IsPdfFileWhole(pdf));
                EXPECT_GE(orvtest::PdfPageCount(orv::QStringToPath(pdf)), 1);
            }
        }
    }
}
