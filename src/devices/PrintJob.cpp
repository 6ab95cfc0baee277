#include "devices/PrintJob.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryFile>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "devices/PrintProgress.h"
#include "platform/QtConvert.h"
#include "util/PathUtils.h"
#include "platform/RunningJob.h"
#include "platform/TerminationSignals.h"
#include "platform/core/AtomicSave.h"
#include "settings/AppTexts.h"
#include "ui/FocusReturn.h"
#include "ui/MessageBox.h"
#include "ui/PrintHeaderFooter.h"
#include "util/TempFiles.h"

namespace {

// Texts of a print that failed: what failed, the reason, what became of the file.
constexpr uint32_t kFileNotStarted = 62870;
constexpr uint32_t kFileUnfinished = 62871;
constexpr uint32_t kPrinterNotStarted = 62872;
constexpr uint32_t kPrinterUnfinished = 62873;
constexpr uint32_t kNothingPrinted = 62874;
constexpr uint32_t kUnfinishedRemoved = 62875;
constexpr uint32_t kUnfinishedKept = 62876;
constexpr uint32_t kNoReason = 62877;
constexpr uint32_t kRangePastPages = 62950;
constexpr uint32_t kRangePastPage = 62951;

// The files of the prints under way, as plain names a signal handler can remove.
struct PrintFileSlot {
    std::atomic<bool> used{false};
    std::atomic<bool> named{false};
    char path[4096] = {};
};
std::array<PrintFileSlot, 16> g_printFiles;
std::atomic<bool> g_stopPrints{false};
std::atomic<int> g_printsUnderWay{0};
// The stop of the print whose pages this thread paints.
thread_local const std::atomic<bool>* t_jobStop = nullptr;
// The last print of the interface thread was stopped (read by the preview).
bool g_lastPrintStopped = false;

int TakePrintFileSlot(const QString& path) {
    // A second signal ends the program at once: these files go first.
    SetSignalEndCleanup(RemoveUnfinishedPrintFiles);
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= static_cast<qsizetype>(sizeof(PrintFileSlot::path))) return -1;
    for (size_t i = 0; i < g_printFiles.size(); ++i) {
        bool expected = false;
        if (!g_printFiles[i].used.compare_exchange_strong(expected, true)) continue;
        std::memcpy(g_printFiles[i].path, name.constData(), static_cast<size_t>(name.size()) + 1);
        g_printFiles[i].named = true;
        return static_cast<int>(i);
    }
    return -1;
}

void FreePrintFileSlot(int slot) {
    if (slot < 0) return;
    g_printFiles[static_cast<size_t>(slot)].named = false;
    g_printFiles[static_cast<size_t>(slot)].used = false;
}

// The permissions a new file of this user gets.
QFileDevice::Permissions NewFilePermissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    const std::pair<mode_t, QFileDevice::Permissions> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {S_IRGRP, QFileDevice::ReadGroup}, {S_IWGRP, QFileDevice::WriteGroup},
        {S_IROTH, QFileDevice::ReadOther}, {S_IWOTH, QFileDevice::WriteOther}};
    for (const auto& [bit, perm] : bits)
        if (mode & bit) p |= perm;
    return p;
}

// The print goes into a PDF file of the user's (a preview paints pages on the screen, whatever
// file the printer names).
bool PrintsToFile(QPrinter& printer) {
    const QPaintEngine* engine = printer.paintEngine();
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() && engine &&
           engine->type() == QPaintEngine::Pdf;
}

QString PrinterName(const QPrinter& printer) {
    return printer.printerName().isEmpty() ? printer.docName() : printer.printerName();
}

// Why the file cannot be opened, as the system says it.
QString OpenReason(const QString& path) {
    QFile file(path);
    const bool existed = file.exists();
    if (!file.open(QIODevice::Append)) return file.errorString();
    file.close();
    if (!existed) file.remove();
    return AppText(kNoReason);
}

