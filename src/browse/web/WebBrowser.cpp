#include "browse/web/WebBrowser.h"

#include <QAbstractButton>
#include <QAction>
#include <QChildEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QPageRanges>
#include <QPrinter>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <deque>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/MainFrame.h"
#include "app/SessionEnd.h"
#include "devices/PrintJob.h"
#include "devices/PrintProgress.h"
#include "network/DownloadName.h"
#include "browse/ui/DownloadDialogs.h"
#include "browse/web/LinkDownload.h"
#include "browse/web/PdfPageSequence.h"
#include "platform/QtConvert.h"
#include "platform/RunningJob.h"
#include "util/PathUtils.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

// Said for a local address that names no regular file, with what it names.
constexpr uint32_t kNotAFile = 62790;
constexpr uint32_t kNamesAFolder = 62791, kNamesAPipe = 62792, kNamesADevice = 62793, kNamesASocket = 62794;
// Said for a local file a page of the web links to.
constexpr uint32_t kLocalFromWebPage = 62868;

// Why a local address is kept from the engine, or empty when it may load: the engine would wait
// for good on a fifo's writer (and then hold the program's exit), read a device without end, or
// list a folder. A name that does not exist is left to the engine, which says so.
QString LocalFileRefusal(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    struct stat st {};
    if (::stat(QFile::encodeName(url.toLocalFile()).constData(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    const uint32_t kind = S_ISDIR(st.st_mode)    ? kNamesAFolder
                          : S_ISFIFO(st.st_mode) ? kNamesAPipe
                          : S_ISSOCK(st.st_mode) ? kNamesASocket
                                                 : kNamesADevice;
    return orv::ToQString(orv::LoadMessageText(kNotAFile)).arg(url.toString(QUrl::PreferLocalFile), orv::ToQString(orv::LoadString(kind)));
}

// Every address the engine reads for any page (its frames, pictures, scripts) passes here: a local
// name that is not a regular file is never read.
class CLocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!LocalFileRefusal(info.requestUrl()).isEmpty()) info.block(true);
    }
};

WebBrowserNewWindow& WebBrowserNewWindowStore() {
    static WebBrowserNewWindow open;
    return open;
}

// The page refuses every address the browser does not load, whoever asks for it.
class CWebBrowserPage : public QWebEnginePage {
public:
    CWebBrowserPage(CWebBrowser* owner) : QWebEnginePage(owner), m_pOwner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (!IsWebBrowserSchemeAllowed(url)) {
            if (m_pOwner) emit m_pOwner->NavigationRefused(url);
            return false;
        }
        const QString refusal = LocalFileRefusal(url);
        if (refusal.isEmpty()) return true;
        // Said once the engine's call is over.
        QTimer::singleShot(0, QCoreApplication::instance(), [refusal] { AppMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION); });
        return false;
    }
    // A page asking for a new window (a pop-up, a link to another window) gets a browser window
    // of its own, under the same rules; without one the request is refused, and the page stays.
    QWebEnginePage* createWindow(WebWindowType) override {
        const WebBrowserNewWindow& open = WebBrowserNewWindowStore();
        if (!open) return nullptr;
        // A full-screen page would hide the new window: its owner leaves full screen.
        if (m_pOwner) emit m_pOwner->NewWindowOpening();
        CWebBrowser* browser = open();
        if (!browser) return nullptr;
        browser->SetOpenedByPage();
        return browser->Page();
    }
    // A web page's link to a local name is kept from it by the engine with no more than a line on
    // the console: the link the user followed (the one under the pointer) is refused in words, as
    // the same link on a local page is.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override {
        static const QString blocked = QStringLiteral("Not allowed to load local resource: ");
        if (level == ErrorMessageLevel && message.startsWith(blocked) && m_pOwner) {
            const QUrl url(message.mid(blocked.size()).trimmed());
            if (url.isLocalFile() && url == QUrl(m_pOwner->GetStatusText())) {
                QString refusal = LocalFileRefusal(url);
                if (refusal.isEmpty())
                    refusal = orv::ToQString(orv::LoadMessageText(kLocalFromWebPage)).arg(url.toString(QUrl::PreferLocalFile));
                QTimer::singleShot(0, QCoreApplication::instance(), [refusal] { AppMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION); });
            }
        }
        QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }
    // The page's dialogs are the control's: they leave the program usable, and stop when the page
    // closes or the program ends.
    void javaScriptAlert(const QUrl&, const QString& text) override {
        if (m_pOwner) m_pOwner->RunPageDialog(CWebBrowser::PageDialog::alert, text);
    }
    bool javaScriptConfirm(const QUrl&, const QString& text) override {
        return m_pOwner && m_pOwner->RunPageDialog(CWebBrowser::PageDialog::confirm, text);
    }
    bool javaScriptPrompt(const QUrl&, const QString& text, const QString& proposal, QString* answer) override {
        return m_pOwner && m_pOwner->RunPageDialog(CWebBrowser::PageDialog::prompt, text, proposal, answer);
    }

public:
    CWebBrowser* Owner() const { return m_pOwner; }

private:
    QPointer<CWebBrowser> m_pOwner;
};

}  // namespace

