#pragma once
// The ends of the program that come from outside it. SIGTERM and SIGHUP end it as the end of a
// desktop session does: nothing can be asked any more, so open questions are answered Cancel,
// running jobs are asked to stop, the main window closes without asking about unsaved documents
// (as a session's end closes them), and the exit then writes the settings and removes the
// temporary files. A desktop logout asks about unsaved work first, as File > Exit does, and
// cancels the logout on Cancel; the close that follows it does not ask again.

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class CTerminationSignals;
class QSessionManager;
class QWidget;

class CSessionEnd : public QObject {
public:
    // `askEveryDocument`: the questions of File > Exit (false on Cancel); `mainWindow`: the
    // window whose close ends the program (may be null); `stopJobs`: asks the running jobs that
    // nobody waits for (the prints) to stop.
    CSessionEnd(std::function<bool()> askEveryDocument, std::function<QWidget*()> mainWindow,
                std::function<void()> stopJobs = {});
    ~CSessionEnd() override;
    CSessionEnd(const CSessionEnd&) = delete;
    CSessionEnd& operator=(const CSessionEnd&) = delete;

    // The main window may close without asking: a signal ends the program, or the user answered
    // the logout's questions and has not worked in the program since.
    bool MayCloseWithoutQuestions() const { return m_bEnding || m_bAnswered; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSignal(int number);
    void OnCommitData(QSessionManager& manager);
    void Step();

    std::function<bool()> m_fnAsk;
    std::function<QWidget*()> m_fnMainWindow;
    std::function<void()> m_fnStopJobs;
    std::unique_ptr<CTerminationSignals> m_signals;
    QTimer m_steps;
    bool m_bEnding = false;
    bool m_bAnswered = false;
};

// The program is ending on a signal: nobody is there to read a message box.
bool IsEndingUnattended();
