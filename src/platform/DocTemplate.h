#pragma once
// CDocTemplate: makes documents of one kind, each with a frame (CMDIChildWnd) and a view, inside
// a QMdiArea, and keeps the list of its open documents. The document string holds seven fields
// separated by "\n": window title, document name, new-file name, filter name, filter extension,
// file type id, file type name.

#include <QList>
#include <QString>

#include <functional>

class CDocument;
class CMDIChildWnd;
class CView;
class QMdiArea;

class CDocTemplate {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    using DocumentFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CMDIChildWnd*()>;  // empty: a plain CMDIChildWnd
    using ViewFactory = std::function<CView*()>;

    CDocTemplate(int resourceId, QString docString, DocumentFactory makeDocument, FrameFactory makeFrame,
                 ViewFactory makeView);
    virtual ~CDocTemplate();
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    // The resource id names the template's menu, icon and document string.
    int GetResourceId() const { return m_nIDResource; }
    // False when the field is empty or missing.
    bool GetDocString(QString& out, DocStringIndex index) const;

    void SetMdiArea(QMdiArea* area) { m_pMdiArea = area; }
    QMdiArea* GetMdiArea() const { return m_pMdiArea; }

    // A new document (empty path: OnNewDocument with a default title) or the file at `path`
    // (OnOpenDocument), shown in a new frame. Null when creation or reading fails; nothing of
    // the attempt is left behind then.
    virtual CDocument* OpenDocumentFile(const QString& path, bool makeVisible = true);

    // The parts of OpenDocumentFile, for callers that assemble a document themselves.
    CDocument* CreateNewDocument();
    CMDIChildWnd* CreateNewFrame(CDocument* doc);
    void InitialUpdateFrame(CMDIChildWnd* frame, CDocument* doc, bool makeVisible = true);
    // The document name followed by a running number ("CUR File1").
    virtual void SetDefaultTitle(CDocument* doc);

    const QList<CDocument*>& GetDocuments() const { return m_docList; }
    void AddDocument(CDocument* doc);
    void RemoveDocument(CDocument* doc);

private:
    int m_nIDResource;
    QString m_strDocStrings;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    ViewFactory m_makeView;
    QMdiArea* m_pMdiArea = nullptr;
    QList<CDocument*> m_docList;
    int m_nUntitledCount = 0;
};
