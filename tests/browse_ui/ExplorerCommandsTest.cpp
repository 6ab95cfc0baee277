// The File Browser's selection by pattern, batch rename, tree rename and delete, keys, Copy
// Pathname, info tips and the editors Open With offers, through the real windows.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleHints>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QTextLayout>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <map>

#include "common/EventWait.h"
#include "common/TestSupport.h"
#include "ExplorerViewFixtures.h"
#include "settings/AppGlobals.h"
#include "app/ImageHandover.h"
#include "browse/ExplorerColumns.h"
#include "browse/ExplorerFill.h"
#include "browse/ui/ExplorerTile.h"
#include "browse/ui/ExplorerTreeCtrl.h"
#include "browse/ui/ThumbnailPrint.h"
#include "librarian/dialogs/SelectionDialogs.h"
#include "platform/ResourceStoreQt.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

using namespace browsetest;

namespace {

std::vector<std::string> SelectedNames(CExplorerView& view) {
    std::vector<std::string> names;
    for (int row : view.List()->SelectedRows()) names.push_back(view.List()->Model()->Element(row)->m_strName);
    return names;
}

// Answers the next dialogs: sets the text of the edit or combo box `id` and presses OK.
void AnswerWithText(int id, const QString& text) {
    SetModalDialogHook([id, text](CVtDialog& dialog) {
        QWidget* control = dialog.GetDlgItem(id);
        if (auto* box = qobject_cast<QComboBox*>(control)) box->setEditText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
        qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK))->click();
    });
}

struct Messages {
    std::vector<QString> shown;
    Messages() {
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            shown.push_back(text);
            return IDOK;
        });
    }
    ~Messages() { SetMessageBoxHook({}); }
};

