/*
 * Shows the progress of compiling a cursor library into an installation package. A worker thread
 * does the work and shares a stop request, a percentage and a stage with the dialog, which owns
 * them and lends the job pointers. The first data exchange starts a timer and queues the start of
 * the worker; from then on the timer polls the shared values and moves the marks and the bar. Once
 * the job is done, the timer shows the result, or closes the dialog if a stop was requested. The
 * worker must be joined before the dialog's members go away.
 */
#include "library/ui/PackageCompilerDialog.h"

#include <QApplication>
#include <QMetaObject>

#include "platform/DesktopOpener.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/MessageLogDialog.h"
#include "ui/VtPicture.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

using namespace orv::ui;

static void InitLibraryUiResources() { Q_INIT_RESOURCE(library_ui); }

namespace {

constexpr uint32_t IDS_CLOSE = 55075;
constexpr uint32_t IDS_COMPILE_DONE = 55109;
constexpr uint32_t IDS_COMPILE_ERRORS = 55110;
constexpr uint32_t IDS_SEE_COMPILE_MESSAGES = 55783;
constexpr uint32_t IDS_STOP_COMPILING = 55827;
constexpr int kTestButton = 5746;
constexpr int kResultLine = 5429;
constexpr int kProgress = 5036;
// Marks and labels run in parallel: index i belongs to stage i + 1, so mark 5053 and label 5425
// are completed when the stage reaches 1. A new stage needs an entry in both, a row in the
// template and new loop bounds.
constexpr int kMarks[4] = {5053, 5056, 5057, 5058};
constexpr int kLabels[4] = {5425, 5426, 5427, 5428};
constexpr uint32_t kHelpIds[] = {5746, 1226, 0, 0};

const DialogTemplate& CompilationTemplate() {
    static const DialogTemplate tpl{
        1260,
        "Compile an Installable Cursor Library - Compilation/l:COMPILEEXE/d:1/t:Compilation",
        280,
        178,
        {
            // Below the logo and heading band; the buttons sit in the footer band right of the
            // maker's logo.
            LText(-1, "Vantrel Orvanet is compiling your Cursor Library...", 12, 36, 256, 10),
            LText(kMarks[0], "IMAGE|arrow-ok|0|2|0", 22, 54, 10, 10),
            LText(kLabels[0], "Creating Cursor Library", 38, 55, 200, 10),
            LText(kMarks[1], "IMAGE|arrow-ok|0|2|0", 22, 68, 10, 10),
            LText(kLabels[1], "Compressing Data", 38, 69, 200, 10),
            LText(kMarks[2], "IMAGE|arrow-ok|0|2|0", 22, 82, 10, 10),
            LText(kLabels[2], "Creating EXE Installation Package", 38, 83, 200, 10),
            LText(kMarks[3], "IMAGE|arrow-ok|0|2|0", 22, 96, 10, 10),
            LText(kLabels[3], "Verifying Package Files", 38, 97, 200, 10),
            LText(kResultLine, "Please wait...", 12, 116, 256, 10),
            LText(kProgress, "VTPROGRESS", 12, 130, 256, 10),
            PushButton(kTestButton, "Test the Installation Package Now...", 92, 158, 134, 15),
            PushButton(IDCANCEL, "Stop", 230, 158, 44, 15),
        },
        WS_EX_CONTEXTHELP};
    return tpl;
}

PackageRunner& Runner() {
    static PackageRunner runner;
    return runner;
}

}  // namespace

// Passing an empty runner brings back the desktop opener, since OnTestPackage tests the runner
// before each use.
void SetPackageRunner(PackageRunner runner) { Runner() = std::move(runner); }

CDialCompilation::CDialCompilation(QWidget* parent) : CVtDialog(CompilationTemplate(), parent) {
    InitLibraryUiResources();
    SetHelpIds(kHelpIds);
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &CDialCompilation::OnTimer);
}

CDialCompilation::~CDialCompilation() {
    m_timer.stop();
    // The worker is never killed: a dialog that goes away waits for it.
    if (m_worker.joinable()) {
        // The request has to come before the join, so that the worker can end at its next check
        // point instead of running to the end. The join itself is required: the worker still uses
        // members of this object, and destroying a joinable std::thread terminates the program.
        m_nStopRequest = 1;
        m_worker.join();
    }
}

void CDialCompilation::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // The setup below runs once, on the first exchange that fills the controls. Without the flag,
    // a later UpdateData(false) would hide the marks again and queue another start.
    if (pDX->m_bSaveAndValidate || m_bInitialised) return;
    m_bInitialised = true;
    for (int i = 0; i < 4; ++i) {
        m_pStageMarks[i] = qobject_cast<CVtPicture*>(GetCtrlObject(kMarks[i]));
        ShowCtrl(kMarks[i], false);
    }
    // Comes after the loop that hides the marks: while m_nStageShown is -1, this call shows the
    // first one again as the running stage.
    UpdateStages();
    m_timer.start();
    // Queued, so the worker starts from the event loop and not in the middle of the data exchange.
    QMetaObject::invokeMethod(this, [this] { OnStartCompile(); }, Qt::QueuedConnection);
    GotoDlgCtrl(GetDlgItem(IDCANCEL));
    SetDefID(IDCANCEL);
    ShowCtrl(kTestButton, false);
}

bool CDialCompilation::OnInitDialog() {
    CVtDialog::OnInitDialog();
    GotoDlgCtrl(GetDlgItem(IDCANCEL));
    return false;
}

