// An item's text file (".ii", written at the Properties sheet's OK), a folder's desktop.ini
// (written by Change Icon) and a picture, a cursor or a cursor's image as an image object added to
// the folder the librarian shows (Add to the Librarian of its window, or as Image Object, Yes to
// the overwrite question) keep what the file is: through a symbolic link the file it points to
// is written and the link stays; a second name sees the new texts; another user's file in a
// shared sticky folder or a group folder keeps its owner, group and mode; a folder or a
// read-only file put at the name during the write is refused in words.
//
// The thumbnail cache has no row: its files are the program's own, in its own folder of mode
// 0700, and each is written only where none stands (a new name moved in without replacing), so
// no link, second name or other user's file is ever written over, and whatever comes at the name
// meanwhile only means the thumbnail is built again at the next showing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "../app/AppTestSupport.h"
#include "../app/KeptFileRows.h"
#include "browse/ExplorerElement.h"
#include "editor/CursorEditorKinds.h"
#include "librarian/ItemListFixture.h"
#include "librarian/ItemPropertySheet.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdChangeIcon = 32819, kChangeIconDialog = 1246, kIconFileField = 5267, kDescriptionField = 5167,
              kCmdAddToLibrarian = 32770, kCmdAddAsImageObject = 33366, kAddCursorDialog = 1206, kAddImageDialog = 1207,
              kAddImageObjectDialog = 1501, kJp2Options = 1495, kNameField = 5487, kPngRow = 2, kObjectPngRow = 0,
              kObjectJp2Row = 1;

