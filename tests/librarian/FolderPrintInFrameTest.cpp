// Print of a librarian folder in the program's frame, with a cursor window active, as a user
// does it: a click in the item list or the tree, Ctrl+P, the print options answered; then the
// print dialog of every print, where the focus is, and the PDF written.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "bars/StatusLayouts.h"
#include "browse/ui/ExplorerView.h"
#include "common/EventWait.h"
#include "common/TestSupport.h"
#include "devices/PrintOptionsDialogs.h"
#include "editor/CursorEditorKinds.h"
#include "librarian/LibrarianTestSupport.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "settings/AppTexts.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

// How the print options are answered.
enum class Answer { Escape, Cancel, Ok };

struct FolderPrint : ::testing::Test {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = nullptr;
    QString folder;
    int optionsShown = 0;

    void SetUp() override {
        RegisterCursorEditorKinds();
        RegisterExplorerKind();
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 780, 580));
        ASSERT_TRUE(bar);
        folder = g_strLibrarianRoot + "Mine";
        ASSERT_TRUE(QDir().mkpath(folder + "/Sub"));
        for (const char* name : {"a.cur", "b.cur", "c.cur"})
            ASSERT_TRUE(libtest::WriteCursorFile(folder + '/' + name));
        const QString outside = apptest::Q(box.dir / "outside");
        ASSERT_TRUE(QDir().mkpath(outside));
        ASSERT_TRUE(libtest::WriteCursorFile(outside + "/pointer.cur"));
        ASSERT_TRUE(box.app->OpenDocumentFile(outside + "/pointer.cur"));
        ASSERT_TRUE(box.Frame().MdiArea()->activeSubWindow());
        libtest::ShowPathInFrame(box, *bar, folder);
        bar->FileList()->SetViewMode(2);  // small rows: every item in sight
        QCoreApplication::processEvents();
        Activate();
    }
    void TearDown() override {
        SetModalDialogHook({});
        box.Stop();
        RegisterLibrarianBar({});
    }
    void Activate() {
        // The window system gives the activation back to the frame after a dialog.
        box.Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    }
    QAbstractItemView* Items() const { return bar->FileList()->CurrentView(); }
    // A click on an empty spot of the list first: a click on an item already selected would
    // start its rename.
    void ClickItem(const char* name) {
        QTest::mouseClick(Items()->viewport(), Qt::LeftButton, {}, Items()->viewport()->rect().bottomRight() - QPoint(4, 4));
        const int row = bar->FileList()->FindRowByName(name);
        ASSERT_GE(row, 0) << name;
        const QPoint at = Items()->visualRect(bar->FileList()->Model()->index(row, 0)).center();
        QTest::mouseClick(Items()->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        ASSERT_EQ(bar->FileList()->SelectedRows(), std::vector<int>{row});
    }
    // The folder is clicked in the tree while its sub-folder is shown (a click on the shown
    // folder would start its rename); the list fills with it.
    void ClickFolderInTree() {
        libtest::ShowPathInFrame(box, *bar, folder + "/Sub");
        CLibTreeCtrl* tree = bar->Tree();
        QTreeWidgetItem* item = tree->SelectedItem() ? tree->SelectedItem()->parent() : nullptr;
        ASSERT_TRUE(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        ASSERT_EQ(tree->GetSelectedPath(), folder);
        bar->m_reload.RequestNow();
        bar->IdleStep();
        QCoreApplication::processEvents();
        ASSERT_GE(bar->FileList()->FindRowByName("c.cur"), 0);
    }
    // Ctrl+P typed where the focus is; the print options answered as `answer` says.
    void CtrlP(Answer answer) {
        SetModalDialogHook([this, answer](CVtDialog& d) {
            if (!dynamic_cast<CDialPrintOptionsList*>(&d)) {
                ADD_FAILURE() << "another dialog came: " << d.windowTitle().toStdString();
                static_cast<QDialog&>(d).reject();
                return;
            }
            ++optionsShown;
            QApplication::setActiveWindow(&d);
            if (answer == Answer::Escape) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus && d.isAncestorOf(focus) ? focus : &d, Qt::Key_Escape);
            } else {
                QWidget* button = d.GetDlgItem(answer == Answer::Ok ? IDOK : IDCANCEL);
                ASSERT_TRUE(button);
                QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        Activate();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, Qt::Key_P, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    int WithPrintDialogs(const std::function<void()>& run, const std::function<void(QPrintDialog*)>& answer) {
        return libtest::WithPrintDialogs(box, run, answer);
    }
};

}  // namespace

// Esc, Cancel and OK in the print options opened from the item list or from the tree: the item
// list has the focus afterwards, the status bar is the librarian's, and Ctrl+A selects the
// folder's files, never the cursor window's picture.
TEST_F(FolderPrint, TheItemListHasTheFocusAfterThePrintOptions) {
    struct Case {
        bool fromTree;
        Answer answer;
    } const cases[] = {{false, Answer::Escape}, {false, Answer::Cancel}, {true, Answer::Escape},
                       {true, Answer::Cancel},  {false, Answer::Ok},     {true, Answer::Ok}};
    QMdiSubWindow* cursorWindow = box.Frame().MdiArea()->activeSubWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fromTree ? "tree " : "list ") << static_cast<int>(c.answer));
        if (c.fromTree) ClickFolderInTree();
        else ClickItem("b.cur");
        // The print dialog that follows OK is cancelled: nothing prints.
        WithPrintDialogs([&] { CtrlP(c.answer); }, [](QPrintDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        Activate();
        EXPECT_EQ(QApplication::focusWidget(), Items())
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        EXPECT_EQ(box.Frame().MdiArea()->activeSubWindow(), cursorWindow);
        box.Frame().OnTimer();
        const int layout = box.Frame().StatusLayout();
        EXPECT_TRUE(layout == kStatusLibrarian || layout == kStatusLibrarianPreview) << layout;

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::processEvents();
        std::vector<std::string> selected;
        for (int row : bar->FileList()->SelectedRows())
            selected.push_back(bar->FileList()->Model()->Element(row)->m_strName);
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, (std::vector<std::string>{"a.cur", "b.cur", "c.cur"}));
    }
    EXPECT_EQ(optionsShown, 6);
}