namespace {

// Asked when the program is left while pages print; said when a page could not be printed.
constexpr uint32_t kQuitWhilePrinting = 62787;
constexpr uint32_t kPagePrintFailed = 62788;
constexpr uint32_t kPrintsEnding = 62864;
constexpr uint32_t kPrintsQuitAfter = 62865;
QStringList PrintsTargets(const CWebBrowserPrints& prints, bool stoppedToo);
bool PrintsStopped(const CWebBrowserPrints& prints);
constexpr uint32_t kPagePrinting = 62863;

std::vector<CWebBrowserPrints*>& PrintsUnderWay() {
    static std::vector<CWebBrowserPrints*> busy;
    return busy;
}

// The views of closed pages that still print, out of sight.
std::vector<QPointer<QWebEngineView>>& OrphanViews() {
    static std::vector<QPointer<QWebEngineView>> views;
    return views;
}

// What the end of the program does when the engine still prints past the deadline: the program
// ends at once, its documents closed and its settings written, without tearing the engine down
// under a page that it cannot interrupt.
void EndProgramNow() {
    std::fflush(nullptr);
    std::_Exit(0);
}

std::function<void()>& PrintsOutlived() {
    static std::function<void()> outlived = EndProgramNow;
    return outlived;
}

std::chrono::milliseconds& StoppedPrintsDeadline() {
    static std::chrono::milliseconds deadline = std::chrono::minutes(2);
    return deadline;
}

// What a print writes into: its file, or the printer's name.
QString PrintTarget(const QPrinter& printer) {
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}

// The program ends once the prints it still runs have ended: it has closed its documents and
// written its settings, and holds every window meanwhile. The prints the user waits for can still
// be stopped from there; a print that was stopped cannot be interrupted inside the engine (ending
// its page or its helper process breaks the engine), which is let to end it for a while. A print
// that outlives that ends with the program, which then does not tear the engine down under it.
void FinishPrintsBeforeQuitting() {
    if (PrintsUnderWay().empty() && OrphanViews().empty()) return;
    std::optional<QDeadlineTimer> deadline;
    const auto allStopped = [] {
        return std::all_of(PrintsUnderWay().begin(), PrintsUnderWay().end(), [](const CWebBrowserPrints* p) { return PrintsStopped(*p); });
    };
    // Said while it lasts: the program is not gone yet because prints still run.
    std::unique_ptr<CPrintProgress> shown;
    const auto say = [&] {
        if (!shown) return;
        QStringList targets;
        for (const CWebBrowserPrints* prints : PrintsUnderWay()) targets << PrintsTargets(*prints, true);
        const bool waited = !allStopped();
        shown->SetUncounted(orv::ToQString(orv::LoadMessageText(waited ? kPrintsQuitAfter : kPrintsEnding)).arg(targets.join(QLatin1Char('\n'))));
        // Prints the user waits for can still be stopped; stopped ones leave nothing to stop.
        if (auto* buttons = shown->findChild<QDialogButtonBox*>()) buttons->setVisible(waited);
    };
    if (!PrintsUnderWay().empty() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        shown = std::make_unique<CPrintProgress>(nullptr, QString(), 1, false);
        // The documents are closed and the settings written: nothing may start meanwhile (a
        // document opened now would go without a question), so the wait holds every window.
        shown->setWindowModality(Qt::ApplicationModal);
        // Cancel stops the prints; the window stays until the end, whatever closes it (Esc, its
        // close box, a signal's end).
        QObject::connect(shown.get(), &QDialog::rejected, shown.get(), [] { StopWebPrints(); });
        QObject::connect(shown.get(), &QDialog::finished, shown.get(), [window = shown.get()] {
            QTimer::singleShot(0, window, [window] { window->show(); });
        });
        say();
        shown->show();
    }
    QEventLoop loop;
    QTimer poll;
    bool wasStopped = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (PrintsUnderWay().empty()) return loop.quit();
        const bool stopped = allStopped();
        if (stopped && !deadline) deadline = QDeadlineTimer(StoppedPrintsDeadline());
        if (stopped != wasStopped) say();
        wasStopped = stopped;
        if (deadline && deadline->hasExpired()) loop.quit();
    });
    poll.start(50);
    if (!PrintsUnderWay().empty()) loop.exec();
    shown.reset();
    if (!PrintsUnderWay().empty()) return PrintsOutlived()();
    // The views that printed go before the engine is torn down.
    for (const QPointer<QWebEngineView>& view : std::vector<QPointer<QWebEngineView>>(OrphanViews())) delete view.data();
    OrphanViews().clear();
}

// The number of pages of a PDF the engine made (its page objects).
int PdfPageCount(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    int count = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next()) ++count;
    return count;
}

// Whether the program runs under a file size limit (ulimit -f).
bool FileSizeLimited() {
    rlimit limit{};
    return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// Where a linked file is offered to be saved: the desktop's download folder, or the home folder
// where there is none.
QString DownloadFolder() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return !downloads.isEmpty() && QFileInfo(downloads).isDir() ? downloads : QDir::homePath();
}

// Why a write failed, as the system says it.
QString ErrnoWords(int code) { return code ? QString::fromLocal8Bit(std::strerror(code)) : QString(); }

// How the engine writes a page saved under `path`: whole in one archive for .mht, else its HTML.
QWebEngineDownloadRequest::SavePageFormat PageSaveFormat(const QString& path) {
    const bool archive = path.endsWith(QLatin1String(".mht"), Qt::CaseInsensitive) ||
                         path.endsWith(QLatin1String(".mhtml"), Qt::CaseInsensitive);
    return archive ? QWebEngineDownloadRequest::MimeHtmlSaveFormat : QWebEngineDownloadRequest::SingleHtmlSaveFormat;
}

// Deletes `object` once no event loop deeper than `level` runs (the call that was on the stack
// below such a loop has returned).
void DeleteWhenBackAt(const QPointer<QObject>& object, int level) {
    QTimer::singleShot(0, QCoreApplication::instance(), [object, level] {
        if (!object) return;
        if (QThread::currentThread()->loopLevel() > level) {
            QTimer::singleShot(50, QCoreApplication::instance(), [object, level] { DeleteWhenBackAt(object, level); });
            return;
        }
        delete object.data();
    });
}

}  // namespace

