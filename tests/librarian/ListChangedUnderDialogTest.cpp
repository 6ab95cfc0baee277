// The librarian's item commands whose dialog is open while the folder changes on disk: a file
// removed, renamed or added meanwhile (the folder watch follows it in the list) and then the
// dialog answered. Each command acts on what is still there and says what is gone.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "browse/ExplorerElement.h"
#include "browse/ui/ExplorerView.h"
#include "common/EventWait.h"
#include "devices/PrintOptionsDialogs.h"
#include "librarian/ChangeIconDialogs.h"
#include "librarian/ItemPropertySheet.h"
#include "librarian/ItemListFixture.h"
#include "librarian/LibrarianTestSupport.h"
#include "librarian/dialogs/RenameFilesDialog.h"
#include "librarian/dialogs/TrashDialogs.h"
#include "platform/CommandRouter.h"
#include "platform/QtConvert.h"
#include "settings/AppSettings.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

std::string DescriptionOf(const QString& item) {
    if (!QFileInfo::exists(orv::ToQString(GetItemInfoFileName(orv::ToStdString(item))))) return "(no texts)";
    CExplorerElement e;
    SetElementPath(e, orv::ToStdString(item));
    return e.ReadInfoFile() ? e.m_strDescription : std::string("(unreadable)");
}

using ListUnderDialog = libtest::ItemListFixture;
using libtest::GoneText;
using libtest::WritePng;

// The item sheet: its file removed or renamed while it is open, a description typed, OK. Nothing
// is written for the file that went, the others get the text, and the message names what went.
TEST_F(ListUnderDialog, ItemSheetWritesOnlyWhatIsStillThere) {
    struct Case {
        const char* folder;
        std::vector<const char*> selected;
        const char* gone;
        const char* renamedTo;  // null: removed
        bool folderInPlace = false;  // a folder of its name made where the file was
    } const cases[] = {
        {"One", {"a.cur"}, "a.cur", nullptr},
        {"OneRenamed", {"a.cur"}, "a.cur", "moved.cur"},
        {"Two", {"a.cur", "b.cur"}, "b.cur", nullptr},
        {"OneBecameFolder", {"a.cur"}, "a.cur", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        box.prompts.messages.clear();
        ShowFolder(c.folder, {"a.cur", "b.cur", "c.cur"});
        if (c.selected.size() == 1) Select({c.selected[0]});
        else Select({c.selected[0], c.selected[1]});
        bool answered = false;
        libtest::PollWhile([&] { Type(Qt::Key_Return, Qt::AltModifier); },
                           [&] {
                               auto* sheet = qobject_cast<CItemPropertySheet*>(QApplication::activeModalWidget());
                               if (!sheet || !sheet->isVisible()) return false;
                               if (c.renamedTo) {
                                   EXPECT_TRUE(QFile::rename(folder + '/' + c.gone, folder + '/' + c.renamedTo));
                                   EXPECT_TRUE(ListFollows(c.gone, false));
                               } else if (c.folderInPlace) {
                                   EXPECT_TRUE(QFile::remove(folder + '/' + c.gone));
                                   EXPECT_TRUE(QDir().mkdir(folder + '/' + c.gone));
                                   // The heartbeats under the sheet: the list's row becomes the folder,
                                   // and the tree learns of it, before the user answers.
                                   int beatsSince = 0;
                                   EXPECT_TRUE(QTest::qWaitFor(
                                       [&] {
                                           box.Frame().OnTimer();
                                           const CExplorerElement* e =
                                               bar->FileList()->Model()->Element(bar->FileList()->FindRowByName(c.gone));
                                           if (e && e->IsFolder()) ++beatsSince;
                                           return beatsSince > 20;
                                       },
                                       orvtest::kEventWaitMs));
                               } else {
                                   Remove(c.gone);
                               }
                               sheet->SetActivePage(2);
                               QWidget* description = sheet->m_pageCommentaire.GetDlgItem(5167);
                               EXPECT_TRUE(description);
                               if (description) {
                                   description->setFocus();
                                   QTest::keyClicks(description, QStringLiteral("zz"));
                               }
                               QTest::mouseClick(sheet->GetDlgItem(IDOK), Qt::LeftButton);
                               answered = true;
                               return true;
                           });
        ASSERT_TRUE(answered);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, orvtest::kEventWaitMs));
        EXPECT_TRUE(Told().contains(GoneText(c.gone))) << Told().toStdString();
        EXPECT_NE(DescriptionOf(folder + '/' + c.gone), "zz");
        if (c.renamedTo) EXPECT_NE(DescriptionOf(folder + '/' + c.renamedTo), "zz");
        for (const char* name : c.selected)
            if (std::string(name) != c.gone) EXPECT_EQ(DescriptionOf(folder + '/' + name), "zz") << name;
        EXPECT_NE(DescriptionOf(folder + "/c.cur"), "zz");
        if (c.folderInPlace) {
            // The folder that took the file's place is listed, with no later change to bring it.
            EXPECT_TRUE(ListFollows(c.gone, true)) << "no row of the folder in the file's place";
            const CExplorerElement* e = bar->FileList()->Model()->Element(bar->FileList()->FindRowByName(c.gone));
            EXPECT_TRUE(e && e->IsFolder());
        }
    }
}

