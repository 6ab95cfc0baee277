#pragma once
// CMDIChildWnd: the frame of one document view inside the main window's QMdiArea. On the command
// route it comes after its active view and the view's document.

#include <QMdiSubWindow>
#include <QPointer>
#include <QRect>

#include <vector>

#include "platform/CmdTarget.h"
#include "platform/View.h"

class CDocument;

class CMDIChildWnd : public QMdiSubWindow, public CCmdTarget {
public:
    explicit CMDIChildWnd(QWidget* parent = nullptr);
    ~CMDIChildWnd() override;

    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* view) { m_pActiveView = view; }
    CDocument* GetActiveDocument() const;

    // Sets the window title from the document's title.
    virtual void OnUpdateFrameTitle();

    // The route inside this frame: active view, its document, the frame itself.
    std::vector<CCmdTarget*> CommandRoute();

protected:
    // Closing the last frame of a document asks the document (SaveModified) and closes it.
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<CView> m_pActiveView;
};

// Where the system puts a document window that was given no place, and where Cascade puts each
// window: staggered from the top left by `spacing` for each of the `index` windows before it,
// starting again after a third of the area's height; the size is the area less that staggering.
QRect CascadeChildRect(const QSize& client, int spacing, int index);
// The staggering step of a frame: a caption's height (at most 36) and the frame's border.
int CascadeSpacing(const QWidget* frame);
