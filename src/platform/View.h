#pragma once
// CView: a widget that shows a CDocument inside a frame. It is the first target on the command
// route of its frame.

#include <QWidget>

#include <cstdint>

#include "platform/CmdTarget.h"

class CDocument;
class CMDIChildWnd;
class CObject;

class CView : public QWidget, public CCmdTarget {
public:
    explicit CView(QWidget* parent = nullptr);
    ~CView() override;

    // Null once the document has closed.
    CDocument* GetDocument() const { return m_pDocument; }
    // The frame the view sits in, or null.
    CMDIChildWnd* GetParentFrame() const;

    // Called once when the frame is first shown; by default runs OnUpdate.
    virtual void OnInitialUpdate();
    // The document changed; by default repaints.
    virtual void OnUpdate(CView* sender, intptr_t hint, CObject* hintObject);

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