// arrow.cur and wide.png selected in the list, which has the keyboard.
void SelectArrowAndWide(CExplorerView& view) {
    view.List()->SelectRow(view.List()->FindRowByName("arrow.cur"), true);
    view.List()->SelectionModel()->select(view.List()->Model()->index(view.List()->FindRowByName("wide.png"), 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.List()->CurrentView()->setFocus();
    view.OnListFocused();
}

}  // namespace

TEST_F(ExplorerFixture, SelectAndUnselectByPatternKeepAHistory) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    const QStringList savedHistory = g_astrSelectFilters;
    g_astrSelectFilters = {QStringLiteral("*.cur")};
    open.Select("Sub");
    AnswerWithText(5154, QStringLiteral("*.PNG"));
    view.onCommand(33146);
    EXPECT_EQ(SelectedNames(view), (std::vector<std::string>{"wide.png"}));
    EXPECT_EQ(g_astrSelectFilters, (QStringList{"*.png", "*.cur"}));

    // Num + on the keypad with Ctrl selects every file; Num - asks what to unselect.
    QTest::keyClick(view.List()->CurrentView(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(SelectedNames(view).size(), 3u);
    AnswerWithText(5154, QStringLiteral("*.jpg"));
    QTest::keyClick(view.List()->CurrentView(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(SelectedNames(view), (std::vector<std::string>{"arrow.cur", "wide.png"}));

    // Nothing matching: the program's message, the selection as it was.
    {
        Messages messages;
        AnswerWithText(5154, QStringLiteral("*.gif"));
        view.onCommand(33237);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown.front().toStdString(), "No Match Found.");
    }
    SetModalDialogHook({});
    EXPECT_EQ(SelectedNames(view).size(), 2u);
    g_astrSelectFilters = savedHistory;
}

// The prompt of Select... (Num +) wraps as a sentence: its colon never stands alone on a line.
TEST_F(ExplorerFixture, TheSelectPromptKeepsItsColonOnTheLineOfItsText) {
    OpenView open(files.path().string());
    open.Select("wide.png");
    QStringList lines;
    SetModalDialogHook([&](CVtDialog& dialog) {
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!label->text().startsWith(QStringLiteral("Specify file type"))) continue;
            QTextLayout layout(label->text(), label->font());
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(label->contentsRect().width());
                lines << label->text().mid(line.textStart(), line.textLength()).trimmed();
            }
            layout.endLayout();
        }
        dialog.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    QTest::keyClick(open.view.List()->CurrentView(), Qt::Key_Plus, Qt::KeypadModifier);
    SetModalDialogHook({});
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_FALSE(lines.contains(QStringLiteral(":"))) << lines.join('|').toStdString();
}

TEST_F(ExplorerFixture, SeveralFilesAreRenamedAsANumberedSeriesNeverOverOthers) {
    orvtest::WriteText(files / "Pointer01.cur", "taken");
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    SelectArrowAndWide(view);
    const int savedZeros = g_settings.RenameAddZeros;
    SetModalDialogHook([](CVtDialog& dialog) {
        qobject_cast<QLineEdit*>(dialog.GetDlgItem(5304))->setText(QStringLiteral("  Pointer"));
        qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK))->click();
    });
    g_settings.RenameAddZeros = 1;
    QTest::keyClick(view.List()->CurrentView(), Qt::Key_F6);
    SetModalDialogHook({});
    EXPECT_EQ(orvtest::ReadAll(files / "Pointer01.cur").size(), 5u);  // left alone
    EXPECT_TRUE(fs::exists(files / "Pointer02.cur"));
    EXPECT_TRUE(fs::exists(files / "Pointer03.png"));
    EXPECT_FALSE(fs::exists(files / "arrow.cur"));
    EXPECT_GE(view.List()->FindRowByName("Pointer03.png"), 0);

    // Files and folders together are refused.
    Messages messages;
    view.List()->SelectionModel()->select(view.List()->Model()->index(view.List()->FindRowByName("Sub"), 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.onCommand(33124);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.front().toStdString(), "Unable to rename files and folders during the same operation.");
    g_settings.RenameAddZeros = savedZeros;
}

// A numbered series in a folder that takes no change: the message names the file that kept its
// name and the first new name, gives the system's reason and names every file the series left as
// it was, and the files keep their names.
TEST_F(ExplorerFixture, ASeriesRenameThatFailsSaysWhy) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    SelectArrowAndWide(view);
    const orvtest::ReadOnlyFolder locked(files.path());
    ASSERT_TRUE(locked.ok());
    const int savedZeros = g_settings.RenameAddZeros;
    g_settings.RenameAddZeros = 1;
    SetModalDialogHook([](CVtDialog& dialog) {
        auto* name = qobject_cast<QLineEdit*>(dialog.GetDlgItem(5304));
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Pointer"));
        QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
    });
    Messages messages;
    QTest::keyClick(view.List()->CurrentView(), Qt::Key_F6);
    SetModalDialogHook({});
    g_settings.RenameAddZeros = savedZeros;
    const std::string cause = ::geteuid() == 0 ? "Read-only file system" : "Permission denied";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.front().toStdString(),
              "Unable to rename '" + (files / "arrow.cur").string() + "' to 'Pointer01.cur': " + cause +
                  ".\nThese items keep their names: arrow.cur, wide.png.");
    EXPECT_TRUE(fs::exists(files / "arrow.cur"));
    EXPECT_TRUE(fs::exists(files / "wide.png"));
}

TEST_F(ExplorerFixture, TreeRenameNeverReplacesAndDeleteRefusesHome) {
    fs::create_directory(files / "Sub" / "Inner");
    fs::create_directory(files / "Taken");
    g_settings.ActualPath = orv::ToQString((files / "Sub").string());
    OpenView open((files / "Sub").string());
    CExplorerView& view = open.view;
    view.Tree()->setFocus();
    ASSERT_EQ(view.ActivePane(), 0);

    // Onto an existing folder: the program's message, nothing renamed.
    {
        Messages messages;
        view.onCommand(33124);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor);
        editor->setText(QStringLiteral("Taken"));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown.front().startsWith("A file or folder already exists"));
    }
    EXPECT_TRUE(fs::is_directory(files / "Sub" / "Inner"));
    EXPECT_EQ(view.Tree()->SelectedName(), QStringLiteral("Sub"));

    view.Tree()->setFocus();
    view.onCommand(33124);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("Renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(fs::is_directory(files / "Renamed" / "Inner"));
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "Renamed").string(); }));

    // The home folder is never deleted from the tree.
    ASSERT_TRUE(view.Tree()->SelectPath(QDir::homePath()));
    view.Tree()->setFocus();
    Messages messages;
    view.onCommand(32841);
    EXPECT_TRUE(QDir(QDir::homePath()).exists());
}

