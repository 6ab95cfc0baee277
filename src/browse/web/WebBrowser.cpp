#include "browse/web/WebBrowser.h"

#include <QAction>
#include <QChildEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPointer>
#include <QPageRanges>
#include <QPrinter>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "app/MainFrame.h"
#include "devices/PrintJob.h"
#include "browse/web/LinkDownload.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

// The page refuses every address the browser does not load, whoever asks for it.
class CWebBrowserPage : public QWebEnginePage {
public:
    CWebBrowserPage(CWebBrowser* owner) : QWebEnginePage(owner), m_pOwner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (IsWebBrowserSchemeAllowed(url)) return true;
        if (m_pOwner) emit m_pOwner->NavigationRefused(url);
        return false;
    }
    // Pages asking for a new window open in this one, under the same rules.
    QWebEnginePage* createWindow(WebWindowType) override { return this; }

private:
    QPointer<CWebBrowser> m_pOwner;
};

}  // namespace

namespace {

// Asked when the program is left while pages print; said when a page could not be printed.
constexpr uint32_t kQuitWhilePrinting = 62787;
constexpr uint32_t kPagePrintFailed = 62788;

std::vector<CWebBrowserPrints*>& PrintsUnderWay() {
    static std::vector<CWebBrowserPrints*> busy;
    return busy;
}

// What a print writes into: its file, or the printer's name.
QString PrintTarget(const QPrinter& printer) {
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}

// The program ends once the prints it still runs have ended: a print that was stopped cannot be
// interrupted inside the engine, which is let to end it before the page goes.
void FinishPrintsBeforeQuitting() {
    if (PrintsUnderWay().empty()) return;
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (PrintsUnderWay().empty() || deadline.hasExpired()) loop.quit();
    });
    poll.start(50);
    loop.exec();
}

}  // namespace

