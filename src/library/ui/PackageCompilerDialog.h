#pragma once
// CDialCompilation (dialog 1260): runs the package compile worker on its own thread, shows its
// four stages and its progress every 200 ms, lets the user stop it, reports the result and offers
// to run the new package.

#include <QTimer>

#include <atomic>
#include <thread>

#include "library/PackageCompiler.h"
#include "ui/VtDialog.h"

class CVtPicture;

// How the Test button runs the new package (tests replace it).
using PackageRunner = std::function<void(const QString& packagePath)>;
void SetPackageRunner(PackageRunner runner);

class CDialCompilation : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialCompilation(QWidget* parent = nullptr);
    ~CDialCompilation() override;

    // The job block; the caller sets m_job.cursors before DoModal.
    CompileJob m_job;

    // 0x410: starts the worker once the dialog is visible.
    void OnStartCompile();
    void UpdateStages();
    void OnTimer();
    void OnTestPackage();

    CVtPicture* m_pStageMarks[4] = {};
    int m_nTicks = 0;
    std::atomic<int> m_nStage{0};
    int m_nStageShown = -1;
    std::atomic<int> m_nPercent{0};
    int m_nPercentShown = -1;
    std::atomic<int> m_nStopRequest{0};
    bool m_bFinished = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnCommand(int id, int code, QWidget* control) override;

private:
    bool m_bInitialised = false;
    QTimer m_timer;
    std::thread m_worker;
};