TEST_F(ExplorerFixture, KeysCopyPathnameAndInfoTips) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    open.Select("wide.png");
    view.onCommand(33387);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), (files / "wide.png").string());

    // Shift+Del cuts, Ctrl+A selects every item but the parent, Tab goes to the tree.
    QTest::keyClick(view.List()->CurrentView(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->data("x-special/gnome-copied-files").startsWith("cut"));
    EXPECT_TRUE(fs::exists(files / "wide.png"));
    QTest::keyClick(view.List()->CurrentView(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedNames(view), (std::vector<std::string>{"Sub", "arrow.cur", "broken.jpg", "wide.png"}));
    QTest::keyClick(view.List()->CurrentView(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view.Tree());

    const CExplorerElement* cur = view.List()->Model()->Element(view.List()->FindRowByName("arrow.cur"));
    const QString tip = view.List()->Model()->data(view.List()->Model()->index(view.List()->FindRowByName("arrow.cur"), 0), Qt::ToolTipRole).toString();
    EXPECT_EQ(tip.toStdString(), GetExplorerInfoTip(*cur));
    const QStringList lines = tip.split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "arrow.cur");
    EXPECT_EQ(lines[2], "3 Formats");
    const CExplorerElement* png = view.List()->Model()->Element(view.List()->FindRowByName("wide.png"));
    EXPECT_EQ(QString::fromStdString(GetExplorerInfoTip(*png)).split('\n')[2].toStdString(), "190 x 77 - " + GetColorDepthName(32));
    view.onCommand(33186);  // info tips off
    EXPECT_FALSE(view.List()->Model()->data(view.List()->Model()->index(1, 0), Qt::ToolTipRole).isValid());
    view.onCommand(33186);

    // Show Grid works in the details mode only.
    CCmdUI ui(33182);
    view.onUpdateCommand(33182, ui);
    EXPECT_FALSE(ui.m_bEnabled);
}

TEST(SelectionPatterns, HistoryIsLowerCaseNewestFirstWithoutRepeats) {
    QStringList history{"*.cur", "*.png"};
    EXPECT_EQ(RememberPattern(history, "*.PNG"), "*.png");
    EXPECT_EQ(history, (QStringList{"*.png", "*.cur"}));
    RememberPattern(history, "*.png");
    EXPECT_EQ(history, (QStringList{"*.png", "*.cur"}));
}

TEST_F(ExplorerFixture, TilesMarkCursorsByTheOverlaySetting) {
    std::unique_ptr<CExplorerElement> cur = CreateExplorerElementForPath((files / "arrow.cur").string(), {});
    ASSERT_TRUE(cur && cur->LoadThumbnail(false));
    const QImage none = RenderExplorerTile(*cur, "arrow.cur", 0);
    const QImage small = RenderExplorerTile(*cur, "arrow.cur", 1);
    const QImage large = RenderExplorerTile(*cur, "arrow.cur", 2);
    auto differsIn = [](const QImage& a, const QImage& b, const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) return true;
        return false;
    };
    EXPECT_TRUE(differsIn(none, small, QRect(58, 58, 11, 11)));
    EXPECT_FALSE(differsIn(none, small, QRect(0, 0, 58, 58)));
    EXPECT_TRUE(differsIn(none, large, QRect(49, 47, 23, 26)));
    EXPECT_FALSE(differsIn(none, large, QRect(0, 0, 49, 47)));

    // A failed static cursor keeps the small mark but not the large one.
    cur->m_bLoadError = 1;
    cur->m_bPreviewable = 1;
    EXPECT_EQ(RenderExplorerTile(*cur, "arrow.cur", 2), RenderExplorerTile(*cur, "arrow.cur", 0));
    EXPECT_NE(RenderExplorerTile(*cur, "arrow.cur", 1), RenderExplorerTile(*cur, "arrow.cur", 0));
}

