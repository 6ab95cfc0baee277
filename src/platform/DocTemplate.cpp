/*
 * Builds documents of one kind, with their frame and view, from three factories and tracks the
 * open ones. OpenDocumentFile runs the steps in order: document made and listed, frame and view
 * joined to it, contents created or read, then the view's initial update and the frame shown. The
 * list here and each document's m_pDocTemplate change together, so either side can go first
 * without leaving the other a stale pointer.
 */
#include "platform/DocTemplate.h"

#include <QMdiArea>
#include <QStringList>

#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"

CDocTemplate::CDocTemplate(int resourceId, QString docString, DocumentFactory makeDocument, FrameFactory makeFrame,
                           ViewFactory makeView)
    : m_nIDResource(resourceId),
      m_strDocStrings(std::move(docString)),
      m_makeDocument(std::move(makeDocument)),
      m_makeFrame(std::move(makeFrame)),
      m_makeView(std::move(makeView)) {}

CDocTemplate::~CDocTemplate() {
    // The list is emptied and each back pointer cleared before the delete, so that a document's
    // destructor does not call RemoveDocument on a template being destroyed.
    const QList<CDocument*> docs = m_docList;
    m_docList.clear();
    for (CDocument* doc : docs) {
        doc->m_pDocTemplate = nullptr;
        delete doc;
    }
}

bool CDocTemplate::GetDocString(QString& out, DocStringIndex index) const {
    const QStringList fields = m_strDocStrings.split(QLatin1Char('\n'));
    // With "A\nB", index 1 gives "B"; index 2 gives an empty string and so false.
    out = index < fields.size() ? fields[index] : QString();
    return !out.isEmpty();
}

void CDocTemplate::AddDocument(CDocument* doc) {
    if (!doc || m_docList.contains(doc)) return;
    // The old template lets go first: its RemoveDocument clears m_pDocTemplate, which is set
    // below.
    if (doc->m_pDocTemplate) doc->m_pDocTemplate->RemoveDocument(doc);
    m_docList.append(doc);
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
    if (m_docList.removeOne(doc)) doc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
    CDocument* doc = m_makeDocument ? m_makeDocument() : nullptr;
    if (doc) AddDocument(doc);
    return doc;
}

CMDIChildWnd* CDocTemplate::CreateNewFrame(CDocument* doc) {
    if (!m_pMdiArea || !m_makeView) return nullptr;
    CMDIChildWnd* frame = m_makeFrame ? m_makeFrame() : new CMDIChildWnd;
    if (!frame) return nullptr;
    CView* view = m_makeView();
    if (!view) {
        delete frame;
        return nullptr;
    }
    frame->setWidget(view);
    frame->SetActiveView(view);
    if (doc) doc->AddView(view);
    // A new window opens where the system puts one that was given no place; a view that places
    // its own frame moves it in its initial update.
    const int before = static_cast<int>(m_pMdiArea->subWindowList().size());
    m_pMdiArea->addSubWindow(frame);
    frame->setGeometry(CascadeChildRect(m_pMdiArea->viewport()->size(), CascadeSpacing(frame), before));
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CMDIChildWnd* frame, CDocument*, bool makeVisible) {
    if (CView* view = frame->GetActiveView()) view->OnInitialUpdate();
    frame->OnUpdateFrameTitle();
    if (makeVisible) {
        frame->show();
        if (m_pMdiArea) m_pMdiArea->setActiveSubWindow(frame);
    }
}

void CDocTemplate::SetDefaultTitle(CDocument* doc) {
    QString name;
    if (!GetDocString(name, docName)) name = QStringLiteral("Untitled");
    // The counter rises before use, so the first title ends in 1. A number is not given back when
    // the creation fails afterwards.
    doc->SetTitle(name + QString::number(++m_nUntitledCount));
}

CDocument* CDocTemplate::OpenDocumentFile(const QString& path, bool makeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc) return nullptr;
    CMDIChildWnd* frame = CreateNewFrame(doc);
    if (!frame) {
        // CreateNewFrame fails before it attaches a view, so no view refers to the document and it
        // can be deleted at once.
        RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    bool ok;
    if (path.isEmpty()) {
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument();
    } else {
        ok = doc->OnOpenDocument(path);
        // Only after a successful read, because this also stamps the disk file and hands the path
        // to the recent-file hook.
        if (ok) doc->SetPathName(path);
    }
    if (!ok) {
        // Removing the only view closes the document; it is deleted from the event loop.
        delete frame;
        return nullptr;
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
