#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "common/TestSupport.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/DocManager.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "platform/View.h"
#include "platform/core/Archive.h"

namespace {

constexpr int kViewCommand = 32841;
constexpr int kDocCommand = 32901;

class TextDoc : public CDocument {
public:
    std::string m_text;
    bool m_allowClose = true;
    int m_updates = 0;

    TextDoc() {
        addCommand(kDocCommand, [this] { ++m_docCommands; });
    }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) ar << m_text;
        else ar >> m_text;
    }
    bool SaveModified() override { return m_allowClose; }
    void DeleteContents() override { m_text.clear(); }
    int m_docCommands = 0;
};

class TextView : public CView {
public:
    int m_viewCommands = 0;
    int m_updates = 0;
    TextView() {
        addCommand(kViewCommand, [this] { ++m_viewCommands; });
    }
    void OnUpdate(CView* sender, intptr_t hint, CObject* hintObject) override {
        ++m_updates;
        CView::OnUpdate(sender, hint, hintObject);
    }
    TextDoc* Doc() const { return static_cast<TextDoc*>(GetDocument()); }
};

void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class DocViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_area.resize(800, 600);
        m_area.show();
        m_tmpl = m_manager.AddDocTemplate(std::make_unique<CDocTemplate>(
            102, "\nCUR File\nCUR File\nCursor Files (*.CUR)\n\nCUR.Document\nCUR File", [] { return new TextDoc; },
            nullptr, [] { return new TextView; }));
        m_router.setRoute([this] { return m_manager.ActiveCommandRoute(); });
    }
    void TearDown() override {
        m_manager.CloseAllDocuments();
        FlushDeletes();
    }
    TextView* ActiveView() const {
        CMDIChildWnd* f = m_manager.GetActiveFrame();
        return f ? static_cast<TextView*>(f->GetActiveView()) : nullptr;
    }

    orvtest::TempDir m_dir;
    QMdiArea m_area;
    CDocManager m_manager{&m_area};
    CDocTemplate* m_tmpl = nullptr;
    CCommandRouter m_router;
};

TEST_F(DocViewTest, NewDocumentsGetFramesTitlesAndTheCommandRoute) {
    EXPECT_EQ(m_manager.GetTemplate(0), m_tmpl);
    EXPECT_EQ(m_manager.GetTemplate(1), nullptr);
    QString s;
    EXPECT_TRUE(m_tmpl->GetDocString(s, CDocTemplate::filterName));
    EXPECT_EQ(s, "Cursor Files (*.CUR)");
    EXPECT_FALSE(m_tmpl->GetDocString(s, CDocTemplate::filterExt));

    EXPECT_FALSE(m_router.routeCommand(kViewCommand));  // nothing open yet
    auto* first = static_cast<TextDoc*>(m_tmpl->OpenDocumentFile(QString()));
    auto* second = static_cast<TextDoc*>(m_tmpl->OpenDocumentFile(QString()));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetTitle(), "CUR File1");
    EXPECT_EQ(second->GetTitle(), "CUR File2");
    EXPECT_EQ(m_area.subWindowList().size(), 2);
    EXPECT_EQ(m_manager.GetActiveFrame()->windowTitle(), "CUR File2");

    // The active view takes view commands, its document the document's.
    EXPECT_TRUE(m_router.routeCommand(kViewCommand));
    EXPECT_TRUE(m_router.routeCommand(kDocCommand));
    EXPECT_EQ(ActiveView()->m_viewCommands, 1);
    EXPECT_EQ(second->m_docCommands, 1);
    EXPECT_EQ(first->m_docCommands, 0);
    CCmdUI ui(ID_FILE_SAVE);
    m_router.updateCommand(ui);
    EXPECT_TRUE(ui.m_bEnabled);  // the document has a Save handler

    m_area.setActiveSubWindow(m_area.subWindowList().first());
    EXPECT_TRUE(m_router.routeCommand(kDocCommand));
    EXPECT_EQ(first->m_docCommands, 1);

    second->SetTitle("Project1");
    EXPECT_EQ(m_area.subWindowList().last()->windowTitle(), "Project1");
}

TEST_F(DocViewTest, SaveOpenAndFailedOpen) {
    auto* doc = static_cast<TextDoc*>(m_tmpl->OpenDocumentFile(QString()));
    ASSERT_TRUE(doc);
    doc->m_text = "hello";
    doc->SetModifiedFlag();
    const QString path = orv::PathToQString(m_dir / "a.cur");
    ASSERT_TRUE(doc->DoSave(path));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), "a.cur");
    EXPECT_EQ(orvtest::ReadAll(m_dir / "a.cur"), (std::vector<uint8_t>{5, 'h', 'e', 'l', 'l', 'o'}));

    auto* opened = static_cast<TextDoc*>(m_tmpl->OpenDocumentFile(path));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->m_text, "hello");
    EXPECT_EQ(opened->GetTitle(), "a.cur");
    EXPECT_FALSE(opened->IsModified());

    // A truncated file and a missing one leave no document and no window behind.
    orvtest::WriteAll(m_dir / "bad.cur", {9, 'h', 'e'});
    const int windows = static_cast<int>(m_area.subWindowList().size());
    EXPECT_EQ(m_tmpl->OpenDocumentFile(orv::PathToQString(m_dir / "bad.cur")), nullptr);
    EXPECT_EQ(m_tmpl->OpenDocumentFile(orv::PathToQString(m_dir / "none.cur")), nullptr);
    FlushDeletes();
    EXPECT_EQ(m_area.subWindowList().size(), windows);
    EXPECT_EQ(m_tmpl->GetDocuments().size(), 2);
}

