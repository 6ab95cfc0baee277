#pragma once
// CWebBrowser: the hosted web browser control (a QWebEngineView) with the operations the
// browser window, the full-screen page viewer and the What's New dialog use. Only http, https,
// file and about:blank addresses are loaded; anything else (javascript:, data:, custom schemes)
// is refused, typed or followed from a page. Keys typed into the page stay the page's unless a
// key filter takes them.

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/OverwriteTarget.h"

class CWebBrowserPrints;
class QDialog;
class QWebEngineDownloadRequest;
class QWebEngineView;
class QWebEnginePage;
class QWebEngineProfile;

// The address a typed text names: an http, https or file URL, about:blank, or a local path made a
// file URL; a text without a scheme gets "http://". Empty when the text names an address of
// another scheme or no address at all.
QUrl WebBrowserAddress(const QString& text);
// Whether the browser loads that address (http, https, file, about:blank).
bool IsWebBrowserSchemeAllowed(const QUrl& url);
// Stops the prints of every page: those not begun are dropped, the one under way ends without
// leaving a file (for an end of the program that does not wait for them).
void StopWebPrints();
// How long the end of the program lets the engine end prints that were stopped (two minutes), and
// what it does when they outlive that (`outlived`, when given; by default the program ends at once,
// its documents closed and its settings written, since the engine cannot be torn down under them).
void SetStoppedPrintsDeadline(std::chrono::milliseconds deadline, std::function<void()> outlived = {});

class CWebBrowser;
// Opens a browser window of its own for a page that asks for a new window and returns its control,
// which has loaded nothing yet (the engine puts the new page in it); null when none opens.
using WebBrowserNewWindow = std::function<CWebBrowser*()>;
void SetWebBrowserNewWindow(WebBrowserNewWindow open);

// What the engine needs before the application object exists: its views share one graphics
// context, and Qt Quick draws them with its software renderer. A view drawn through the graphics
// pipeline would switch its whole top-level window to composing through that pipeline for the
// rest of the run (the main window too, since the pages live in it): where no compositor
// repaints (an X server without one), menus and closed pages then leave their pixels behind.
void PrepareWebEngine();

class CWebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit CWebBrowser(QWidget* parent = nullptr);
    ~CWebBrowser() override;

    // Makes the control a child of `parent` at `rect` with that object name and id; false when
    // the engine cannot start (the control is then unusable).
    bool Create(const QString& windowName, const QRect& rect, QWidget* parent, int id);
    int GetDlgCtrlID() const { return m_nId; }

    void GoBack();
    void GoForward();
    // Loads the address `WebBrowserAddress` makes of `url`; false (nothing loads) when refused.
    bool Navigate(const QString& url);
    void Refresh();
    // Stops the loading and the page's dialogs (see StopDialogs).
    void Stop();
    bool CanGoBack() const;
    bool CanGoForward() const;
    // The current address as text ("" before the first load).
    QString GetLocationURL() const;
    QString GetLocationTitle() const;
    bool IsLoading() const { return m_bLoading; }
    // The text of the link under the pointer (the status text); empty when none.
    QString GetStatusText() const { return m_strStatus; }

    // The document commands: the print dialog, Copy of the page's selection, Save As of the page.
    // Print and Save As act on the page shown when their dialog opened: one the window has left
    // meanwhile (another address), or closed, is said and not printed or saved.
    void ExecPrint();
    void ExecCopy();
    void ExecSaveAs();
    // Saves the page as one file without asking (the Save As dialog's work; tests call it); a
    // file that cannot be made there is said.
    void SavePageTo(const QString& path);

    // Key presses typed into the page are given here first; true takes them from the page.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> m_fnKeyFilter;
    // A download the page asks for (a link to a file the engine does not show) is given here
    // first; true means the owner opens it itself. Otherwise the user is offered to save it.
    std::function<bool(const QUrl& url)> m_fnOpenDownload;

    // The control of a window a page opened: it loads only what that page gives it. Called right
    // before its page is handed to the engine, which then puts the opened window's contents in it.
    void SetOpenedByPage();

    // The page's own dialogs (alert, confirm, prompt, and the question before the page is left),
    // shown beside the program, which stays usable meanwhile: a close of the windows around the
    // control is made once the dialog's loop has returned, and stops the page's dialogs. False
    // when refused or cancelled; `answer` takes a prompt's text.
    enum class PageDialog { alert, confirm, prompt };
    bool RunPageDialog(PageDialog kind, const QString& text, const QString& proposal = {}, QString* answer = nullptr);
    // Ends the page's dialog that is up and refuses its next ones at once, until another page loads.
    void StopDialogs();
    bool DialogsStopped() const { return m_bDialogsStopped; }
    // Whether the page can be asked before its window closes (its beforeunload question).
    bool CanAskToClose() const;
    // Asks the page whether it may be left; CloseRequested follows when it agrees.
    void AskPageToClose();

    QWebEngineView* View() const { return m_pView; }
    QWebEnginePage* Page() const;

