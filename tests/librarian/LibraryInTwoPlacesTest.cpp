// One library file shown by the librarian and open in its own window at once: a save in either
// place brings the other up to date, or the other asks before it writes its older copy over the
// file.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QToolBar>
#include <QToolButton>

#include "editor/CursorEditorKinds.h"
#include "platform/CommandRouter.h"
#include "librarian/LibrarianTestSupport.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

using Names = std::vector<std::string>;

struct LibraryInTwoPlaces : ::testing::Test {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = nullptr;
    CFileCulView* window = nullptr;
    QString library;
    uint32_t clock = 1000;

    // Lib2.cul (Arrow and an animated Busy) shown by the librarian, then opened in its own window.
    void SetUp() override {
        RegisterCursorEditorKinds();
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 780, 580));
        ASSERT_TRUE(bar);
        bar->m_fnClock = [this] { return clock; };
        g_settings.LibrarianConfirmSave = 1;
        ASSERT_TRUE(QDir().mkpath(g_strLibrarianRoot + "Cursors"));
        library = g_strLibrarianRoot + "Cursors/Lib2.cul";
        ASSERT_TRUE(WriteLib2());
        libtest::ShowPathInFrame(box, *bar, library);
        ASSERT_EQ(libtest::CursorNames(*bar->Cursors()), (Names{"Arrow", "Busy"}));
        window = box.Open(library);
        ASSERT_TRUE(window);
        ASSERT_TRUE(bar->Cursors()->isEnabled());
    }
    bool WriteLib2() const {
        std::vector<std::unique_ptr<CIconGroup>> groups;
        groups.push_back(libuitest::StaticGroup("Arrow"));
        groups.push_back(libuitest::AnimatedGroup("Busy"));
        return libuitest::WriteLibrary(library, groups);
    }
    void TearDown() override {
        box.Stop();
        RegisterLibrarianBar({});
    }
    void Heartbeats(int count = 6) {
        for (int i = 0; i < count; ++i) {
            clock += 50;
            bar->IdleStep();
        }
        QCoreApplication::processEvents();
    }
    // A click on a cursor of a list: it alone is selected and the list has the focus.
    void ClickCursor(CIconListBox& list, int row) {
        box.Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
        list.scrollTo(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(row, 0)).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(list.GetSelectedIndices(), std::vector<int>{row});
        ASSERT_EQ(QApplication::focusWidget(), &list);
    }
    void Type(int key, Qt::KeyboardModifiers modifiers = {}) { libtest::TypeInFrame(box.Frame(), key, modifiers); }
    // In the window: Busy removed with Del ("YES, Delete"), and saved with Ctrl+S when `save`.
    void RemoveBusyInWindow(bool save) {
        ClickCursor(window->List(), 1);
        box.libPrompts.removeAnswer = true;
        Type(Qt::Key_Delete);
        ASSERT_EQ(libuitest::ListNames(*window), Names{"Arrow"});
        if (save) Type(Qt::Key_S, Qt::ControlModifier);
    }
    // In the librarian: Busy renamed "Wait" with F6.
    void RenameBusyInLibrarian() {
        ClickCursor(*bar->Cursors(), 1);
        box.libPrompts.renameTo = "Wait";
        Type(Qt::Key_F6);
        ASSERT_EQ(libtest::CursorNames(*bar->Cursors()), (Names{"Arrow", "Wait"}));
    }
    // Another node of the tree clicked, and the delayed fill.
    void LeaveLibrary() {
        CLibTreeCtrl* tree = bar->Tree();
        QTreeWidgetItem* folder = tree->SelectedItem()->parent();
        ASSERT_TRUE(folder);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(folder).center());
        Heartbeats();
    }
    void CloseWindow() {
        window->GetParentFrame()->close();
        apptest::FlushDeletes();
        window = nullptr;
    }
    QStringList Asked() const { return box.prompts.asked + box.libPrompts.asked; }
    // The librarian's Save Now, by its button on the library's tool bar.
    void ClickSaveNow() {
        Heartbeats();
        QToolButton* button = nullptr;
        for (QToolBar* toolbar : bar->findChildren<QToolBar*>())
            for (QAction* a : toolbar->actions())
                if (a->property(CCommandRouter::kCommandIdProperty).toInt() == 32920 && toolbar->isVisible())
                    button = qobject_cast<QToolButton*>(toolbar->widgetForAction(a));
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled()) << "the librarian holds no change";
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // The first cursor of `list` opened in a cursor window by Enter, its colours inverted through
    // the menu bar and saved back into its library by Ctrl+S.
    void InvertFirstCursorThrough(CIconListBox& list) {
        ClickCursor(list, 0);
        Type(Qt::Key_Return);
        ASSERT_NE(QApplication::focusWidget(), &list) << "no cursor window opened";
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Image > Invert Colors
        Type(Qt::Key_S, Qt::ControlModifier);
    }
};

}  // namespace

