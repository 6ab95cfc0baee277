#include "platform/DocManager.h"

#include <QMdiArea>

#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"

CDocManager::CDocManager(QMdiArea* area) : m_pMdiArea(area) {}

CDocManager::~CDocManager() = default;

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
            if (!doc->SaveModified()) return false;
    }
    return true;
}

void CDocManager::CloseAllDocuments() {
    for (const auto& tmpl : m_templates) {
        const QList<CDocument*> docs = tmpl->GetDocuments();
        for (CDocument* doc : docs) doc->OnCloseDocument();
    }
}