// The page's prints, one after the other: the engine prints one at a time and drops a print asked
// for meanwhile. A print into a PDF file is made by the engine's own PDF writer (text stays text,
// seconds for a long page) and written beside the file, which it replaces only once whole; a
// printer, and a file in grey, get the page through the view. A range of pages is checked against
// the page's pages first (the engine prints everything for a range past the end). It lives with
// the engine's view, which outlives the control while it prints.
class CWebBrowserPrints : public QObject {
public:
    explicit CWebBrowserPrints(QWebEngineView* view) : QObject(view), m_pView(view) {
        connect(view, &QWebEngineView::printFinished, this, [this](bool success) {
            if (!std::exchange(m_bViewPrinting, false)) return;
            // The engine's worker says it failed before it has closed its painter on the printer.
            if (!success) m_nKeepPrinter = KeepPrinter::untilIdle;
            OnViewPrinted(success);
        });
        // The engine's helper process that makes the pages can end on the way (its memory for the
        // PDF is refused under a file size limit): the print ends, said, rather than waiting.
        connect(view->page(), &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                    if (!m_printing || status == QWebEnginePage::NormalTerminationStatus) return;
                    // The view may still hand the printer to its worker: it is never freed.
                    if (std::exchange(m_bViewPrinting, false)) m_nKeepPrinter = KeepPrinter::always;
                    ++m_nSerial;
                    Finish(FileSizeLimited() ? ErrnoWords(EFBIG) : QString(), false);
                });
    }
    ~CWebBrowserPrints() override {
        HideProgress();
        // The engine's worker may still paint on the printer of a print under way.
        RetirePrinter(std::move(m_printing), KeepPrinter::always);
        SetBusy(false);
    }
    void Add(std::unique_ptr<QPrinter> printer) {
        WatchQuit();
        m_pending.push_back(std::move(printer));
        Next();
    }
    bool IsPrinting() const { return m_printing != nullptr; }
    // The control goes while the page prints: the view, hidden, finishes the prints first.
    void KeepViewUntilDone() {
        m_bOrphan = true;
        OrphanViews().emplace_back(m_pView);
        Next();
    }
    // What the prints write into, the one under way first; a stopped one only with `stoppedToo`.
    QStringList Targets(bool stoppedToo) const {
        QStringList targets;
        if (m_printing && (stoppedToo || !m_bStopped)) targets << m_strTarget;
        for (const auto& printer : m_pending) targets << PrintTarget(*printer);
        return targets;
    }
    // The prints not begun are dropped; the one under way cannot be interrupted inside the engine:
    // it is let to end, and a file of it is not written (one the view writes goes at once).
    void Stop() {
        m_pending.clear();
        m_bStopped = m_printing != nullptr;
        if (m_file) m_file->Discard();
        // Nothing more to show: what is left happens inside the engine, and writes nothing.
        HideProgress();
        Next();
    }
    // Nothing is left but a print that was stopped.
    bool OnlyStopped() const { return m_pending.empty() && (!m_printing || m_bStopped); }
    // Stops the prints of every page.
    static void StopAll() {
        for (CWebBrowserPrints* prints : std::vector<CWebBrowserPrints*>(PrintsUnderWay())) prints->Stop();
    }