// The window deletes Busy and saves: the librarian, with nothing unsaved, shows the saved
// library at once; leaving it and closing the window write nothing and ask nothing.
TEST_F(LibraryInTwoPlaces, ASaveInTheWindowIsShownByTheLibrarian) {
    RemoveBusyInWindow(true);
    ASSERT_EQ(libuitest::LibraryNames(library), Names{"Arrow"});
    Heartbeats();
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), Names{"Arrow"});
    box.prompts.asked.clear();
    box.libPrompts.asked.clear();
    LeaveLibrary();
    CloseWindow();
    EXPECT_EQ(Asked(), QStringList());
    EXPECT_EQ(libuitest::LibraryNames(library), Names{"Arrow"});
}

// The librarian renamed Busy "Wait" without saving when the window saved its removal: leaving
// the library, Yes to "Save Changes?" is followed by a question that says the file was saved in
// a library window and what each copy holds, with No the default. No (as Enter answers it) keeps
// the saved file and the library shown; Yes writes the librarian's list, and the window,
// unchanged since its save, shows it and closes without a question.
TEST_F(LibraryInTwoPlaces, TheLibrarianAsksBeforeWritingOverAWindowsSave) {
    RenameBusyInLibrarian();
    RemoveBusyInWindow(true);
    ASSERT_EQ(libuitest::LibraryNames(library), Names{"Arrow"});
    Heartbeats();
    QStringList questions;
    uint32_t style = 0;
    int answer = IDNO;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t s) {
        questions << text;
        style = s;
        return answer;
    });
    box.prompts.saveAnswer = kIdYes;
    box.prompts.asked.clear();
    box.libPrompts.asked.clear();
    LeaveLibrary();
    EXPECT_EQ(Asked(), QStringList{"save:Lib2.cul"});
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(library + "\" was saved in a library window")) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains("Only in the Librarian: Wait")) << questions[0].toStdString();
    EXPECT_FALSE(questions[0].contains("Only in the saved library")) << questions[0].toStdString();
    EXPECT_EQ(style & MB_DEFMASK, static_cast<uint32_t>(MB_DEFBUTTON2));
    EXPECT_EQ(libuitest::LibraryNames(library), Names{"Arrow"});
    EXPECT_EQ(bar->ShownLibraryPath(), library);

    answer = IDYES;
    questions.clear();
    box.prompts.asked.clear();
    box.libPrompts.asked.clear();
    LeaveLibrary();
    EXPECT_EQ(Asked(), QStringList{"save:Lib2.cul"});
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(libuitest::LibraryNames(library), (Names{"Arrow", "Wait"}));
    EXPECT_EQ(libuitest::ListNames(*window), (Names{"Arrow", "Wait"}));
    box.prompts.asked.clear();
    box.libPrompts.asked.clear();
    CloseWindow();
    EXPECT_EQ(Asked(), QStringList());
    EXPECT_EQ(libuitest::LibraryNames(library), (Names{"Arrow", "Wait"}));
    SetMessageBoxHook({});
}

