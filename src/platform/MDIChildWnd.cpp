#include "platform/MDIChildWnd.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QStyle>

#include <algorithm>

#include "platform/DialogGuard.h"
#include "platform/Document.h"
#include "platform/QtConvert.h"
#include "platform/View.h"

CMDIChildWnd::CMDIChildWnd(QWidget* parent) : QMdiSubWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Closed while a dialog of its own runs, the window leaves the area at once and is deleted
    // once the dialog has returned.
    KeepAliveInNestedLoops(this, [this] {
        if (QMdiArea* area = mdiArea(); area && area->subWindowList().contains(this)) area->removeSubWindow(this);
    });
    // The toolkit's window menu names its own close key (Ctrl+W, which documents use for their
    // own commands) and a "stay on top" a document window does not have. Its Close names the
    // program's key as text only: a second binding of Ctrl+F4 would make the key ambiguous.
    if (QMenu* menu = systemMenu()) {
        for (QAction* action : menu->actions()) {
            if (action->shortcuts() == QKeySequence::keyBindings(QKeySequence::Close)) {
                action->setShortcut(QKeySequence());
                action->setText(action->text() + QStringLiteral("\tCtrl+F4"));
            } else if (action->isCheckable()) {
                menu->removeAction(action);
            }
        }
    }
}

// The view leaves its document while this frame is still whole (the document may close).
CMDIChildWnd::~CMDIChildWnd() {
    if (m_pActiveView)
        if (CDocument* doc = m_pActiveView->GetDocument()) doc->RemoveView(m_pActiveView);
}

CDocument* CMDIChildWnd::GetActiveDocument() const { return m_pActiveView ? m_pActiveView->GetDocument() : nullptr; }

void CMDIChildWnd::OnUpdateFrameTitle() {
    if (CDocument* doc = GetActiveDocument()) setWindowTitle(orv::ToWindowTitle(doc->GetTitle()));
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
        // Another close of the document is asking about it (this one came from the question's
        // event loop): that close decides, and nothing of the document goes under its question.
        if (doc->IsCloseRunning()) {
            event->ignore();
            return;
        }
        bool otherFrames = false;
        for (CView* view : doc->GetViews())
            if (view->GetParentFrame() != this) otherFrames = true;
        if (!otherFrames) {
            if (!doc->SaveModifiedForClose()) {
                event->ignore();
                return;
            }
            doc->OnCloseDocument();
        }
    }
    QMdiSubWindow::closeEvent(event);
}

QRect CascadeChildRect(const QSize& client, int spacing, int index) {
    spacing = std::max(spacing, 1);
    const int steps = client.height() / (3 * spacing);
    const QSize size(std::max(client.width() - steps * spacing, 1), std::max(client.height() - steps * spacing, 1));
    const int offset = spacing * (std::max(index, 0) % (steps + 1));
    return QRect(QPoint(offset, offset), size);
}

int CascadeSpacing(const QWidget* frame) {
    if (!frame) return 8;
    const int caption = std::min(frame->style()->pixelMetric(QStyle::PM_TitleBarHeight), 36);
    return std::max(8, caption + frame->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) - 1);
}