private:
    // Asks before the main window closes while pages print: wait for them (the window closes once
    // they have ended), or stop them now. The answer counts for the prints still under way when
    // it is given; the question goes by itself when the last one ends meanwhile.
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
                // A signal's end has nobody to ask: the prints stop and their files go.
                if (IsEndingUnattended()) {
                    StopAll();
                    return false;
                }
                QStringList targets;
                for (const CWebBrowserPrints* prints : PrintsUnderWay()) targets << prints->Targets(false);
                // Prints the user stopped are no question: the program ends once the engine has
                // ended them.
                if (targets.isEmpty()) return QObject::eventFilter(watchedObject, event);
                const QString text =
                    orv::ToQString(orv::LoadMessageText(kQuitWhilePrinting)).arg(targets.join(QLatin1Char('\n')));
                // The prints end while the question is up: it is answered as waiting (for nothing).
                // The question is the first box with its three buttons that comes up over what was
                // there (its text is shown with break points added, so it is known by the box
                // itself, not by its text).
                QTimer ended;
                QPointer<QWidget> before = QApplication::activeModalWidget();
                QPointer<QMessageBox> question;
                QObject::connect(&ended, &QTimer::timeout, &ended, [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!question && box && box != before && box->button(QMessageBox::Yes) && box->button(QMessageBox::No) &&
                        box->button(QMessageBox::Cancel))
                        question = box;
                    if (!PrintsUnderWay().empty() || !question) return;
                    // Another window over it answers first.
                    if (box != question) return;
                    ended.stop();
                    if (QAbstractButton* yes = question->button(QMessageBox::Yes)) yes->click();
                });
                ended.start(100);
                const int answer = AppMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION);
                ended.stop();
                if (answer != IDYES && answer != IDNO) {
                    event->ignore();
                    return true;
                }
                // Nothing prints any more: nothing to wait for or to stop.
                if (PrintsUnderWay().empty()) return QObject::eventFilter(watchedObject, event);
                if (answer == IDNO) StopAll();
                // Yes: the program closes as asked, and once its documents are closed it holds
                // every window until the prints have ended (FinishPrintsBeforeQuitting).
                return false;
            }
        };
        g_pMainFrame->installEventFilter(new Guard(g_pMainFrame));
    }
    // A print into a file of the user's (the print dialog's file printer).
    static bool PrintsToPdfFile(const QPrinter& printer) {
        return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    }
    static bool HasRange(const QPrinter& printer) {
        return printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
    }
    // The engine's PDF of the whole page, made to count its pages for the range.
    void OnCounted(const QByteArray& pdf) {
        if (!m_printing) return;
        if (m_bStopped || pdf.isEmpty()) return Finish(pdf.isEmpty() ? QString() : QString(), !pdf.isEmpty());
        const int pages = PdfPageCount(pdf);
        int first = 1, last = pages;
        if (pages <= 0) return Finish(QString(), false);
        // A range past the last page prints nothing; the user has been told.
        if (!PrintedPageSpan(*m_printing, pages, first, last)) {
            m_bStopped = true;
            return Finish(QString(), true);
        }
        m_printing->setFromTo(first, last);
        if (PrintsToPdfFile(*m_printing) && !Grey() && first == 1 && last == pages) return OnPdfMade(pdf);
        Print();
    }
    void PrintThroughView() {
        m_bViewPrinting = true;
        m_pView->print(m_printing.get());
        // The engine makes the PDF of the printer's range at once; its worker then prints that
        // PDF by the printer's range once more, and a range past the PDF's few pages ends it with
        // its painter still open on the printer: the worker gets all of the PDF it is handed.
        m_printing->setPageRanges(QPageRanges());
    }
    bool Grey() const { return m_printing && m_printing->colorMode() == QPrinter::GrayScale; }
    // The view prints the pages as pictures into a file beside the target (its worker keeps the
    // printer's grey, copies and order). A page's picture at the printer's full resolution would
    // be hundreds of megabytes.
    void PrintPicturesToFile() {
        m_file = std::make_unique<CPrintFileBeside>(m_strTarget);
        if (m_file->Path().isEmpty()) return Finish(m_file->ErrorString(), false);
        m_printing->setOutputFileName(m_file->Path());
        m_printing->setResolution(std::min(m_printing->resolution(), 300));
        PrintThroughView();
    }
    // The print proper, its range now within the page's pages.
    void Print() {
        if (!PrintsToPdfFile(*m_printing)) return PrintThroughView();
        // The engine's own PDF is in colour.
        if (Grey()) return PrintPicturesToFile();
        const QPageRanges pages = HasRange(*m_printing) ? m_printing->pageRanges() : QPageRanges();
        // The page may go before the engine answers.
        QPointer<CWebBrowserPrints> self(this);
        m_pView->page()->printToPdf(
            [self, serial = m_nSerial](const QByteArray& pdf) {
                if (self && self->m_nSerial == serial) self->OnPdfMade(pdf);
            },
            m_printing->pageLayout(), pages);
    }
    // The engine's PDF of the page (empty when it failed) goes into the print's file, written
    // beside it and checked at every step: a full disk or a file size limit is said.
    void OnPdfMade(const QByteArray& made) {
        if (!m_printing) return;
        if (m_bStopped || made.isEmpty()) return Finish(QString(), !made.isEmpty());
        // The engine's PDF holds each page once, in order: the copies and the order the dialog
        // asked for are put in, the pages staying text. A file that cannot be ordered so is
        // printed as pictures, which keep them too.
        QByteArray pdf = made;
        const int pages = PdfPageCount(made);
        const std::vector<int> sequence = PrintedPageSequence(pages, m_printing->copyCount(), m_printing->collateCopies(),
                                                              m_printing->pageOrder() == QPrinter::LastPageFirst);
        if (sequence != PrintedPageSequence(pages, 1, true, false)) {
            const std::string ordered = PdfWithPageSequence(std::string_view(made.constData(), made.size()), sequence);
            if (ordered.empty()) return PrintPicturesToFile();
            pdf = QByteArray::fromStdString(ordered);
        }
        CPrintFileBeside file(m_strTarget);
        if (file.Path().isEmpty()) return Finish(file.ErrorString(), false);
        QFile out(file.Path());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return Finish(out.errorString(), false);
        errno = 0;
        const bool written = out.write(pdf) == pdf.size();
        const QString writeError = written ? QString() : (errno ? ErrnoWords(errno) : out.errorString());
        out.close();
        if (!written) return Finish(writeError, false);
        if (!IsPdfFileWhole(file.Path())) return Finish(QString(), false);
        if (!file.Commit()) return Finish(file.ErrorString(), false);
        Finish(QString(), true);
    }
    // The view has printed (to the printer, or into the file beside the target).
    void OnViewPrinted(bool success) {
        if (!m_printing) return;
        if (!m_file) return Finish(QString(), success);
        QString reason;
        bool whole = success && !m_bStopped && IsPdfFileWhole(m_file->Path());
        if (!whole && success && !m_bStopped) reason = WriteReason(m_file->Path());
        if (whole && !m_file->Commit()) {
            whole = false;
            reason = m_file->ErrorString();
        }
        m_file.reset();
        Finish(reason, whole);
    }
    // Why the file the view wrote is not whole: more is written on its end, which fails as the
    // print did on a full disk or past a file size limit.
    static QString WriteReason(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::Append | QIODevice::Unbuffered)) return file.errorString();
        const QByteArray probe(256 * 1024, '\n');
        errno = 0;
        if (file.write(probe) != probe.size()) return errno ? ErrnoWords(errno) : file.errorString();
        return {};
    }
    void Finish(const QString& reason, bool success) {
        const bool printed = m_printing != nullptr;
        RetirePrinter(std::move(m_printing), std::exchange(m_nKeepPrinter, KeepPrinter::no));
        m_file.reset();
        const bool stopped = std::exchange(m_bStopped, false);
        if (printed && !success && !stopped) {
            // Nothing half written was kept: the user is told, with the system's reason when known.
            QString text = orv::ToQString(orv::LoadMessageText(kPagePrintFailed)).arg(m_strTarget);
            if (!reason.isEmpty()) text += QLatin1Char('\n') + reason;
            QTimer::singleShot(0, [text] { AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION); });
        }
        Next();
    }
    // The progress window of every print, with its Cancel: the engine cannot be asked how far
    // it is, so the window says what prints until it has ended. Cancel stops the prints of this
    // page (the one under way writes nothing); the window stays while the page prints, even when
    // its own window has closed.
    void ShowProgress() {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        if (!m_pProgress) {
            m_pProgress = new CPrintProgress(g_pMainFrame, QFileInfo(m_strTarget).fileName(), 1, false);
            // The program goes on meanwhile: another print, another page.
            m_pProgress->setWindowModality(Qt::NonModal);
            m_pProgress->setAttribute(Qt::WA_DeleteOnClose);
            connect(m_pProgress, &QDialog::rejected, this, [this] { Stop(); });
        }
        m_pProgress->SetUncounted(orv::ToQString(orv::LoadString(kPagePrinting)).arg(m_strTarget));
        m_pProgress->show();
    }
    void HideProgress() {
        if (!m_pProgress) return;
        m_pProgress->disconnect(this);
        m_pProgress->close();
        m_pProgress = nullptr;
    }
    void Next() {
        if (m_printing) return;
        if (m_pending.empty()) {
            HideProgress();
            SetBusy(false);
            if (m_bOrphan) m_pView->deleteLater();
            return;
        }
        SetBusy(true);
        ++m_nSerial;
        m_printing = std::move(m_pending.front());
        m_pending.pop_front();
        m_strTarget = PrintTarget(*m_printing);
        ShowProgress();
        // The engine hands the pages over through shared memory, and a file size limit refuses
        // that by ending the whole program: under a limit the print fails first, as a write past
        // the limit does.
        if (FileSizeLimited()) return Finish(ErrnoWords(EFBIG), false);
        if (!HasRange(*m_printing)) return Print();
        QPointer<CWebBrowserPrints> self(this);
        m_pView->page()->printToPdf(
            [self, serial = m_nSerial](const QByteArray& pdf) {
                if (self && self->m_nSerial == serial) self->OnCounted(pdf);
            },
            m_printing->pageLayout(), QPageRanges());
    }
    void SetBusy(bool busy) {
        auto& all = PrintsUnderWay();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
        if (busy) all.push_back(this);
    }

    // How long a printer the view's worker may still paint on outlives its print.
    enum class KeepPrinter { no, untilIdle, always };
    // A printer the engine's worker thread may still paint on is freed only once nothing paints
    // on it any more (the worker's painter ends after its answer), or never when the view may
    // still hand it to a worker.
    static void RetirePrinter(std::unique_ptr<QPrinter> printer, KeepPrinter keep) {
        if (!printer || keep == KeepPrinter::no) return;
        // Held from a global: kept printers are not leaks.
        static auto* kept = new std::vector<QPrinter*>;
        kept->push_back(printer.release());
        if (keep == KeepPrinter::always) return;
        QPrinter* idle = kept->back();
        auto* poll = new QTimer(QCoreApplication::instance());
        auto quiet = std::make_shared<int>(0);
        connect(poll, &QTimer::timeout, poll, [poll, idle, quiet] {
            *quiet = idle->paintingActive() ? 0 : *quiet + 1;
            // Seen idle twice in a row: the painter's last steps after it let go are over.
            if (*quiet < 2) return;
            kept->erase(std::remove(kept->begin(), kept->end(), idle), kept->end());
            delete idle;
            poll->deleteLater();
        });
        poll->start(200);
    }

    QWebEngineView* m_pView;
    QPointer<CPrintProgress> m_pProgress;
    std::unique_ptr<QPrinter> m_printing;
    // What the print under way writes into (its file, or its printer).
    QString m_strTarget;
    // The file the view writes for the print under way, beside its target.
    std::unique_ptr<CPrintFileBeside> m_file;
    std::deque<std::unique_ptr<QPrinter>> m_pending;
    bool m_bOrphan = false;
    // The print under way was stopped: it ends without a file and without a word.
    bool m_bStopped = false;
    // The view prints the print under way.
    bool m_bViewPrinting = false;
    // Counts the prints begun: an answer of the engine for an earlier one is not taken.
    int m_nSerial = 0;
    KeepPrinter m_nKeepPrinter = KeepPrinter::no;
};