TEST_F(ExplorerFixture, PrintOnlyWindowsTakeTheLibrariansRequestOnce) {
    g_explorerPrintRequest = {QString::fromStdString(files.path().string()), {"ARROW.cur", "Sub"}, 2, true};
    g_bPrintOnlyFrame = true;
    CExplorerView view;
    g_bPrintOnlyFrame = false;
    EXPECT_TRUE(view.IsPrintOnly());
    EXPECT_EQ(view.m_nPrintLayout, 2);
    EXPECT_TRUE(view.m_bPrintSelection);
    EXPECT_TRUE(g_explorerPrintRequest.folder.isEmpty());  // taken
    // Once filled it prints through the print dialog (cancelled here).
    int printDialogs = 0;
    ThumbnailPrintHooks hooks;
    hooks.printSetup = [&](QPrinter&) {
        ++printDialogs;
        return false;
    };
    SetThumbnailPrintHooks(hooks);
    view.resize(600, 400);
    view.OnInitialUpdate();
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->Model()->rowCount() > 0; }));
    SetThumbnailPrintHooks({});
    EXPECT_EQ(view.ShownFolder().toStdString(), files.path().string());
    // Only files are selected by name, whatever their case; folders never.
    EXPECT_EQ(SelectedNames(view), (std::vector<std::string>{"arrow.cur"}));
    EXPECT_EQ(printDialogs, 1);

    CExplorerView plain;
    EXPECT_FALSE(plain.IsPrintOnly());
}

namespace {

// Opens a pop-up, and reads its items (text and enabled) once it shows, then closes it.
std::map<QString, bool> PopupItems(const std::function<void()>& open, QString* defaultItem = nullptr) {
    std::map<QString, bool> items;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) items[a->text()] = a->isEnabled();
        if (defaultItem && menu->defaultAction()) *defaultItem = menu->defaultAction()->text();
        menu->close();
    });
    open();
    return items;
}

}  // namespace

TEST_F(ExplorerFixture, ListAndTreeMenusFollowTheSelection) {
    orv::InstallProgramResources();  // the shared pop-up menus
    RegisterExplorerKind();           // the File Browser's own
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    open.Select("wide.png");
    QString bold;
    const auto list = PopupItems([&] { view.ShowListMenu(QPoint(10, 10)); }, &bold);
    EXPECT_EQ(bold, "Open");
    ASSERT_TRUE(list.count("Copy Pathname"));
    EXPECT_TRUE(list.at("Copy Pathname"));
    EXPECT_TRUE(list.at("Open Full Screen"));

    open.Select("Sub");
    const auto folder = PopupItems([&] { view.ShowListMenu(QPoint(10, 10)); });
    EXPECT_FALSE(folder.at("Copy Pathname"));  // files only

    view.Tree()->setFocus();
    const QRect node = view.Tree()->visualRect(view.Tree()->currentIndex());
    const auto tree = PopupItems([&] { view.ShowTreeMenu(view.Tree()->viewport()->mapToGlobal(node.center())); });
    ASSERT_TRUE(tree.count("Explore"));
    EXPECT_TRUE(tree.at("Explore"));
    EXPECT_TRUE(tree.at("Rename"));
    EXPECT_EQ(view.ActivePane(), 0);
}