// The page's prints, one after the other: the engine prints one at a time and drops a print asked
// for meanwhile. A print into a PDF file is made by the engine's own PDF writer (text stays text,
// seconds for a long page) and written beside the file, which it replaces only once whole; a
// printer gets the page through the view. It lives with the engine's view, which outlives the
// control while it prints.
class CWebBrowserPrints : public QObject {
public:
    explicit CWebBrowserPrints(QWebEngineView* view) : QObject(view), m_pView(view) {
        connect(view, &QWebEngineView::printFinished, this, [this](bool success) { OnFinished(success); });
    }
    ~CWebBrowserPrints() override { SetBusy(false); }
    void Add(std::unique_ptr<QPrinter> printer) {
        WatchQuit();
        m_pending.push_back(std::move(printer));
        Next();
    }
    bool IsPrinting() const { return m_printing != nullptr; }
    // The control goes while the page prints: the view, hidden, finishes the prints first.
    void KeepViewUntilDone() {
        m_bOrphan = true;
        Next();
    }
    // What the prints write into, the one under way first.
    QStringList Targets() const {
        QStringList targets;
        if (m_printing) targets << PrintTarget(*m_printing);
        for (const auto& printer : m_pending) targets << PrintTarget(*printer);
        return targets;
    }
    // The prints not begun are dropped; the one under way cannot be interrupted inside the engine:
    // it is let to end, and a file of it is not written.
    void Stop() {
        m_pending.clear();
        m_bStopped = m_printing != nullptr;
        Next();
    }

private:
    // Asks before the main window closes while pages print: wait for them (the window closes once
    // they have ended), or stop them now.
    static void WatchQuit() {
        static QPointer<CMainFrame> watched;
        if (!g_pMainFrame || watched == g_pMainFrame) return;
        watched = g_pMainFrame;
        connect(g_pMainFrame, &CMainFrame::closing, g_pMainFrame, &FinishPrintsBeforeQuitting);
        struct Guard : QObject {
            using QObject::QObject;
            bool eventFilter(QObject* watchedObject, QEvent* event) override {
                if (watchedObject != g_pMainFrame || event->type() != QEvent::Close || PrintsUnderWay().empty())
                    return QObject::eventFilter(watchedObject, event);
                QStringList targets;
                for (const CWebBrowserPrints* prints : PrintsUnderWay()) targets << prints->Targets();
                const QString text =
                    orv::ToQString(orv::LoadMessageText(kQuitWhilePrinting)).arg(targets.join(QLatin1Char('\n')));
                switch (AppMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
                    case IDYES: s_bQuitWhenDone = true; break;
                    case IDNO:
                        for (CWebBrowserPrints* prints : std::vector<CWebBrowserPrints*>(PrintsUnderWay())) prints->Stop();
                        return false;
                    default: break;
                }
                event->ignore();
                return true;
            }
        };
        g_pMainFrame->installEventFilter(new Guard(g_pMainFrame));
    }
    // A print into a file of the user's (the print dialog's file printer).
    static bool PrintsToPdfFile(const QPrinter& printer) {
        return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    }
    // The engine's PDF of the page (empty when it failed) goes into the print's file.
    void OnPdfMade(const QByteArray& pdf) {
        if (!m_printing) return;
        if (m_bStopped) return OnFinished(true);
        orv::AtomicSaveFile save(orv::QStringToPath(m_printing->outputFileName()));
        const bool whole = !pdf.isEmpty() && save.IsOpen() && save.Write(pdf.constData(), static_cast<size_t>(pdf.size())) &&
                           IsPdfFileWhole(orv::PathToQString(save.TempPath())) && save.Commit();
        OnFinished(whole);
    }
    void OnFinished(bool success) {
        std::unique_ptr<QPrinter> printed = std::move(m_printing);
        const bool stopped = std::exchange(m_bStopped, false);
        if (printed && !success && !stopped) {
            // Nothing half written was kept: the user is told.
            const QString text = orv::ToQString(orv::LoadMessageText(kPagePrintFailed)).arg(PrintTarget(*printed));
            QTimer::singleShot(0, [text] { AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION); });
        }
        Next();
    }
    void Next() {
        if (m_printing) return;
        if (m_pending.empty()) {
            SetBusy(false);
            if (m_bOrphan) m_pView->deleteLater();
            return;
        }
        SetBusy(true);
        m_printing = std::move(m_pending.front());
        m_pending.pop_front();
        if (!PrintsToPdfFile(*m_printing)) return m_pView->print(m_printing.get());
        const QPageRanges pages = m_printing->printRange() == QPrinter::PageRange ? m_printing->pageRanges() : QPageRanges();
        // The page may go before the engine answers.
        QPointer<CWebBrowserPrints> self(this);
        m_pView->page()->printToPdf([self](const QByteArray& pdf) { if (self) self->OnPdfMade(pdf); },
                                    m_printing->pageLayout(), pages);
    }
    void SetBusy(bool busy) {
        auto& all = PrintsUnderWay();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
        if (busy) all.push_back(this);
        // The user chose to quit once the prints had ended.
        if (all.empty() && s_bQuitWhenDone && g_pMainFrame) {
            s_bQuitWhenDone = false;
            QTimer::singleShot(0, g_pMainFrame, [] {
                if (g_pMainFrame) g_pMainFrame->close();
            });
        }
    }

    static inline bool s_bQuitWhenDone = false;
    QWebEngineView* m_pView;
    std::unique_ptr<QPrinter> m_printing;
    std::deque<std::unique_ptr<QPrinter>> m_pending;
    bool m_bOrphan = false;
    // The print under way was stopped: it ends without a file and without a word.
    bool m_bStopped = false;
};

bool IsWebBrowserSchemeAllowed(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme == QLatin1String("file")) return true;
    return scheme == QLatin1String("about") && url.path() == QLatin1String("blank");
}