// Why the unfinished file could not be written on, as the system says it: more is written onto
// its end (it is removed afterwards), which fails the way the print did when the disk is still
// full or the file too large.
QString WriteReason(const QString& path) {
    if (!QFileInfo(path).isFile()) return AppText(kNoReason);
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Unbuffered)) return file.errorString();
    const QByteArray probe(256 * 1024, '\n');
    if (file.write(probe) != probe.size()) return file.errorString();
    return AppText(kNoReason);
}

void Tell(const QStringList& lines) { AppMessageBox(lines.join(QLatin1Char('\n')), MB_ICONHAND); }

// A named pipe is written only while a program reads it: opened to write with no reader, it
// waits for one without end. Holds a writer open from the check to the end of the print, so the
// print's own open never waits. Other targets are not looked at.
class PipeTarget {
public:
    explicit PipeTarget(const QString& path) {
        struct stat st {};
        const QByteArray name = QFile::encodeName(path);
        if (path.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISFIFO(st.st_mode)) return;
        m_fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) m_reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~PipeTarget() {
        if (m_fd >= 0) ::close(m_fd);
    }
    PipeTarget(const PipeTarget&) = delete;
    PipeTarget& operator=(const PipeTarget&) = delete;
    // Why the print cannot go there (nobody reads the pipe), or empty.
    QString Refusal() const { return m_reason; }

private:
    int m_fd = -1;
    QString m_reason;
};

void TellNotStarted(QPrinter& printer, bool toFile, const QString& path, const QString& reason) {
    if (toFile) Tell({AppFormat(kFileNotStarted, {path}), reason, AppText(kNothingPrinted)});
    else Tell({AppFormat(kPrinterNotStarted, {PrinterName(printer)}), AppText(kNothingPrinted)});
}

// `written` is the file the print went into (beside the target, or the target itself).
void TellUnfinished(QPrinter& printer, bool toFile, const QString& path, const QString& written) {
    if (!toFile) {
        Tell({AppFormat(kPrinterUnfinished, {PrinterName(printer)})});
        return;
    }
    const QString reason = WriteReason(written);
    const bool gone = !QFileInfo(written).isFile() || QFile::remove(written);
    Tell({AppFormat(kFileUnfinished, {path}), reason, gone ? AppText(kUnfinishedRemoved) : AppText(kUnfinishedKept)});
}

// A preview paints on the screen: every page, whatever range the printer keeps from a print.
bool IsPreview(QPrinter& printer) {
    const QPaintEngine* engine = printer.paintEngine();
    return engine && engine->type() == QPaintEngine::Picture;
}

}  // namespace

bool IsPdfFileWhole(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 32) return false;
    const qint64 tailSize = std::min<qint64>(file.size(), 1024);
    if (!file.seek(file.size() - tailSize)) return false;
    const QByteArray tail = file.read(tailSize);
    const qsizetype eof = tail.lastIndexOf("%%EOF");
    const qsizetype start = tail.lastIndexOf("startxref");
    if (eof < 0 || start < 0 || start > eof) return false;
    bool ok = false;
    const qint64 offset = tail.mid(start + 9, eof - start - 9).trimmed().toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= file.size() || !file.seek(offset)) return false;
    return file.read(4) == "xref";
}

