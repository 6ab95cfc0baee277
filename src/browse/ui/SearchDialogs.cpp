/*
 * Asks for search criteria, runs the file searches on a worker thread and opens their results; the
 * internet search only builds an address and has it opened outside. Each OnSearch function shows
 * its dialog again until there is something to search for, remembers the input and copies it into
 * a criteria object. CDialSearching then runs the walker on its thread while a timer on the
 * dialog's side polls the shared CSearchState for progress, questions and the end. After the
 * worker is joined, ShowSearchResults moves the found files into g_astrFoundFiles and opens the
 * view.
 */
#include "browse/ui/SearchDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <system_error>
#include <utility>

#include "settings/AppGlobals.h"
#include "app/AppPrompts.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/FeatureHooks.h"
#include "platform/CmdUI.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "browse/ui/SearchView.h"
#include "platform/QtConvert.h"
#include "platform/RunningJob.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

// The first range offered is the 30 days (2592000 seconds) up to the moment the program's globals
// were set up. OnSearchComputer replaces it with the dialog's values on OK.
ComputerSearchMemory g_computerSearch = [] {
    ComputerSearchMemory m;
    m.dateTo = std::time(nullptr);
    m.dateFrom = m.dateTo - 2592000;
    return m;
}();
// A folder for the next computer search only: OnSearchComputer takes it in place of the remembered
// folder and empties it.
QString g_strSearchFolderOnce;

