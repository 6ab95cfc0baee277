/*
 * Scans pages through SANE and offers this to a frame window as two commands and a settings
 * dialog. Opening methods raise the state number and closing ones lower it, each testing it first,
 * so SANE calls stay in their required order. Slow work runs on two threads, one reading the
 * device list and one reading pages; both post their results to m_pContext, so sinks, error
 * reports and list updates run on the owning thread. A command first makes sure the list is there,
 * then Acquire opens the device, shows the dialog and starts the page worker, whose last queued
 * call closes the device again.
 */
#include "devices/ScanAcquirer.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QMetaObject>
#include <QWidget>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "devices/ScanFrames.h"
#include "ui/DialogTemplate.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

SANE_Handle ScanHandle(void* h) { return static_cast<SANE_Handle>(h); }

// The option of that name and its number; -1 when the device has none.
int FindScanOption(SANE_Handle h, const QString& name, const SANE_Option_Descriptor** out) {
    // Option 0 of every SANE device holds the number of options, itself included, so the search
    // starts at 1. `out` is written only on a match: callers must test for -1 before they use the
    // descriptor, which belongs to SANE and is valid while the device is open.
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return -1;
    for (SANE_Int i = 1; i < count && i < 10000; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (d && d->name && name == QLatin1String(d->name)) {
            *out = d;
            return i;
        }
    }
    return -1;
}

// Whether a "source" choice names a document feeder ("ADF", "ADF Duplex", "Automatic Document
// Feeder", ...): SANE tells no page count, a feeder reports when it is empty.
bool IsFeederSource(const QString& source) {
    // "ADF Front" and "Automatic Document Feeder" match, "Flatbed" does not. An empty text, as
    // from a device without a "source" option, counts as no feeder.
    return source.contains(QLatin1String("ADF")) || source.contains(QLatin1String("feeder"), Qt::CaseInsensitive);
}

}  // namespace

CTwainAcquirer::CTwainAcquirer() : m_pContext(std::make_unique<QObject>()) {}

CTwainAcquirer::~CTwainAcquirer() {
    // The order matters: both threads must have ended before DropToState closes the device and
    // calls sane_exit. Queued calls not yet delivered are discarded when m_pContext is destroyed,
    // so none reaches a dead object. State changes made here no longer reach a derived class's
    // OnStateChanged.
    if (m_lister.joinable()) m_lister.join();
    Cancel();
    WaitForTransfer();
    DropToState(1);
}

bool CTwainAcquirer::IsTwainAvailable() {
    // The static runs the probe on the first call only; later calls return the remembered answer,
    // even if SANE has become available since.
    static const int available = [] {
        SANE_Int version = 0;
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return -1;
        sane_exit();
        return 1;
    }();
    return available == 1;
}

// For the owning thread only, as it calls the virtual hook. The page worker stores m_nState
// directly instead.
void CTwainAcquirer::SetState(int state) {
    m_nState = state;
    OnStateChanged(state);
}

bool CTwainAcquirer::LoadSourceManager() {
    if (GetState() > 1) return true;
    SANE_Int version = 0;
    // Every successful sane_init here moves to state 2, and UnloadSourceManager leaves that state
    // with the matching sane_exit.
    if (sane_init(&version, nullptr) == SANE_STATUS_GOOD) SetState(2);
    return GetState() > 1;
}

namespace {

// The names of the devices SANE finds; false when the search fails.
bool ReadDeviceNames(QStringList& names) {
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices too, which is what can make this slow. The list ends
    // with a null entry and stays SANE's property, so the names are copied out. On failure `names`
    // keeps its old content.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD) return false;
    names.clear();
    for (int i = 0; list && list[i] && i < 1000; ++i)
        if (list[i]->name) names << QString::fromUtf8(list[i]->name);
    return true;
}

}  // namespace

bool CTwainAcquirer::OpenSourceManager() {
    if (!LoadSourceManager()) return false;
    if (GetState() > 2) return true;
    if (!ReadDeviceNames(m_sources)) return false;
    SetState(3);
    return true;
}

