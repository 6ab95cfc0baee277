#include "browse/ui/FileOperationRunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "browse/ListedEntries.h"
#include "settings/AppGlobals.h"
#include "platform/QtConvert.h"
#include "platform/JobAsks.h"
#include "platform/RunningJob.h"
#include "platform/core/PathMoves.h"
#include "platform/core/StringTable.h"
#include "settings/AppTexts.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"
#include "util/FileOperations.h"
#include "util/FileUtils.h"
#include "util/ShownEntry.h"
#include "util/Trash.h"

namespace {

constexpr qint64 kProgressShowMs = 400;

// Yes replaces, No skips the item, Cancel stops the operation. What is there after the answer is
// what the question showed, else it is asked about again; a folder or a file made read-only
// meanwhile is refused in words and skipped.
FileOperationUi::Clash AskReplaceFile(const std::string& target) {
    int last = 0;  // the user's last answer; none when refused before asking
    COverwriteTarget place(orv::ToQString(target));
    const TargetAnswer answer = place.Settle([&last](const QString& path) {
        return last = AfxMessageBox(AppFormat(55279, {path}), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    });
    if (answer == TargetAnswer::write) return FileOperationUi::Clash::Replace;
    if (answer == TargetAnswer::other || last == 0 || last == IDYES) return FileOperationUi::Clash::Skip;
    return FileOperationUi::Clash::Cancel;
}

// A folder moved onto another file system of which some entries stayed (PartlyMoved).
struct PartMove {
    std::string source, target;
    std::vector<std::pair<std::string, int>> stayed;
};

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
    // The title the work gives the window now; empty: the run's own.
    void SetTitle(const QString& title) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_title = title;
    }
    QString Title() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_title;
    }
    // The worker waits here while the interface thread asks the user (AnswerPendingQuestion).
    int Ask(const std::function<int()>& question) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_question = &question;
        m_answer.reset();
        m_answered.wait(lock, [this] { return m_answer.has_value(); });
        m_question = nullptr;
        return *m_answer;
    }
    Clash AskReplace(const std::string& target) override {
        return static_cast<Clash>(Ask([&] { return static_cast<int>(AskReplaceFile(target)); }));
    }
    void ReportError(const std::string& path, int error) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_errors.emplace_back(path, error);
    }
    void LeftBehind(const std::string& path) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_left.push_back(path);
    }
    void PartlyMoved(const std::string& source, const std::string& target,
                     const std::vector<std::pair<std::string, int>>& stayed) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_partlyMoved.push_back({source, target, stayed});
    }
    std::vector<PartMove> TakePartlyMoved() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_partlyMoved);
    }
    std::vector<std::string> TakeLeft() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_left);
    }
    // On the interface thread: asks the question the worker waits on, when there is one.
    void AnswerPendingQuestion() {
        const std::function<int()>* question = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_answer.has_value()) return;
            question = m_question;
        }
        if (!question) return;
        const int answer = (*question)();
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
    QString m_title;
    std::vector<std::pair<std::string, std::string>> m_placed;
    const std::function<int()>* m_question = nullptr;
    std::optional<int> m_answer;
    std::vector<std::pair<std::string, int>> m_errors;
    std::vector<std::string> m_left;
    std::vector<PartMove> m_partlyMoved;
};


