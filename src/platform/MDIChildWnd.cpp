#include "platform/MDIChildWnd.h"

#include <QCloseEvent>

#include "platform/Document.h"
#include "platform/View.h"

CMDIChildWnd::CMDIChildWnd(QWidget* parent) : QMdiSubWindow(parent) { setAttribute(Qt::WA_DeleteOnClose); }

// The view leaves its document while this frame is still whole (the document may close).
CMDIChildWnd::~CMDIChildWnd() {
    if (m_pActiveView)
        if (CDocument* doc = m_pActiveView->GetDocument()) doc->RemoveView(m_pActiveView);
}

CDocument* CMDIChildWnd::GetActiveDocument() const { return m_pActiveView ? m_pActiveView->GetDocument() : nullptr; }

void CMDIChildWnd::OnUpdateFrameTitle() {
    if (CDocument* doc = GetActiveDocument()) setWindowTitle(doc->GetTitle());
}

std::vector<CCmdTarget*> CMDIChildWnd::CommandRoute() {
    std::vector<CCmdTarget*> route;
    if (m_pActiveView) route.push_back(m_pActiveView.data());
    if (CDocument* doc = GetActiveDocument()) route.push_back(doc);
    route.push_back(this);
    return route;
}

void CMDIChildWnd::closeEvent(QCloseEvent* event) {
    CDocument* doc = GetActiveDocument();
    if (doc) {
        bool otherFrames = false;
        for (CView* view : doc->GetViews())
            if (view->GetParentFrame() != this) otherFrames = true;
        if (!otherFrames) {
            if (!doc->SaveModified()) {
                event->ignore();
                return;
            }
            doc->OnCloseDocument();
        }
    }
    QMdiSubWindow::closeEvent(event);
}