QUrl WebBrowserAddress(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // A local path: absolute, or a Windows-style drive path kept as the user typed it.
    if (QDir::isAbsolutePath(t) && !t.contains(QStringLiteral("://"))) return QUrl::fromLocalFile(t);
    const int colon = t.indexOf(QLatin1Char(':'));
    bool hasScheme = false;
    if (colon > 0) {
        const QString head = t.left(colon);
        hasScheme = std::all_of(head.begin(), head.end(), [](QChar c) {
            return c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.');
        });
        // "host:8080/path" names a host and port, not a scheme.
        if (hasScheme && !t.mid(colon + 1).startsWith(QLatin1Char('/'))) {
            bool port = false;
            t.mid(colon + 1).section(QLatin1Char('/'), 0, 0).toInt(&port);
            if (port) hasScheme = false;
        }
    }
    const QUrl url = hasScheme ? QUrl(t) : QUrl(QStringLiteral("http://") + t);
    return IsWebBrowserSchemeAllowed(url) ? url : QUrl();
}

void PrepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // An explicit choice in the environment stays.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
}

CWebBrowser::CWebBrowser(QWidget* parent) : QWidget(parent) {}

CWebBrowser::~CWebBrowser() {
    if (!m_pView || !m_pPrints || !m_pPrints->IsPrinting()) return;
    // A page closed while it prints is printed to the end: a file it writes is never left half
    // made. Its view stays, out of sight, and goes once the last print has finished.
    setFocusProxy(nullptr);
    m_pView->removeEventFilter(this);
    for (QWidget* child : m_pView->findChildren<QWidget*>()) child->removeEventFilter(this);
    m_pView->disconnect(this);
    m_pView->page()->disconnect(this);
    m_pView->page()->setParent(m_pView);
    m_pView->hide();
    m_pView->setParent(nullptr);
    m_pPrints->KeepViewUntilDone();
    m_pView = nullptr;
}

bool CWebBrowser::Create(const QString& windowName, const QRect& rect, QWidget* parent, int id) {
    if (m_pView) return true;
    if (parent) setParent(parent);
    setObjectName(windowName);
    m_nId = id;
    setGeometry(rect);
    m_pView = new QWebEngineView(this);
    m_pView->setPage(new CWebBrowserPage(this));
    m_pPrints = new CWebBrowserPrints(m_pView);
    m_pView->setGeometry(QRect(QPoint(0, 0), rect.size()));
    setFocusProxy(m_pView);
    m_pView->installEventFilter(this);
    connect(m_pView, &QWebEngineView::urlChanged, this, [this](const QUrl& url) { emit LocationChanged(url.toString()); });
    connect(m_pView, &QWebEngineView::titleChanged, this, &CWebBrowser::TitleChanged);
    connect(m_pView, &QWebEngineView::loadStarted, this, [this] { m_bLoading = true; });
    connect(m_pView, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_bLoading = false;
        WatchChildren();
        emit LoadFinished(ok);
    });
    connect(m_pView->page(), &QWebEnginePage::linkHovered, this, [this](const QString& link) {
        m_strStatus = link;
        emit StatusTextChanged(link);
    });
    // The profile is shared by every browser: each takes only its own page's downloads.
    connect(m_pView->page()->profile(), &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* request) {
                if (m_pView && request->page() == m_pView->page()) OnDownloadRequested(request);
            });
    WatchChildren();
    return true;
}

void CWebBrowser::OnDownloadRequested(QWebEngineDownloadRequest* request) {
    // Save As of the page itself already names its file.
    if (request->isSavePageDownload()) {
        m_strSavePath.clear();
        return;
    }
    // The engine resuming a download that broke off announces it again: no second question.
    if (ResumeLinkDownload(request)) return;
    // A page the engine cannot save as a page (a picture) comes back as the download of its
    // address: it goes where the user chose to save it.
    if (!m_strSavePath.isEmpty() && m_pView &&
        request->url().adjusted(QUrl::RemoveFragment) == m_pView->url().adjusted(QUrl::RemoveFragment)) {
        StartLinkDownload(request, std::exchange(m_strSavePath, QString()));
        return;
    }
    // A request left unanswered is dropped by the engine: each other one is accepted or cancelled.
    if (m_fnOpenDownload && m_fnOpenDownload(request->url())) {
        request->cancel();
        return;
    }
    QString name = request->suggestedFileName();
    if (name.isEmpty()) name = QFileInfo(request->url().path()).fileName();
    const QString path = QFileDialog::getSaveFileName(this, QString(), QDir::home().filePath(name));
    if (path.isEmpty()) {
        request->cancel();
        return;
    }
    if (!CanCreateTarget(path)) {
        request->cancel();
        return;
    }
    // Shown with a way to stop it; a transfer that breaks off later is reported there.
    StartLinkDownload(request, path);
}