TEST_F(DocViewTest, ClosingFramesAndDocuments) {
    QPointer<CDocument> doc = m_tmpl->OpenDocumentFile(QString());
    ASSERT_TRUE(doc);
    // A second view of the same document in its own frame.
    CMDIChildWnd* second = m_tmpl->CreateNewFrame(doc);
    m_tmpl->InitialUpdateFrame(second, doc);
    ASSERT_EQ(doc->GetViews().size(), 2);

    // UpdateAllViews reaches every view but the sender.
    auto* sender = static_cast<TextView*>(doc->GetViews()[0]);
    auto* other = static_cast<TextView*>(doc->GetViews()[1]);
    const int before = other->m_updates;
    doc->UpdateAllViews(sender);
    EXPECT_EQ(other->m_updates, before + 1);

    // Closing one of two frames keeps the document.
    second->close();
    FlushDeletes();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetViews().size(), 1);

    // The last frame asks the document; a refusal keeps everything open.
    static_cast<TextDoc*>(doc.data())->m_allowClose = false;
    EXPECT_FALSE(m_area.subWindowList().first()->close());
    FlushDeletes();
    ASSERT_TRUE(doc);
    static_cast<TextDoc*>(doc.data())->m_allowClose = true;

    // File Close through the router closes document and frame.
    EXPECT_TRUE(m_router.routeCommand(ID_FILE_CLOSE));
    FlushDeletes();
    EXPECT_FALSE(doc);
    EXPECT_TRUE(m_area.subWindowList().isEmpty());
    EXPECT_TRUE(m_tmpl->GetDocuments().isEmpty());
}

TEST_F(DocViewTest, TearingDownWithDocumentsOpenIsSafe) {
    auto area = std::make_unique<QMdiArea>();
    auto manager = std::make_unique<CDocManager>(area.get());
    CDocTemplate* tmpl = manager->AddDocTemplate(std::make_unique<CDocTemplate>(
        110, QString(), [] { return new TextDoc; }, nullptr, [] { return new TextView; }));
    CDocument* doc = tmpl->OpenDocumentFile(QString());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetTitle(), "Untitled1");
    // Templates (and their documents) go first, then the windows: views see no document.
    manager.reset();
    area.reset();
    FlushDeletes();

    // The other order: windows first close their documents.
    auto area2 = std::make_unique<QMdiArea>();
    CDocManager manager2(area2.get());
    CDocTemplate* tmpl2 = manager2.AddDocTemplate(std::make_unique<CDocTemplate>(
        110, QString(), [] { return new TextDoc; }, nullptr, [] { return new TextView; }));
    ASSERT_TRUE(tmpl2->OpenDocumentFile(QString()));
    area2.reset();
    FlushDeletes();
    EXPECT_TRUE(tmpl2->GetDocuments().isEmpty());
}

}  // namespace

// A command run while a dialog of the view is up closes its document (the dialog's own event loop
// goes on): the window leaves the area at once, and it is deleted, with the view that still runs
// the dialog, only once the dialog has returned.
TEST_F(DocViewTest, WindowClosedWhileItsDialogRunsIsDeletedAfterTheDialog) {
    auto* doc = static_cast<TextDoc*>(m_tmpl->OpenDocumentFile(QString()));
    ASSERT_TRUE(doc);
    TextView* view = ActiveView();
    ASSERT_TRUE(view);
    QPointer<CMDIChildWnd> frame = view->GetParentFrame();
    QPointer<CDocument> kept = doc;
    bool keptInside = false, leftTheArea = false, keptAfter = false;
    {
        // What the view's code runs: a dialog of its own, gone when that code returns.
        QDialog dialog(view);
        QTimer::singleShot(0, &dialog, [&] {
            frame->close();
            QCoreApplication::processEvents();
            FlushDeletes();
            keptInside = frame && kept;
            leftTheArea = !m_area.subWindowList().contains(frame.data());
            dialog.reject();
        });
        dialog.exec();
        keptAfter = !frame.isNull();
    }
    EXPECT_TRUE(keptInside) << "deleted under the running dialog";
    EXPECT_TRUE(leftTheArea);
    EXPECT_TRUE(keptAfter) << "the view's code goes on after the dialog";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame && !kept; }));
}
