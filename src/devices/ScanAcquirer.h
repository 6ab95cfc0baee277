#pragma once
// Scanning through SANE, kept in the steps of the classic acquisition states: 1 nothing, 2 the
// library initialised, 3 the device list read, 4 a device open, 5 ready (settings chosen),
// 6 a round started, 7 reading. A worker reads the rounds (one page each) and hands each page
// over whole in a queued call to the thread that owns the acquirer; it never touches a widget.
// Cancel asks the device to stop (sane_cancel).

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "image/PackedDib.h"

class CTwainAcquirer {
public:
    // OnError codes.
    enum { kErrNoManager = 0, kErrNoSource = 1, kErrCannotEnable = 2, kErrNoOpenSource = 3, kErrRead = 4 };

    CTwainAcquirer();
    virtual ~CTwainAcquirer();

    static bool IsTwainAvailable();
    int GetState() const { return m_nState.load(); }
    void SetShowUI(bool show) { m_bShowUI = show; }

    bool LoadSourceManager();
    bool OpenSourceManager();
    // OpenSourceManager with the device list read on a worker (looking for network scanners can
    // take seconds): `done` is called on the owning thread with the result, the list in place.
    // False when a list is being read already.
    bool OpenSourceManagerInBackground(std::function<void(bool ok)> done);
    bool IsReadingSources() const { return m_bReadingSources; }
    // The device names the list holds (state 3 and up).
    QStringList GetSources() const { return m_sources; }
    // Opens `name`, or the chosen one, or the first.
    bool OpenSource(const QString& name = {});
    bool EnableSource();
    bool DisableSource();
    bool CloseSource();
    bool CloseSourceManager();
    bool UnloadSourceManager();
    bool DropToState(int target);
    void SelectSource(const QString& name) { m_strSource = name; }

    // Opens, negotiates and enables the source, then reads on the worker. True when the rounds
    // started; the pages arrive through OnImageReceived, then the source is closed (state 3)
    // and OnTransferDone called. Cancel in the source's dialog closes it again without an error.
    bool Acquire();
    // Stops the rounds (the current page gives no image).
    void Cancel();
    // Waits for the worker (tests, destruction).
    void WaitForTransfer();
    bool IsTransferring() const { return m_worker.joinable() && !m_bDone.load(); }

    // Settings of the open source (state 4): rounds (0: every page of a document feeder, one
    // page otherwise), "mode", resolution in dpi, and any
    // option by name (text, number or yes/no as the option takes it).
    void SetTransferCount(int count) { m_nTransferCount = count; }
    bool SetPixelType(const QString& mode) { return SetOption(QStringLiteral("mode"), mode); }
    bool SetResolution(double dpi);
    bool SetOption(const QString& name, const QString& value);
    QString GetOption(const QString& name) const;
    // The choices of a text option with a list ("mode", "source"); empty for others.
    QStringList GetOptionChoices(const QString& name) const;

protected:
    virtual bool NegotiateCapabilities() { return true; }
    virtual void OnImageReceived(PackedDib dib) { (void)dib; }
    virtual void OnStateChanged(int state) { (void)state; }
    virtual void OnError(int code) { (void)code; }
    virtual void OnTransferDone() {}

private:
    void SetState(int state);
    void ReadRounds();

    std::atomic<int> m_nState{1};
    bool m_bShowUI = true;
    bool m_bUserCancelled = false;  // the source's dialog was cancelled in the last EnableSource
    bool m_bFeeder = false;         // the rounds read from a document feeder
    int m_nTransferCount = 0;
    QString m_strSource;
    QStringList m_sources;
    void* m_hDevice = nullptr;
    std::thread m_worker;
    std::thread m_lister;
    bool m_bReadingSources = false;  // until the list's queued call has run
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bDone{true};
    std::unique_ptr<QObject> m_pContext;  // lives on the owning thread; queued calls land there
};

// The frame's scanning: every page goes to the sink its caller hands in (the shell makes it a
// new image document); a failure told in a message box. One scanner per frame, deleted with it.
class QWidget;

// The source dialog shown when the source is enabled with its interface on: mode, resolution and
// source of the open device.
#include "ui/VtDialog.h"
class CDialScanSource : public CVtDialog {
    Q_OBJECT
public:
    CDialScanSource(CTwainAcquirer& scanner, QWidget* parent = nullptr);
    void OnOK() override;

protected:
    bool OnInitDialog() override;

private:
    CTwainAcquirer& m_scanner;
};

// What becomes of each scanned page: the shell hands in its new image document.
using ScannedPageSink = std::function<void(PackedDib dib)>;
void OnFileAcquire(QWidget* frame, ScannedPageSink onPage);
void OnFileSelectSource(QWidget* frame);
// Acquire and Select Source are offered while SANE is there, no device is open and no list is
// being read. The device list is read only when one of them runs, on a worker under the busy
// cursor (looking for network scanners can take seconds), so neither the start, the end nor the
// window waits for it; the command goes on once the list is there.
bool CanAcquire(QWidget* frame);