// With the grid shown (as it is by default), a selected row of the details keeps its texts
// readable: the extension cell holds pixels set off from the cell's own background.
TEST_F(ExplorerFixture, SelectedDetailsRowsKeepTheirTextWithTheGrid) {
    g_settings.ExplorerThumbnailSize = 3;
    g_settings.ExplorerShowGrid = 1;
    OpenView open(files.path().string());
    ASSERT_TRUE(open.view.List()->ShowGrid());
    open.Select("wide.png");
    QAbstractItemView* details = open.view.List()->CurrentView();
    ASSERT_EQ(details, open.view.List()->DetailsView());
    const QRect cell = details->visualRect(open.view.List()->Model()->index(open.view.List()->FindRowByName("wide.png"), 1));
    ASSERT_TRUE(cell.isValid());
    const QImage shot = details->viewport()->grab().toImage();
    const QColor background = shot.pixelColor(cell.right() - 3, cell.center().y());
    bool text = false;
    for (int x = cell.left() + 1; x < cell.center().x() && !text; ++x)
        for (int y = cell.top() + 1; y < cell.bottom() - 1 && !text; ++y) {
            const QColor c = shot.pixelColor(x, y);
            text = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                       std::abs(c.blue() - background.blue()) > 150;
        }
    EXPECT_TRUE(text) << "background " << background.name().toStdString();
}

TEST_F(ExplorerFixture, NewLibraryAndProjectFromTheSelectedFiles) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    g_astrNewLibraryFiles.clear();
    open.Select("arrow.cur");
    EXPECT_TRUE(view.onCommand(33308));
    EXPECT_EQ(g_astrNewLibraryFiles, (std::vector<std::string>{(files / "arrow.cur").string()}));
    g_astrNewLibraryFiles.clear();

    // A picture that is not a cursor: no library (55942), but a static project from its picture.
    int messages = 0;
    SetMessageBoxHook([&](const QString&, const QString&, uint32_t) { return ++messages, IDOK; });
    open.Select("wide.png");
    view.onCommand(33308);
    SetMessageBoxHook({});
    EXPECT_EQ(messages, 1);
    EXPECT_TRUE(g_astrNewLibraryFiles.empty());
    view.onCommand(33337);
    ASSERT_FALSE(g_dibNewProjectSource.IsEmpty());
    EXPECT_EQ(g_dibNewProjectSource.GetWidth(), 190);
    g_dibNewProjectSource.Clear();
}

// In the icon, list and details modes a file whose thumbnail failed shows the error icon; the
// others keep theirs.
TEST_F(ExplorerFixture, FailedItemsShowTheErrorIconInEveryListMode) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    const QImage error = QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16).toImage();
    for (const int mode : {1, 2, 3}) {
        view.List()->SetViewMode(mode);
        const CExplorerListModel* model = view.List()->Model();
        auto iconOf = [&](const std::string& name) {
            const QVariant v = model->data(model->index(view.List()->FindRowByName(name), 0), Qt::DecorationRole);
            return v.value<QIcon>().pixmap(16).toImage();
        };
        EXPECT_EQ(iconOf("broken.jpg"), error) << mode;
        EXPECT_NE(iconOf("wide.png"), error) << mode;
    }
}