// Runs `work` on a worker thread behind a modal progress window (shown only when the work takes
// a while) with Cancel; Esc, Cancel or a close of the owner's windows asks the work to stop, and a
// question the worker asks is put to the user meanwhile.
void RunBehindProgress(QWidget* owner, const QString& title, CWorkerProgress& progress, const std::function<void()>& work) {
    // A close of the owner's windows (the program's end among them) stops the worker before its
    // next item at once; the close is made again once the work has ended.
    const CRunningJob job(owner, [&progress] { progress.m_cancel = true; });
    std::thread worker([&] {
        work();
        progress.m_finished = true;
    });
    QProgressDialog dialog(title, QObject::tr("Cancel"), 0, 0, owner);
    dialog.setWindowModality(Qt::WindowModal);
    // The window is shown by the tick below, never by the dialog's own timer: that one would
    // fire while a question is open and take its modality away.
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.reset();  // stops the timer the dialog started on its own
    // Esc or Cancel stops the worker before its next item at once, not at the next tick.
    QObject::connect(&dialog, &QProgressDialog::canceled, [&progress] { progress.m_cancel = true; });
    QObject::connect(&dialog, &QDialog::rejected, [&progress] { progress.m_cancel = true; });
    // A long path is shortened in its middle: the window stays narrower than the screen, its
    // Cancel in sight.
    const int pathWidth = std::min(QFontMetrics(dialog.font()).averageCharWidth() * 64,
                                   dialog.screen()->availableGeometry().width() / 2);
    QElapsedTimer started;
    started.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (dialog.wasCanceled() || job.StopAsked()) progress.m_cancel = true;
        // Said before a question the work asks, so that the window behind it tells what is done.
        const QString now = progress.Title();
        dialog.setLabelText((now.isEmpty() ? title : now) + QStringLiteral("\n") +
                            orv::ui::PathEllipsis(orv::ToQString(progress.Current()), QFontMetrics(dialog.font()), pathWidth));
        // The question runs its own event loop: no tick meanwhile.
        poll.stop();
        {
            // What the operation asks and tells is its own: shown at once.
            const CJobAsks asking;
            progress.AnswerPendingQuestion();
        }
        poll.start();
        // Quick operations never flash a window.
        if (!dialog.isVisible() && !progress.m_finished && started.elapsed() >= kProgressShowMs) dialog.show();
        dialog.setMaximum(static_cast<int>(progress.m_total));
        dialog.setValue(static_cast<int>(std::min(progress.m_done.load(), progress.m_total.load())));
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
    // The loop was left from outside (the program's end leaves every loop): the worker stops
    // before its next item instead of holding the end up until its last one.
    if (!progress.m_finished) progress.m_cancel = true;
    worker.join();
    dialog.close();
}

std::string ErrorText(int error) { return std::generic_category().message(error); }

std::string ParentFolder(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

// Deletes the entry as the question showed it, without the trash (a link itself, never its
// target); what changed or came in meanwhile stays and is named. `why` tells what stood in the way
// of the rest. An entry that went meanwhile counts as deleted.
bool DeleteForGood(const std::string& path, const ShownEntry& shown, std::vector<std::string>& left, std::string& why) {
    const RemovalResult removal = RemoveAsShown(path, shown);
    left.insert(left.end(), removal.left.begin(), removal.left.end());
    if (removal.failed.empty()) return true;
    for (const auto& [failed, error] : removal.failed) {
        if (!why.empty()) why += "; ";
        why += (failed == path ? std::string() : failed + ": ") + RemovalFailureText(error);
    }
    return false;
}

}  // namespace

