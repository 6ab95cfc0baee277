// Revert (F12) of a library window whose cursor is being edited in a linked cursor window: the
// revert question is the only one; the saved library opens again, and the old window, its edits
// and its linked windows go without asking about a library that no longer has a name.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QTest>

#include "LibraryUiTestSupport.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "app/WindowArrangement.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "library/CursorLibrary.h"

using namespace libuitest;

TEST(LibraryRevert, F12AsksOnceAndReopensTheSavedLibrary) {
    RegisterCursorEditorKinds();
    LibrarySandbox box;
    struct RealQuestions : apptest::ScriptedPrompts {
        int SaveChanges(const QString& path) override { return CAppPrompts::SaveChanges(path); }
    } prompts;
    ASSERT_TRUE(box.StartQuiet());
    SetPrompts(&prompts);
    SetLibraryPrompts(nullptr);  // the program's own questions
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    std::vector<std::unique_ptr<CIconGroup>> groups;
    groups.push_back(StaticGroup("a", 1));
    groups.push_back(StaticGroup("b", 2));
    const QString path = box.Library("revert.cul", groups);
    CFileCulView* library = box.Open(path);
    ASSERT_NE(library, nullptr);
    QMdiArea* area = library->GetParentFrame()->mdiArea();

    // Cursor b edited in its linked window, written back into the library, and edited again.
    library->List().DeselectAll();
    library->List().SetSel(1, true);
    library->OnOpenCursor();
    QCoreApplication::processEvents();
    auto* cursor = dynamic_cast<CCursorView*>(ChildFramesInOrder(area).front()->GetActiveView());
    ASSERT_TRUE(cursor && cursor->IsEditingItemOf(library, 0));
    cursor->GetDoc()->m_arrImages.push_back(std::make_unique<CCursorObject>(32, 48, 48, false, true));
    cursor->GetDoc()->SetModifiedFlag(true);
    ASSERT_TRUE(cursor->GetDoc()->DoFileSave());
    ASSERT_TRUE(library->GetDocument()->IsModified());
    cursor->GetDoc()->m_arrImages.pop_back();
    cursor->GetDoc()->SetModifiedFlag(true);

    // F12 in the library window; every question is answered in its own dialog: Yes to revert
    // and to saving the cursor windows, No to anything else.
    std::vector<int> shown;
    QStringList paths;
    SetModalDialogHook([&](CVtDialog& d) {
        shown.push_back(d.GetTemplateId());
        paths << d.GetDlgItemText(5513);
        QTest::mouseClick(d.GetDlgItem(d.GetTemplateId() == 1503 || d.GetTemplateId() == 1228 ? kIdYes : kIdNo), Qt::LeftButton);
    });
    area->setActiveSubWindow(library->GetParentFrame());
    library->List().setFocus();
    QTest::keyClick(&library->List(), Qt::Key_F12);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        apptest::FlushDeletes();
    }
    SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });

    EXPECT_EQ(shown, std::vector<int>{1503}) << "the revert question only";
    EXPECT_EQ(paths.value(0), path) << "it names the library";
    const std::vector<CDocument*> libraries = box.DocsAt(kTplCursorLibrary);
    ASSERT_EQ(libraries.size(), 1u);
    EXPECT_EQ(libraries.front()->GetPathName(), path);
    EXPECT_FALSE(libraries.front()->IsModified());
    auto* reopened = dynamic_cast<CFileCulView*>(libraries.front()->GetFirstView());
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->List().GetCount(), 2);
    EXPECT_EQ(reopened->List().GetGroup(1)->GetImageCount(), 1) << "the saved cursor";
    EXPECT_TRUE(box.DocsAt(kTplStaticCursor).empty()) << "the linked window went with its edits";
    IconGroupArray saved;
    LoadCursorsFromFile(saved, orv::QStringToPath(path));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1]->GetImageCount(), 1) << "the file is as it was saved";
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({"*.cul"}, QDir::Files), QStringList{"revert.cul"});

    SetLibraryPrompts(&box.libPrompts);
    SetPrompts(&box.prompts);
}