// With File > Printer Settings on "Print to File (PDF)", the folder print asks for the file in
// the print dialog: a name in a folder that does not exist is refused with the reason, the next
// name gets the sheet.
TEST_F(FolderPrint, APrintToAFileAsksForTheFileAndSaysWhyANameIsRefused) {
    // File > Printer Settings: the PDF file.
    bool chosen = false;
    libtest::PollWhile([&] { ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57606)); },
                       [&] {
                           auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                           if (!dialog) return false;
                           QApplication::setActiveWindow(dialog);
                           for (QComboBox* name : dialog->findChildren<QComboBox*>()) {
                               const int pdf = name->findText(QStringLiteral("Print to File (PDF)"));
                               if (pdf >= 0) {
                                   name->setCurrentIndex(pdf);
                                   chosen = true;
                               }
                           }
                           dialog->accept();
                           return true;
                       });
    ASSERT_TRUE(chosen);

    const QString refused = apptest::Q(box.dir / "missing" / "sheet.pdf");
    const QString pdf = apptest::Q(box.dir / "sheet.pdf");
    QStringList told;
    const int dialogs = WithPrintDialogs(
        [&] {
            ClickItem("a.cur");
            CtrlP(Answer::Ok);
        },
        [&](QPrintDialog* dialog) {
            QLineEdit* name = libtest::PrintDialogFileName(dialog);
            QPushButton* print = libtest::PrintDialogPrintButton(dialog);
            if (!name || !print) {
                ADD_FAILURE() << "no file name or Print button in the print dialog";
                dialog->reject();
                return;
            }
            for (const QString& file : {refused, pdf}) {
                name->setFocus();
                name->selectAll();
                QTest::keyClicks(name, file);
                // The reason comes in a message box over the print dialog.
                QTimer::singleShot(50, [&told] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        told << box->text();
                        box->accept();
                    }
                });
                QTest::mouseClick(print, Qt::LeftButton);
                if (!dialog->isVisible()) break;
            }
        });
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
    EXPECT_TRUE(told.front().contains(refused)) << told.front().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pdf).size() > 0; }, orvtest::kEventWaitMs));
    EXPECT_EQ(orvtest::PdfPageCount(orv::QStringToPath(pdf)), 1);
    EXPECT_FALSE(QFileInfo::exists(refused));
    Activate();
    EXPECT_EQ(QApplication::focusWidget(), Items());
}

// Only Parent Folder selected, "Print Selected Items", OK: "No item to print." in its own box,
// and once it is closed the item list has the keys and the status bar, not the cursor window.
TEST_F(FolderPrint, TheItemListHasTheFocusAfterNothingToPrint) {
    QMdiSubWindow* cursorWindow = box.Frame().MdiArea()->activeSubWindow();
    ClickItem(orv::LoadString(55168).c_str());
    SetModalDialogHook([this](CVtDialog& d) {
        ASSERT_TRUE(dynamic_cast<CDialPrintOptionsList*>(&d)) << d.windowTitle().toStdString();
        ++optionsShown;
        QApplication::setActiveWindow(&d);
        QTest::mouseClick(d.GetDlgItem(5578), Qt::LeftButton);
        QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
    });
    // The message in a window of its own, closed with its button.
    SetMessageBoxHook({});
    QStringList told;
    libtest::PollWhile(
        [&] {
            Activate();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        },
        [&] {
            auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!message || !message->isVisible()) return false;
            told << message->text();
            QApplication::setActiveWindow(message);
            QTest::mouseClick(message->buttons().front(), Qt::LeftButton);
            return true;
        });
    EXPECT_EQ(optionsShown, 1);
    EXPECT_EQ(told, QStringList{AppText(55618)});
    // The frame is active again by itself, the keys with the item list.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &box.Frame(); }, 500));
    EXPECT_EQ(QApplication::focusWidget(), Items())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    EXPECT_EQ(box.Frame().MdiArea()->activeSubWindow(), cursorWindow);
    box.Frame().OnTimer();
    const int layout = box.Frame().StatusLayout();
    EXPECT_TRUE(layout == kStatusLibrarian || layout == kStatusLibrarianPreview) << layout;
}
