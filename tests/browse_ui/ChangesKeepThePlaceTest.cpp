// Another program writes into the folder a File Browser shows, and into one of its subfolders (as
// the program's own settings do under a home folder's ".config"), while the user stands on a
// subfolder he entered and left with Backspace: the new files join the list, and the selection,
// the current row, the list's scroll position and the tree's open branch stay where he left them;
// folders made or removed there join or leave the tree.

#include <QScrollBar>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "ExplorerViewFixtures.h"

using namespace browsetest;

namespace {

struct Place {
    std::vector<std::string> selected;
    std::string current;
    int scroll = 0;
    bool branchOpen = false;
    QString treeFolder;
    bool operator==(const Place&) const = default;
};

void PrintTo(const Place& p, std::ostream* out) {
    *out << "selected:";
    for (const std::string& name : p.selected) *out << ' ' << name;
    *out << ", current: " << p.current << ", scroll: " << p.scroll << ", branch open: " << (p.branchOpen ? "yes" : "no")
         << ", tree: " << p.treeFolder.toStdString();
}

}  // namespace

TEST_F(ExplorerFixture, ChangesInTheShownFolderKeepTheUsersPlace) {
    fs::create_directories(files / "Conf" / "inner");
    fs::create_directory(files / "pics");
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "c%02d.cur", i);
        WriteCursorFile(files / name, 1);
    }
    OpenView open(files.path().string(), QRect(0, 0, 520, 360));
    CExplorerView& view = open.view;
    CExplorerListCtrl& list = *view.List();
    CExplorerTreeCtrl& tree = *view.Tree();

    DoubleClickRow(list, list.FindRowByName("pics"));
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "pics").string(); }));
    QTest::keyClick(list.CurrentView(), Qt::Key_Backspace);
    const auto selectedNames = [&] {
        std::vector<std::string> names;
        for (int row : list.SelectedRows()) names.push_back(list.Model()->Element(row)->m_strName);
        return names;
    };
    ASSERT_TRUE(RunSteps(view, [&] {
        return view.ShownFolder().toStdString() == files.path().string() &&
               selectedNames() == std::vector<std::string>{"pics"};
    }));
    tree.expand(NodeOf(tree, files / "Conf"));
    QScrollBar* scroll = list.CurrentView()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0) << "the list scrolls";
    scroll->setValue(scroll->maximum() / 2);
    const auto place = [&] {
        const CExplorerElement* current = list.Model()->Element(list.CurrentView()->currentIndex().row());
        return Place{selectedNames(), current ? current->m_strName : std::string(), scroll->value(),
                     tree.isExpanded(NodeOf(tree, files / "Conf")), tree.SelectedFolder()};
    };
    const Place before = place();
    ASSERT_EQ(before.current, "pics");
    ASSERT_TRUE(before.branchOpen);

    orvtest::WriteText(files / "Conf" / "settings.ini", "[prefs]\n");
    WriteCursorFile(files / "zz.cur", 2);
    ASSERT_TRUE(RunSteps(view, [&] { return list.FindRowByName("zz.cur") >= 0; }));
    // A later file is listed only once the changes before it were handled in full.
    WriteCursorFile(files / "zz2.cur", 2);
    ASSERT_TRUE(RunSteps(view, [&] { return list.FindRowByName("zz2.cur") >= 0; }));
    EXPECT_EQ(view.ShownFolder().toStdString(), files.path().string());
    EXPECT_EQ(place(), before);

    // A folder made and one removed: the tree's node of the shown folder follows, the place stays.
    fs::create_directory(files / "made");
    fs::remove(files / "Sub");
    EXPECT_TRUE(RunSteps(view, [&] {
        return list.FindRowByName("made") >= 0 && list.FindRowByName("Sub") < 0 && NodeOf(tree, files / "made").isValid() &&
               !NodeOf(tree, files / "Sub").isValid();
    }));
    EXPECT_EQ(place(), before);
}