signals:
    void LocationChanged(const QString& url);
    void TitleChanged(const QString& title);
    void StatusTextChanged(const QString& text);
    void LoadFinished(bool ok);
    // An address was refused (typed or from a page).
    void NavigationRefused(const QUrl& url);
    // The page asks for a new window (a link with a target, window.open()), before it opens.
    void NewWindowOpening();
    // The page asks to be printed (window.print()), or its window to close (window.close() in a
    // window the page opened, or a window opened only for a download); emitted once the engine's
    // call is over.
    void PrintRequested();
    void CloseRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A page's save whose request from the engine has not come yet: where it goes, the file
    // beside it that the engine writes the page into, and the page's address when it was asked.
    struct PendingPageSave {
        COverwriteTarget target;
        QString written;
        QUrl page;
    };

    void WatchChildren();
    // Gives each download `profile` announces to the browser whose page asked for it.
    static void WatchDownloads(QWebEngineProfile* profile);
    void OnDownloadRequested(QWebEngineDownloadRequest* request);
    void HandleDownloadRequest(QWebEngineDownloadRequest* request);
    // Whether a file can be written at `path`; the reason is said when not.
    bool CanCreateTarget(const QString& path);
    // The save dialog (`filter`, `proposed` name) until it gives a name that is free or one the
    // user agrees to replace; false when cancelled or when the control went meanwhile.
    bool ChooseSaveTarget(const QString& proposed, const QString& filter, COverwriteTarget& target);
    // The save of the page at `page` into the file of `target`, which keeps what the user agreed
    // to replace.
    void SavePage(const COverwriteTarget& target, const QUrl& page);
    // Whether the window still shows `page` (its fragment aside).
    bool Shows(const QUrl& page) const;
    // The pending save `request` of the engine is for, taken from the list: the one whose file it
    // was asked to write, else the oldest, whose file it then writes.
    PendingPageSave TakePageSave(QWebEngineDownloadRequest* request);
    // Asks the engine for the oldest save waiting, unless one it was asked for has not ended.
    void AskNextPageSave();
    // Watches the engine's request for the save it was asked for: the next goes once it ends.
    void FollowPageSave(QWebEngineDownloadRequest* request);
    // A download's failure text, in a message box once the engine's call is over (also when
    // this control has gone by then).
    static void ReportDownloadFailure(const QString& text);

    QWebEngineView* m_pView = nullptr;
    CWebBrowserPrints* m_pPrints = nullptr;
    int m_nId = 0;
    bool m_bLoading = false;
    bool m_bOpenedByPage = false;
    QString m_strStatus;
    // The page's saves whose request has not come, oldest first: the user may ask for a second
    // before the engine has answered the first, and the engine takes one at a time.
    std::vector<PendingPageSave> m_pageSaves;
    // The engine was asked for the oldest and its request has not come yet.
    bool m_bPageSaveAsked = false;
    // The request of the save the engine runs, until it ends.
    QPointer<QWebEngineDownloadRequest> m_pSaveInEngine;
    // The desktop's download folder was missing when the page's save began.
    bool m_bDownloadFolderMade = false;
    // The page's dialog that is up, the event loop level it was asked from, and whether the
    // page's dialogs are refused.
    QPointer<QDialog> m_pDialog;
    int m_nDialogLevel = 0;
    bool m_bDialogsStopped = false;
    // The page asked to be printed and its print has not been handed over yet; its window's close
    // asked meanwhile waits for it.
    bool m_bPrintAsked = false;
    bool m_bCloseAfterPrint = false;
    // The page asked to close its window (window.close()).
    bool m_bCloseAsked = false;
};
