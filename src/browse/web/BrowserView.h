#pragma once
// The internet browser window: CBrowserDoc names a local web file (or nothing) and CBrowserView
// shows pages in a CWebBrowser, follows its address in the frame's address box and the status
// bar, goes full screen and copies the browsed file into the librarian. RegisterBrowserKind()
// puts them in the shell's browser template and installs the shell's browser hooks.

#include <QPointer>

#include <functional>
#include <QString>

#include "app/ShellView.h"
#include "platform/Document.h"

class CWebBrowser;
class QUrl;

// A link to a file the program opens goes the way of File > Download (a local one opens where it
// is), after `leave` while `leaving` lives; false for a link the engine offers to save instead.
bool OpenLinkInProgram(const QUrl& url, QObject* leaving, std::function<void()> leave);

class CBrowserDoc : public CDocument, public CShellDocInfo {
public:
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    // The size of an existing file is kept; never added to the recent files.
    void SetPathName(const QString& path, bool addToMRU = true) override;
    int64_t FileSize() const { return m_nFileSize; }

private:
    int64_t m_nFileSize = 0;
};

class CBrowserView : public CView, public CShellView {
public:
    CBrowserView();
    ~CBrowserView() override;

    void OnInitialUpdate() override;
    ShellViewKind GetShellViewKind() const override { return ShellViewKind::browser; }
    void UpdateStatusBar(CMainFrame& frame, bool layoutChanged, unsigned tick) override;
    void IdleStep() override { OnIdle(); }
    void OnUrlEntered() override;
    // The Recently Used box shows the address while the document has no path.
    QString CurrentLocation() const override { return m_strLastAddress; }
    // Placed in the desktop grid as the File Browser is.
    void PlaceFrame(bool activate) override;

    void OnIdle();
    void OnViewFullScreen();
    void LeaveFullScreen();
    bool IsFullScreen() const { return m_bFullScreen; }
    bool CanAddToLibrarian() const;
    // Copies the browsed file into the librarian's current folder; `askName` (Shift held) asks
    // for the name first.
    void OnAddToLibrarian(bool askName);
    void OnToggleToolBar();

    CWebBrowser* Browser() const { return m_pBrowser; }
    const QString& LastAddress() const { return m_strLastAddress; }

protected:
    // The close of its window goes through the page, which may ask before it is left.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool OnBrowserKey(int key);
    void AddCommands();
    void ShowAddress(const QString& address);

    CWebBrowser* m_pBrowser;
    QPointer<QWidget> m_pSavedParent;
    Qt::WindowFlags m_savedFlags;
    bool m_bFullScreen = false;
    QString m_strLastAddress;
    unsigned m_nTick = 0;
    // The page agreed to be left: its window's close goes on.
    bool m_bPageAgreed = false;
};

// The name question of Add to the Librarian (the librarian's media-file dialog): `name` in is the
// proposal, out the entered text; false when cancelled. Without it no name is asked.
using BrowserNameQuestion = std::function<bool(QWidget* parent, QString& name)>;
void SetBrowserNameQuestion(BrowserNameQuestion question);

// Fills the browser template and installs the shell's browser hooks (availability, page viewer).
void RegisterBrowserKind();
// Whether the web engine's helper program is there (the engine cannot start without it).
bool WebEngineCanStart();
