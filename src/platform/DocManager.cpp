/*
 * Holds the document templates and runs the operations that reach every open document: asking to
 * save, closing, and following a renamed file or folder. The constructor registers a path-moved
 * handler, so a reported move ends in FollowMovedPath, which gives the affected documents their
 * new path. The loops walk copies of a template's document list, because a close takes documents
 * out of that list on the way.
 */
#include "platform/DocManager.h"

#include <QMdiArea>

#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "platform/core/PathMoves.h"

namespace {
CDocManager* g_pFollowingManager = nullptr;
}

CDocManager::CDocManager(QMdiArea* area) : m_pMdiArea(area) {
    // The program's renames and moves reach the open documents.
    g_pFollowingManager = this;
    SetPathMovedHandler([this](const std::string& from, const std::string& to) {
        FollowMovedPath(orv::ToQString(from), orv::ToQString(to));
    });
}

CDocManager::~CDocManager() {
    // The handler slot is shared, and a manager made later has put its own handler there. Clearing
    // it from here would stop that one from following moves.
    if (g_pFollowingManager != this) return;
    g_pFollowingManager = nullptr;
    SetPathMovedHandler({});
}

CDocTemplate* CDocManager::AddDocTemplate(std::unique_ptr<CDocTemplate> tmpl) {
    tmpl->SetMdiArea(m_pMdiArea);
    m_templates.push_back(std::move(tmpl));
    return m_templates.back().get();
}

CDocTemplate* CDocManager::GetTemplate(int position) const {
    if (position < 0 || position >= GetTemplateCount()) return nullptr;
    return m_templates[static_cast<size_t>(position)].get();
}

CMDIChildWnd* CDocManager::GetActiveFrame() const {
    return m_pMdiArea ? dynamic_cast<CMDIChildWnd*>(m_pMdiArea->currentSubWindow()) : nullptr;
}

std::vector<CCmdTarget*> CDocManager::ActiveCommandRoute() const {
    CMDIChildWnd* frame = GetActiveFrame();
    return frame ? frame->CommandRoute() : std::vector<CCmdTarget*>{};
}

bool CDocManager::SaveAllModified() {
    for (const auto& tmpl : m_templates) {
        const QList<CDocument*> docs = tmpl->GetDocuments();
        for (CDocument* doc : docs)
            if (!doc->SaveModifiedForClose()) return false;
    }
    return true;
}

void CDocManager::CloseAllDocuments() {
    for (const auto& tmpl : m_templates) {
        const QList<CDocument*> docs = tmpl->GetDocuments();
        for (CDocument* doc : docs) doc->OnCloseDocument();
    }
}

void CDocManager::FollowMovedPath(const QString& from0, const QString& to0) {
    QString from = from0, to = to0;
    while (from.size() > 1 && from.endsWith('/')) from.chop(1);
    while (to.size() > 1 && to.endsWith('/')) to.chop(1);
    if (from.isEmpty() || to.isEmpty() || from == to) return;
    for (const auto& tmpl : m_templates) {
        const QList<CDocument*> docs = tmpl->GetDocuments();
        for (CDocument* doc : docs) {
            const QString path = doc->GetPathName();
            // The slash test keeps out neighbours with the same prefix: for from = "/a/b",
            // "/a/b/c.txt" becomes the new folder plus "/c.txt", while "/a/bc.txt" stays. Equality
            // is tested first, so at() is not asked for an index past the end.
            if (path == from || (path.startsWith(from) && path.at(from.size()) == '/'))
                doc->SetPathName(to + path.mid(from.size()), false);
        }
    }
}