CPrintFileBeside::CPrintFileBeside(const QString& target) : m_target(target) {
    const QFileInfo info(target);
    // A device (or anything else that is no plain file) takes the print as it comes.
    if (info.exists() && !info.isFile()) {
        m_path = target;
        return;
    }
    // Through a link the file it points to is replaced, not the link.
    if (info.isSymLink()) m_target = info.symLinkTarget();
    const QFileInfo real(m_target);
    // Beside a name near the longest a folder takes, a shorter one (the file keeps the long one).
    const std::string besideName = orv::HiddenNameBeside(orv::ToStdString(real.fileName()), ".print.XXXXXX.pdf");
    QTemporaryFile file(real.absolutePath() + QLatin1Char('/') + orv::ToQString(besideName));
    file.setAutoRemove(false);
    if (!file.open()) {
        m_error = file.errorString();
        // A folder that takes no new file, around a file the user may write: the print goes
        // elsewhere and is copied over the file once whole.
        const QByteArray folder = QFile::encodeName(real.absolutePath()), target = QFile::encodeName(m_target);
        if (!real.isFile() || ::access(folder.constData(), W_OK) == 0 || ::access(target.constData(), W_OK) != 0) return;
        const std::string temp = GetTempFolderPath();
        if (temp.empty()) return;
        file.setFileTemplate(orv::ToQString(temp) + QStringLiteral("print.XXXXXX.pdf"));
        if (!file.open()) return;
        m_error.clear();
        m_elsewhere = true;
    }
    m_path = file.fileName();
    m_beside = true;
    m_slot = TakePrintFileSlot(m_path);
    file.close();
    if (!m_elsewhere) file.setPermissions(real.exists() ? real.permissions() : NewFilePermissions());
}

CPrintFileBeside::~CPrintFileBeside() { Discard(); }

void CPrintFileBeside::Discard() {
    FreePrintFileSlot(std::exchange(m_slot, -1));
    if (m_beside && !m_path.isEmpty()) QFile::remove(m_path);
    m_beside = false;
}

bool CPrintFileBeside::Commit() {
    if (m_path.isEmpty()) return false;
    if (!m_beside) return true;
    if (m_elsewhere) {
        // Copied over the target's old content, which comes back when the copy fails.
        orv::ClearFileError();
        orv::AtomicSaveFile save(orv::QStringToPath(m_target));
        QFile printed(m_path);
        bool ok = save.IsOpen() && printed.open(QIODevice::ReadOnly);
        while (ok && !printed.atEnd()) {
            const QByteArray chunk = printed.read(1 << 20);
            ok = !chunk.isEmpty() && save.Write(chunk.constData(), static_cast<size_t>(chunk.size()));
        }
        printed.close();
        ok = ok && save.Commit();
        if (!ok) {
            const int error = orv::LastFileError().error;
            m_error = error ? orv::ToQString(orv::FileErrorWords(error)) : printed.errorString();
        }
        Discard();
        return ok;
    }
    // Put in place as every save is: through a link to its file, in place where a rename would
    // change what the file is.
    orv::ClearFileError();
    if (!orv::PutKeptSaveInPlace(orv::QStringToPath(m_path), orv::QStringToPath(m_target))) {
        const int error = orv::LastFileError().error;
        m_error = QString::fromStdString(orv::FileErrorWords(error ? error : EIO));
        Discard();
        return false;
    }
    FreePrintFileSlot(std::exchange(m_slot, -1));
    m_beside = false;
    return true;
}

void StopPrintJobs() {
    if (g_printsUnderWay > 0) g_stopPrints = true;
    RemoveUnfinishedPrintFiles();
}

void RemoveUnfinishedPrintFiles() {
    for (PrintFileSlot& slot : g_printFiles)
        if (slot.used && slot.named) ::unlink(slot.path);
}

bool PrintedPageSpan(const QPrinter& printer, int pages, int& first, int& last) {
    first = 1;
    last = pages;
    if (printer.printRange() != QPrinter::PageRange || printer.fromPage() <= 0) return true;
    // A range typed backwards prints the same pages in order.
    const int from = std::min(printer.fromPage(), std::max(printer.toPage(), 1));
    const int to = std::max(printer.fromPage(), printer.toPage());
    if (from > pages) {
        Tell({pages == 1 ? AppFormat(kRangePastPage, {QString::number(from), QString::number(to)})
                         : AppFormat(kRangePastPages, {QString::number(from), QString::number(to), QString::number(pages)}),
              AppText(kNothingPrinted)});
        return false;
    }
    first = from;
    last = std::min(to, pages);
    return true;
}

bool PrintJobStopping() { return g_stopPrints || (t_jobStop && t_jobStop->load()); }

