// The item text files (".ii") the librarian reads at each listing and writes at a sheet's OK keep
// what the program could not read and what another instance wrote.
//
// | text file                                   | listing               | Properties, a text typed, OK              |
// |---------------------------------------------|-----------------------|-------------------------------------------|
// | mode 000 (an ordinary user)                 | left as it is         | says why the fields are empty; left alone |
// | cut to 40 bytes                             | left as it is         | says it is damaged; left alone            |
// | another instance writes the description     |                       | merged: its description and our author    |
// | none yet                                    | made with the item's permissions (not 0600) |                     |
// | desktop.ini with other keys and a section   | Change Icon > Restore Default > Yes: the icon keys alone go        |
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include "browse/ExplorerElement.h"
#include "librarian/ItemListFixture.h"
#include "librarian/ItemPropertySheet.h"
#include "platform/FilesAsNobody.h"
#include "platform/QtConvert.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

struct ItemTextsKept : libtest::ItemListFixture {
    static QString InfoOf(const QString& item) { return orv::ToQString(GetItemInfoFileName(orv::ToStdString(item))); }
    static QByteArray Bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    static void WriteTexts(const QString& item, const char* author, const char* keywords, const char* description) {
        CExplorerElement e;
        SetElementPath(e, orv::ToStdString(item));
        e.m_strAuthor = author;
        e.m_strKeywords = keywords;
        e.m_strDescription = description;
        ASSERT_TRUE(e.WriteInfoFile());
    }
    static CExplorerElement ReadTexts(const QString& item) {
        CExplorerElement e;
        SetElementPath(e, orv::ToStdString(item));
        EXPECT_TRUE(e.ReadInfoFile());
        return e;
    }
    // Alt+Enter on the selected item; `whileOpen` runs once the sheet shows, then `typed` goes
    // into the page's field and OK is clicked.
    void PropertiesOk(int page, int field, const QString& typed, const std::function<void()>& whileOpen = {}) {
        bool answered = false;
        libtest::PollWhile([&] { Type(Qt::Key_Return, Qt::AltModifier); },
                           [&] {
                               auto* sheet = qobject_cast<CItemPropertySheet*>(QApplication::activeModalWidget());
                               if (!sheet || !sheet->isVisible()) return false;
                               if (whileOpen) whileOpen();
                               sheet->SetActivePage(page);
                               CVtPropertyPage& shown = page == 1 ? static_cast<CVtPropertyPage&>(sheet->m_pageIdentite)
                                                                  : sheet->m_pageCommentaire;
                               QWidget* edit = shown.GetDlgItem(field);
                               EXPECT_TRUE(edit);
                               if (edit) {
                                   edit->setFocus();
                                   QTest::keyClicks(edit, typed);
                               }
                               QTest::mouseClick(sheet->GetDlgItem(IDOK), Qt::LeftButton);
                               return answered = true;
                           });
        ASSERT_TRUE(answered);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, orvtest::kEventWaitMs));
    }
};

