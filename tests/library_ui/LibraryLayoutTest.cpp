#include <gtest/gtest.h>

#include <QMdiArea>
#include <QTest>

#include <string>

#include "LibraryUiTestSupport.h"
#include "app/MainFrame.h"
#include "platform/MDIChildWnd.h"

using namespace libuitest;

namespace {

// A library window's cells fill columns top to bottom, as many to a column as the list's height
// holds (less a scroll bar only when the columns need one), and scroll sideways; rows (all
// formats) stack one cursor each. Where a cell lies depends on the window's size and the display
// options, never on the options chosen before.
class LibraryLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(box.StartQuiet()); }

    CFileCulView* OpenCursors(const std::string& file, int count) {
        std::vector<std::unique_ptr<CIconGroup>> groups;
        for (int i = 0; i < count; ++i) groups.push_back(StaticGroup("c" + std::to_string(i), i + 1));
        const QString path = box.Library(file, groups);
        CFileCulView* view = path.isEmpty() ? nullptr : box.Open(path);
        if (view) view->GetParentFrame()->resize(kWidth, kHeight);
        return view;
    }

    // The display commands through the active window's menu, as the user chooses them.
    bool Choose(CFileCulView& view, int id) {
        box.Frame().MdiArea()->setActiveSubWindow(view.GetParentFrame());
        return apptest::ChooseMenuCommand(box.Frame(), id);
    }
    bool Show(CFileCulView& view, int sizeId, bool info) {
        if (!Choose(view, sizeId)) return false;
        return view.List().m_bShowInfo == info || Choose(view, 33178);
    }

    static std::vector<QRect> Cells(CIconListBox& list) {
        std::vector<QRect> cells;
        for (int i = 0; i < list.GetCount(); ++i) cells.push_back(list.visualRect(list.model()->index(i, 0)));
        return cells;
    }

    static std::string Describe(CIconListBox& list) {
        const std::vector<QRect> cells = Cells(list);
        QString text = QStringLiteral("list %1x%2, cells").arg(list.viewport()->width()).arg(list.viewport()->height());
        for (const QRect& r : cells) text += QStringLiteral(" %1,%2").arg(r.x()).arg(r.y());
        return text.toStdString();
    }

    // Grid modes: cells of the mode's size, as many to a column as the list's height holds.
    static bool InColumns(CIconListBox& list, QSize cell) {
        const int perColumn = std::max(1, list.viewport()->height() / cell.height());
        const std::vector<QRect> cells = Cells(list);
        for (int i = 0; i < static_cast<int>(cells.size()); ++i)
            if (cells[static_cast<size_t>(i)] != QRect(QPoint(i / perColumn * cell.width(), i % perColumn * cell.height()), cell))
                return false;
        return true;
    }
    static bool InRows(CIconListBox& list) {
        const std::vector<QRect> cells = Cells(list);
        int y = 0;
        for (const QRect& r : cells) {
            if (r.x() != 0 || r.y() != y || r.width() != list.viewport()->width()) return false;
            y = r.bottom() + 1;
        }
        return true;
    }

    static constexpr int kWidth = 590, kHeight = 420;
    LibrarySandbox box;
};

}  // namespace

// Two windows of one size, a few cursors and many, through every display option and back, and
// resized by the user.
TEST_F(LibraryLayoutTest, CellsFillTheHeightInEveryOption) {
    CFileCulView* few = OpenCursors("few.cul", 3);
    CFileCulView* many = OpenCursors("many.cul", 28);
    ASSERT_TRUE(few && many);
    struct Option {
        int id;
        bool info;
        QSize cell;  // empty: one row per cursor
    };
    const Option options[] = {
        {33163, true, {72, 62}}, {33169, true, {72, 78}}, {33171, true, {72, 90}}, {33384, true, {}},
        {33163, false, {32, 32}}, {33169, false, {48, 48}}, {33171, false, {60, 60}}, {33384, false, {}},
        {33171, true, {72, 90}}, {33384, false, {}}, {33163, true, {72, 62}}, {33171, false, {60, 60}},
    };
    for (const Option& o : options) {
        for (CFileCulView* view : {few, many}) {
            ASSERT_TRUE(Show(*view, o.id, o.info)) << o.id;
            CIconListBox& list = view->List();
            const bool laidOut = QTest::qWaitFor([&] { return o.cell.isEmpty() ? InRows(list) : InColumns(list, o.cell); });
            EXPECT_TRUE(laidOut) << "command " << o.id << " info " << o.info << ", " << Describe(list) << ", "
                                 << list.GetCount() << " cursors";
        }
    }
    for (int height : {200, 330, kHeight}) {
        many->GetParentFrame()->resize(kWidth, height);
        EXPECT_TRUE(QTest::qWaitFor([&] { return InColumns(many->List(), {60, 60}); }))
            << height << ": " << Describe(many->List());
    }
    // A window opened now with the last options lays its cells out as the one switched to them.
    CFileCulView* fresh = OpenCursors("again.cul", 28);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return InColumns(fresh->List(), {60, 60}); }));
    EXPECT_EQ(Cells(fresh->List()), Cells(many->List()));
}
