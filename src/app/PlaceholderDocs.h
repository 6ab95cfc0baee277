#pragma once
// Stand-ins for the documents and views of kinds that are not built yet: they open (a file is
// checked to be readable, never changed), show what they hold and take part in the heartbeat,
// the status bar and the window arrangement like any view. They refuse to save.

#include <QString>

#include "app/ShellView.h"
#include "platform/Document.h"

class CPlaceholderDoc : public CDocument, public CShellDocInfo {
public:
    explicit CPlaceholderDoc(int position);
    int Position() const { return m_nPosition; }
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    // Folders (file explorer) and addresses (browser) are kept as the document's location.
    const QString& Location() const { return m_strLocation; }
    void SetLocation(const QString& location) { m_strLocation = location; }
    bool IsComputerSearch() const override { return m_bComputerSearch; }

private:
    int m_nPosition;
    QString m_strLocation;
    bool m_bComputerSearch = false;
};

class CPlaceholderView : public CView, public CShellView {
public:
    explicit CPlaceholderView(int position);
    ShellViewKind GetShellViewKind() const override;
    void UpdateStatusBar(CMainFrame& frame, bool layoutChanged, unsigned tick) override;
    void OnUrlEntered() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    int m_nPosition;
};
