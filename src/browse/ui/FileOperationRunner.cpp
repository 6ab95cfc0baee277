#include "browse/ui/FileOperationRunner.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <thread>

#include "settings/AppGlobals.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "util/FileOperations.h"

namespace {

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
    std::atomic<size_t> m_total{0}, m_done{0};
    std::atomic<bool> m_cancel{false}, m_finished{false};

private:
    std::mutex m_mutex;
    std::string m_current;
    std::vector<std::pair<std::string, std::string>> m_placed;
};

}  // namespace

CFileOperationBusy::CFileOperationBusy() : m_bSaved(g_bFileOperationBusy) { g_bFileOperationBusy = true; }
CFileOperationBusy::~CFileOperationBusy() { g_bFileOperationBusy = m_bSaved; }

int RunExplorerFileOperation(QWidget* owner, const std::vector<std::string>& paths, const std::string& destination,
                             bool move, bool renameOnCollision, std::vector<std::pair<std::string, std::string>>* placed) {
    if (paths.empty()) return 2;
    CFileOperationBusy busy;
    const uint32_t titleId = move ? 55555 : 55141;
    CWorkerProgress progress;
    int result = 2;
    std::thread worker([&] {
        result = ShellCopyMoveFiles(paths, destination, move, titleId, &progress, renameOnCollision);
        progress.m_finished = true;
    });
    QProgressDialog dialog(orv::ToQString(orv::LoadString(titleId)), QObject::tr("Cancel"), 0, 0, owner);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(400);  // quick operations never flash a window
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (dialog.wasCanceled()) progress.m_cancel = true;
        dialog.setMaximum(static_cast<int>(progress.m_total));
        dialog.setValue(static_cast<int>(std::min(progress.m_done.load(), progress.m_total.load())));
        dialog.setLabelText(orv::ToQString(orv::LoadString(titleId)) + QStringLiteral("\n") +
                            orv::ToQString(progress.Current()));
        if (progress.m_finished) loop.quit();
    });
    poll.start(20);
    if (!progress.m_finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (placed) *placed = progress.TakePlaced();
    return result;
}
