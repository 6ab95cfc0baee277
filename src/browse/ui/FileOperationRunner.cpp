#include "browse/ui/FileOperationRunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "browse/ListedEntries.h"
#include "settings/AppGlobals.h"
#include "platform/QtConvert.h"
#include "platform/RunningJob.h"
#include "platform/core/PathMoves.h"
#include "platform/core/StringTable.h"
#include "settings/AppTexts.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/FileOperations.h"

namespace {

constexpr qint64 kProgressShowMs = 400;

// What the worker reports; read by the interface thread on its timer.
class CWorkerProgress : public FileOperationUi {
public:
    void Begin(const std::string&, size_t items) override { m_total = items; }
    bool Progress(const std::string& source, const std::string&) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_current = source;
        }
        ++m_done;
        return !m_cancel;
    }
    void Placed(const std::string& source, const std::string& target) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_placed.emplace_back(source, target);
    }
    std::vector<std::pair<std::string, std::string>> TakePlaced() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_placed);
    }
    std::string Current() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_current;
    }
    // The worker waits here while the interface thread asks the user (AnswerPendingQuestion).
    Clash AskReplace(const std::string& target) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_question = target;
        m_answer.reset();
        m_answered.wait(lock, [this] { return m_answer.has_value(); });
        m_question.reset();
        return *m_answer;
    }
    void ReportError(const std::string& path, int error) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_errors.emplace_back(path, error);
    }
    // On the interface thread: asks the question the worker waits on, when there is one.
    void AnswerPendingQuestion(const std::function<Clash(const std::string&)>& ask) {
        std::optional<std::string> question;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_answer.has_value()) return;
            question = m_question;
        }
        if (!question) return;
        const Clash answer = ask(*question);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_answer = answer;
        }
        m_answered.notify_all();
    }
    std::vector<std::pair<std::string, int>> TakeErrors() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_errors);
    }
    std::atomic<size_t> m_total{0}, m_done{0};
    std::atomic<bool> m_cancel{false}, m_finished{false};

private:
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::string m_current;
    std::vector<std::pair<std::string, std::string>> m_placed;
    std::optional<std::string> m_question;
    std::optional<Clash> m_answer;
    std::vector<std::pair<std::string, int>> m_errors;
};

// Yes replaces, No skips the item, Cancel stops the operation.
FileOperationUi::Clash AskReplaceFile(const std::string& target) {
    switch (AfxMessageBox(AppFormat(55279, {orv::ToQString(target)}), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
        case IDYES: return FileOperationUi::Clash::Replace;
        case IDNO: return FileOperationUi::Clash::Skip;
        default: return FileOperationUi::Clash::Cancel;
    }
}

void ReportFailedItems(const std::vector<std::pair<std::string, int>>& errors, bool move) {
    if (errors.empty()) return;
    constexpr size_t kShown = 10;
    QString text = AppText(move ? 62741 : 62740);
    for (size_t i = 0; i < errors.size() && i < kShown; ++i)
        text += QStringLiteral("\n") + orv::ToQString(errors[i].first) + QStringLiteral(": ") +
                QString::fromStdString(std::generic_category().message(errors[i].second));
    if (errors.size() > kShown) text += QStringLiteral("\n...");
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void SayEntriesGone(const std::vector<std::string>& gone) {
    if (!gone.empty()) AfxMessageBox(orv::ToQString(EntriesGoneText(gone)), MB_ICONEXCLAMATION);
}

CFileOperationBusy::CFileOperationBusy() : m_bSaved(g_bFileOperationBusy) { g_bFileOperationBusy = true; }
CFileOperationBusy::~CFileOperationBusy() { g_bFileOperationBusy = m_bSaved; }

int RunExplorerFileOperation(QWidget* owner, const std::vector<std::string>& listed, const std::string& destination,
                             bool move, bool renameOnCollision, std::vector<std::pair<std::string, std::string>>* placed) {
    if (listed.empty()) return 2;
    // The items were chosen before a question, a drag or a dialog: some may have gone meanwhile.
    std::vector<std::string> gone;
    if (!destination.empty() && IsEntryGone(destination)) {
        SayEntriesGone({destination});
        return 2;
    }
    const std::vector<std::string> paths = KeepPathsStillThere(listed, gone);
    SayEntriesGone(gone);
    if (paths.empty()) return 2;
    CFileOperationBusy busy;
    // A close of the owner's windows cancels the operation and waits for the worker.
    const CRunningJob job(owner);
    const uint32_t titleId = move ? 55555 : 55141;
    CWorkerProgress progress;
    int result = 2;
    std::thread worker([&] {
        result = ShellCopyMoveFiles(paths, destination, move, titleId, &progress, renameOnCollision);
        progress.m_finished = true;
    });
    QProgressDialog dialog(orv::ToQString(orv::LoadString(titleId)), QObject::tr("Cancel"), 0, 0, owner);
    dialog.setWindowModality(Qt::WindowModal);
    // The window is shown by the tick below, never by the dialog's own timer: that one would
    // fire while a replace question is open and take its modality away.
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.reset();  // stops the timer the dialog started on its own
    QElapsedTimer started;
    started.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (dialog.wasCanceled() || job.StopAsked()) progress.m_cancel = true;
        // The question runs its own event loop: no tick meanwhile.
        poll.stop();
        progress.AnswerPendingQuestion(AskReplaceFile);
        poll.start();
        // Quick operations never flash a window.
        if (!dialog.isVisible() && !progress.m_finished && started.elapsed() >= kProgressShowMs) dialog.show();
        dialog.setMaximum(static_cast<int>(progress.m_total));
        dialog.setValue(static_cast<int>(std::min(progress.m_done.load(), progress.m_total.load())));
        dialog.setLabelText(orv::ToQString(orv::LoadString(titleId)) + QStringLiteral("\n") +
                            orv::ToQString(progress.Current()));
        if (progress.m_finished) loop.quit();
    });
    poll.start(20);
    if (!progress.m_finished) {
        // Input reaches the progress window (its Cancel) and a question the operation asks, not a
        // dialog that was open before it began.
        const QPointer<QWidget> modalBefore = QApplication::activeModalWidget();
        const CJobInputGuard guard(progress.m_cancel, [&](const QWidget* widget) {
            const QWidget* window = widget->window();
            const QWidget* modal = QApplication::activeModalWidget();
            return window == &dialog || (modal && window == modal && modal != modalBefore);
        });
        loop.exec();
    }
    worker.join();
    dialog.close();
    std::vector<std::pair<std::string, std::string>> done = progress.TakePlaced();
    // Open windows of moved files save where the files went.
    if (move)
        for (const auto& [from, to] : done) NotifyPathMoved(from, to);
    if (placed) *placed = std::move(done);
    ReportFailedItems(progress.TakeErrors(), move);
    return result;
}
