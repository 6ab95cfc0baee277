// Ctrl+V in the File Browser takes every file the clipboard names: a name holding a line break
// (which the program's own list cannot hold) comes through the URI list, and a path of another
// program ending in "/.." or "/." copies the folder under its own name, never a hidden dot name.
// Paste is offered only when it would take something.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ExplorerViewFixtures.h"
#include "FoundItemsFixtures.h"

using namespace browsetest;

namespace {

constexpr int kPaste = 33067;  // Edit > Paste

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

void PutUrisOnClipboard(const QStringList& uris) {
    auto* data = new QMimeData;
    QByteArray list;
    for (const QString& uri : uris) list += uri.toUtf8() + "\r\n";
    data->setData(QStringLiteral("text/uri-list"), list);
    QApplication::clipboard()->setMimeData(data);
}

}  // namespace

TEST(PasteFromClipboard, EveryNameAndTheFolderItself) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    const fs::path src = box.dir / "src";
    fs::create_directories(src / "sub");
    orvtest::WriteText(src / "sub" / "inside.txt", "x");
    const fs::path pictures = box.dir / "pictures";
    fs::create_directories(pictures);
    const std::string newline = "new\nline.png";
    for (const std::string& name : {newline, std::string("one.png"), std::string("two.png")})
        orvtest::WriteAll(pictures / name, cursortest::EncodePng(8, 8, cursortest::PatternRgba(8, 8)));
    const QString srcUri = QUrl::fromLocalFile(apptest::Q(src)).toString(QUrl::FullyEncoded);

    struct Case {
        const char* what;
        std::function<void()> copy;      // what puts the files on the clipboard
        bool offered;                    // Paste enabled
        std::vector<std::string> pasted; // what the empty target holds afterwards
    };
    const Case cases[] = {
        {"Ctrl+C of three files, one with a line break",
         [&] {
             ASSERT_NE(OpenBrowserWithAllSelected(box, pictures, 3), nullptr);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
         },
         true, {newline, "one.png", "two.png"}},
        {"Ctrl+C of the file with a line break alone",
         [&] {
             CExplorerView* view = OpenBrowserWithAllSelected(box, pictures, 3);
             ASSERT_NE(view, nullptr);
             CExplorerListCtrl& list = *view->List();
             list.SelectRow(list.FindRowByName(newline), true);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
         },
         true, {newline}},
        {"another program's sub/..", [&] { PutUrisOnClipboard({srcUri + "/sub/.."}); }, true,
         {"src", "src/sub", "src/sub/inside.txt"}},
        {"another program's src/.", [&] { PutUrisOnClipboard({srcUri + "/."}); }, true,
         {"src", "src/sub", "src/sub/inside.txt"}},
        {"another program's web address", [&] { PutUrisOnClipboard({"https://example.com/x.png"}); }, false, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.copy();
        const fs::path target = box.dir / ("target" + std::to_string(++n));
        fs::create_directories(target);
        ASSERT_NE(OpenBrowserWithAllSelected(box, target, 0), nullptr);
        EXPECT_EQ(apptest::MenuItemState(box.Frame(), kPaste).second, c.offered);
        ModalAnswers answers;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(" | ").toStdString();
        EXPECT_EQ(NamesIn(target), c.pasted);
    }
}
