// The library and program-file windows' menus, and the pop-ups those windows show, walked with
// the window active: each command in them reaches a handler there.
#include <gtest/gtest.h>

#include "LibraryUiTestSupport.h"
#include "app/MenuWalkSupport.h"
#include "platform/QtConvert.h"

using namespace libuitest;

TEST(LibraryMenuWalk, EveryCommandOfTheLibraryAndProgramWindowsHasAHandler) {
    LibrarySandbox box;
    ASSERT_TRUE(box.StartQuiet());
    apptest::MenuWalker walker(box.Frame(), {});

    CFileCulView* library = box.Open(box.Library("walk.cul", Named({"a", "b"})));
    ASSERT_NE(library, nullptr);
    walker.Activate(library->GetDocument());
    walker.Walk(104, {25, 5});

    const QString dll = apptest::Q(box.dir / "walk.dll");
    const auto groups = Named({"c", "d"});
    ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(dll), orv::GroupPointers(groups)).ok());
    walker.Activate(box.app->OpenDocumentFile(dll));
    walker.Walk(106, {3, 5});
}