bool CTwainAcquirer::OpenSourceManagerInBackground(std::function<void(bool ok)> done) {
    if (IsReadingSources()) return false;
    // The previous list thread has finished its work but may still be joinable, and assigning a
    // new std::thread over a joinable one would end the program.
    if (m_lister.joinable()) m_lister.join();
    if (!LoadSourceManager() || GetState() > 2) {
        const bool ok = GetState() > 2;
        // Even when the answer is known at once, `done` is queued, so a caller never sees it run
        // before this call has returned.
        QMetaObject::invokeMethod(m_pContext.get(), [done = std::move(done), ok] { done(ok); }, Qt::QueuedConnection);
        return true;
    }
    m_bReadingSources = true;
    QObject* context = m_pContext.get();
    // The worker fills a list of its own and never touches m_sources or m_bReadingSources. Those
    // change in the queued call on the owning thread, which is why a plain bool is enough.
    m_lister = std::thread([this, context, done = std::move(done)]() mutable {
        auto names = std::make_shared<QStringList>();
        const bool ok = ReadDeviceNames(*names);
        QMetaObject::invokeMethod(
            context,
            [this, names, ok, done = std::move(done)] {
                m_bReadingSources = false;
                // The state may have moved while the search ran, so the list is taken over only if
                // the library is still just initialised. `done` then reports the state actually
                // reached.
                if (ok && GetState() == 2) {
                    m_sources = *names;
                    SetState(3);
                }
                done(ok && GetState() > 2);
            },
            Qt::QueuedConnection);
    });
    return true;
}

bool CTwainAcquirer::OpenSource(const QString& name) {
    if (GetState() != 3) return false;
    // value(0) gives an empty name for an empty list, which the next line turns into a failure.
    QString device = !name.isEmpty() ? name : !m_strSource.isEmpty() ? m_strSource : m_sources.value(0);
    if (device.isEmpty()) return false;
    SANE_Handle h = nullptr;
    if (sane_open(device.toUtf8().constData(), &h) != SANE_STATUS_GOOD || !h) return false;
    m_hDevice = h;
    SetState(4);
    return true;
}

bool CTwainAcquirer::EnableSource() {
    if (GetState() != 4) return false;
    // The settings come from the negotiation and, with the interface on, the user.
    m_bUserCancelled = false;
    // The dialog runs while the state is still 4, because SetOption and SetResolution refuse any
    // other. m_bUserCancelled lets Acquire tell a cancelled dialog from a real failure.
    if (m_bShowUI) {
        CDialScanSource dlg(*this);
        if (dlg.DoModal() != IDOK) {
            m_bUserCancelled = true;
            return false;
        }
    }
    SetState(5);
    return true;
}

bool CTwainAcquirer::DisableSource() {
    if (GetState() >= 6) {
        Cancel();
        // The worker sets state 5 before it ends, so after this wait the step down to 4 below
        // applies.
        WaitForTransfer();
    }
    if (GetState() == 5) SetState(4);
    return GetState() < 5;
}

bool CTwainAcquirer::CloseSource() {
    // The worker must be out of sane_read before the handle is closed. Clearing the handle then
    // makes GetOption and GetOptionChoices return empty results.
    DisableSource();
    if (GetState() == 4) {
        sane_close(ScanHandle(m_hDevice));
        m_hDevice = nullptr;
        SetState(3);
    }
    return GetState() < 4;
}

bool CTwainAcquirer::CloseSourceManager() {
    CloseSource();
    if (GetState() == 3) SetState(2);
    return GetState() < 3;
}

bool CTwainAcquirer::UnloadSourceManager() {
    if (GetState() == 2) {
        sane_exit();
        SetState(1);
    }
    return GetState() == 1;
}

bool CTwainAcquirer::DropToState(int target) {
    // Only ever goes down: with a target at or above the current state nothing happens. From 7 to
    // 1 the path is DisableSource (4), CloseSource (3), CloseSourceManager (2),
    // UnloadSourceManager (1). A step that fails ends the loop, which would otherwise repeat it
    // forever.
    while (GetState() > target) {
        const int s = GetState();
        const bool ok = s >= 5 ? DisableSource() : s == 4 ? CloseSource() : s == 3 ? CloseSourceManager() : UnloadSourceManager();
        if (!ok) return false;
    }
    return true;
}