void StopWebPrints() { CWebBrowserPrints::StopAll(); }

void SetStoppedPrintsDeadline(std::chrono::milliseconds deadline, std::function<void()> outlived) {
    StoppedPrintsDeadline() = deadline;
    PrintsOutlived() = outlived ? std::move(outlived) : std::function<void()>(EndProgramNow);
}

namespace {
QStringList PrintsTargets(const CWebBrowserPrints& prints, bool stoppedToo) { return prints.Targets(stoppedToo); }
bool PrintsStopped(const CWebBrowserPrints& prints) { return prints.OnlyStopped(); }
}  // namespace

void SetWebBrowserNewWindow(WebBrowserNewWindow open) { WebBrowserNewWindowStore() = std::move(open); }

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
    // Page saves the engine has not begun yet will not begin.
    for (const PendingPageSave& save : m_pageSaves) QFile::remove(save.written);
    // The save under way no longer tells this control of its end.
    if (m_pSaveInEngine) m_pSaveInEngine->disconnect(this);
    // A dialog of the page is still on the stack, inside the engine's call: it ends, and the page
    // stays until that call has returned.
    const bool inDialog = m_pDialog != nullptr;
    if (inDialog) StopDialogs();
    const bool printing = m_pView && m_pPrints && m_pPrints->IsPrinting();
    if (!m_pView || (!printing && !inDialog)) return;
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
    if (printing) m_pPrints->KeepViewUntilDone();
    else DeleteWhenBackAt(m_pView, m_nDialogLevel);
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
    // The profile is shared by every browser; its guard is made once and goes with it.
    QWebEngineProfile* profile = m_pView->page()->profile();
    if (!profile->findChild<QWebEngineUrlRequestInterceptor*>(QString(), Qt::FindDirectChildrenOnly))
        profile->setUrlRequestInterceptor(new CLocalFileGuard(profile));
    m_pPrints = new CWebBrowserPrints(m_pView);
    m_pView->setGeometry(QRect(QPoint(0, 0), rect.size()));
    setFocusProxy(m_pView);
    m_pView->installEventFilter(this);
    connect(m_pView, &QWebEngineView::urlChanged, this, [this](const QUrl& url) { emit LocationChanged(url.toString()); });
    connect(m_pView, &QWebEngineView::titleChanged, this, &CWebBrowser::TitleChanged);
    // Another page may ask its own questions again.
    connect(m_pView, &QWebEngineView::loadStarted, this, [this] {
        m_bLoading = true;
        m_bDialogsStopped = false;
    });
    connect(m_pView, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_bLoading = false;
        WatchChildren();
        emit LoadFinished(ok);
    });
    // Answered once the engine's call is over: the print dialog is modal, and a close deletes
    // the page. A close the page asks for after its print (window.print(); window.close()) waits
    // until the print has been handed over. The engine puts off a print asked while the page
    // loads (in its onload) until the load has ended, and drops it once the page has asked to
    // close meanwhile: such a close is put off in the page until the load has ended.
    QWebEngineScript printFirst;
    printFirst.setInjectionPoint(QWebEngineScript::DocumentCreation);
    printFirst.setWorldId(QWebEngineScript::MainWorld);
    printFirst.setSourceCode(QStringLiteral(
        "(function() { var print = window.print, close = window.close, loaded = false, held = false, closing = false;"
        " window.addEventListener('load', function() { setTimeout(function() { loaded = true;"
        " if (closing) setTimeout(function() { close.call(window); }, 0); }, 0); });"
        " window.print = function() { held = held || !loaded; return print.apply(window, arguments); };"
        " window.close = function() { if (held && !loaded) closing = true; else close.apply(window, arguments); };"
        "})();"));
    m_pView->page()->scripts().insert(printFirst);
    connect(m_pView->page(), &QWebEnginePage::printRequested, this, [this] {
        m_bPrintAsked = true;
        QTimer::singleShot(0, this, [this] {
            const QPointer<CWebBrowser> self(this);
            emit PrintRequested();
            if (!self) return;
            m_bPrintAsked = false;
            if (std::exchange(m_bCloseAfterPrint, false)) emit CloseRequested();
        });
    });
    connect(m_pView->page(), &QWebEnginePage::windowCloseRequested, this, [this] {
        m_bCloseAsked = true;
        QTimer::singleShot(0, this, [this] {
            if (m_bPrintAsked) m_bCloseAfterPrint = true;
            else emit CloseRequested();
        });
    });
    connect(m_pView->page(), &QWebEnginePage::linkHovered, this, [this](const QString& link) {
        m_strStatus = link;
        emit StatusTextChanged(link);
    });
    WatchDownloads(m_pView->page()->profile());
    WatchChildren();
    return true;
}