// File > Close All with unsaved changes in both places: each "Save Changes?" says which of the two
// holds the library. Yes for the window writes its removal; Yes for the librarian, then No to
// writing over that save keeps the window's save, and Close All goes on: no window is left, and
// the librarian, its changes dropped, shows the saved library.
TEST_F(LibraryInTwoPlaces, CloseAllTellsTheHoldersApartAndGoesOnAfterNo) {
    RenameBusyInLibrarian();
    RemoveBusyInWindow(false);
    QStringList questions;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        questions << text;
        return IDNO;
    });
    box.prompts.saveAnswer = kIdYes;
    box.prompts.asked.clear();
    box.libPrompts.asked.clear();
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33371));  // File > Close All
    apptest::FlushDeletes();
    window = nullptr;
    EXPECT_EQ(Asked(), (QStringList{"save:" + library + " (in its library window)", "save:" + library + " (in the Librarian)"}));
    ASSERT_EQ(questions.size(), 1) << questions.join(" | ").toStdString();
    EXPECT_TRUE(questions[0].contains("was saved in a library window")) << questions[0].toStdString();
    EXPECT_TRUE(box.Frame().MdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(bar->IsLibraryModified());
    EXPECT_EQ(libuitest::LibraryNames(library), Names{"Arrow"});
    Heartbeats();
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), Names{"Arrow"});
    SetMessageBoxHook({});
}

// Save Now in the librarian with a cursor window open on one of its cursors, after the library
// window saved the file: No to writing over that save leaves the cursor window open; Yes writes
// the list and closes it.
TEST_F(LibraryInTwoPlaces, CursorWindowsCloseOnlyWhenTheLibrarianWrites) {
    RenameBusyInLibrarian();
    ClickCursor(*bar->Cursors(), 0);
    Type(Qt::Key_Return);
    QMdiArea* area = box.Frame().MdiArea();
    ASSERT_EQ(area->subWindowList().size(), 2) << "no cursor window opened";
    RemoveBusyInWindow(true);
    ASSERT_EQ(libuitest::LibraryNames(library), Names{"Arrow"});
    Heartbeats();
    int answer = IDNO;
    QStringList questions;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        questions << text;
        return answer;
    });
    ClickSaveNow();
    apptest::FlushDeletes();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(area->subWindowList().size(), 2) << "the cursor window was closed";
    EXPECT_EQ(libuitest::LibraryNames(library), Names{"Arrow"});
    answer = IDYES;
    ClickSaveNow();
    apptest::FlushDeletes();
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(libuitest::LibraryNames(library), (Names{"Arrow", "Wait"}));
    SetMessageBoxHook({});
}

// A cursor renamed in the window and saved while the librarian renamed another: the question
// tells the renames as renames, by the cursors' images, not as cursors removed and added.
TEST_F(LibraryInTwoPlaces, TheQuestionTellsARenameByTheCursorsImages) {
    RenameBusyInLibrarian();
    ClickCursor(window->List(), 0);
    box.libPrompts.renameTo = "Pointer";
    Type(Qt::Key_F6);
    Type(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(libuitest::LibraryNames(library), (Names{"Pointer", "Busy"}));
    Heartbeats();
    QStringList questions;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        questions << text;
        return IDNO;
    });
    ClickSaveNow();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains("Named otherwise in the saved library: Arrow as Pointer, Wait as Busy"))
        << questions[0].toStdString();
    EXPECT_FALSE(questions[0].contains("Only in")) << questions[0].toStdString();
    SetMessageBoxHook({});
}