bool CWebBrowser::CanCreateTarget(const QString& path) {
    // The engine drops a file it cannot write without a word: the target is tried first.
    QFile probe(path);
    const bool existed = probe.exists();
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
        ReportDownloadFailure(56023, errno);
        return false;
    }
    probe.close();
    if (!existed) probe.remove();
    return true;
}

void CWebBrowser::ReportDownloadFailure(uint32_t textId, int code) {
    const QString text = orv::ToQString(orv::LoadString(textId)).arg(code);
    // Not from within the engine's call.
    QTimer::singleShot(0, this, [text] { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); });
}

QWebEnginePage* CWebBrowser::Page() const { return m_pView ? m_pView->page() : nullptr; }

void CWebBrowser::GoBack() {
    if (m_pView && m_pView->history()->canGoBack()) m_pView->back();
}

void CWebBrowser::GoForward() {
    if (m_pView && m_pView->history()->canGoForward()) m_pView->forward();
}

bool CWebBrowser::Navigate(const QString& url) {
    const QUrl address = WebBrowserAddress(url);
    if (!m_pView) return false;
    if (address.isEmpty()) {
        emit NavigationRefused(QUrl(url.trimmed()));
        return false;
    }
    m_pView->load(address);
    return true;
}

void CWebBrowser::Refresh() {
    if (m_pView) m_pView->reload();
}

void CWebBrowser::Stop() {
    if (m_pView) m_pView->stop();
}

bool CWebBrowser::CanGoBack() const { return m_pView && m_pView->history()->canGoBack(); }

bool CWebBrowser::CanGoForward() const { return m_pView && m_pView->history()->canGoForward(); }

QString CWebBrowser::GetLocationURL() const {
    return m_pView && !m_pView->url().isEmpty() ? m_pView->url().toString() : QString();
}

QString CWebBrowser::GetLocationTitle() const { return m_pView ? m_pView->title() : QString(); }

void CWebBrowser::ExecPrint() {
    if (!m_pView) return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted || !m_pView) return;
    // The page prints asynchronously; the printer lives until it has.
    m_pPrints->Add(std::move(printer));
}

void CWebBrowser::ExecCopy() {
    if (m_pView) m_pView->triggerPageAction(QWebEnginePage::Copy);
}

void CWebBrowser::ExecSaveAs() {
    if (!m_pView) return;
    QString name = QFileInfo(m_pView->url().path()).fileName();
    if (name.isEmpty()) name = QStringLiteral("page.html");
    const QString path = QFileDialog::getSaveFileName(this, QString(), QDir::home().filePath(name),
                                                      QStringLiteral("Web Page (*.html *.htm *.mht);;All Files (*)"));
    if (!path.isEmpty()) SavePageTo(path);
}

void CWebBrowser::SavePageTo(const QString& path) {
    if (!m_pView || !CanCreateTarget(path)) return;
    const bool archive = path.endsWith(QLatin1String(".mht"), Qt::CaseInsensitive) ||
                         path.endsWith(QLatin1String(".mhtml"), Qt::CaseInsensitive);
    m_strSavePath = path;
    m_pView->page()->save(path, archive ? QWebEngineDownloadRequest::MimeHtmlSaveFormat
                                        : QWebEngineDownloadRequest::SingleHtmlSaveFormat);
}

void CWebBrowser::WatchChildren() {
    if (!m_pView) return;
    for (QWidget* child : m_pView->findChildren<QWidget*>()) {
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
}

bool CWebBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded && watched == m_pView) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) child->installEventFilter(this);
    } else if (event->type() == QEvent::KeyPress && m_fnKeyFilter) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_fnKeyFilter(key->key(), key->modifiers())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CWebBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_pView) m_pView->setGeometry(rect());
}
