#pragma once
// CDocManager: the application's list of document templates, addressed by position, and the
// operations over every open document.

#include <memory>
#include <vector>

class CCmdTarget;
class CDocTemplate;
class CMDIChildWnd;
class QMdiArea;
class QString;

class CDocManager {
public:
    explicit CDocManager(QMdiArea* area = nullptr);
    ~CDocManager();
    CDocManager(const CDocManager&) = delete;
    CDocManager& operator=(const CDocManager&) = delete;

    // Takes the template and gives it the MDI area. Positions count from 0 in the order added.
    CDocTemplate* AddDocTemplate(std::unique_ptr<CDocTemplate> tmpl);
    int GetTemplateCount() const { return static_cast<int>(m_templates.size()); }
    CDocTemplate* GetTemplate(int position) const;

    QMdiArea* GetMdiArea() const { return m_pMdiArea; }
    // The frame the user works in (the MDI area's current sub-window), or null.
    CMDIChildWnd* GetActiveFrame() const;
    // The route inside the active frame: its view, the view's document, the frame; empty when
    // no document window is open.
    std::vector<CCmdTarget*> ActiveCommandRoute() const;

    // Every document asked as its close asks; false as soon as one refuses or a close of it runs.
    bool SaveAllModified();
    // Closes every document of every template.
    void CloseAllDocuments();
    // Documents of the file `from`, or of files inside the folder `from`, take the new path
    // (and the title that goes with it).
    void FollowMovedPath(const QString& from, const QString& to);

private:
    QMdiArea* m_pMdiArea;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
};