// The reverse removals in the two places: the librarian removes Arrow without saving, the window
// removes Busy and saves, the window is closed. The question names what each copy lacks; No to
// it and then No to "Save Changes?" leaves the window's save in the file and shows it.
TEST_F(LibraryInTwoPlaces, NoKeepsTheWindowsSaveAndShowsIt) {
    ClickCursor(*bar->Cursors(), 0);
    box.libPrompts.removeAnswer = true;
    Type(Qt::Key_Delete);
    ASSERT_EQ(libtest::CursorNames(*bar->Cursors()), Names{"Busy"});
    RemoveBusyInWindow(true);
    CloseWindow();
    ASSERT_EQ(libuitest::LibraryNames(library), Names{"Arrow"});
    QStringList questions;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        questions << text;
        return IDNO;
    });
    box.prompts.saveAnswer = kIdYes;
    LeaveLibrary();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains("Only in the saved library: Arrow")) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains("Only in the Librarian: Busy")) << questions[0].toStdString();
    EXPECT_EQ(bar->ShownLibraryPath(), library);
    box.prompts.saveAnswer = kIdNo;
    LeaveLibrary();
    EXPECT_EQ(libuitest::LibraryNames(library), Names{"Arrow"});
    libtest::ShowPathInFrame(box, *bar, library);
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), Names{"Arrow"});
    SetMessageBoxHook({});
}

// The other order: the librarian saves its rename when it leaves the library. A window with no
// unsaved work shows the saved library; one with unsaved work asks before Ctrl+S writes over it.
TEST_F(LibraryInTwoPlaces, TheWindowFollowsOrAsksAfterALibrarianSave) {
    for (const bool windowEdited : {false, true}) {
        SCOPED_TRACE(windowEdited ? "window edited" : "window unchanged");
        if (!window) {
            libtest::ShowPathInFrame(box, *bar, library);
            window = box.Open(library);
            ASSERT_TRUE(window);
        }
        ASSERT_EQ(libuitest::LibraryNames(library), (Names{"Arrow", "Busy"}));
        if (windowEdited) RemoveBusyInWindow(false);
        RenameBusyInLibrarian();
        box.prompts.saveAnswer = kIdYes;
        box.prompts.asked.clear();
        box.libPrompts.asked.clear();
        LeaveLibrary();
        EXPECT_EQ(Asked(), QStringList{"save:Lib2.cul"});
        ASSERT_EQ(libuitest::LibraryNames(library), (Names{"Arrow", "Wait"}));
        if (!windowEdited) {
            EXPECT_EQ(libuitest::ListNames(*window), (Names{"Arrow", "Wait"}));
            box.prompts.asked.clear();
            CloseWindow();
            EXPECT_EQ(Asked(), QStringList());
        } else {
            box.libPrompts.overwriteAnswer = kIdNo;
            box.libPrompts.asked.clear();
            ClickCursor(window->List(), 0);
            Type(Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(box.libPrompts.asked, QStringList{"overwrite:" + library});
            EXPECT_EQ(libuitest::LibraryNames(library), (Names{"Arrow", "Wait"}));
            box.libPrompts.overwriteAnswer = kIdYes;
            Type(Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(libuitest::LibraryNames(library), Names{"Arrow"});
            CloseWindow();
        }
        ASSERT_TRUE(WriteLib2());  // the start of the next case
    }
}

// Every write of the file by its window is shown by the librarian: Yes to the close question
// (Ctrl+F4), and the window's selection exported as a library over the file (the window, whose
// copy then differs from the file, reads it again too).
TEST_F(LibraryInTwoPlaces, EveryWriteByTheWindowIsShownByTheLibrarian) {
    for (const bool exported : {false, true}) {
        SCOPED_TRACE(exported ? "export" : "close");
        if (!window) {
            libtest::ShowPathInFrame(box, *bar, library);
            ASSERT_EQ(libtest::CursorNames(*bar->Cursors()), (Names{"Arrow", "Busy"}));
            window = box.Open(library);
            ASSERT_TRUE(window);
        }
        if (exported) {
            ClickCursor(window->List(), 0);
            box.libPrompts.saveNames = QStringList{library};
            box.libPrompts.overwriteAnswer = kIdYes;
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32886));
            EXPECT_EQ(libuitest::ListNames(*window), Names{"Arrow"});
        } else {
            RemoveBusyInWindow(false);
            box.prompts.saveAnswer = kIdYes;
            Type(Qt::Key_F4, Qt::ControlModifier);
            apptest::FlushDeletes();
            window = nullptr;
        }
        ASSERT_EQ(libuitest::LibraryNames(library), Names{"Arrow"});
        Heartbeats();
        EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), Names{"Arrow"});
        ASSERT_TRUE(WriteLib2());  // the start of the next case
    }
}