void CWebBrowser::WatchDownloads(QWebEngineProfile* profile) {
    // Taken once for the program, with the profile that every browser shares: a download goes on
    // after the page and the window that asked for it have gone.
    static QPointer<QWebEngineProfile> watched;
    if (watched == profile) return;
    watched = profile;
    connect(profile, &QWebEngineProfile::downloadRequested, profile, [](QWebEngineDownloadRequest* request) {
        // The engine resuming a download that broke off announces it again, and the page that
        // asked for it may be gone: its page is not read (the engine's answer would point at
        // nothing), its progress window follows it on.
        if (ResumeLinkDownload(request)) return;
        // A new download: the engine has just found the page that asks for it.
        auto* page = dynamic_cast<CWebBrowserPage*>(request->page());
        CWebBrowser* owner = page ? page->Owner() : nullptr;
        // A request left unanswered would wait for good.
        if (!owner) return request->cancel();
        owner->OnDownloadRequested(request);
    });
}

void CWebBrowser::OnDownloadRequested(QWebEngineDownloadRequest* request) {
    const QPointer<CWebBrowser> self(this);
    HandleDownloadRequest(request);
    // Closed while its save dialog was open.
    if (!self) return;
    // A window a page opened only for a file (a link with a target) would stay empty: it goes
    // once the download is under way.
    if (m_bOpenedByPage && m_pView && m_pView->history()->count() == 0 &&
        (m_pView->url().isEmpty() || m_pView->url() == QUrl(QStringLiteral("about:blank"))))
        QTimer::singleShot(0, this, [this] { emit CloseRequested(); });
}

void CWebBrowser::HandleDownloadRequest(QWebEngineDownloadRequest* request) {
    // The engine makes the desktop's download folder for a page's save wherever the page goes:
    // one the user did not have goes again (it is empty; the page is written where they chose).
    // It is made again for each save still to come: it goes with the last one's request.
    if (m_bDownloadFolderMade) QDir().rmdir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    const auto lastSaveAnswered = [this] {
        if (m_pageSaves.empty()) m_bDownloadFolderMade = false;
    };
    // Save As of the page itself already names its file: it is followed as a link's file is,
    // written beside the chosen one, which it replaces once whole.
    if (request->isSavePageDownload()) {
        if (m_bPageSaveAsked && !m_pageSaves.empty()) {
            const PendingPageSave save = TakePageSave(request);
            lastSaveAnswered();
            FollowPageSave(request);
            StartPageSave(request, save.target, save.written);
        }
        return;
    }
    // A page the engine cannot save as a page (a picture) comes back as the download of its
    // address, once the server answers (the window may show another page by then): it goes where
    // the user chose to save it.
    if (m_bPageSaveAsked && !m_pageSaves.empty() &&
        request->url().adjusted(QUrl::RemoveFragment) == m_pageSaves.front().page.adjusted(QUrl::RemoveFragment)) {
        const PendingPageSave save = m_pageSaves.front();
        m_pageSaves.erase(m_pageSaves.begin());
        lastSaveAnswered();
        QFile::remove(save.written);
        FollowPageSave(request);
        StartLinkDownload(request, save.target);
        return;
    }
    // A request left unanswered is dropped by the engine: each other one is accepted or cancelled.
    if (m_fnOpenDownload && m_fnOpenDownload(request->url())) {
        request->cancel();
        return;
    }
    // The server's name is only a proposal: one bare name in the download folder, never a
    // path or a hidden file of its choosing.
    const QString suggested = request->suggestedFileName();
    const QString name = SafeSuggestedFileName(suggested.isEmpty() ? SafeDownloadName(request->url().toString()) : suggested);
    const QPointer<QWebEngineDownloadRequest> asked(request);
    COverwriteTarget target;
    const bool chosen = ChooseSaveTarget(QDir(DownloadFolder()).filePath(name), QString(), target);
    // The engine may have let the request go while the dialog was open.
    if (!asked) return;
    if (!chosen || !CanCreateTarget(target.Path())) {
        request->cancel();
        return;
    }
    // Shown with a way to stop it; a transfer that breaks off later is reported there.
    StartLinkDownload(request, target);
}