namespace {

// The pages in the order they print: each page once, or the copies the printer cannot repeat
// itself, collated (1 2 3 1 2 3) or not (1 1 2 2 3 3); last page first (3 2 1 3 2 1, 3 3 2 2 1 1)
// when the user asked for it (the printers take the pages in the order they come). A preview
// shows the pages in order.
std::vector<int> PrintedPageOrder(QPrinter& printer, int first, int last, bool preview) {
    const int copies = preview || printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    std::vector<int> order;
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            for (int page = first; page <= last; ++page) order.push_back(page);
    } else {
        for (int page = first; page <= last; ++page) order.insert(order.end(), static_cast<size_t>(copies), page);
    }
    if (!preview && printer.pageOrder() == QPrinter::LastPageFirst) std::reverse(order.begin(), order.end());
    return order;
}

// What became of the painting of the pages.
struct PaintRun {
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    bool begun = false, refused = false, ended = false;
    int printed = 0;
};

void PaintPages(QPrinter& printer, const std::vector<int>& order,
                const std::function<void(QPainter& painter, int page)>& paintPage, PaintRun& run,
                const PrintMoment& started) {
    t_jobStop = &run.stop;
    const CPrintMomentScope moment(started);
    QPainter painter;
    run.begun = painter.begin(&printer);
    if (run.begun) {
        // Pictures print pixel for pixel: a PDF would otherwise hold them as JPEG, which smears
        // hard edges (pixel art, cursors, palettes).
        painter.setRenderHint(QPainter::LosslessImageRendering);
        for (size_t i = 0; i < order.size() && !PrintJobStopping(); ++i) {
            if (i > 0 && !printer.newPage()) {
                run.refused = true;
                break;
            }
            paintPage(painter, order[i]);
            run.printed = static_cast<int>(i) + 1;
            run.done = run.printed;
        }
        run.ended = painter.end();
    }
    t_jobStop = nullptr;
}

// The window the print works for: the active one, else the program's main window.
QWidget* PrintOwner() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

// Runs `work` on a worker thread while the event loop runs with the progress window up. Esc,
// Cancel, a close of the windows around the print and StopPrintJobs set `run.stop`.
void PaintWhileTheLoopRuns(QPrinter& printer, int pages, bool preview, PaintRun& run, const std::function<void()>& work) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        work();
        return;
    }
    QWidget* owner = PrintOwner();
    // Made before the progress window, so that it gives the keyboard back once that window is gone.
    const orv::ui::CFocusReturn focusBack(owner);
    CPrintProgress progress(owner, printer.docName(), pages, preview);
    QObject::connect(&progress, &QDialog::rejected, &progress, [&run] { run.stop = true; });
    progress.show();
    CLoopJob job;
    job.owner = owner;
    job.stop = &run.stop;
    job.reachable = [&progress](const QWidget* w) { return w->window() == &progress; };
    job.poll = [&] {
        if (g_stopPrints) run.stop = true;
        progress.SetDone(run.done);
    };
    RunWhileTheLoopRuns(job, work);
}

}  // namespace