// Each of the program's own writes of the library (the window's save, the librarian's, and a
// cursor window's saved through either) followed by another save in each place: nothing is asked
// about another program or an older copy, nothing is refused, and the file takes the second save.
TEST_F(LibraryInTwoPlaces, OwnWritesLeaveEveryHolderFreeToSaveAgain) {
    QStringList boxes;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        boxes << text;
        return IDNO;
    });
    box.libPrompts.removeAnswer = true;
    box.libPrompts.renameAnswer = true;
    const auto renameInLibrarian = [this](int row, const char* name) {
        ClickCursor(*bar->Cursors(), row);
        box.libPrompts.renameTo = name;
        Type(Qt::Key_F6);
    };
    const auto saveInWindow = [this] {
        ClickCursor(window->List(), 0);
        Type(Qt::Key_S, Qt::ControlModifier);
    };
    struct Road {
        const char* name;
        std::function<void()> write, saveAgain;
        Names after;  // empty: the names stay, the cursors' pixels change
    } const roads[] = {
        {"the window, then the window", [&] { RemoveBusyInWindow(true); },
         [&] {
             ClickCursor(window->List(), 0);
             box.libPrompts.renameTo = "Pointer";
             Type(Qt::Key_F6);
             Type(Qt::Key_S, Qt::ControlModifier);
         },
         {"Pointer"}},
        // The librarian's list is greyed while a window holds the library: the window is closed.
        {"the window, then the librarian",
         [&] {
             RemoveBusyInWindow(true);
             CloseWindow();
         },
         [&] {
             renameInLibrarian(0, "Pointer");
             ClickSaveNow();
         },
         {"Pointer"}},
        {"the librarian, then the window",
         [&] {
             renameInLibrarian(1, "Wait");
             ClickSaveNow();
         },
         [&] {
             ClickCursor(window->List(), 0);
             Type(Qt::Key_Delete);
             Type(Qt::Key_S, Qt::ControlModifier);
         },
         {"Wait"}},
        {"the librarian, then the librarian",
         [&] {
             renameInLibrarian(1, "Wait");
             ClickSaveNow();
         },
         [&] {
             renameInLibrarian(0, "Pointer");
             ClickSaveNow();
         },
         {"Pointer", "Wait"}},
        {"a cursor window through the window",
         [&] {
             InvertFirstCursorThrough(window->List());
             saveInWindow();
         },
         [&] {
             InvertFirstCursorThrough(window->List());
             saveInWindow();
         },
         {}},
        {"a cursor window through the librarian",
         [&] {
             InvertFirstCursorThrough(*bar->Cursors());
             ClickSaveNow();
         },
         [&] {
             InvertFirstCursorThrough(*bar->Cursors());
             ClickSaveNow();
         },
         {}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const QByteArray first = libuitest::FileBytes(library);
        road.write();
        const QByteArray written = libuitest::FileBytes(library);
        ASSERT_NE(written, first) << "the first write was made";
        Heartbeats();
        boxes.clear();
        box.prompts.asked.clear();
        box.libPrompts.asked.clear();
        road.saveAgain();
        Heartbeats();
        EXPECT_EQ(boxes, QStringList());
        EXPECT_TRUE(Asked().filter(QRegularExpression("^(overwrite|modify|save):")).isEmpty())
            << Asked().join(" | ").toStdString();
        EXPECT_NE(libuitest::FileBytes(library), written) << "the second save wrote the file";
        if (!road.after.empty()) EXPECT_EQ(libuitest::LibraryNames(library), road.after);
        if (window) EXPECT_FALSE(window->GetDocument()->IsModified());

        // The start of the next road: every window closed with nothing to save, the file as at first.
        box.prompts.saveAnswer = kIdNo;
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
        window = nullptr;
        LeaveLibrary();
        ASSERT_TRUE(WriteLib2());
        libtest::ShowPathInFrame(box, *bar, library);
        ASSERT_EQ(libtest::CursorNames(*bar->Cursors()), (Names{"Arrow", "Busy"}));
        window = box.Open(library);
        ASSERT_TRUE(window);
    }
    SetMessageBoxHook({});
}