// In the icon modes the parent-folder item has a picture of its own, and an item of Deleted
// Items the picture of the kind it had. A tile without a picture yet shows its kind in the box.
TEST_F(ExplorerFixture, ItemsShowThePictureOfTheirKind) {
    const fs::path trash = files / "Sub";
    ASSERT_TRUE(DeleteArrowInto(trash));
    orvtest::WriteText(files / "page.html", "<p>");
    OpenView open(files.path().string());
    CExplorerListCtrl& list = *open.view.List();
    CExplorerListModel* model = list.Model();
    auto picture = [&](const std::string& name, int size) {
        return model->data(model->index(list.FindRowByName(name), 0), Qt::DecorationRole).value<QIcon>().pixmap(size).toImage();
    };
    orvtest::WriteText(files / "other.cur", "not read yet");
    list.FillFromFolder(files.path().string(), true);
    for (const int mode : {1, 2}) {
        list.SetViewMode(mode);
        const int size = mode == 1 ? 32 : 16;
        EXPECT_EQ(picture("Parent Folder", size).size(), QSize(size, size)) << mode;
        EXPECT_NE(picture("Parent Folder", size), picture("Sub", size)) << mode;
        EXPECT_NE(picture("wide.png", size), picture("page.html", size)) << mode;
    }
    const QImage cursorKind = picture("other.cur", 16);

    // The box of a tile not built yet: one picture per kind.
    list.SetViewMode(0);
    auto inlay = [&](const std::string& name) {
        const CExplorerElement* e = model->Element(list.FindRowByName(name));
        return e ? RenderExplorerTile(*e, QString::fromStdString(e->m_strName)).copy(8, 18, 58, 46) : QImage();
    };
    EXPECT_NE(inlay("page.html"), inlay("other.cur"));

    list.SetViewMode(2);
    list.FillFromFolder(trash.string(), false);
    const QImage deletedFile = picture("file00000001.del", 16);
    list.m_fill.librarian = list.m_fill.trash = true;
    list.FillFromFolder(trash.string(), false);
    ASSERT_EQ(model->rowCount(), 1);
    const QImage deleted = model->data(model->index(0, 0), Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    EXPECT_EQ(deleted, cursorKind);
    EXPECT_NE(deleted, deletedFile);
}

// A click on the name of the item already selected renames it, with the name selected up to
// its extension; a file arriving in the folder meanwhile does not end the rename.
TEST_F(ExplorerFixture, ClickOnTheSelectedNameRenamesAndFolderChangesKeepTheEdit) {
    g_settings.ExplorerThumbnailSize = 2;
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    view.List()->SetViewMode(3);
    open.Select("wide.png");
    QAbstractItemView* list = view.List()->CurrentView();
    const QRect item = list->visualRect(view.List()->Model()->index(view.List()->FindRowByName("wide.png"), 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QLineEdit* edit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        edit = list->viewport()->findChild<QLineEdit*>();
        return edit && edit->isVisible();
    }, orvtest::kEventWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->selectedText() == QStringLiteral("wide"); }, orvtest::kEventWaitMs))
        << edit->selectedText().toStdString();

    const int rows = view.List()->Model()->rowCount();
    orvtest::WriteText(files / "arrived.txt", "x");
    WriteCursorFile(files / "arrived.cur", 1);
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->Model()->rowCount() == rows + 1; }));
    EXPECT_EQ(list->viewport()->findChild<QLineEdit*>(), edit);
    edit->setText(QStringLiteral("tall.png"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(fs::exists(files / "tall.png"));
}

// A click on the selected name renames only once the double click's delay has passed with the
// keyboard still in the list: a click into the folder tree or a context menu before then cancels
// it, and the keyboard stays where the user put it.
TEST_F(ExplorerFixture, AClickElsewhereBeforeTheRenameDelayEndsCancelsTheRename) {
    g_settings.ExplorerThumbnailSize = 2;
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    view.List()->SetViewMode(3);
    QAbstractItemView* list = view.List()->CurrentView();
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(1000);  // long enough for a busy machine's two clicks
    enum class Then { clickTree, contextMenu };
    for (Then then : {Then::clickTree, Then::contextMenu}) {
        SCOPED_TRACE(then == Then::clickTree ? "a click in the tree" : "a context menu");
        open.Select("wide.png");
        QTreeView* tree = view.Tree();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex()).center());
        }, orvtest::kEventWaitMs)) << "the shown folder is in sight in the tree";
        const QRect item = list->visualRect(view.List()->Model()->index(view.List()->FindRowByName("wide.png"), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        if (then == Then::clickTree) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->currentIndex()).center());
        } else {
            QTimer::singleShot(0, [] {
                if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
            });
            QContextMenuEvent menu(QContextMenuEvent::Mouse, item.center(), list->viewport()->mapToGlobal(item.center()));
            QApplication::sendEvent(list->viewport(), &menu);
            list->setFocus();
        }
        QTest::qWait(1500);  // past the delay
        EXPECT_EQ(list->viewport()->findChild<QLineEdit*>(), nullptr) << "a rename opened";
        if (then == Then::clickTree) EXPECT_TRUE(tree->hasFocus());
    }
    hints->setMouseDoubleClickInterval(interval);
    EXPECT_TRUE(fs::exists(files / "wide.png"));
}