namespace {

enum : int {
    kFindText = 5487,
    kFindFolder = 5276,
    kFindBrowse = 5044,
    kFindSubfolders = 5114,
    kFindType = 5159,
    kFindDateOn = 5105,
    kFindBetween = 5696,
    kFindFrom = 5236,
    kFindAnd = 5707,
    kFindTo = 5237,
    kFindSizeOn = 5113,
    kFindSizeMode = 5158,
    kFindSizeKB = 5286,
    kFindKB = 5715,
    // Labels 5801 and up carry ids so their mnemonics show as such.
    kProgFolder = 5250,
    kProgFile = 5327,
    kProgFound = 5335,
    kProgBar = 5035,
};

// The empty labels kFindFrom and kFindTo only hold a place: ReplaceWithDateEdit puts a date editor
// at their position and hides them.
const DialogTemplate& FindOnComputerTemplate() {
    static const DialogTemplate tpl{
        1364,
        "Find Media Files on the Computer/t:Find on the Computer/l:SEARCHCOMPUTER/d:1",
        280,
        200,
        {
            LText(5801, "&Find:", 10, 34, 44, 9),
            EditText(kFindText, 60, 32, 210, 13, ES_AUTOHSCROLL | WS_TABSTOP),
            LText(5802, "&Look in:", 10, 52, 44, 9),
            EditText(kFindFolder, 60, 50, 146, 13, ES_AUTOHSCROLL | WS_TABSTOP),
            PushButton(kFindBrowse, "&Browse...", 210, 49, 60, 15),
            AutoCheckBox(kFindSubfolders, "&Include subfolders", 60, 68, 150, 10),
            LText(5803, "&Type:", 10, 86, 44, 9),
            ComboBoxCtrl(kFindType, 60, 84, 210, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            AutoCheckBox(kFindDateOn, "&Date:", 10, 108, 44, 10),
            LText(kFindBetween, "&Between", 60, 108, 34, 9),
            LText(kFindFrom, "", 96, 106, 70, 13),
            LText(kFindAnd, "&And", 172, 108, 20, 9),
            LText(kFindTo, "", 196, 106, 74, 13),
            AutoCheckBox(kFindSizeOn, "&Size:", 10, 128, 44, 10),
            ComboBoxCtrl(kFindSizeMode, 60, 126, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            EditText(kFindSizeKB, 146, 126, 50, 13, ES_AUTOHSCROLL | WS_TABSTOP),
            LText(kFindKB, "KB", 200, 128, 20, 9),
            DefPushButton(IDOK, "OK", 140, 176, 64, 15),
            PushButton(IDCANCEL, "Cancel", 208, 176, 64, 15),
        }};
    return tpl;
}

// Shared by both progress dialogs, so that CDialSearching can update either one through the same
// kProg ids.
std::vector<ControlTemplate> SearchingControls() {
    return {
        LText(5721, "IMAGE|search|1", 8, 8, 32, 32),
        LText(-1, "@Folder:", 48, 10, 36, 9),
        LText(kProgFolder, "", 86, 10, 166, 9),
        LText(-1, "@File:", 48, 24, 36, 9),
        LText(kProgFile, "", 86, 24, 166, 9),
        LText(-1, "@Found:", 48, 38, 36, 9),
        LText(kProgFound, "0", 86, 38, 166, 9),
        LText(kProgBar, "VTPROGRESS", 48, 56, 204, 10),
        PushButton(IDCANCEL, "Cancel", 188, 82, 64, 15),
    };
}

const DialogTemplate& SearchingComputerTemplate() {
    static const DialogTemplate tpl{1289, "Searching on the Computer...", 260, 104, SearchingControls()};
    return tpl;
}

const DialogTemplate& SearchingLibrarianTemplate() {
    static const DialogTemplate tpl{1288, "Searching in the Librarian...", 260, 104, SearchingControls()};
    return tpl;
}

// 5487 is kFindText as well. Ids need to differ only within one dialog, and the librarian dialog
// has no kFindText; it does reuse the folder, browse, subfolder and type ids.
enum : int { kLibName = 5487, kLibAuthor = 5029, kLibKeyword = 5420, kLibDescription = 5248 };

// The folder field is read-only because it shows just the folder's last name, from which the path
// could not be read back; Browse is the way to change it.
const DialogTemplate& FindInLibrarianTemplate() {
    static const DialogTemplate tpl{
        1366,
        "Find Files in the Librarian/t:Find Files in the Librarian/l:SEARCHLIBRARIAN/d:1",
        280,
        198,
        {
            LText(5804, "&Look in:", 10, 34, 44, 9),
            EditText(kFindFolder, 60, 32, 146, 13, ES_AUTOHSCROLL | ES_READONLY),
            PushButton(kFindBrowse, "&Browse..", 210, 31, 60, 15),
            AutoCheckBox(kFindSubfolders, "&Include subfolders", 60, 50, 150, 10),
            LText(5805, "&Type:", 10, 68, 44, 9),
            ComboBoxCtrl(kFindType, 60, 66, 210, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            LText(5806, "&Name:", 10, 88, 44, 9),
            EditText(kLibName, 60, 86, 210, 13, ES_AUTOHSCROLL | WS_TABSTOP),
            LText(5807, "&Author:", 10, 106, 44, 9),
            EditText(kLibAuthor, 60, 104, 210, 13, ES_AUTOHSCROLL | WS_TABSTOP),
            LText(5808, "&Keyword:", 10, 124, 44, 9),
            EditText(kLibKeyword, 60, 122, 210, 13, ES_AUTOHSCROLL | WS_TABSTOP),
            LText(5809, "&Description:", 10, 142, 48, 9),
            EditText(kLibDescription, 60, 140, 210, 13, ES_AUTOHSCROLL | WS_TABSTOP),
            DefPushButton(IDOK, "OK", 140, 174, 64, 15),
            PushButton(IDCANCEL, "Cancel", 208, 174, 64, 15),
        }};
    return tpl;
}

// The position in this list is what the settings remember and what the search receives as
// typeIndex, so a new order would change the meaning of a saved choice. The count check keeps the
// entries from being added twice.
void FillSearchTypes(CVtDialog& dialog) {
    if (auto* type = qobject_cast<QComboBox*>(dialog.GetDlgItem(kFindType)); type && type->count() == 0)
        type->addItems({QStringLiteral("All Supported Files"), QStringLiteral("Cursors (CUR, ANI, CUL)"),
                        QStringLiteral("Program Files (EXE, DLL...)"), QStringLiteral("Icons (ICO, ICL)"),
                        QStringLiteral("Images")});
}

void LimitSearchText(CVtDialog& dialog, int id) {
    if (auto* text = qobject_cast<QLineEdit*>(dialog.GetDlgItem(id))) text->setMaxLength(100);
}

// After a search of `folder`: a stopped one shows its results only when asked; none found says so,
// or why the folder could not be searched.
void ShowSearchResults(CDialSearching& progress, bool computer, const QString& folder) {
    // A stopped search that found nothing ends without a message. One that found 12 files asks
    // first and goes on to the results only on Yes.
    const bool stopped = progress.State().IsStopped();
    g_astrFoundFiles = progress.State().TakeFound();
    if (stopped && (g_astrFoundFiles.empty() || AppMessageBoxId(55170, MB_YESNO | MB_ICONQUESTION) != IDYES)) return;
    if (g_astrFoundFiles.empty()) {
        // A value other than 0 is a system error number, whose text tells the user why the folder
        // gave nothing; 0 means the search ran and simply found no match.
        if (const int refused = progress.State().FolderRefused())
            AppMessageBox(AppFormat(62623, {folder,
                                            QString::fromStdString(std::generic_category().message(refused))}),
                          MB_ICONEXCLAMATION);
        else
            AppMessageBoxId(55619, MB_ICONASTERISK);
        return;
    }
    if (!g_pApp) return;
    if (computer) g_pApp->OpenComputerSearchResults();
    else g_pApp->OpenLibrarianSearchResults();
}

// "/home/a/Cursors" gives "Cursors". The root has no last name and is shown as "/". A path ending
// in a slash has none either, which is why the librarian dialog cuts trailing slashes first.
QString SearchFolderName(const QString& folder) {
    const QString name = QFileInfo(folder).fileName();
    return name.isEmpty() ? folder : name;
}

// The editor is a child of the dialog, which owns it, but it does not take over the label's id:
// later code must reach it through the returned pointer, which is null when the label is missing.
QDateEdit* ReplaceWithDateEdit(CVtDialog& dialog, int id) {
    QWidget* place = dialog.GetDlgItem(id);
    if (!place) return nullptr;
    auto* edit = new QDateEdit(&dialog);
    edit->setGeometry(place->geometry());
    edit->setAlignment(Qt::AlignRight);
    edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    place->hide();
    edit->show();
    return edit;
}

}  // namespace

CDialFindOnComputer::CDialFindOnComputer(QWidget* parent) : CVtDialog(FindOnComputerTemplate(), parent) {
    // Pairs of a control id and its help id, closed by a pair of zeros.
    static const uint32_t help[] = {5159, 1245, 5487, 1243, 5276, 1247, 5114, 1248, 5105, 1249, 5236, 1250,
                                    5237, 1251, 5113, 1252, 5158, 1253, 5286, 1254, 0,    0};
    SetHelpIds(help);
}

bool CDialFindOnComputer::OnInitDialog() {
    FillSearchTypes(*this);
    if (auto* mode = qobject_cast<QComboBox*>(GetDlgItem(kFindSizeMode)))
        mode->addItems({QStringLiteral("at least"), QStringLiteral("at most")});
    LimitSearchText(*this, kFindText);
    // OnSearchComputer shows the same dialog object again after an empty folder, so editors left
    // from an earlier showing are removed first. Deleting a null pointer does nothing.
    delete m_pFrom;
    delete m_pTo;
    // Made before the base class initialises the dialog: DoDataExchange passes over the dates as
    // long as either editor is missing.
    m_pFrom = ReplaceWithDateEdit(*this, kFindFrom);
    m_pTo = ReplaceWithDateEdit(*this, kFindTo);
    const bool ok = CVtDialog::OnInitDialog();
    EnableCriteria();
    return ok;
}

void CDialFindOnComputer::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kFindText, m_strText);
    DDX_Text(pDX, kFindFolder, m_strFolder);
    DDX_Check(pDX, kFindSubfolders, m_memory.subfolders);
    DDX_CBIndex(pDX, kFindType, m_nType);
    DDX_Check(pDX, kFindDateOn, m_memory.dateOn);
    DDX_Check(pDX, kFindSizeOn, m_memory.sizeOn);
    DDX_CBIndex(pDX, kFindSizeMode, m_memory.sizeMode);
    DDX_Text(pDX, kFindSizeKB, m_memory.sizeKB);
    if (m_pFrom && m_pTo) {
        if (pDX->m_bSaveAndValidate) {
            // Whole days: from the start of the first to the end of the last.
            m_memory.dateFrom = m_pFrom->date().startOfDay().toSecsSinceEpoch();
            // The end is found through the next day's start, not by adding 86400 seconds, so it
            // also holds on days made shorter or longer by a clock change. For 10 March it is 11
            // March 00:00:00 less one second, 10 March 23:59:59.
            m_memory.dateTo = m_pTo->date().addDays(1).startOfDay().toSecsSinceEpoch() - 1;
        } else {
            // Only the day is shown and the time of day is lost. Saving therefore widens even
            // untouched dates to whole days: a start remembered as 15:20 comes back as 00:00 of
            // that day.
            m_pFrom->setDate(QDateTime::fromSecsSinceEpoch(m_memory.dateFrom).date());
            m_pTo->setDate(QDateTime::fromSecsSinceEpoch(m_memory.dateTo).date());
        }
    }
    // Loading has just set the check boxes from the members, so the fields that depend on them
    // must follow. Saving changes no control.
    if (!pDX->m_bSaveAndValidate) EnableCriteria();
}

// Reads the check boxes themselves, not m_memory, so it fits whatever is on screen. The date
// editors are reached by pointer because their ids still belong to the hidden labels.
void CDialFindOnComputer::EnableCriteria() {
    const bool date = IsDlgButtonChecked(kFindDateOn) != 0;
    const bool size = IsDlgButtonChecked(kFindSizeOn) != 0;
    for (int id : {kFindBetween, kFindAnd}) EnableCtrlById(id, date);
    if (m_pFrom) m_pFrom->setEnabled(date);
    if (m_pTo) m_pTo->setEnabled(date);
    for (int id : {kFindSizeMode, kFindSizeKB, kFindKB}) EnableCtrlById(id, size);
}

void CDialFindOnComputer::OnCommand(int id, int code, QWidget* control) {
    if (id == kFindDateOn || id == kFindSizeOn) {
        UpdateData(true);
        EnableCriteria();
        return;
    }
    if (id == kFindBrowse) {
        // Takes over what was typed so far, so that the folder chooser opens at the folder now in
        // the field and not at the one the dialog started with.
        UpdateData(true);
        const QString folder = QFileDialog::getExistingDirectory(this, orv::ToQString(orv::LoadString(55786)), m_strFolder);
        // A cancelled chooser returns an empty string, and the old folder stays.
        if (!folder.isEmpty()) {
            m_strFolder = folder;
            SetDlgItemText(kFindFolder, folder);
            GotoDlgCtrl(GetDlgItem(kFindFolder));
        }
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

// The timer's ticks arrive on the dialog's thread, so OnTick may touch the controls; the worker
// itself only gets m_state.
CDialSearching::CDialSearching(const DialogTemplate& tpl, QWidget* parent) : CVtDialog(tpl, parent), m_pTimer(new QTimer(this)) {
    m_pTimer->setInterval(5);
    connect(m_pTimer, &QTimer::timeout, this, [this] { OnTick(); });
}

CDialSearching::~CDialSearching() {
    // Never leave a worker behind: stop it and wait for it to unwind.
    m_state.Stop();
    // The thread uses m_walker and m_state, so it must end before the members go. Destroying a
    // std::thread that is still joinable would also terminate the program.
    if (m_worker.joinable()) m_worker.join();
}

// Blocks until the dialog has closed and the worker has ended. State and flags are reset before
// DoModal because OnInitDialog starts the thread. Showing the dialog must go through here:
// OnInitDialog needs the walker set.
void CDialSearching::Run(std::function<void(CSearchState&)> walker) {
    m_walker = std::move(walker);
    m_state.Reset();
    m_bRangeSet = false;
    m_bAskAt1000 = true;
    m_bAsking = false;
    {
        // A close of the windows beneath stops the search first.
        const CRunningJob job(parentWidget(), [this] {
            // Stops without the question that Cancel asks. The dialog itself closes later, when
            // OnTick sees that the worker has finished.
            m_state.Stop();
            EnableCtrlById(IDCANCEL, false);
        });
        DoModal();
    }
    // The state can report the end while the thread is still returning. After the join the caller
    // reads the results with no worker beside it, and m_worker is free for another run.
    if (m_worker.joinable()) m_worker.join();
}

bool CDialSearching::OnInitDialog() {
    const bool ok = CVtDialog::OnInitDialog();
    // An earlier run that was stopped left the button disabled.
    EnableCtrlById(IDCANCEL, true);
    // Started after the base class has set up the dialog. An exception that left the walker would
    // terminate the program, as with any std::thread, so walkers must handle their own.
    m_worker = std::thread([this] { m_walker(m_state); });
    m_pTimer->start();
    return ok;
}

// Holds the worker while the user decides. stopOnYes tells which answer ends the search, since the
// two questions are put in opposite ways: at 1000 files (false) a No stops, while after Cancel
// (true) a Yes stops. The other answer resumes. Callers set m_bAsking around the call, because the
// message box lets timer ticks and further cancels through.
bool CDialSearching::AskPaused(uint32_t id, bool stopOnYes) {
    m_state.Pause();
    QApplication::beep();
    const bool yes = AppMessageBoxId(id, MB_YESNO | MB_ICONQUESTION) == IDYES;
    // An answer that stops stops before the worker is let go: resumed first, it would go on
    // finding files between the answer and the stop.
    if (yes == stopOnYes) {
        m_state.Stop();
        EnableCtrlById(IDCANCEL, false);
    } else {
        m_state.Resume();
    }
    return yes;
}

void CDialSearching::OnTick() {
    // Ticks go on arriving while a question is open; without this check a tick could open a second
    // question or close the dialog beneath the first.
    if (m_bAsking) return;
    // Looked at before the question, so a search that ends between two ticks closes at once, even
    // with more than 1000 files found.
    if (m_state.IsFinished()) {
        m_pTimer->stop();
        EndDialog(IDOK);
        return;
    }
    CSearchState::Snapshot s = m_state.Read();
    // Asked once per run, at the first tick that sees 1001 files or more; exactly 1000 does not
    // ask. The flag is cleared before the question, and the tick ends after it because the
    // snapshot is out of date by then.
    if (m_bAskAt1000 && s.found > 1000) {
        m_bAsking = true;
        m_bAskAt1000 = false;
        AskPaused(55782, false);
        m_bAsking = false;
        return;
    }
    auto* bar = qobject_cast<CVtProgress*>(GetCtrlObject(kProgBar));
    // The total may still be 0 in the first ticks, so the bar gets its range once, as soon as a
    // total is known.
    if (!m_bRangeSet && s.total != 0 && bar) {
        bar->SetRange(s.total);
        m_bRangeSet = true;
    }
    // With a tick every 5 ms, a text is written only when it differs, which spares the controls
    // needless updates.
    auto setText = [this](int id, const QString& text) {
        if (GetDlgItemText(id) != text) SetDlgItemText(id, text);
    };
    // An empty folder or file name leaves the last one standing instead of blanking the line.
    if (!s.folder.empty()) setText(kProgFolder, orv::ToQString(s.folder));
    if (!s.file.empty()) setText(kProgFile, orv::ToQString(s.file));
    setText(kProgFound, QString::number(s.found));
    if (bar && s.done - 1 > 0) bar->SetPos(s.done - 1);
}

void CDialSearching::OnCancel() {
    // Cancel asks to stop; the dialog closes only when the worker has finished.
    if (m_state.IsStopped() || m_bAsking) return;
    m_bAsking = true;
    AskPaused(55832, true);
    m_bAsking = false;
}

// Cancel leaves the settings as they are. OK stores the entries even when the folder is empty, so
// the dialog comes back with them in place. Only the folder is required: an empty search text is
// accepted.
void OnSearchComputer(QWidget* parent) {
    CDialFindOnComputer find(parent);
    find.m_strText = g_settings.ComputerSearchString;
    find.m_strFolder = g_settings.ComputerLookIn;
    find.m_nType = g_settings.ComputerSearchTypes;
    find.m_memory = g_computerSearch;
    // Reads and empties the folder in one step, so the next search starts from the settings again.
    if (!g_strSearchFolderOnce.isEmpty()) find.m_strFolder = std::exchange(g_strSearchFolderOnce, {});
    for (;;) {
        if (find.DoModal() != IDOK) return;
        g_settings.ComputerSearchString = find.m_strText.trimmed();
        g_settings.ComputerLookIn = find.m_strFolder.trimmed();
        g_settings.ComputerSearchTypes = find.m_nType;
        g_computerSearch = find.m_memory;
        // The dialog may be shown again, so it gets the trimmed texts back.
        find.m_strText = g_settings.ComputerSearchString;
        find.m_strFolder = g_settings.ComputerLookIn;
        if (!g_settings.ComputerLookIn.isEmpty()) break;
        AppMessageBoxId(55240, MB_ICONEXCLAMATION);
    }
    // The walker gets its own copy of everything it needs, converted here, so the worker does not
    // read the settings or globals this copy is made from.
    ComputerSearchCriteria criteria;
    criteria.text = orv::ToStdString(g_settings.ComputerSearchString);
    criteria.folder = orv::ToStdString(g_settings.ComputerLookIn);
    criteria.typeIndex = g_settings.ComputerSearchTypes;
    criteria.subfolders = g_computerSearch.subfolders != 0;
    criteria.dateOn = g_computerSearch.dateOn != 0;
    criteria.dateFrom = g_computerSearch.dateFrom;
    criteria.dateTo = g_computerSearch.dateTo;
    criteria.sizeOn = g_computerSearch.sizeOn != 0;
    criteria.sizeMode = g_computerSearch.sizeMode;
    // A negative entry becomes 0; cast directly, -1 would turn into 4294967295 KB.
    criteria.sizeKB = static_cast<uint32_t>(std::max(0, g_computerSearch.sizeKB));
    criteria.librarianRoot = orv::ToStdString(g_strLibrarianRoot);

    CDialSearchingComputer progress(parent);
    progress.Run([criteria](CSearchState& state) { RunComputerSearch(criteria, state); });
    ShowSearchResults(progress, true, g_settings.ComputerLookIn);
}

CDialSearchingComputer::CDialSearchingComputer(QWidget* parent) : CDialSearching(SearchingComputerTemplate(), parent) {}

CDialSearchingLibrarian::CDialSearchingLibrarian(QWidget* parent) : CDialSearching(SearchingLibrarianTemplate(), parent) {}

// The librarian search's last criteria: copied into the dialog when it opens and replaced when it
// is confirmed with OK.
LibrarianSearchMemory g_librarianSearch;

CDialFindInLibrarian::CDialFindInLibrarian(QWidget* parent) : CVtDialog(FindInLibrarianTemplate(), parent) {
    static const uint32_t help[] = {5159, 1074, 5487, 1075, 5029, 1076, 5420, 1077, 5248, 1078, 0, 0};
    SetHelpIds(help);
}

// Trailing slashes are cut before the folder is shown, since SearchFolderName finds no last name
// behind one: "/a/Cursors//" becomes "/a/Cursors". The length check keeps the root "/" whole.
bool CDialFindInLibrarian::OnInitDialog() {
    FillSearchTypes(*this);
    for (int id : {kLibName, kLibAuthor, kLibKeyword, kLibDescription}) LimitSearchText(*this, id);
    while (m_strFolder.size() > 1 && m_strFolder.endsWith('/')) m_strFolder.chop(1);
    return CVtDialog::OnInitDialog();
}

void CDialFindInLibrarian::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // The folder goes one way, from member to field. The field holds only a last name, so saving
    // must not read it back; m_strFolder changes through Browse.
    if (!pDX->m_bSaveAndValidate) SetDlgItemText(kFindFolder, SearchFolderName(m_strFolder));
    DDX_Check(pDX, kFindSubfolders, m_memory.subfolders);
    DDX_CBIndex(pDX, kFindType, m_memory.type);
    DDX_Text(pDX, kLibName, m_memory.name);
    DDX_Text(pDX, kLibAuthor, m_memory.author);
    DDX_Text(pDX, kLibKeyword, m_memory.keyword);
    DDX_Text(pDX, kLibDescription, m_memory.description);
}

void CDialFindInLibrarian::OnCommand(int id, int code, QWidget* control) {
    if (id != kFindBrowse) return CVtDialog::OnCommand(id, code, control);
    // Saves the typed fields into the members before the chooser opens.
    UpdateData(true);
    QString folder = QFileDialog::getExistingDirectory(this, orv::ToQString(orv::LoadString(55786)),
                                                       m_strFolder.isEmpty() ? m_strRoot : m_strFolder);
    if (folder.isEmpty()) return;
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    m_strFolder = folder;
    SetDlgItemText(kFindFolder, SearchFolderName(folder));
}

// Each showing first makes the librarian visible and takes its current folder as the place to
// search, or the librarian's root when there is no bar or no current folder.
void OnSearchLibrarian(QWidget* parent) {
    CDialFindInLibrarian find(parent);
    find.m_memory = g_librarianSearch;
    find.m_strRoot = g_strLibrarianRoot;
    for (;;) {
        if (g_pMainFrame && !g_pMainFrame->IsLibrarianVisible()) g_pMainFrame->ShowLibrarian(true);
        CLibrarianBarBase* bar = g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr;
        const QString current = bar ? bar->CurrentFolder() : QString();
        find.m_strFolder = current.isEmpty() ? g_strLibrarianRoot : current;
        if (find.DoModal() != IDOK) return;
        // Trimmed before the test below, so a field holding only blanks counts as empty.
        for (QString* text : {&find.m_memory.name, &find.m_memory.author, &find.m_memory.keyword, &find.m_memory.description})
            *text = text->trimmed();
        g_librarianSearch = find.m_memory;
        const LibrarianSearchMemory& m = g_librarianSearch;
        // One filled field of the four is enough. A type or folder alone is not, and brings the
        // dialog back after a message.
        if (!m.name.isEmpty() || !m.author.isEmpty() || !m.keyword.isEmpty() || !m.description.isEmpty()) break;
        AppMessageBoxId(55239, MB_ICONEXCLAMATION);
    }
    LibrarianSearchCriteria criteria;
    criteria.name = orv::ToStdString(g_librarianSearch.name);
    criteria.author = orv::ToStdString(g_librarianSearch.author);
    criteria.keyword = orv::ToStdString(g_librarianSearch.keyword);
    criteria.description = orv::ToStdString(g_librarianSearch.description);
    criteria.typeIndex = g_librarianSearch.type;
    criteria.subfolders = g_librarianSearch.subfolders != 0;
    criteria.folder = orv::ToStdString(find.m_strFolder);
    criteria.librarianRoot = orv::ToStdString(g_strLibrarianRoot);
    CDialSearchingLibrarian progress(parent);
    // The criteria are captured by value, so the worker has its own copy while the dialog runs.
    // Run returns only after the worker has ended, so the results can be taken right after it.
    progress.Run([criteria](CSearchState& state) { RunLibrarianSearch(criteria, state); });
    ShowSearchResults(progress, false, find.m_strFolder);
}


namespace {
// WS_GROUP on the first engine button alone joins the six into one group, of which one is chosen
// at a time. The pictures are plain labels outside that choice.
const DialogTemplate& FindImagesOnInternetTemplate() {
    static const DialogTemplate tpl{
        1365,
        "Find Image Files on Internet/t:Find Images on Internet/l:SEARCHINTERNET/d:1",
        280,
        212,
        {
            LText(5810, "&Find:", 10, 34, 44, 9),
            EditText(kFindText, 60, 32, 210, 13, ES_AUTOHSCROLL | WS_TABSTOP),
            LText(-1, "Engine:", 10, 54, 44, 9),
            AutoRadioButton(5591, "&Google\u00ae", 60, 54, 90, 10, WS_GROUP | WS_TABSTOP),
            AutoRadioButton(5596, "&Windows\u00ae Live", 60, 68, 90, 10),
            AutoRadioButton(5592, "&AltaVista\u00ae", 60, 82, 90, 10),
            AutoRadioButton(5593, "All&TheWeb\u00ae", 60, 96, 90, 10),
            AutoRadioButton(5594, "&PicSearch\u00ae", 60, 110, 90, 10),
            AutoRadioButton(5595, "Flic&kr\u00ae", 60, 124, 90, 10),
            // Each engine's picture beside its button (the strip's cells are in another order).
            LText(5060, "IMAGE|searchengine|0|6|0|0", 152, 54, 10, 10),
            LText(5061, "IMAGE|searchengine|0|6|0|5", 152, 68, 10, 10),
            LText(5062, "IMAGE|searchengine|0|6|0|1", 152, 82, 10, 10),
            LText(5063, "IMAGE|searchengine|0|6|0|2", 152, 96, 10, 10),
            LText(5064, "IMAGE|searchengine|0|6|0|3", 152, 110, 10, 10),
            LText(5065, "IMAGE|searchengine|0|6|0|4", 152, 124, 10, 10),
            LText(-1, "*Use AND, OR to create relationships among the keywords. Example: cookies AND chocolate", 10, 142,
                  260, 18),
            LText(-1,
                  "*Use \"quotation marks\" around the phrase to specify an exact text. Example: \"Star Wars\", "
                  "\"Mouse Pointer\"",
                  10, 162, 260, 18),
            DefPushButton(IDOK, "OK", 140, 188, 64, 15),
            PushButton(IDCANCEL, "Cancel", 208, 188, 64, 15),
        }};
    return tpl;
}
}  // namespace

CDialFindImagesOnInternet::CDialFindImagesOnInternet(QWidget* parent) : CVtDialog(FindImagesOnInternetTemplate(), parent) {
    static const uint32_t help[] = {5591, 1245, 5594, 1245, 5595, 1245, 5062, 1245, 5063, 1245, 5054, 1245, 5487, 1246, 0, 0};
    SetHelpIds(help);
}

bool CDialFindImagesOnInternet::OnInitDialog() {
    LimitSearchText(*this, kFindText);
    return CVtDialog::OnInitDialog();
}

void CDialFindImagesOnInternet::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kFindText, m_strQuery);
    // Names the first button of the group; what is exchanged is the choice within the group, not a
    // control id.
    DDX_Radio(pDX, 5591, m_nEngine);
}