bool CWebBrowser::ChooseSaveTarget(const QString& proposed, const QString& filter, COverwriteTarget& target) {
    const QPointer<CWebBrowser> self(this);
    const auto choose = [&](QString& name) {
        if (!self) return false;
        // Held by a pointer that sees it go: the dialog goes with this control when it closes.
        const QPointer<QFileDialog> dialog = new QFileDialog(this, QString(), name, filter);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // An existing file is asked about by the program, whose answer is looked at again.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        const bool accepted = dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty();
        if (accepted) name = dialog->selectedFiles().front();
        delete dialog.data();
        return accepted && self;
    };
    QString name = proposed;
    return ChooseOverwriteTarget(target, name, choose, AskReplaceChosenFile) && self;
}

bool CWebBrowser::CanCreateTarget(const QString& path) {
    // A second download into a file still arriving would take its name at its end, unasked; so
    // would a second save of the page into the file of one the engine has not answered yet.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const bool pending = std::any_of(m_pageSaves.begin(), m_pageSaves.end(), [&](const PendingPageSave& save) {
        return QFileInfo(save.target.Path()).absoluteFilePath() == absolute;
    });
    if (pending || IsLinkDownloadTarget(path)) {
        ReportDownloadFailure(orv::ToQString(orv::LoadString(62859)).arg(path));
        return false;
    }
    // The engine drops a file it cannot write without a word: the target is tried first.
    QFile probe(path);
    const bool existed = probe.exists();
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
        ReportDownloadFailure(DownloadCannotCreateText(path, errno));
        return false;
    }
    probe.close();
    // The probe made the file: it goes, or the download is refused with the reason.
    if (!existed && !probe.remove()) {
        ReportDownloadFailure(DownloadCannotCreateText(path, errno));
        return false;
    }
    return true;
}

void CWebBrowser::ReportDownloadFailure(const QString& text) {
    // Not from within the engine's call.
    QTimer::singleShot(0, qApp, [text] { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); });
}

QWebEnginePage* CWebBrowser::Page() const { return m_pView ? m_pView->page() : nullptr; }

void CWebBrowser::SetOpenedByPage() {
    m_bOpenedByPage = true;
    if (!m_pView) return;
    // The engine gives the window's contents the settings of this page's own contents, which it
    // makes only when a call reaches them: contents that never had their settings end the program
    // inside the engine once they are shown with a document the opener wrote into them
    // (window.open() and document.write()). An empty script makes this page's contents now.
    m_pView->page()->runJavaScript(QString());
    // The engine hands the settings over once the window's contents are in (after this call), on
    // a zero timer; they are handed over once more from here, and the page shows after that.
    m_pView->hide();
    QTimer::singleShot(0, this, [this] {
        if (!m_pView) return;
        m_pView->page()->settings()->resetAttribute(QWebEngineSettings::AutoLoadImages);
        auto* settled = new QTimer(this);
        settled->setSingleShot(true);
        connect(settled, &QTimer::timeout, this, [this, settled] {
            settled->deleteLater();
            if (m_pView) m_pView->show();
        });
        settled->start(0);
    });
}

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
    StopDialogs();
}