struct TextsAndIconsKeepTheFile : libtest::ItemListFixture {
    void SetUp() override {
        RegisterCursorEditorKinds();  // the cursor windows, as the program's start registers them
        libtest::ItemListFixture::SetUp();
    }
    static QString ItemBeside(const QString& file) { return QFileInfo(file).path() + QStringLiteral("/x.cur"); }
    static std::string DescriptionOf(const QString& item) {
        CExplorerElement e;
        SetElementPath(e, orv::ToStdString(item));
        return e.ReadInfoFile() ? e.m_strDescription : std::string("(none)");
    }
    // The folder shown, x.cur selected with the focus in the list, Alt+Enter; the description
    // typed over on the sheet's last page, OK.
    void DescribeItem(const QString& shown, const QString& typed) {
        Show(shown);
        bar->FileList()->SetViewMode(3);
        ASSERT_TRUE(ListFollows("x.cur", true));
        Select({"x.cur"});
        bool answered = false;
        libtest::PollWhile([&] { Type(Qt::Key_Return, Qt::AltModifier); },
                           [&] {
                               auto* sheet = qobject_cast<CItemPropertySheet*>(QApplication::activeModalWidget());
                               if (!sheet || !sheet->isVisible()) return false;
                               sheet->SetActivePage(sheet->GetPageCount() - 1);
                               QWidget* description = sheet->m_pageCommentaire.GetDlgItem(kDescriptionField);
                               EXPECT_TRUE(description);
                               if (description) {
                                   description->setFocus();
                                   QTest::keyClick(description, Qt::Key_A, Qt::ControlModifier);
                                   QTest::keyClicks(description, typed);
                               }
                               QTest::mouseClick(sheet->GetDlgItem(IDOK), Qt::LeftButton);
                               return answered = true;
                           });
        ASSERT_TRUE(answered);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, orvtest::kEventWaitMs));
    }
    // The folder shown, Change Icon from the tree's right-click menu, the icon file typed, OK.
    void ChangeIconOf(const QString& shown, const QString& iconFile) {
        Show(shown);
        onDialog = [iconFile](CVtDialog& d) {
            ASSERT_EQ(d.GetTemplateId(), kChangeIconDialog);
            auto* file = qobject_cast<QLineEdit*>(d.GetDlgItem(kIconFileField));
            ASSERT_TRUE(file);
            file->setFocus();
            file->selectAll();
            QTest::keyClicks(file, iconFile);
            QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        };
        EXPECT_TRUE(TreeMenuCommand(kCmdChangeIcon));
        onDialog = {};
    }
    // The folder shown, `source` opened from elsewhere, Add to the Librarian (or `command`) from the
    // menu bar: `name` typed in the hand-over's dialog, format row `format` chosen, OK; OK to the
    // JPEG 2000 options as shown; Yes to writing over the file there.
    void HandOver(const QString& shown, const QString& source, int dialog, const QString& name, int format,
                  int command = kCmdAddToLibrarian) {
        Show(shown);
        ASSERT_NE(box.app->OpenDocumentFile(source), nullptr);
        onDialog = [dialog, name, format](CVtDialog& d) {
            if (d.GetTemplateId() == dialog) {
                auto* field = qobject_cast<QLineEdit*>(d.GetDlgItem(kNameField));
                ASSERT_TRUE(field);
                field->setFocus();
                field->selectAll();
                QTest::keyClicks(field, name);
                if (auto* formats = d.findChild<QComboBox*>()) formats->setCurrentIndex(format);
                return QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
            }
            if (QWidget* yes = d.GetDlgItem(IDYES)) return QTest::mouseClick(yes, Qt::LeftButton);
            if (d.GetTemplateId() == kJp2Options) return QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
            static_cast<QDialog&>(d).reject();
        };
        // The cursor window asks through the program's prompts: Yes there too.
        box.prompts.overwriteAnswer = kIdYes;
        EXPECT_TRUE(apptest::ClickMenuCommand(box.Frame(), command));
        box.prompts.overwriteAnswer = kIdCancel;
        onDialog = {};
    }
    // The row of what the user does in the folder the file stands in; what the program said.
    keptfile::UserSave InFolder(const char* name, std::function<void(const QString& file)> make,
                                std::function<void(const QString& folder)> write, std::function<bool(const QString&)> written,
                                std::function<void(const QString& name)> open = {}) {
        return {name, std::move(make), std::move(open),
                [this, write](const QString& typed) {
                    box.prompts.messages.clear();
                    write(QFileInfo(typed).path());
                    return box.prompts.messages;
                },
                std::move(written), {}};
    }
    std::vector<keptfile::UserSave> Saves(const QString& icon) {
        const QString red = apptest::Q(box.dir / "outside/red.png"), arrow = apptest::Q(box.dir / "outside/arrow.cur"),
                      older = apptest::Q(box.dir / "outside/older.cur");
        EXPECT_TRUE(QDir().mkpath(QFileInfo(red).path()));
        EXPECT_TRUE(libtest::WritePng(red, Qt::red));
        EXPECT_TRUE(libtest::WriteCursorFile(arrow, 1));
        EXPECT_TRUE(libtest::WriteCursorFile(older, 5));
        const QByteArray olderBytes = keptfile::Bytes(older);
        // The item the texts are of, beside the texts and beside the name the user sees.
        const auto item = [](const QString& textsOrName) {
            if (!QFile::exists(ItemBeside(textsOrName))) ASSERT_TRUE(libtest::WriteCursorFile(ItemBeside(textsOrName)));
        };
        return {
            InFolder(
                "x_cur.ii",
                [item](const QString& file) {
                    item(file);
                    CExplorerElement e;
                    SetElementPath(e, orv::ToStdString(ItemBeside(file)));
                    e.m_strAuthor = "Ann";
                    e.m_strDescription = "the old words";
                    ASSERT_TRUE(e.WriteInfoFile());
                },
                [this](const QString& folder) { DescribeItem(folder, QStringLiteral("the new words")); },
                [](const QString& file) { return DescriptionOf(ItemBeside(file)) == "the new words"; }, item),
            InFolder(
                "desktop.ini",
                [](const QString& file) {
                    QFile ini(file);
                    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
                    ini.write("[.ShellClassInfo]\r\nInfoTip=My own folder\r\n");
                },
                [this, icon](const QString& folder) { ChangeIconOf(folder, icon); },
                [icon](const QString& file) {
                    const QByteArray now = keptfile::Bytes(file);
                    return now.contains("InfoTip=My own folder") && now.contains("IconFile=" + icon.toUtf8());
                }),
            InFolder(
                "pic.png", [](const QString& file) { ASSERT_TRUE(libtest::WritePng(file, Qt::blue)); },
                [this, red](const QString& folder) { HandOver(folder, red, kAddImageDialog, QStringLiteral("pic"), kPngRow); },
                [](const QString& file) { return QImage(file).pixelColor(1, 1) == QColor(Qt::red); }),
            InFolder(
                "Arrow.cur", [](const QString& file) { ASSERT_TRUE(libtest::WriteCursorFile(file, 5)); },
                [this, arrow](const QString& folder) { HandOver(folder, arrow, kAddCursorDialog, QStringLiteral("Arrow"), 0); },
                [olderBytes](const QString& file) {
                    const QByteArray now = keptfile::Bytes(file);
                    return now.startsWith(QByteArray("\0\0\2\0", 4)) && now != olderBytes;
                }),
            // A cursor's image as an image object, in each format that is written over a file:
            // PNG, and JPEG 2000, whose options come between the question and the write.
            InFolder(
                "Arrow.png", [](const QString& file) { ASSERT_TRUE(libtest::WritePng(file, Qt::blue)); },
                [this, arrow](const QString& folder) {
                    HandOver(folder, arrow, kAddImageObjectDialog, QStringLiteral("Arrow"), kObjectPngRow, kCmdAddAsImageObject);
                },
                [](const QString& file) { return QImage(file).size() == QSize(32, 32); }),
            InFolder(
                "Arrow.jp2", [](const QString& file) { ASSERT_TRUE(libtest::WritePng(file, Qt::blue)); },
                [this, arrow](const QString& folder) {
                    HandOver(folder, arrow, kAddImageObjectDialog, QStringLiteral("Arrow"), kObjectJp2Row, kCmdAddAsImageObject);
                },
                [](const QString& file) { return keptfile::Bytes(file).startsWith(QByteArray("\0\0\0\x0cjP  ", 8)); }),
        };
    }
    // Each round in a folder of its own the librarian shows.
    keptfile::Rounds InTheLibrarian() {
        const QString base = g_strLibrarianRoot + QStringLiteral("Rounds");
        EXPECT_TRUE(QDir().mkpath(base));
        EXPECT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
        return {base, {}, {}, box.dir / "tmp"};
    }
};

TEST_F(TextsAndIconsKeepTheFile, LinksOwnerGroupAndModeStay) {
    ASSERT_NO_FATAL_FAILURE(LetUsersIntoTheLibrarian());
    const QString icon = g_strLibrarianRoot + "icons.ico";
    ASSERT_TRUE(libtest::WriteCursorFile(icon));
    ASSERT_EQ(::chmod(QFile::encodeName(icon).constData(), 0644), 0);
    keptfile::KeepsWhatTheFileIs(Saves(icon), InTheLibrarian());
}

TEST_F(TextsAndIconsKeepTheFile, AFolderOrAReadOnlyFilePutThereDuringTheWriteIsRefusedInWords) {
    const QString icon = g_strLibrarianRoot + "icons.ico";
    ASSERT_TRUE(libtest::WriteCursorFile(icon));
    keptfile::RefusesWhatIsPutThere(Saves(icon), InTheLibrarian());
}

}  // namespace