void ReportFailedItems(const std::vector<std::pair<std::string, int>>& errors, bool move) {
    if (errors.empty()) return;
    constexpr size_t kShown = 10;
    QString text = AppText(move ? 62741 : 62740);
    for (size_t i = 0; i < errors.size() && i < kShown; ++i)
        text += QStringLiteral("\n") + orv::ToQString(errors[i].first) + QStringLiteral(": ") +
                QString::fromStdString(RemovalFailureText(errors[i].second));
    text += orv::ToQString(MoreLinesText(errors.size(), kShown));
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

namespace {

// Each folder that was moved while some of its entries stayed: where it went, and what stayed
// and why.
void SayPartlyMoved(const std::vector<PartMove>& moves) {
    constexpr size_t kShown = 10;
    for (const PartMove& move : moves) {
        QString text = QStringLiteral("'%1' was moved to '%2', but these items of it stayed where they were:")
                           .arg(orv::ToQString(move.source), orv::ToQString(move.target));
        for (size_t i = 0; i < move.stayed.size() && i < kShown; ++i)
            text += QStringLiteral("\n") + orv::ToQString(move.stayed[i].first) + QStringLiteral(": ") +
                    QString::fromStdString(RemovalFailureText(move.stayed[i].second));
        text += orv::ToQString(MoreLinesText(move.stayed.size(), kShown));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
}

}  // namespace

void SayEntriesGone(const std::vector<std::string>& gone) {
    if (!gone.empty()) AfxMessageBox(orv::ToQString(EntriesGoneText(gone)), MB_ICONEXCLAMATION);
}

void SayEntriesLeft(const std::vector<std::string>& left) {
    if (left.empty()) return;
    constexpr size_t kShown = 10;
    QString text = AppText(62699);
    for (size_t i = 0; i < left.size() && i < kShown; ++i) text += QStringLiteral("\n") + orv::ToQString(left[i]);
    text += orv::ToQString(MoreLinesText(left.size(), kShown));
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

CFileOperationBusy::CFileOperationBusy() : m_bSaved(g_bFileOperationBusy) { g_bFileOperationBusy = true; }
CFileOperationBusy::~CFileOperationBusy() { g_bFileOperationBusy = m_bSaved; }

namespace {

int CopyOrMoveStillThere(QWidget* owner, const std::function<std::vector<std::string>(std::vector<std::string>& gone)>& keep,
                         const std::string& destination, bool move, bool renameOnCollision,
                         std::vector<std::pair<std::string, std::string>>* placed, const NameInUse& alsoInUse = {}) {
    // The items were chosen before a question, a drag or a dialog: some may have gone meanwhile.
    std::vector<std::string> gone;
    if (!destination.empty() && IsEntryGone(destination)) {
        SayEntriesGone({destination});
        return 2;
    }
    const std::vector<std::string> paths = keep(gone);
    SayEntriesGone(gone);
    if (paths.empty()) return 2;
    CFileOperationBusy busy;
    const uint32_t titleId = move ? 55555 : 55141;
    CWorkerProgress progress;
    int result = 2;
    RunBehindProgress(owner, orv::ToQString(orv::LoadString(titleId)), progress, [&] {
        result = ShellCopyMoveFiles(paths, destination, move, titleId, &progress, renameOnCollision, alsoInUse);
    });
    std::vector<std::pair<std::string, std::string>> done = progress.TakePlaced();
    // Open windows of moved files save where the files went.
    if (move)
        for (const auto& [from, to] : done) NotifyPathMoved(from, to);
    if (placed) *placed = std::move(done);
    ReportFailedItems(progress.TakeErrors(), move);
    SayPartlyMoved(progress.TakePartlyMoved());
    SayEntriesLeft(progress.TakeLeft());
    return result;
}

}  // namespace

int RunExplorerFileOperation(QWidget* owner, const std::vector<std::string>& listed, const std::string& destination,
                             bool move, bool renameOnCollision, std::vector<std::pair<std::string, std::string>>* placed,
                             const NameInUse& alsoInUse) {
    if (listed.empty()) return 2;
    return CopyOrMoveStillThere(
        owner, [&](std::vector<std::string>& gone) { return KeepPathsStillThere(listed, gone); }, destination, move,
        renameOnCollision, placed, alsoInUse);
}

int RunExplorerFileOperation(QWidget* owner, const std::vector<ListedEntry>& listed, const std::string& destination,
                             bool move, bool renameOnCollision, std::vector<std::pair<std::string, std::string>>* placed) {
    if (listed.empty()) return 2;
    return CopyOrMoveStillThere(
        owner,
        [&](std::vector<std::string>& gone) {
            std::vector<std::string> paths;
            for (ListedEntry& entry : KeepEntriesStillThere(listed, gone)) paths.push_back(std::move(entry.path));
            return paths;
        },
        destination, move, renameOnCollision, placed);
}

size_t RunItemsWithProgress(
    QWidget* owner, const QString& title, const std::vector<std::string>& items,
    const std::function<bool(size_t index, const AskOnInterface& ask, const RetitleProgress& retitle)>& step) {
    CWorkerProgress progress;
    progress.Begin(std::string(), items.size());
    const AskOnInterface ask = [&progress](const std::function<int()>& question) { return progress.Ask(question); };
    const RetitleProgress retitle = [&progress](const QString& now) { progress.SetTitle(now); };
    size_t done = 0;
    RunBehindProgress(owner, title, progress, [&] {
        for (; done < items.size(); ++done) {
            // The item in hand is finished; a stop takes effect before the next.
            if (!progress.Progress(items[done], std::string())) break;
            progress.SetTitle(QString());
            if (!step(done, ask, retitle)) {
                ++done;
                break;
            }
        }
    });
    return done;
}

bool TrashOrDeleteEntry(const ListedEntry& entry, const AskOnInterface& ask, const RetitleProgress& retitle) {
    const std::string& path = entry.path;
    const auto say = [&ask](const QString& text) {
        ask([&] { return AfxMessageBox(text, MB_ICONHAND); });
    };
    const auto sayGone = [&] {
        ask([&] {
            SayEntriesGone({path});
            return 0;
        });
        return true;
    };
    int error = 0;
    // Replaced meanwhile by another entry (of the other kind, or a file moved over it): not the one
    // chosen, so it is named as gone.
    const auto notChosen = [&entry] { return IsListedEntryGone(entry) || IsOtherEntryNow(entry); };
    const TrashResult result = notChosen() ? TrashResult::Gone : MoveToTrash(path, &error);
    if (result == TrashResult::Trashed) return true;
    if (result == TrashResult::Gone) return sayGone();
    // A folder that keeps its entries would refuse a delete for good as well.
    if (const int refused = ::access(ParentFolder(path).c_str(), W_OK | X_OK) != 0 ? errno : 0) {
        say(AppFormat(62615, {orv::ToQString(path), orv::ToQString(ErrorText(refused))}));
        return true;
    }
    if (result == TrashResult::Failed) {
        say(AppFormat(62615, {orv::ToQString(path), orv::ToQString(ErrorText(error))}));
        return true;
    }
    // Trashing the trash would lose its records: refused, and never deleted for good instead.
    if (result == TrashResult::IsTrash) {
        say(AppFormat(62693, {orv::ToQString(path)}));
        return true;
    }
    // No trash for this volume, or a name it cannot hold: a second, explicit question before
    // deleting for good; No keeps the entry and ends the delete.
    const QString question =
        result == TrashResult::NameTooLong ? AppFormat(62616, {orv::ToQString(path)})
        : error != 0                       ? AppFormat(62694, {orv::ToQString(path), orv::ToQString(ErrorText(error))})
                                           : AppFormat(62611, {orv::ToQString(path)});
    // What the question is about: the entry as it is while it is open, a folder with all it holds.
    const ShownEntry shown = LookAtEntry(path);
    if (ask([&] { return AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION); }) != IDYES) return false;
    // The answer took a while: what stands there now must still be what was chosen.
    if (notChosen()) return sayGone();
    retitle(QStringLiteral("Deleting for good..."));
    std::string why;
    std::vector<std::string> left;
    if (!DeleteForGood(path, shown, left, why)) say(AppFormat(62615, {orv::ToQString(path), orv::ToQString(why)}));
    if (!left.empty()) ask([&] {
        SayEntriesLeft(left);
        return 0;
    });
    return true;
}

size_t DeleteEntriesToTrash(QWidget* owner, const std::vector<ListedEntry>& entries) {
    std::vector<std::string> paths;
    for (const ListedEntry& entry : entries) paths.push_back(entry.path);
    bool kept = false;
    const size_t done =
        RunItemsWithProgress(owner, AppText(62617), paths, [&](size_t i, const AskOnInterface& ask, const RetitleProgress& retitle) {
            kept = !TrashOrDeleteEntry(entries[i], ask, retitle);
            return !kept;
        });
    // No to deleting one for good ends the delete: the user learns which items stay.
    if (kept && done > 0) {
        QString left;
        constexpr size_t kShown = 10;
        for (size_t i = done - 1; i < paths.size() && i < done - 1 + kShown; ++i)
            left += QStringLiteral("\n") + orv::ToQString(paths[i]);
        left += orv::ToQString(MoreLinesText(paths.size() - (done - 1), kShown));
        AfxMessageBox(AppText(62624) + left, MB_ICONEXCLAMATION);
    }
    return done;
}