bool CWebBrowser::RunPageDialog(PageDialog kind, const QString& text, const QString& proposal, QString* answer) {
    if (m_bDialogsStopped || m_pDialog || !m_pView || !qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    // The engine's own captions.
    const QString origin = m_pView->url().toString();
    QDialog* dialog = nullptr;
    QInputDialog* input = nullptr;
    QMessageBox* box = nullptr;
    if (kind == PageDialog::prompt) {
        dialog = input = new QInputDialog(window());
        input->setWindowTitle(QStringLiteral("Javascript Prompt - %1").arg(origin));
        input->setLabelText(text);
        input->setTextValue(proposal);
    } else {
        const QString caption = kind == PageDialog::alert ? QStringLiteral("Javascript Alert - %1") : QStringLiteral("Javascript Confirm - %1");
        dialog = box = new QMessageBox(QMessageBox::Information, caption.arg(origin), text,
                                       kind == PageDialog::alert ? QMessageBox::Ok : QMessageBox::Ok | QMessageBox::Cancel, window());
        box->setTextFormat(Qt::PlainText);
    }
    // Modal to the page alone (whose script waits for the answer): the program's windows, the
    // window's close box and Stop still answer.
    dialog->setWindowModality(Qt::NonModal);
    // The engine waits for the answer on this thread: asked while long work runs, it is answered
    // there, and the work ends after it.
    LetInputReachDuringJobs(dialog);
    const QPointer<QDialog> shown(dialog);
    const QPointer<CWebBrowser> self(this);
    QEventLoop loop;
    connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    m_pDialog = dialog;
    m_nDialogLevel = QThread::currentThread()->loopLevel();
    {
        // A close of the windows around the page stops its dialogs; it is made once this loop has
        // returned.
        CRunningJob closes(this, [self] {
            if (self) self->StopDialogs();
        });
        // The script waits for the answer: what comes from outside meanwhile opens after it.
        const CAnswerLoop answerLoop;
        dialog->show();
        dialog->activateWindow();
        loop.exec();
    }
    bool accepted = false;
    if (shown) {
        accepted = box ? box->clickedButton() == box->button(QMessageBox::Ok) : shown->result() == QDialog::Accepted;
        if (input && answer) *answer = input->textValue();
        delete shown.data();
    }
    // The control went meanwhile: the page is going too.
    if (!self) return false;
    return accepted && !m_bDialogsStopped;
}

void CWebBrowser::StopDialogs() {
    m_bDialogsStopped = true;
    if (m_pDialog) m_pDialog->reject();
}

bool CWebBrowser::CanAskToClose() const {
    // A page whose dialogs were stopped, or whose helper process is not running, is not asked.
    return m_pView && !m_bDialogsStopped && m_pView->page()->renderProcessPid() > 0;
}

void CWebBrowser::AskPageToClose() {
    if (m_pView) m_pView->page()->triggerAction(QWebEnginePage::RequestClose);
}

bool CWebBrowser::CanGoBack() const { return m_pView && m_pView->history()->canGoBack(); }

bool CWebBrowser::CanGoForward() const { return m_pView && m_pView->history()->canGoForward(); }

QString CWebBrowser::GetLocationURL() const {
    return m_pView && !m_pView->url().isEmpty() ? m_pView->url().toString() : QString();
}

QString CWebBrowser::GetLocationTitle() const { return m_pView ? m_pView->title() : QString(); }

void CWebBrowser::ExecPrint() {
    if (!m_pView) return;
    const QUrl page = m_pView->url();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    CheckPrintDialogFile(dialog);
    if (dialog.exec() != QDialog::Accepted || !m_pView) return;
    if (!Shows(page)) {
        AfxMessageBox(orv::ToQString(orv::LoadString(62867)).arg(page.toString()), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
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
    const QUrl page = m_pView->url();
    COverwriteTarget target;
    if (!ChooseSaveTarget(QDir::home().filePath(name), QStringLiteral("Web Page (*.html *.htm *.mht);;All Files (*)"), target))
        return;
    // The page closed its window while the dialog was open: the engine would drop its save.
    if (m_bCloseAsked) return ReportDownloadFailure(orv::ToQString(orv::LoadString(62869)));
    SavePage(target, page);
}

void CWebBrowser::SavePageTo(const QString& path) {
    COverwriteTarget target(path);
    if (m_pView && target.Agreed() == TargetAnswer::write) SavePage(target, m_pView->url());
}

bool CWebBrowser::Shows(const QUrl& page) const {
    return m_pView && m_pView->url().adjusted(QUrl::RemoveFragment) == page.adjusted(QUrl::RemoveFragment);
}

void CWebBrowser::SavePage(const COverwriteTarget& chosen, const QUrl& page) {
    const QString& path = chosen.Path();
    if (!m_pView || !CanCreateTarget(path)) return;
    // The engine writes a file of its own name beside the chosen one: a file already there stays
    // until the page is whole.
    const QFileInfo target(path);
    // Beside a name near the longest a folder takes, a shorter one (the page keeps the long one).
    const std::string besideName =
        orv::HiddenNameBeside(orv::ToStdString(target.fileName()), ".page.XXXXXX." + orv::ToStdString(target.suffix().left(8)));
    QTemporaryFile beside(target.absoluteDir().filePath(orv::ToQString(besideName)));
    beside.setAutoRemove(false);
    if (!beside.open()) {
        ReportDownloadFailure(DownloadCannotCreateText(beside.fileTemplate(), errno));
        return;
    }
    beside.close();
    m_pageSaves.push_back({chosen, beside.fileName(), page});
    AskNextPageSave();
}

void CWebBrowser::AskNextPageSave() {
    // The engine stops a save of the page under way when another begins, and gives a save asked
    // for before it has answered the last one the last one's file: one at a time, in turn.
    if (m_bPageSaveAsked || m_pSaveInEngine || !m_pView) return;
    // One whose page went meanwhile (another address) would save the next page under its name:
    // it has stopped, as the one under way did.
    while (!m_pageSaves.empty() && !Shows(m_pageSaves.front().page)) {
        QFile::remove(m_pageSaves.front().written);
        ReportDownloadFailure(orv::ToQString(orv::LoadString(62866)).arg(m_pageSaves.front().page.toString()));
        m_pageSaves.erase(m_pageSaves.begin());
    }
    if (m_pageSaves.empty()) return;
    m_bPageSaveAsked = true;
    if (!QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))) m_bDownloadFolderMade = true;
    const PendingPageSave& next = m_pageSaves.front();
    m_pView->page()->save(next.written, PageSaveFormat(next.target.Path()));
}

void CWebBrowser::FollowPageSave(QWebEngineDownloadRequest* request) {
    m_bPageSaveAsked = false;
    m_pSaveInEngine = request;
    // Gone already when the request goes, and then the one that ended.
    const auto ended = [this, request] {
        if (m_pSaveInEngine && m_pSaveInEngine != request) return;
        m_pSaveInEngine = nullptr;
        // Not from within the engine's call.
        QTimer::singleShot(0, this, [this] { AskNextPageSave(); });
    };
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, [request, ended] {
        if (request->isFinished()) ended();
    });
    connect(request, &QObject::destroyed, this, ended);
}

CWebBrowser::PendingPageSave CWebBrowser::TakePageSave(QWebEngineDownloadRequest* request) {
    const QString asked = QFileInfo(QDir(request->downloadDirectory()).filePath(request->downloadFileName())).absoluteFilePath();
    auto it = std::find_if(m_pageSaves.begin(), m_pageSaves.end(),
                           [&](const PendingPageSave& save) { return QFileInfo(save.written).absoluteFilePath() == asked; });
    // A request for a file none of them named is the one the engine was asked for, the oldest:
    // it writes that save's file.
    if (it == m_pageSaves.end()) {
        it = m_pageSaves.begin();
        const QFileInfo written(it->written);
        request->setDownloadDirectory(written.absolutePath());
        request->setDownloadFileName(written.fileName());
        request->setSavePageFormat(PageSaveFormat(it->target.Path()));
    }
    const PendingPageSave save = *it;
    m_pageSaves.erase(it);
    return save;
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