namespace {

// Where a question that can drop the librarian's unsaved rename comes from, and the file newer
// than the librarian's list when it comes.
struct DropQuestionRow {
    const char* what;
    enum Newer { none, window, otherProgram } newer;
    enum Act { exitMenu, closeAllKeys, deleteKey, leaveByClick } act;
};

struct EveryQuestionKeepsTheEdits : LibraryInTwoPlaces, ::testing::WithParamInterface<DropQuestionRow> {};

}  // namespace

// Busy renamed "Wait" in the librarian, unsaved; then File > Exit, Ctrl+Shift+F4 (Close All), Del
// in the tree or a click on another node. Each question on the way that could drop the rename
// offers Cancel: "Save Changes?" has it, and the question before writing over a newer file at a
// close names what each answer loses. Cancel keeps the program, the library shown with its rename
// and the file as it was.
TEST_P(EveryQuestionKeepsTheEdits, CancelKeepsTheProgramTheLibraryAndItsEdits) {
    const DropQuestionRow& row = GetParam();
    g_settings.LibrarianAskDeletion = 0;
    // Another program's write comes with no library window open (the librarian shows the library
    // again once the window has gone).
    if (row.newer == DropQuestionRow::otherProgram) {
        CloseWindow();
        Heartbeats();
    }
    RenameBusyInLibrarian();
    if (row.newer == DropQuestionRow::window) RemoveBusyInWindow(true);
    if (row.newer == DropQuestionRow::otherProgram)
        ASSERT_TRUE(libuitest::WriteLibrary(library, libuitest::Named({"Other"})));
    Heartbeats();
    const Names onDisk = libuitest::LibraryNames(library);
    QStringList questions;
    QList<uint32_t> styles;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
        questions << text;
        styles << style;
        return IDCANCEL;
    });
    // Yes to "Save Changes?" where a newer file asks next; Cancel where it is the only question.
    box.prompts.saveAnswer = row.newer == DropQuestionRow::none ? kIdCancel : kIdYes;
    box.prompts.asked.clear();
    box.libPrompts.asked.clear();
    switch (row.act) {
    case DropQuestionRow::exitMenu: ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665)); break;
    case DropQuestionRow::closeAllKeys: Type(Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier); break;
    case DropQuestionRow::deleteKey: {
        // The tree's selected library clicked, as the user goes back to it, then Del.
        CLibTreeCtrl* tree = bar->Tree();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->SelectedItem()).center());
        ASSERT_EQ(QApplication::focusWidget(), tree);
        Type(Qt::Key_Delete);
        break;
    }
    case DropQuestionRow::leaveByClick: LeaveLibrary(); break;
    }
    apptest::FlushDeletes();
    Heartbeats();
    SetMessageBoxHook({});
    const QString name = row.act == DropQuestionRow::exitMenu || row.act == DropQuestionRow::closeAllKeys
                             ? library + " (in the Librarian)"
                             : QStringLiteral("Lib2.cul");
    EXPECT_TRUE(Asked().contains("save:" + name)) << Asked().join(" | ").toStdString();
    if (row.newer == DropQuestionRow::none) {
        EXPECT_TRUE(questions.isEmpty()) << questions.join(" | ").toStdString();
    } else {
        ASSERT_EQ(questions.size(), 1) << questions.join(" | ").toStdString();
        EXPECT_EQ(styles[0] & 0x0F, static_cast<uint32_t>(MB_YESNOCANCEL));
        EXPECT_EQ(styles[0] & MB_DEFMASK, static_cast<uint32_t>(MB_DEFBUTTON3)) << "the default keeps everything";
        const QString lost = row.newer == DropQuestionRow::window ? QStringLiteral("what was saved in the window is lost")
                                                                 : QStringLiteral("what the other program wrote is lost");
        for (const QString& said : {QStringLiteral("Yes writes the Librarian's cursors over it: ") + lost,
                                    QStringLiteral("No keeps the saved library: the Librarian's changes are lost."),
                                    QStringLiteral("Cancel writes nothing and keeps the Librarian's changes."),
                                    QStringLiteral("Only in the Librarian: ")})
            EXPECT_TRUE(questions[0].contains(said)) << said.toStdString() << "\n" << questions[0].toStdString();
    }
    EXPECT_TRUE(box.Frame().isVisible());
    EXPECT_EQ(bar->ShownLibraryPath(), library);
    EXPECT_TRUE(bar->IsLibraryModified());
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), (Names{"Arrow", "Wait"}));
    EXPECT_EQ(libuitest::LibraryNames(library), onDisk);
}

