#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/ImageHandover.h"
#include "app/ShellView.h"
#include "cursor/ui/CursorContainer.h"
#include "platform/ProfileStore.h"
#include "platform/View.h"

using apptest::AppSandbox;

namespace {

// A cursor document that takes the container hand-over while it is made, as the cursor
// documents do.
class ContainerDoc : public CDocument {
public:
    ContainerDoc()
        : container(dynamic_cast<QWidget*>(ContainerHandOver.m_pContainerWnd)),
          item(ContainerHandOver.m_nItem),
          linked(ContainerHandOver.m_bLinked) {}
    QWidget* container;
    intptr_t item;
    bool linked;
};

class FakeLibrary : public QWidget, public CCursorContainer {
public:
    Kind GetContainerKind() const override { return CursorLibrary; }
    void CopyItemImages(int, CursorObjectList&, QString*) override {}
    bool ReplaceCursor(int, CCursorDoc*) override { return true; }
    QString GetContainerTitle() const override { return "lib"; }
};

class ContainerView : public CView, public CShellView {
public:
    ShellViewKind GetShellViewKind() const override { return ShellViewKind::staticCursor; }
    bool IsEditingItemOf(const QWidget* container, intptr_t item) const override {
        auto* doc = dynamic_cast<ContainerDoc*>(GetDocument());
        return doc && doc->linked && doc->container == container && doc->item == item;
    }
};

class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDocumentKind(kTplStaticCursor, {[] { return new ContainerDoc; }, [] { return new ContainerView; }, {}});
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
            store.WriteProfileInt("prefs", "ChooseInitialCursorType", 0);
        }
        ASSERT_TRUE(box.Start());
    }
    void TearDown() override {
        box.Stop();
        RegisterDocumentKind(kTplStaticCursor, {});
    }
    AppSandbox box;
};

}  // namespace

// Opening the same item of a container twice activates the first editor; "new from container"
// always makes an unlinked document; the hand-over values are empty afterwards.
TEST_F(HandOverTest, ContainerItems) {
    FakeLibrary library;
    CDocument* first = box.app->OpenContainerStaticCursor("arrow", 3, &library);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(static_cast<ContainerDoc*>(first)->linked);
    EXPECT_EQ(static_cast<ContainerDoc*>(first)->item, 3);
    box.app->OpenTemplate(kTplExplorer);
    EXPECT_EQ(box.app->OpenContainerStaticCursor("arrow", 3, &library), first);
    EXPECT_EQ(box.app->DocManager().GetActiveFrame(), first->GetFirstView()->GetParentFrame());
    CDocument* other = box.app->OpenContainerStaticCursor("busy", 4, &library);
    EXPECT_NE(other, first);
    CDocument* copy = box.app->NewStaticCursorFromContainer("arrow", 3, &library);
    EXPECT_NE(copy, first);
    EXPECT_FALSE(static_cast<ContainerDoc*>(copy)->linked);
    EXPECT_EQ(ContainerHandOver.m_pContainerWnd, nullptr);
    EXPECT_EQ(ContainerHandOver.m_nItem, 0);
    EXPECT_TRUE(ContainerHandOver.m_strItemName.isEmpty());
    EXPECT_FALSE(ContainerHandOver.m_bLinked);
}

// Untitled projects are numbered in turn; a title taken from the source image uses no number.
TEST_F(HandOverTest, ProjectTitlesAndSourceImages) {
    g_strNewProjectTitle.clear();
    box.app->OnFileNewCursorProject();
    EXPECT_EQ(g_strNewProjectTitle, "Project1");
    g_strNewProjectSourceName = "/pics/sunset.png";
    g_dibNewProjectSource.Attach(CreateDib(8, 8, 32));
    g_nNewProjectSourceKind = 0;
    box.app->OnFileNewCursorProject();
    EXPECT_EQ(g_strNewProjectTitle, "sunset");
    EXPECT_TRUE(g_dibNewProjectSource.IsEmpty()) << "consumed";
    EXPECT_FALSE(g_dibNewProjectSourceCopy.IsEmpty());
    box.app->OnFileNewCursorProject();
    EXPECT_EQ(g_strNewProjectTitle, "Project2");
    EXPECT_FALSE(g_bCreatingNewProject);
    EXPECT_EQ(box.DocsAt(kTplStaticCursor).size(), 3u);
    // A new image from a bitmap; none from a null one.
    EXPECT_EQ(box.app->NewImageDocumentFromDib(PackedDib()), nullptr);
    EXPECT_NE(box.app->NewImageDocumentFromDib(CreateDib(4, 4, 24)), nullptr);
    EXPECT_FALSE(g_hNewImageDib);
    // The computer search's results: the flag lives only while the document is made.
    CDocument* results = box.app->OpenComputerSearchResults();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(dynamic_cast<CShellDocInfo*>(results)->IsComputerSearch());
    EXPECT_FALSE(g_bComputerSearchResults);
    EXPECT_FALSE(box.app->OpenHiddenExplorerDocument()->GetFirstView()->GetParentFrame()->isVisible());
}
