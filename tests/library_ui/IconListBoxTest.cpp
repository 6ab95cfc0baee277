/*
 * Drives the icon list with small generated cursor groups and checks cell measurement, owner
 * identification, group ownership and keys, painting, and mouse and key handling. The first tests
 * work on static functions or on lists that are not shown. The click and key tests share a fixture
 * whose list is on the screen, because they turn rows into viewport positions and send Qt events
 * to the widget. Filling a list selects row 0, so the click tests set a selection of their own
 * first.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "LibraryUiTestSupport.h"
#include "library/ui/IconListBox.h"

using libuitest::AnimatedGroup;
using libuitest::StaticGroup;

namespace {

// The images are square, so each side feeds both parts of a row's size: the widths add up and the
// tallest side sets the height.
std::unique_ptr<CIconGroup> GroupOfWidths(std::initializer_list<int> sides) {
    auto group = std::make_unique<CIconGroup>();
    for (int side : sides) group->AddImage(*cursortest::MakeImage(side, side, 32, static_cast<uint32_t>(side)));
    return group;
}

// A list of n cells of 72 x 78 (32x32 with labels) shown on the screen.
class IconListClicks : public ::testing::Test {
protected:
    void SetUp() override {
        // The eight cells fit without scrolling, so each Center lies inside the viewport: two
        // cells of 78 go into the height, and four columns of 72 take 288 of the 400.
        list.resize(400, 200);
        IconGroupArray array;
        for (int i = 0; i < 8; ++i) array.push_back(StaticGroup("c" + std::to_string(i), static_cast<uint32_t>(i + 1)));
        list.FillFromArray(array);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    QPoint Center(int i) { return list.visualRect(list.model()->index(i, 0)).center(); }
    void Click(int i, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, mods, Center(i));
    }
    // SetSel adds to the selection, so the old one has to be cleared first.
    void Select(std::initializer_list<int> rows) {
        list.DeselectAll();
        for (int r : rows) list.SetSel(r, true);
    }
    std::vector<int> Selected() { return list.GetSelectedIndices(); }
    CIconListBox list{nullptr, CIconListBox::kOwnerLibraryView};
};

}  // namespace

TEST(IconListBox, ItemSizes) {
    struct Case {
        int mode;
        bool info;
        QSize size;
    };
    // These modes have fixed sizes and need no group. Labels widen a cell to 72 and add 30 to its
    // height: 32 becomes 62, 48 becomes 78 and 60 becomes 90.
    for (const Case c : {Case{0, false, {32, 32}}, Case{1, false, {48, 48}}, Case{2, false, {60, 60}},
                         Case{0, true, {72, 62}}, Case{1, true, {72, 78}}, Case{2, true, {72, 90}}})
        EXPECT_EQ(CIconListBox::MeasureItem(c.mode, c.info, nullptr), c.size) << c.mode << c.info;
    // Rows: the widths plus 8 each, plus 16; the tallest plus 16 (+40 with labels), at most 255.
    const auto three = GroupOfWidths({16, 32, 48});
    // The widths give 24 + 40 + 56 = 120, then 136; the height is 48 + 16 = 64, or 104 with
    // labels.
    EXPECT_EQ(CIconListBox::MeasureItem(3, true, three.get()), QSize(136, 104));
    EXPECT_EQ(CIconListBox::MeasureItem(3, false, three.get()), QSize(136, 64));
    const auto tall = GroupOfWidths({255});
    // 255 + 16 is already 271, so the limit applies with and without labels.
    EXPECT_EQ(CIconListBox::MeasureItem(3, true, tall.get()).height(), 255);
    EXPECT_EQ(CIconListBox::MeasureItem(3, false, tall.get()).height(), 255);
}

TEST(IconListBox, IdentifiesItsOwner) {
    CIconListBox library(nullptr, CIconListBox::kOwnerLibraryView), program(nullptr, CIconListBox::kOwnerProgramView),
        librarian(nullptr, CIconListBox::kOwnerLibrarian), none(nullptr, CIconListBox::kOwnerNone);
    EXPECT_EQ(library.identify(0x510), 0x0BFBFBF0);
    EXPECT_EQ(program.identify(0x510), 0x0BFBFBF1);
    EXPECT_EQ(librarian.identify(0x510), 0x0BFBFBF2);
    // Zero means no answer: a list without an owner gives it even for 0x510, and an owned list
    // gives it for 0x50B.
    EXPECT_EQ(none.identify(0x510), 0);
    EXPECT_EQ(library.identify(0x50B), 0);
}

// The list owns its groups; keys find them; a changed cursor keeps its place.
TEST(IconListBox, GroupsByKeyAndPosition) {
    CIconListBox list(nullptr, CIconListBox::kOwnerLibraryView);
    IconGroupArray array;
    array.push_back(StaticGroup("a"));
    array.push_back(AnimatedGroup("b"));
    EXPECT_EQ(list.FillFromArray(array), 2);
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(list.GetSelectedIndices(), std::vector<int>{0});
    const int key = list.GetGroup(1)->m_nId;
    int index = -1;
    EXPECT_EQ(list.FindItemByKey(key, &index), list.GetGroup(1));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.FindItemByKey(-5), nullptr);

    const auto extra = StaticGroup("c");
    // The position is read and written: the copy goes in at row 1, b moves to row 2, and the value
    // comes back as 2, the row after the copy.
    int at = 1;
    list.AddIconImageItem(*extra, &at);
    EXPECT_EQ(at, 2);
    EXPECT_EQ(list.GetGroup(1)->m_strName, "c");
    EXPECT_NE(list.GetGroup(1)->m_nId, extra->m_nId) << "a copy with a key of its own";
    EXPECT_EQ(list.GetSelectedIndices(), (std::vector<int>{0, 1}));
    // Without a position the copy goes to the end, here row 3, and is selected as well.
    list.AddIconImageItem(*extra, nullptr);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_TRUE(list.GetSel(3));
}

// Every mode paints its cells through the core's drawing: thumbnails are not blank.
TEST(IconListBox, PaintsEveryMode) {
    CIconListBox list(nullptr, CIconListBox::kOwnerLibraryView);
    list.resize(500, 300);
    IconGroupArray array;
    array.push_back(GroupOfWidths({16, 32, 48}));
    array.push_back(AnimatedGroup("spin"));
    list.FillFromArray(array);
    for (int mode = 0; mode < 4; ++mode) {
        list.Create(mode);
        const QImage shot = list.grab().toImage();
        const QRect cell = list.visualRect(list.model()->index(1, 0));
        ASSERT_FALSE(cell.isEmpty()) << mode;
        // Rows span the list's width, as the rows of a list box do.
        const QSize measured = CIconListBox::MeasureItem(mode, true, list.GetGroup(1));
        // In mode 3 the height stands in on both sides, because a row's width comes from the list
        // and not from the measurement.
        EXPECT_EQ(mode == 3 ? cell.height() : cell.width(), mode == 3 ? measured.height() : measured.width()) << mode;
        EXPECT_EQ(cell.height(), measured.height()) << mode;
        // Greys, black and white have a saturation of 0, so only clearly coloured pixels count as
        // a painted picture.
        int coloured = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                coloured += c.saturation() > 40;
            }
        EXPECT_GT(coloured, 20) << "mode " << mode;
    }
}

TEST_F(IconListClicks, PressOnASelectionKeepsItUntilTheRelease) {
    Select({1, 2, 3});
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, Center(2));
    EXPECT_EQ(list.PressState(), 1);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3})) << "kept for a drag";
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, Center(2));
    EXPECT_EQ(list.PressState(), 0);
    EXPECT_EQ(Selected(), std::vector<int>{2});

    Click(5);
    EXPECT_EQ(Selected(), std::vector<int>{5});
}

TEST_F(IconListClicks, CtrlClicks) {
    Select({4});
    Click(4, Qt::ControlModifier);
    EXPECT_EQ(Selected(), std::vector<int>{4}) << "the only selected entry stays";
    Click(6, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{4, 6})) << "selected at the press";
    // Row 4 is now one of two selected rows, so Ctrl can take it out, but the press alone must
    // not.
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::ControlModifier, Center(4));
    EXPECT_EQ(Selected(), (std::vector<int>{4, 6}));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::ControlModifier, Center(4));
    EXPECT_EQ(Selected(), std::vector<int>{6}) << "deselected at the release";
}

TEST_F(IconListClicks, ShiftClickAddsTheRangeFromTheAnchor) {
    Select({2});
    Click(2);
    EXPECT_EQ(list.Anchor(), 2);
    // Row 7 lies outside the range 2 to 5 and must stay selected; setting it by SetSel leaves the
    // anchor at 2.
    list.SetSel(7, true);
    Click(5, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5, 7}));
}

TEST_F(IconListClicks, KeysGoToTheOwner) {
    std::vector<int> commands;
    std::vector<bool> opens;
    list.m_fnCommand = [&](int id) { commands.push_back(id); };
    list.m_fnOpen = [&](bool shift) { opens.push_back(shift); };
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Insert);
    QTest::keyClick(&list, Qt::Key_Delete);
    QTest::keyClick(&list, Qt::Key_F6);
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_Escape);
    QTest::keyClick(&list, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(&list, Qt::Key_Return, Qt::ShiftModifier);
    // Alt+Enter sends the same command as F6, so 33124 stands twice; Shift+Enter goes to m_fnOpen
    // instead.
    EXPECT_EQ(commands, (std::vector<int>{32973, 32841, 33124, 33149, 33254, 33124}));
    EXPECT_EQ(opens, std::vector<bool>{true});
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, Center(1));
    EXPECT_EQ(opens.size(), 2u);
}