void CDialCompilation::OnStartCompile() {
    // A thread that has finished stays joinable until it is joined, which only the destructor
    // does, so a dialog compiles at most once.
    if (m_worker.joinable()) return;
    show();
    update();
    m_job.result = kCompileOk;
    m_job.done = 0;
    m_job.stopRequest = &m_nStopRequest;
    m_job.percent = &m_nPercent;
    m_job.stage = &m_nStage;
    // The job is filled completely before the thread exists, so the worker never sees half-set
    // fields.
    m_worker = std::thread(CompileWorkerThread, &m_job);
}

void CDialCompilation::UpdateStages() {
    const int stage = m_nStage.load();
    if (stage != m_nStageShown) {
        if (m_nStageShown == -1) {
            ShowCtrl(kMarks[0], true);
            SetCtrlFont(kLabels[0], UiFont::DialogBold);
        }
        // Every stage reached since the last update: its mark done, the next one running.
        for (int s = 1; s <= 4; ++s) {
            // Skips stages not reached yet and those already drawn. If a poll finds stage 3 after
            // 1 was shown, s = 2 completes the second mark and starts the third, s = 3 completes
            // the third and starts the fourth, and s = 1 and 4 are passed over.
            if (stage < s || m_nStageShown >= s) continue;
            if (m_pStageMarks[s - 1]) m_pStageMarks[s - 1]->SetFrame(1);
            SetCtrlFont(kLabels[s - 1], UiFont::Dialog);
            if (s < 4) {
                ShowCtrl(kMarks[s], true);
                SetCtrlFont(kLabels[s], UiFont::DialogBold);
            }
        }
        m_nStageShown = stage;
    }
    const int percent = m_nPercent.load();
    // Once 100 has been shown the bar stays there, even if the worker reports a lower value
    // afterwards.
    if (m_nPercentShown != 100 && percent != m_nPercentShown) {
        if (auto* bar = qobject_cast<CVtProgress*>(GetCtrlObject(kProgress))) bar->SetPos(percent);
        m_nPercentShown = percent;
    }
}

void CDialCompilation::OnTimer() {
    // The timer keeps ticking after the end; this flag makes the closing steps below run once.
    if (m_bFinished) return;
    const bool done = m_job.done.load() != 0;
    // A requested stop closes the dialog only when the worker is done, and without showing a
    // result, even if the package was completed in the meantime.
    if (done && m_nStopRequest.load() != 0) {
        EndDialog(IDCANCEL);
        return;
    }
    ++m_nTicks;
    if (!done) {
        UpdateStages();
        return;
    }
    ShowCtrl(kProgress, false);
    SetDlgItemText(IDCANCEL, QString::fromStdString(orv::LoadString(IDS_CLOSE)));
    m_bFinished = true;
    if (m_job.result.load() == kCompileOk) {
        // The last poll may have seen an earlier stage. Setting 4 completes the remaining marks;
        // the job is done by now, so the dialog may write the value itself.
        m_nStage = 4;
        UpdateStages();
        SetDlgItemText(kResultLine, QString::fromStdString(orv::LoadString(IDS_COMPILE_DONE)));
        SetCtrlFont(kResultLine, UiFont::DialogBold);
        ShowCtrl(kTestButton, true);
        GotoDlgCtrl(GetDlgItem(kTestButton));
        SetDefID(kTestButton);
    } else {
        SetDlgItemText(kResultLine, QString::fromStdString(orv::LoadString(IDS_COMPILE_ERRORS)));
        SetCtrlFont(kResultLine, UiFont::DialogBold);
        QApplication::beep();
        OfferMessageLog(IDS_SEE_COMPILE_MESSAGES);
    }
}

void CDialCompilation::OnCancel() {
    if (m_job.done.load() != 0) {
        EndDialog(IDCANCEL);
        return;
    }
    // A stop is already under way; asking again would add nothing, and the timer closes the
    // dialog.
    if (m_nStopRequest.load() != 0) return;
    // The worker waits while the question is open; a confirmed stop is honoured at its next check
    // point, or, past the last one, it finishes and the timer closes the dialog.
    if (!m_job.Hold()) {
        EndDialog(IDCANCEL);
        return;
    }
    QApplication::beep();
    if (AppMessageBoxId(IDS_STOP_COMPILING, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // Set before Release, so that the worker finds the request as soon as it goes on.
        m_nStopRequest = 1;
        m_job.result = kCompileStopConfirmed;
        EnableCtrlById(IDCANCEL, false);
    }
    // Needed after either answer: a worker left on hold would never finish, and the join in the
    // destructor would wait forever.
    m_job.Release();
}

void CDialCompilation::OnCommand(int id, int code, QWidget* control) {
    if (id == kTestButton) {
        OnTestPackage();
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

// An installed runner takes the place of the desktop opener, and the warning with cause and path
// belongs to the opener alone. Afterwards the focus and the default move to the button now
// labelled as Close, so that Enter does not start the package a second time.
void CDialCompilation::OnTestPackage() {
    const QString path = QString::fromStdString(g_packageSettings.packagePath);
    if (Runner()) {
        Runner()(path);
    } else if (const QString cause = StartOnDesktop(path); !cause.isEmpty()) {
        AppMessageBox(
            orv::ToQString(orv::FormatText(orv::LoadString(62933), {orv::ToStdString(cause), orv::ToStdString(path)})),
            MB_ICONEXCLAMATION);
    }
    GotoDlgCtrl(GetDlgItem(IDCANCEL));
    SetDefID(IDCANCEL);
}
