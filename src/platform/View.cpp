/*
 * Ties a view to its document and frame, with a plain repaint as the default update.
 */
#include "platform/View.h"

#include "platform/Document.h"
#include "platform/MDIChildWnd.h"

CView::CView(QWidget* parent) : QWidget(parent) {}

CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

CMDIChildWnd* CView::GetParentFrame() const {
    // The search starts at the parent, so nested frames give the nearest.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(w)) return frame;
    return nullptr;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, intptr_t, CObject*) { update(); }