INSTANTIATE_TEST_SUITE_P(
    AtEveryQuestion, EveryQuestionKeepsTheEdits,
    ::testing::Values(DropQuestionRow{"ExitAfterAWindowSave", DropQuestionRow::window, DropQuestionRow::exitMenu},
                      DropQuestionRow{"CloseAllAfterAWindowSave", DropQuestionRow::window, DropQuestionRow::closeAllKeys},
                      DropQuestionRow{"ExitAfterAnotherProgram", DropQuestionRow::otherProgram, DropQuestionRow::exitMenu},
                      DropQuestionRow{"CloseAllAfterAnotherProgram", DropQuestionRow::otherProgram,
                                      DropQuestionRow::closeAllKeys},
                      DropQuestionRow{"Delete", DropQuestionRow::none, DropQuestionRow::deleteKey},
                      DropQuestionRow{"Leaving", DropQuestionRow::none, DropQuestionRow::leaveByClick}),
    [](const ::testing::TestParamInfo<DropQuestionRow>& info) { return std::string(info.param.what); });

// The window renames Arrow "Zed", sorts by name and saves; the librarian's list, with its own
// rename, still has the old order. The question at Exit names the new order as well as the
// renames.
TEST_F(LibraryInTwoPlaces, TheQuestionAtExitNamesANewOrder) {
    RenameBusyInLibrarian();
    ClickCursor(window->List(), 0);
    box.libPrompts.renameTo = "Zed";
    Type(Qt::Key_F6);
    // Sort by Name, Yes to sorting every cursor though one is selected.
    box.prompts.messageYesNoAnswer = kIdYes;
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33199));
    box.prompts.messageYesNoAnswer = kIdNo;
    Type(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(libuitest::LibraryNames(library), (Names{"Busy", "Zed"}));
    Heartbeats();
    QStringList questions;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        questions << text;
        return IDCANCEL;
    });
    box.prompts.saveAnswer = kIdYes;
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665));  // File > Exit
    SetMessageBoxHook({});
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains("Named otherwise in the saved library: Arrow as Zed, Wait as Busy"))
        << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains("The cursors stand in another order in the saved library."))
        << questions[0].toStdString();
    EXPECT_TRUE(box.Frame().isVisible());
}