// Another program adds a sub-folder to the shown folder while F6 edits a name: the edit stays
// open with the keyboard, so the rest of the name lands in it and not in the folder tree.
TEST_F(ExplorerFixture, F6RenameOutlivesANewSubFolderOfTheShownFolder) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    open.Select("wide.png");
    QTest::keyClick(view.List()->CurrentView(), Qt::Key_F6);
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, "ta");

    fs::create_directory(files / "Arrived");
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->FindRowByName("Arrived") >= 0; }));
    for (int i = 0; i < 3; ++i) view.IdleStep();  // the steps that follow the change take it in
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, "ll.png");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(fs::exists(files / "tall.png"));
    EXPECT_TRUE(view.List()->CurrentView()->hasFocus());
    EXPECT_EQ(view.ShownFolder().toStdString(), files.path().string());
}

// Renaming starts from a click on the name of the selected item only: a click on its picture, or
// a drag that starts there, leaves it alone. A name made of an extension alone is refused.
TEST_F(ExplorerFixture, RenameStartsFromTheNameOnlyAndNeedsABaseName) {
    g_settings.ExplorerThumbnailSize = 0;
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    view.List()->SetViewMode(0);
    open.Select("wide.png");
    QAbstractItemView* list = view.List()->CurrentView();
    QWidget* port = list->viewport();
    const QRect item = list->visualRect(view.List()->Model()->index(view.List()->FindRowByName("wide.png"), 0));
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(0);  // the rename follows a click at once
    auto settle = [] {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    const QPoint picture(item.center().x(), item.top() + kExplorerTileHeight / 2);
    QTest::mouseClick(port, Qt::LeftButton, {}, picture);
    settle();
    EXPECT_EQ(port->findChild<QLineEdit*>(), nullptr) << "a click on the picture";

    const QPoint name(item.center().x(), item.bottom() - 4);
    QTest::mousePress(port, Qt::LeftButton, {}, name);
    QTest::mouseMove(port, name + QPoint(20, -20));
    QTest::mouseMove(port, picture);
    QTest::mouseRelease(port, Qt::LeftButton, {}, picture);  // onto itself: refused
    settle();
    EXPECT_EQ(port->findChild<QLineEdit*>(), nullptr) << "a drag from the name";
    EXPECT_TRUE(fs::exists(files / "wide.png"));
    open.Select("wide.png");

    QTest::mouseClick(port, Qt::LeftButton, {}, name);
    QLineEdit* edit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        edit = port->findChild<QLineEdit*>();
        return edit && edit->isVisible();
    }, orvtest::kEventWaitMs));
    hints->setMouseDoubleClickInterval(interval);
    edit->setText(QStringLiteral(".png"));
    ModalAnswers answers;
    QTest::keyClick(edit, Qt::Key_Return);
    // The message comes once the name's commit is over.
    ASSERT_TRUE(RunSteps(view, [&] { return !answers.texts.isEmpty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(answers.texts, QStringList{"'.png' cannot be used as a name: a name that begins with \".\" is an extension alone and hides the item."});
    EXPECT_TRUE(fs::exists(files / "wide.png"));
    EXPECT_FALSE(fs::exists(files / ".png"));
}

// A refresh while a new folder is being named ends the naming; the tree drives the list again.
TEST_F(ExplorerFixture, RefreshDuringANewFolderLeavesTheTreeInCharge) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    view.Tree()->setFocus();
    ASSERT_TRUE(view.Tree()->BeginNewFolder());
    ASSERT_TRUE(view.Tree()->IsNewFolderPending());
    view.OnRefresh();
    EXPECT_FALSE(view.Tree()->IsNewFolderPending());
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == files.path().string(); }));
    ASSERT_TRUE(view.Tree()->SelectPath(orv::ToQString((files / "Sub").string())));
    EXPECT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "Sub").string(); }));
}

// Copy of a picture file puts its picture on the clipboard too, for programs that paste images.
TEST_F(ExplorerFixture, CopyOfAPictureFileCarriesThePicture) {
    OpenView open(files.path().string());
    open.Select("wide.png");
    open.view.PutFilesOnClipboard(false);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->urls().isEmpty());
    ASSERT_TRUE(data->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(190, 77));
}