int RunPrintJob(QPrinter& printer, int pages, const std::function<void(QPainter& painter, int page)>& paintPage) {
    g_lastPrintStopped = false;
    if (pages <= 0) return 0;
    const bool preview = IsPreview(printer);
    int first = 1, last = pages;
    if (!preview && !PrintedPageSpan(printer, pages, first, last)) return 0;
    const bool toFile = PrintsToFile(printer);
    const QString path = toFile ? printer.outputFileName() : QString();
    std::optional<CPrintFileBeside> file;
    std::optional<PipeTarget> pipe;
    if (toFile) {
        pipe.emplace(path);
        if (!pipe->Refusal().isEmpty()) {
            TellNotStarted(printer, toFile, path, pipe->Refusal());
            return 0;
        }
        file.emplace(path);
        if (file->Path().isEmpty()) {
            TellNotStarted(printer, toFile, path, file->ErrorString());
            return 0;
        }
        printer.setOutputFileName(file->Path());
    }
    // The printer names its target again, whatever became of the print.
    struct Restore {
        QPrinter& printer;
        const QString& path;
        bool toFile;
        ~Restore() {
            if (toFile) printer.setOutputFileName(path);
        }
    } restore{printer, path, toFile};
    const std::vector<int> order = PrintedPageOrder(printer, first, last, preview);
    const PrintMoment started = CurrentPrintMoment();
    PaintRun run;
    ++g_printsUnderWay;
    PaintWhileTheLoopRuns(printer, static_cast<int>(order.size()), preview, run,
                          [&] { PaintPages(printer, order, paintPage, run, started); });
    const bool stopped = g_stopPrints || run.stop;
    if (--g_printsUnderWay == 0) g_stopPrints = false;
    if (!run.begun) {
        TellNotStarted(printer, toFile, path, toFile ? OpenReason(file->Path()) : QString());
        return 0;
    }
    if (stopped) {
        g_lastPrintStopped = true;
        return 0;
    }
    if (run.refused || !run.ended || printer.printerState() == QPrinter::Error ||
        (toFile && !IsPdfFileWhole(file->Path()))) {
        TellUnfinished(printer, toFile, path, toFile ? file->Path() : QString());
        return 0;
    }
    if (toFile && !file->Commit()) {
        Tell({AppFormat(kFileUnfinished, {path}), file->ErrorString(), AppText(kUnfinishedRemoved)});
        return 0;
    }
    return run.printed;
}

void CheckPrintDialogFile(QPrintDialog& dialog) {
    // The dialog keeps only the first page of a range typed backwards ("4 to 2"): once it has set
    // the printer up, the printer takes the pages between, in order.
    QObject::connect(&dialog, &QDialog::accepted, &dialog, [&dialog] {
        const auto* range = dialog.findChild<QRadioButton*>(QStringLiteral("printRange"));
        const auto* from = dialog.findChild<QSpinBox*>(QStringLiteral("from"));
        const auto* to = dialog.findChild<QSpinBox*>(QStringLiteral("to"));
        if (range && from && to && range->isChecked() && from->value() > to->value()) {
            dialog.printer()->setPrintRange(QPrinter::PageRange);
            dialog.printer()->setFromTo(to->value(), from->value());
        }
    });
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    // The dialog's own check of the file opens it and would wait there for a pipe's reader, the
    // whole program with it: a pipe nobody reads is refused first, the dialog staying open.
    if (!buttons || !name || !QObject::disconnect(buttons, SIGNAL(accepted()), &dialog, SLOT(_q_checkFields())))
        return;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, name] {
        if (name->isEnabled()) {
            const QString path = name->text();
            const QString refusal = PipeTarget(path).Refusal();
            if (!refusal.isEmpty()) {
                Tell({AppFormat(kFileNotStarted, {path}), refusal, AppText(kNothingPrinted)});
                name->setFocus();
                return;
            }
        }
        QMetaObject::invokeMethod(&dialog, "_q_checkFields");
    });
}

bool AskPrintSetup(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    CheckPrintDialogFile(dialog);
    return dialog.exec() == QDialog::Accepted;
}

void ShowPrintPreview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint) {
    QPrintPreviewDialog dialog(&printer, parent);
    // The window's own Print button asks through the same dialog as every other print, its file
    // and its range checked alike.
    for (QAction* action : dialog.findChildren<QAction*>()) {
        if (!QObject::disconnect(action, SIGNAL(triggered(bool)), &dialog, SLOT(_q_print()))) continue;
        QObject::connect(action, &QAction::triggered, &dialog, [&dialog, &printer] {
            if (!AskPrintSetup(printer, &dialog)) return;
            if (auto* preview = dialog.findChild<QPrintPreviewWidget*>()) preview->print();
            dialog.accept();
        });
    }
    bool stopped = false;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        if (stopped) return;
        g_lastPrintStopped = false;
        paint(target);
        if (!g_lastPrintStopped) return;
        // Stopped while its pages were painted: the window does not open (it is being shown).
        stopped = true;
        QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
    });
    dialog.exec();
}