bool CTwainAcquirer::SetOption(const QString& name, const QString& value) {
    if (GetState() != 4 || !m_hDevice) {
        OnError(kErrNoOpenSource);
        return false;
    }
    const SANE_Option_Descriptor* d = nullptr;
    const int n = FindScanOption(ScanHandle(m_hDevice), name, &d);
    // The test of `n` must come first, since `d` is still null when the option was not found.
    if (n < 0 || !SANE_OPTION_IS_SETTABLE(d->cap)) return false;
    // Stays invalid for option types without a branch below, such as buttons and groups, so these
    // return false.
    SANE_Status st = SANE_STATUS_INVAL;
    bool ok = false;
    if (d->type == SANE_TYPE_STRING) {
        // The buffer has the full size the option declares, as a device may write the value it
        // really chose back into it. The text must leave room for the closing zero: with a size of
        // 32, at most 31 bytes of UTF-8 are accepted.
        std::vector<char> text(size_t(std::max<SANE_Int>(d->size, 1)), 0);
        const QByteArray utf8 = value.toUtf8();
        if (utf8.size() >= qsizetype(text.size())) return false;
        std::memcpy(text.data(), utf8.constData(), size_t(utf8.size()));
        st = sane_control_option(ScanHandle(m_hDevice), n, SANE_ACTION_SET_VALUE, text.data(), nullptr);
    } else if (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_BOOL) {
        // For a yes/no option exactly "yes" switches on and any other text switches off. `ok`
        // matters only for whole numbers, where text that is no number is refused.
        SANE_Int v = d->type == SANE_TYPE_BOOL ? (value == QLatin1String("yes") ? SANE_TRUE : SANE_FALSE) : value.toInt(&ok);
        if (d->type == SANE_TYPE_INT && !ok) return false;
        st = sane_control_option(ScanHandle(m_hDevice), n, SANE_ACTION_SET_VALUE, &v, nullptr);
    } else if (d->type == SANE_TYPE_FIXED) {
        const double x = value.toDouble(&ok);
        if (!ok) return false;
        SANE_Word v = ScanFix32(x);
        st = sane_control_option(ScanHandle(m_hDevice), n, SANE_ACTION_SET_VALUE, &v, nullptr);
    }
    return st == SANE_STATUS_GOOD;
}

