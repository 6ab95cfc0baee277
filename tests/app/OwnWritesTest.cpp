// The program's own writes leave the stamps of the windows that hold the file true (pictures:
// tests/imagedoc; a library's writes through its cursor windows and the librarian:
// tests/librarian).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>

#include "CursorFileBytes.h"
#include "SaveCutShort.h"
#include "EditorKinds.h"
#include "library_ui/LibraryUiTestSupport.h"
#include "cursor/CurIcoFile.h"
#include "cursor/ui/CursorDoc.h"
#include "library/ModuleCursors.h"
#include "library/ui/FileCulView.h"
#include "library/ui/FileExeView.h"

using namespace libuitest;

// Cursors, animated cursors, libraries and program files saved in place on a full disk.
TEST(OwnWrites, ASaveCutShortLeavesTheWindowFreeToSaveAgain) {
    const apptest::EditorKinds kinds;
    LibrarySandbox box;
    ASSERT_TRUE(box.StartQuiet());
    box.libPrompts.modifyAnswer = kIdYes;
    const SaveCutShortCase cases[] = {
        {"arrow.cur", [] { return apptest::CursorFileBytes({32}, 1); },
         [](CDocument& doc) {
             auto& cursor = dynamic_cast<CCursorDoc&>(doc);
             cursor.m_arrImages.push_back(std::make_unique<CCursorObject>(32, 256, 256, false, true));
             cursor.SetModifiedFlag(true);
         }},
        {"busy.ani", [] { return apptest::AppSandbox::CursorBytes(true); },
         [](CDocument& doc) {
             auto& cursor = dynamic_cast<CCursorDoc&>(doc);
             cursor.m_arrImages.push_back(std::make_unique<CCursorObject>(32, 256, 256, false, true));
             cursor.SetModifiedFlag(true);
         }},
        {"arrows.cul",
         [&] {
             std::vector<std::unique_ptr<CIconGroup>> groups;
             groups.push_back(StaticGroup("a", 1));
             return FileBytes(box.Library("made.cul", groups));
         },
         [&](CDocument& doc) {
             auto* view = dynamic_cast<CFileCulView*>(doc.GetFirstView());
             ASSERT_NE(view, nullptr);
             view->AddCursor(*StaticGroup("big", 2, 256), nullptr);
             view->SetModified(true);
         }},
        {"tools.dll",
         [&] {
             std::vector<std::unique_ptr<CIconGroup>> groups;
             groups.push_back(StaticGroup("a", 1));
             const QString made = apptest::Q(box.dir / "made.dll");
             EXPECT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(made), orv::GroupPointers(groups)).ok());
             return FileBytes(made) + QByteArray("TRAILING");  // data after the image: a program file
         },
         [&](CDocument& doc) {
             auto* view = dynamic_cast<CFileExeView*>(doc.GetFirstView());
             ASSERT_NE(view, nullptr);
             EXPECT_TRUE(view->onCommand(33405));  // full mode: any cursor replaces it
             view->List().DeselectAll();
             view->List().SetSel(0, true);
             ASSERT_TRUE(view->ReplaceCursorFromFile(box.File("big.cur", apptest::CursorFileBytes({256, 32}, 7))));
         }},
    };
    RunSaveCutShortCases(box, cases);
}