// Rename Several Files (F6 on two files): one removed while the name is typed, OK. The other
// takes the new name, the message says which file went, and the list no longer shows it.
TEST_F(ListUnderDialog, RenameSeveralRenamesWhatIsStillThere) {
    ShowFolder("Series", {"x1.cur", "x2.cur"});
    Select({"x1.cur", "x2.cur"});
    int shown = 0;
    onDialog = [&](CVtDialog& d) {
        ASSERT_TRUE(dynamic_cast<CDialRenameFiles*>(&d)) << d.windowTitle().toStdString();
        ++shown;
        Remove("x2.cur");
        AnswerSeriesName(d, QStringLiteral("Zed"));
    };
    Type(Qt::Key_F6);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Files(QStringLiteral("*.cur")).size(), 1);
    EXPECT_TRUE(Files(QStringLiteral("*.cur")).value(0).startsWith("Zed")) << Files("*").join(' ').toStdString();
    EXPECT_TRUE(Told().contains(GoneText("x2.cur"))) << Told().toStdString();
    EXPECT_FALSE(Told().contains("Unknown error")) << Told().toStdString();
    EXPECT_EQ(bar->FileList()->FindRowByName("x2.cur"), -1);
    EXPECT_GE(bar->FileList()->FindRowByName(Files(QStringLiteral("*.cur")).value(0).toStdString()), 0);
}

// The in-place rename (F6 on one file) of a file removed while its new name is typed.
TEST_F(ListUnderDialog, InPlaceRenameOfAFileThatWentSaysSo) {
    ShowFolder("Inline", {"y.cur"});
    Select({"y.cur"});
    Type(Qt::Key_F6);
    QLineEdit* editor = nullptr;
    for (QLineEdit* edit : Items()->findChildren<QLineEdit*>())
        if (edit->isVisible()) editor = edit;
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QFile::remove(folder + "/y.cur"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("zz.cur"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The message comes once the name's commit is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Told().contains(GoneText("y.cur")); }, orvtest::kEventWaitMs));
    EXPECT_TRUE(Told().contains(GoneText("y.cur"))) << Told().toStdString();
    EXPECT_FALSE(Told().contains("Unknown error")) << Told().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "/zz.cur"));
}

// Deleted Items: Restore and Delete of an entry removed while their question is open, Yes. Each
// says the item is no longer there (by its former name) instead of a failure without a cause.
// An entry whose place a folder took is gone too: that folder is neither restored nor deleted.
TEST_F(ListUnderDialog, DeletedItemsCommandsSayTheEntryIsGone) {
    for (const bool folderInPlace : {false, true})
    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restore" : "delete");
        SCOPED_TRACE(folderInPlace ? "a folder in its place" : "removed");
        box.prompts.messages.clear();
        const char* name = restore ? "r.cur" : "d.cur";
        ShowFolder(QString(restore ? "Restore" : "Delete") + (folderInPlace ? "Folder" : ""), {name});
        Select({name});
        onDialog = {};
        Type(Qt::Key_Delete);  // into Deleted Items, no question
        ASSERT_FALSE(QFileInfo::exists(folder + '/' + name));
        bar->Tree()->setCurrentItem(bar->Tree()->TrashItem());
        bar->m_reload.RequestNow();
        box.Frame().OnTimer();
        const QString trash = bar->Tree()->GetItemPath(bar->Tree()->TrashItem());
        const QStringList entries = QDir(trash).entryList({QStringLiteral("*.del")}, QDir::Files);
        ASSERT_EQ(entries.size(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->FileList()->FindRowByName(entries.front().toStdString()) >= 0; },
                                    orvtest::kEventWaitMs));
        Select({qPrintable(entries.front())});
        int asked = 0;
        onDialog = [&](CVtDialog& d) {
            ASSERT_TRUE(restore ? dynamic_cast<CDialRestoreDeleted*>(&d) != nullptr : dynamic_cast<CDialDeleteItems*>(&d) != nullptr)
                << d.windowTitle().toStdString();
            ++asked;
            folder = trash;
            if (folderInPlace) {
                ASSERT_TRUE(QFile::remove(trash + '/' + entries.front()));
                ASSERT_TRUE(QDir().mkpath(trash + '/' + entries.front() + "/inside"));
            } else {
                Remove(qPrintable(entries.front()));
            }
            QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        };
        Type(restore ? Qt::Key_Return : Qt::Key_Delete);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(Told().contains(GoneText(name))) << Told().toStdString();
        EXPECT_FALSE(Told().contains("Some of the selected items")) << Told().toStdString();
        if (folderInPlace) {
            EXPECT_TRUE(QFileInfo::exists(trash + '/' + entries.front() + "/inside"));
            EXPECT_FALSE(QFileInfo::exists(g_strLibrarianRoot + (restore ? "RestoreFolder/" : "DeleteFolder/") + name));
            QDir(trash + '/' + entries.front()).removeRecursively();
            QFile::remove(trash + '/' + QString(entries.front()).replace(".del", "_del.ii"));
        }
        onDialog = {};
    }
}