// Runs no worker and shows no results of its own. The query and engine are stored on OK, also when
// the query is empty and the dialog has to return.
void OnSearchInternet(QWidget* parent) {
    CDialFindImagesOnInternet find(parent);
    find.m_strQuery = g_settings.WebSearchString;
    find.m_nEngine = g_settings.WebSearchEngine;
    for (;;) {
        if (find.DoModal() != IDOK) return;
        // Both the settings and the dialog get the trimmed query, so a query of blanks fails the
        // test below and the field comes back empty.
        g_settings.WebSearchString = find.m_strQuery = find.m_strQuery.trimmed();
        g_settings.WebSearchEngine = find.m_nEngine;
        if (!find.m_strQuery.isEmpty()) break;
        AppMessageBoxId(55241, MB_ICONEXCLAMATION);
    }
    const std::string address = ImageSearchAddress(g_settings.WebSearchEngine, orv::ToStdString(g_settings.WebSearchString));
    // Without an address nothing is opened, and no message is shown.
    if (!address.empty()) Prompts().OpenExternally(orv::ToQString(address));
}

// Ties the command numbers to the three searches; until it has run, these commands are not
// registered from here. Three numbers lead to the same librarian search, and the shared update
// handler keeps each command enabled.
void RegisterSearchCommands() {
    const auto enabled = [](CCmdUI& ui) { ui.Enable(true); };
    RegisterFrameFeatureCommand(32922, {OnSearchComputer, enabled});
    RegisterFrameFeatureCommand(32923, {OnSearchInternet, enabled});
    for (const int id : {32924, 33144, 33145}) RegisterFrameFeatureCommand(id, {OnSearchLibrarian, enabled});
}