QString CTwainAcquirer::GetOption(const QString& name) const {
    if (!m_hDevice) return {};
    const SANE_Option_Descriptor* d = nullptr;
    const int n = FindScanOption(ScanHandle(m_hDevice), name, &d);
    // Inactive options have no readable value at the moment. The size limits keep a device's claim
    // from asking for an empty or huge buffer, and the extra byte below ends a text that fills its
    // whole size.
    if (n < 0 || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0 || d->size > 4096) return {};
    std::vector<char> buffer(size_t(d->size) + 1, 0);
    if (sane_control_option(ScanHandle(m_hDevice), n, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    SANE_Word w = 0;
    std::memcpy(&w, buffer.data(), sizeof w);
    if (d->type == SANE_TYPE_STRING) return QString::fromUtf8(buffer.data());
    if (d->type == SANE_TYPE_FIXED) return QString::number(SANE_UNFIX(w));
    if (d->type == SANE_TYPE_BOOL) return w ? QStringLiteral("yes") : QStringLiteral("no");
    return QString::number(w);
}

QStringList CTwainAcquirer::GetOptionChoices(const QString& name) const {
    if (!m_hDevice) return {};
    const SANE_Option_Descriptor* d = nullptr;
    if (FindScanOption(ScanHandle(m_hDevice), name, &d) < 0 || d->type != SANE_TYPE_STRING ||
        d->constraint_type != SANE_CONSTRAINT_STRING_LIST || !d->constraint.string_list)
        return {};
    QStringList list;
    // SANE ends the list with a null pointer.
    for (int i = 0; d->constraint.string_list[i] && i < 1000; ++i) list << QString::fromUtf8(d->constraint.string_list[i]);
    return list;
}

bool CTwainAcquirer::SetResolution(double dpi) {
    if (GetState() != 4 || !m_hDevice) {
        OnError(kErrNoOpenSource);
        return false;
    }
    const SANE_Option_Descriptor* d = nullptr;
    const int n = FindScanOption(ScanHandle(m_hDevice), QStringLiteral("resolution"), &d);
    if (n < 0) return false;
    // A whole-number option takes the rounded value, a fixed one the 16.16 value.
    SANE_Word v = d->type == SANE_TYPE_FIXED ? ScanFix32(dpi) : SANE_Word(std::lround(dpi));
    return sane_control_option(ScanHandle(m_hDevice), n, SANE_ACTION_SET_VALUE, &v, nullptr) == SANE_STATUS_GOOD;
}

bool CTwainAcquirer::Acquire() {
    // Each failure below returns to this state, so a call made at state 3 leaves no device open
    // behind it. Steps already taken are skipped: with a device open at state 4, neither
    // OpenSource nor NegotiateCapabilities runs again.
    const int saved = GetState();
    if (IsTransferring()) return false;
    if (GetState() <= 2 && !OpenSourceManager()) {
        OnError(kErrNoManager);
        DropToState(saved);
        return false;
    }
    if (GetState() <= 3 && (!OpenSource() || !NegotiateCapabilities())) {
        OnError(kErrNoSource);
        DropToState(saved);
        return false;
    }
    if (GetState() <= 4 && !EnableSource()) {
        // Cancel in the source's dialog closes the source; it is no error.
        if (!m_bUserCancelled) OnError(kErrCannotEnable);
        DropToState(saved);
        return false;
    }
    // An earlier worker may have ended without being joined yet. Everything the new one reads,
    // m_bFeeder and both flags, is set before it starts.
    if (m_worker.joinable()) m_worker.join();
    m_bFeeder = IsFeederSource(GetOption(QStringLiteral("source")));
    m_bCancel = false;
    m_bDone = false;
    m_worker = std::thread([this] { ReadRounds(); });
    return true;
}

void CTwainAcquirer::Cancel() {
    // The flag stops the loops in ReadRounds between two calls, while sane_cancel makes a
    // sane_read that is under way return early.
    m_bCancel = true;
    if (m_hDevice && GetState() >= 6) sane_cancel(ScanHandle(m_hDevice));
}

void CTwainAcquirer::WaitForTransfer() {
    if (m_worker.joinable()) m_worker.join();
}

void CTwainAcquirer::ReadRounds() {
    SANE_Handle h = ScanHandle(m_hDevice);
    // Without a count, every page a feeder holds (until it reports none left); one otherwise.
    const int rounds = m_nTransferCount > 0 ? m_nTransferCount : m_bFeeder ? INT_MAX : 1;
    QObject* context = m_pContext.get();
    bool failed = false;
    for (int round = 0; round < rounds && !m_bCancel.load(); ++round) {
        // Stored without SetState, because OnStateChanged must not run on this thread.
        m_nState = 6;
        if (sane_start(h) != SANE_STATUS_GOOD) break;  // no more pages
        SANE_Parameters p{};
        // Devices that send red, green and blue as separate frames are refused: only a page whose
        // first frame is also its last is read.
        if (sane_get_parameters(h, &p) != SANE_STATUS_GOOD || !p.last_frame) {
            failed = true;
            break;
        }
        ScanFrameInfo info{p.format == SANE_FRAME_RGB ? kScanRgb : p.format == SANE_FRAME_GRAY ? kScanGray : -1,
                           p.bytes_per_line, p.pixels_per_line, p.lines, p.depth};
        // Must come before the size computed below, as it guarantees a positive line length and a
        // height that is either -1 or within range. A format other than RGB or gray was mapped to
        // -1 and fails here.
        if (!CheckScanFrame(info)) {
            failed = true;
            break;
        }
        m_nState = 7;
        // Never more than the announced frame (or the largest one for an unknown height).
        const size_t limit = size_t(p.bytes_per_line) * size_t(p.lines > 0 ? p.lines : kScanSideMax);
        std::vector<uint8_t> data;
        std::vector<uint8_t> block(64 * 1024);
        SANE_Status st = SANE_STATUS_GOOD;
        while (!m_bCancel.load()) {
            SANE_Int n = 0;
            st = sane_read(h, block.data(), SANE_Int(block.size()), &n);
            if (st != SANE_STATUS_GOOD) break;
            if (n < 0 || data.size() + size_t(n) > limit) {
                st = SANE_STATUS_INVAL;
                break;
            }
            data.insert(data.end(), block.begin(), block.begin() + n);
        }
        // End of file is the only regular end of a page. A cancelled page is dropped without
        // counting as a failure, and pages queued earlier are still delivered.
        if (st != SANE_STATUS_EOF || m_bCancel.load()) {
            failed = !m_bCancel.load();
            break;
        }
        PackedDib dib = ScanFrameToDib(info, data);
        if (!dib) {
            failed = true;
            break;
        }
        // The shared pointer lets the queued functor be copied without copying the pixels; the
        // owning thread moves the page out.
        auto shared = std::make_shared<PackedDib>(std::move(dib));
        QMetaObject::invokeMethod(context, [this, shared] { OnImageReceived(std::move(*shared)); }, Qt::QueuedConnection);
    }
    // SANE wants this after the last page too, not just to abort, before the device can be started
    // afresh.
    sane_cancel(h);
    m_nState = 5;
    QMetaObject::invokeMethod(
        context,
        [this, failed] {
            // The worker may still be about to execute its last statement when this runs, so it is
            // joined before anything else.
            WaitForTransfer();
            // Unless the source was disabled meanwhile, it closes now that the pages are in, so
            // Acquire and Select Source are offered again.
            const bool stillEnabled = GetState() == 5;
            // The worker had stored 5 silently; this tells OnStateChanged about it on the owning
            // thread.
            if (stillEnabled) SetState(5);
            if (failed) OnError(kErrRead);
            if (stillEnabled) CloseSource();
            OnTransferDone();
        },
        Qt::QueuedConnection);
    m_bDone = true;
}

// ---------------------------------------------------------------------------------------------
// The frame's commands

using namespace orv::ui;

namespace {

constexpr int kScanMode = 1001, kScanResolution = 1002, kScanSource = 1003;

const DialogTemplate& ScanSourceTemplate() {
    // Built at the first call and kept until the program ends, so the returned reference never
    // dangles.
    static const DialogTemplate tpl{
        1590,
        "Acquire Image",
        220,
        96,
        {
            LText(-1, "&Mode:", 10, 12, 60, 9),
            ComboBoxCtrl(kScanMode, 74, 10, 136, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            LText(-1, "&Resolution (dpi):", 10, 30, 64, 9),
            EditText(kScanResolution, 74, 28, 60, 12, ES_AUTOHSCROLL),
            LText(-1, "&Source:", 10, 48, 60, 9),
            ComboBoxCtrl(kScanSource, 74, 46, 136, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            DefPushButton(IDOK, "Scan", 94, 74, 56, 15),
            PushButton(IDCANCEL, "Cancel", 156, 74, 56, 15),
        }};
    return tpl;
}

void FillScanCombo(QWidget* w, const QStringList& items, const QString& current) {
    auto* combo = qobject_cast<QComboBox*>(w);
    if (!combo) return;
    combo->addItems(items);
    // A current value missing from the list gives -1, raised to 0 to select the first item. An
    // empty list disables the box, which ScanComboText reads as no choice, so OnOK leaves that
    // option alone.
    combo->setCurrentIndex(std::max<qsizetype>(0, items.indexOf(current)));
    combo->setEnabled(!items.isEmpty());
}

QString ScanComboText(QWidget* w) {
    auto* combo = qobject_cast<QComboBox*>(w);
    return combo && combo->isEnabled() ? combo->currentText() : QString();
}

class CFrameScanner : public CTwainAcquirer {
public:
    ScannedPageSink onPage;  // the latest Acquire's
    void ReportNoManager() { OnError(kErrNoManager); }

protected:
    void OnImageReceived(PackedDib dib) override {
        // Without a sink the page is dropped.
        if (onPage) onPage(std::move(dib));
    }
    void OnError(int) override { AppMessageBox(QStringLiteral("A TWAIN error occurred."), MB_ICONASTERISK); }
};

// Owns the frame's scanner as a child object of the frame.
class CFrameScannerHolder : public QObject {
public:
    using QObject::QObject;
    CFrameScanner scanner;
};

CFrameScannerHolder* ScannerHolder(QWidget* frame) {
    // Found by its name: the holder has no meta-object of its own to tell it from other children.
    static const QString kName = QStringLiteral("FrameScanner");
    // The cast relies on this function being the one that gives out the name. Searching direct
    // children only keeps the scanner of a nested frame from being found. The holder is created at
    // the first request, even one from CanAcquire.
    if (auto* found = frame->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
        return static_cast<CFrameScannerHolder*>(found);
    auto* holder = new CFrameScannerHolder(frame);
    holder->setObjectName(kName);
    return holder;
}

CFrameScanner* FrameScanner(QWidget* frame) { return &ScannerHolder(frame)->scanner; }

}  // namespace

CDialScanSource::CDialScanSource(CTwainAcquirer& scanner, QWidget* parent)
    : CVtDialog(ScanSourceTemplate(), parent), m_scanner(scanner) {}

bool CDialScanSource::OnInitDialog() {
    CVtDialog::OnInitDialog();
    FillScanCombo(GetDlgItem(kScanMode), m_scanner.GetOptionChoices(QStringLiteral("mode")), m_scanner.GetOption(QStringLiteral("mode")));
    FillScanCombo(GetDlgItem(kScanSource), m_scanner.GetOptionChoices(QStringLiteral("source")),
                  m_scanner.GetOption(QStringLiteral("source")));
    SetDlgItemText(kScanResolution, m_scanner.GetOption(QStringLiteral("resolution")));
    return true;
}

void CDialScanSource::OnOK() {
    bool ok = false;
    const double dpi = GetDlgItemText(kScanResolution).trimmed().toDouble(&ok);
    const QString mode = ScanComboText(GetDlgItem(kScanMode)), source = ScanComboText(GetDlgItem(kScanSource));
    // Mode and source are sent before the resolution, and the first refusal stops the chain. The
    // dialog then stays open with the focus in the resolution field, whichever setting was
    // refused; those already accepted remain set in the device.
    if ((!mode.isEmpty() && !m_scanner.SetPixelType(mode)) || (!source.isEmpty() && !m_scanner.SetOption(QStringLiteral("source"), source)) ||
        !ok || dpi <= 0 || !m_scanner.SetResolution(dpi)) {
        QApplication::beep();
        GotoDlgCtrl(GetDlgItem(kScanResolution));
        return;
    }
    EndDialog(IDOK);
}

bool CanAcquire(QWidget* frame) {
    if (!frame) return false;
    const CFrameScanner& s = ScannerHolder(frame)->scanner;
    // The availability test comes last, so the first probe of SANE is made only when the scanner
    // is otherwise idle.
    return s.GetState() <= 3 && !s.IsTransferring() && !s.IsReadingSources() && CTwainAcquirer::IsTwainAvailable();
}

namespace {

// The device list, read the first time a command needs it: on a worker, under the busy cursor,
// the window painting meanwhile; `then` runs on the interface thread once it is there (or not).
void WithDeviceList(CFrameScanner& s, std::function<void(bool ok)> then) {
    // With the list present `then` runs inside this call; otherwise it runs later, from the event
    // loop.
    if (s.GetState() >= 3) {
        then(true);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool started = s.OpenSourceManagerInBackground([then = std::move(then)](bool ok) {
        // The cursor is restored first, as `then` may open a dialog.
        QApplication::restoreOverrideCursor();
        then(ok);
    });
    if (!started) QApplication::restoreOverrideCursor();
}

}  // namespace

void OnFileAcquire(QWidget* frame, ScannedPageSink onPage) {
    CFrameScanner* s = FrameScanner(frame);
    if (s->IsTransferring() || s->IsReadingSources()) return;
    s->onPage = std::move(onPage);
    // Closes a device left open, so Acquire opens the chosen source afresh; below state 3 it
    // changes nothing. The lambda may hold `s` because a queued call is dropped together with the
    // scanner.
    s->DropToState(3);
    WithDeviceList(*s, [s](bool ok) {
        if (ok) s->Acquire();
        else s->ReportNoManager();
    });
}

void OnFileSelectSource(QWidget* frame) {
    CFrameScanner* s = FrameScanner(frame);
    if (s->IsTransferring() || s->IsReadingSources()) return;
    WithDeviceList(*s, [s, frame](bool ok) {
        if (!ok) return;
        if (s->GetSources().isEmpty()) {
            AppMessageBox(QStringLiteral("A TWAIN error occurred."), MB_ICONASTERISK);
            return;
        }
        bool chosen = false;
        const QString name = QInputDialog::getItem(frame, QStringLiteral("Select Source"), QStringLiteral("Sources:"),
                                                   s->GetSources(), 0, false, &chosen);
        // Only the name is stored; the device is opened by the next Acquire, through OpenSource
        // without a name.
        if (chosen) s->SelectSource(name);
    });
}