// Change Icon of a folder that is deleted while the icon is chosen: no desktop.ini is made for
// it, and the message says it went.
TEST_F(ListUnderDialog, ChangeIconOfAFolderThatWent) {
    ShowFolder("Icons/Sub", {});
    int asked = 0;
    onDialog = [&](CVtDialog& d) {
        ASSERT_TRUE(dynamic_cast<CDialChangeIcon*>(&d)) << d.windowTitle().toStdString();
        ++asked;
        ASSERT_TRUE(QDir(folder).removeRecursively());
        auto* file = qobject_cast<QLineEdit*>(d.GetDlgItem(5267));
        ASSERT_TRUE(file);
        file->setFocus();
        QTest::keyClicks(file, QStringLiteral("icons.dll"));
        QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
    };
    // A right click on the folder in the tree, Change Icon... in its menu.
    const bool clicked = TreeMenuCommand(32819);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(Told().contains(GoneText("Sub"))) << Told().toStdString();
}

// Print Selected Items (Ctrl+P) of p4 and p5 while a0 and a00 are copied into the folder, or
// while p5 is removed: the PDF holds the files that were selected and are still there, and the
// one that went is said.
TEST_F(ListUnderDialog, PrintSelectedItemsPrintsTheFilesThatWereSelected) {
    struct Case {
        const char* folder;
        bool add;  // else p5 is removed
        QStringList printed, notPrinted;
    } const cases[] = {
        {"Added", true, {"p4.png", "p5.png"}, {"a0.png", "a00.png", "p2.png"}},
        {"Removed", false, {"p4.png"}, {"p5.png", "p2.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        box.prompts.messages.clear();
        ShowFolder(c.folder, {"p2.png", "p4.png", "p5.png"});
        Select({"p4.png", "p5.png"});
        onDialog = [&](CVtDialog& d) {
            ASSERT_TRUE(dynamic_cast<CDialPrintOptionsList*>(&d)) << d.windowTitle().toStdString();
            if (c.add) {
                for (const char* name : {"a0.png", "a00.png"}) {
                    ASSERT_TRUE(WritePng(folder + '/' + name, Qt::red));
                    ASSERT_TRUE(ListFollows(name, true)) << name;
                }
            } else {
                Remove("p5.png");
            }
            QTest::mouseClick(d.GetDlgItem(5578), Qt::LeftButton);  // Print Selected Items
            QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        };
        const QString pdf = folder + "/../" + c.folder + ".pdf";
        const int dialogs = libtest::WithPrintDialogs(
            box, [&] { Type(Qt::Key_P, Qt::ControlModifier); },
            [&](QPrintDialog* dialog) {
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
                QTest::mouseClick(print, Qt::LeftButton);
            });
        onDialog = {};
        EXPECT_EQ(dialogs, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pdf).size() > 0; }, orvtest::kEventWaitMs));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(orvtest::kEventWaitMs));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString& name : c.printed) EXPECT_TRUE(printed.contains(name)) << name.toStdString() << ": " << printed.toStdString();
        for (const QString& name : c.notPrinted) EXPECT_FALSE(printed.contains(name)) << name.toStdString() << ": " << printed.toStdString();
        if (!c.add) EXPECT_TRUE(Told().contains(GoneText("p5.png"))) << Told().toStdString();
    }
}

}  // namespace
