#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <cstring>

#include "librarian/ChangeIconDialogs.h"
#include "librarian/LibrarianTestSupport.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

using libtest::BarSandbox;

namespace {
// An .ico with `count` PNG icons of 32 x 32.
QString IconFile(BarSandbox& box, int count) {
    std::vector<cursortest::RawEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({cursortest::EncodePng(32, 32, cursortest::PatternRgba(32, 32, i + 1)), 1, 32, 32, 32, 0});
    const QString path = box.Path("icons.ico");
    orvtest::WriteAll(orv::QStringToPath(path), cursortest::BuildCurIco(1, entries));
    return path;
}

// An icon family of one "ICN#" element (32 x 32 image, then its mask), big-endian lengths.
std::vector<uint8_t> IconFamily() {
    std::vector<uint8_t> f = {'i', 'c', 'n', 's', 0, 0, 0x01, 0x10, 'I', 'C', 'N', '#', 0, 0, 0x01, 0x08};
    f.resize(f.size() + 128, 0x0F);
    f.resize(f.size() + 128, 0xFF);
    return f;
}
}  // namespace

TEST(ChangeIconDialog, ListsTheIconsOfTheFileAndRestoreDefaultEmptiesIt) {
    BarSandbox box;
    const QString ico = IconFile(box, 1);
    EXPECT_EQ(ReadIconsOfFile(ico).size(), 1u);
    EXPECT_TRUE(ReadIconsOfFile(box.Path("missing.dll")).empty());
    EXPECT_TRUE(ReadIconsOfFile("  ").empty());
    EXPECT_FALSE(IconOfFile(ico, 0).isNull());
    EXPECT_TRUE(IconOfFile(ico, 5).isNull());

    CDialChangeIcon dialog;
    dialog.m_strIconFile = ico;
    dialog.m_nIconIndex = 0;
    ASSERT_TRUE(dialog.Create());
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 1);
    // Typing another path refills the list.
    auto* edit = dialog.findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    edit->setText(box.Path("none.ico"));
    dialog.OnCommand(5267, EN_CHANGE, edit);
    EXPECT_EQ(list->count(), 0);
    // Restore Default after Yes: no file, index 0, OK.
    SetMessageBoxHook([](const QString&, const QString&, uint32_t) { return IDYES; });
    dialog.OnCommand(33134, BN_CLICKED, nullptr);
    EXPECT_TRUE(dialog.m_strIconFile.isEmpty());
    EXPECT_EQ(dialog.m_nIconIndex, 0);
}

// Resource forks and MacBinary files (string 55293 offers them) list the icons of their family;
// a .bin file without the MacBinary signature is no icon file.
TEST(ChangeIconDialog, MacintoshFilesShowTheirIcons) {
    BarSandbox box;
    std::vector<uint8_t> macBinary(128, 0);
    std::memcpy(macBinary.data() + 102, "mBIN", 4);
    const std::vector<uint8_t> family = IconFamily();
    macBinary.insert(macBinary.end(), family.begin(), family.end());
    std::vector<uint8_t> unsigned_ = macBinary;
    std::memcpy(unsigned_.data() + 102, "xxxx", 4);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int icons;
    } cases[] = {{"icon.bin", macBinary, 1}, {"icon.rsrc", family, 1}, {"other.bin", unsigned_, 0}};

    CDialChangeIcon dialog;
    ASSERT_TRUE(dialog.Create());
    auto* list = dialog.findChild<QListWidget*>();
    auto* edit = dialog.findChild<QLineEdit*>();
    ASSERT_TRUE(list && edit);
    for (const auto& c : cases) {
        const QString path = box.Path(c.name);
        orvtest::WriteAll(orv::QStringToPath(path), c.bytes);
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, path);
        EXPECT_EQ(list->count(), c.icons) << c.name;
    }
}

// A file chosen with "..." is kept as it is named: its icons are listed and it is the choice.
TEST(ChangeIconDialog, AFileChosenWithBrowseKeepsItsName) {
    BarSandbox box;
    const QString ico = IconFile(box, 1);
    const QString named = box.Path("My Icons.ICO");
    ASSERT_TRUE(QFile::rename(ico, named));
    box.prompts.openFilesAnswer = {named};
    CDialChangeIcon dialog;
    ASSERT_TRUE(dialog.Create());
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_TRUE(list);
    QTest::mouseClick(static_cast<QAbstractButton*>(dialog.GetDlgItem(5044)), Qt::LeftButton);
    EXPECT_EQ(dialog.GetDlgItemText(5267), named);
    EXPECT_EQ(list->count(), 1);
    QTest::mouseClick(static_cast<QAbstractButton*>(dialog.GetDlgItem(IDOK)), Qt::LeftButton);
    EXPECT_EQ(dialog.m_strIconFile, named);
    EXPECT_EQ(dialog.m_nIconIndex, 0);
}