TEST_F(ItemTextsKept, UnreadableTextFilesAreLeftAloneAndSaid) {
    ASSERT_NO_FATAL_FAILURE(LetUsersIntoTheLibrarian());
    struct Case {
        const char* folder;
        bool mode000;  // else cut to 40 bytes
        const char* cause;
    } const cases[] = {
        {"NoRead", true, "Permission denied"},
        {"Cut", false, "it is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        box.prompts.messages.clear();
        folder = g_strLibrarianRoot + c.folder;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        const QString item = folder + "/x.cur";
        ASSERT_TRUE(libtest::WriteCursorFile(item));
        ASSERT_NO_FATAL_FAILURE(WriteTexts(item, "Ann Author", "arrow, black", "A long description of the arrow"));
        const QString info = InfoOf(item);
        if (c.mode000) ASSERT_EQ(::chmod(QFile::encodeName(info).constData(), 0), 0);
        else ASSERT_TRUE(QFile::resize(info, 40));
        const QByteArray before = Bytes(info);
        {
            FilesAsNobody nobody;
            Show(folder);
            bar->FileList()->SetViewMode(3);
            ASSERT_GE(bar->FileList()->FindRowByName("x.cur"), 0);
            // Away and back: a second listing.
            Show(g_strLibrarianRoot);
            Show(folder);
        }
        EXPECT_EQ(Bytes(info), before) << "rewritten by the listing";
        EXPECT_EQ(QFileInfo(info).size(), before.size());
        {
            FilesAsNobody nobody;
            Select({"x.cur"});
            ASSERT_NO_FATAL_FAILURE(PropertiesOk(2, 5167, QStringLiteral("zz")));
        }
        EXPECT_EQ(Bytes(info), before) << "rewritten by the sheet's OK";
        EXPECT_TRUE(Told().contains("could not be read")) << Told().toStdString();
        EXPECT_TRUE(Told().contains(c.cause)) << Told().toStdString();
        EXPECT_TRUE(Told().contains("x_cur.ii")) << Told().toStdString();
        ::chmod(QFile::encodeName(info).constData(), 0644);
    }
}

// Two instances on one item: A's sheet is open with an author typed while B writes a description;
// A's OK keeps B's description, and the author A typed is there.
TEST_F(ItemTextsKept, SheetOkWritesOnlyTheChangedFieldsOverTheFileAsItIsNow) {
    ShowFolder("Shared", {"Arrow.cur"});
    const QString item = folder + "/Arrow.cur";
    ASSERT_NO_FATAL_FAILURE(WriteTexts(item, "", "pointer", ""));
    Select({"Arrow.cur"});
    ASSERT_NO_FATAL_FAILURE(PropertiesOk(1, 5385, QStringLiteral("Ann"),
                                         [&] { WriteTexts(item, "", "pointer, black", "written by the other instance"); }));
    const CExplorerElement texts = ReadTexts(item);
    EXPECT_EQ(texts.m_strAuthor, "Ann");
    EXPECT_EQ(texts.m_strDescription, "written by the other instance");
    EXPECT_EQ(texts.m_strKeywords, "pointer, black");
}

// A first listing makes each item's text file readable by whom the item is readable by.
TEST_F(ItemTextsKept, NewTextFilesFollowTheItemsMode) {
    folder = g_strLibrarianRoot + "Modes";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString item = folder + "/shared.cur";
    ASSERT_TRUE(libtest::WriteCursorFile(item));
    ASSERT_EQ(::chmod(QFile::encodeName(item).constData(), 0644), 0);
    Show(folder);
    ASSERT_GE(bar->FileList()->FindRowByName("shared.cur"), 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(InfoOf(item)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Change Icon... on a folder whose desktop.ini holds more than its icon, Restore Default..., Yes,
// OK: the icon keys go, the other keys and sections stay.
TEST_F(ItemTextsKept, RestoreDefaultIconKeepsTheRestOfDesktopIni) {
    ShowFolder("Mine", {});
    const QString ini = folder + "/desktop.ini";
    const QByteArray other = "[.ShellClassInfo]\r\nIconFile=/usr/share/icons/x.ico\r\nInfoTip=My own folder\r\n"
                             "IconIndex=4\r\nLocalizedResourceName=Mine\r\n[ViewState]\r\nMode=4\r\nVid=x\r\n";
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(other);
    }
    QStringList asked;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
        asked << text;
        return (style & 0x0F) == MB_YESNO ? IDYES : IDOK;
    });
    int dialogs = 0;
    onDialog = [&](CVtDialog& d) {
        ++dialogs;
        ASSERT_EQ(d.GetTemplateId(), 1246);
        QTest::mouseClick(d.GetDlgItem(33134), Qt::LeftButton);  // Restore Default..., then Yes ends it with OK
    };
    ASSERT_TRUE(TreeMenuCommand(32819));
    onDialog = {};
    SetMessageBoxHook([this](const QString&, const QString& text, uint32_t style) {
        box.prompts.messages << text;
        return (style & 0x0F) == MB_YESNO ? IDNO : IDOK;
    });
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(asked, QStringList{"Restore standard Windows folder icon?"});
    const QByteArray now = Bytes(ini);
    EXPECT_FALSE(now.contains("IconFile")) << now.toStdString();
    EXPECT_FALSE(now.contains("IconIndex")) << now.toStdString();
    for (const char* kept : {"[.ShellClassInfo]", "InfoTip=My own folder", "LocalizedResourceName=Mine", "[ViewState]", "Mode=4", "Vid=x"})
        EXPECT_TRUE(now.contains(kept)) << kept << " in " << now.toStdString();
}

}  // namespace
