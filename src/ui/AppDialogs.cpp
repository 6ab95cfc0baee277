/*
 * Describes a set of modal dialogs as control templates and gives each the little code it needs. A
 * template is built on first use and then shared by every dialog of its kind, whose constructor
 * passes it to the base class. Values travel between members and controls in DoDataExchange or are
 * written in OnInitDialog, so callers set the members before DoModal and read them afterwards.
 * Buttons that need their own result or action are caught in OnCommand, and the rest goes to the
 * base class. AskForFileLocation wraps one dialog into a single call.
 */
#include "ui/AppDialogs.h"

#include "platform/core/StringTable.h"
#include "ui/FileFilter.h"
#include "ui/WindowPlacement.h"
#include "ui/WinStyles.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

using namespace orv::ui;

namespace {

// While this is empty, browsing uses Qt's own file dialog.
OpenFileHandler g_openFile;
// Called anew at each browse, so the filter can change while the program runs.
std::function<QString()> g_locationFilter;

const DialogTemplate& AboutTemplate() {
    static const DialogTemplate tpl{
        1200,
        "About Vantrel Orvanet/d:1",
        300,
        190,
        {
            LText(5696, "IMAGE|logo|1", 10, 10, 40, 40),
            LText(-1, "$Vantrel Orvanet 6.33 for Linux", 70, 12, 220, 10),
            GroupBox(5082, "Links / Acknowlegments", 66, 32, 224, 118),
            LText(5805, "URL|Click here to visit Vantrel Website|https://www.vantrel.example/", 76, 46, 200, 10),
            LText(5721, "IMAGE|rss|1", 76, 64, 24, 24),
            LText(-1, "$Vantrel RSS Feeds", 106, 66, 170, 10),
            LText(5806, "URL|Click here to subscribe|https://www.vantrel.example/news/rss.xml", 106, 78, 170, 10),
            LText(5699, "*Toolbar icons courtesy of", 76, 104, 200, 8),
            LText(5811, "URL|Vantrel Design|https://www.vantrel.example/design/", 76, 116, 200, 10),
            DefPushButton(IDOK, "OK", 230, 170, 60, 15),
        }};
    return tpl;
}

// WS_GROUP on the first radio button opens the group and on OK closes it, so the two choices form
// one group. A further choice belongs between them, without that style.
const DialogTemplate& RadioChoiceTemplate() {
    static const DialogTemplate tpl{1202,
                                    "Choose",
                                    200,
                                    80,
                                    {
                                        AutoRadioButton(5591, "First choice", 15, 15, 170, 10, WS_GROUP),
                                        AutoRadioButton(5594, "Second choice", 15, 30, 170, 10),
                                        DefPushButton(IDOK, "OK", 80, 58, 50, 14, WS_GROUP),
                                        PushButton(IDCANCEL, "Cancel", 140, 58, 50, 14),
                                    }};
    return tpl;
}

// Yes and No carry IDYES and IDNO instead of IDOK, so CDialSaveChanges has to end the dialog for
// them itself.
const DialogTemplate& SaveChangesTemplate() {
    static const DialogTemplate tpl{
        1229,
        "Vantrel Orvanet",
        280,
        118,
        {
            LText(5721, "IMAGE|save|1", 10, 10, 40, 40),
            LText(-1, "}Save Changes?", 60, 10, 210, 14),
            LText(5559, "Save changes you made to the following document?", 60, 30, 210, 10),
            LText(5513, "@<pathname>", 60, 44, 210, 10),
            DefPushButton(IDYES, "&Yes", 105, 66, 50, 15),
            PushButton(IDNO, "&No", 160, 66, 50, 15),
            PushButton(IDCANCEL, "Cancel", 215, 66, 50, 15),
            Separator(9999, 0, 88, 280),
            // The note stays above the band's line, 27 units under the separator.
            LText(5929, "IMAGE|symbols_notes|0|4|0|3", 12, 96, 12, 12),
            LText(5698,
                  "*This action cannot be undone. Click No to close the document without saving: the changes will be "
                  "lost. Click Cancel to stop the procedure.",
                  30, 94, 240, 18),
        }};
    return tpl;
}

// The layout shared by the two file-not-found questions, which differ only in id, heading and
// question. Yes is IDOK, while No has its own id 5148, so the caller can tell a plain No from
// IDCANCEL. The path text is a placeholder that CDialFileNotFound::OnInitDialog replaces.
DialogTemplate FileNotFoundTemplate(int id, const char* heading, const char* question) {
    return DialogTemplate{id,
                          "File not found/d:2",
                          280,
                          110,
                          {
                              LText(5723, "IMAGE|createdoc|1", 10, 10, 40, 40),
                              LText(-1, heading, 60, 10, 210, 14),
                              LText(5060, "IMAGE|symbols|0|6|0|0", 62, 30, 8, 8),
                              LText(5513, "<pathname>", 74, 30, 196, 10),
                              LText(5707, question, 60, 48, 210, 20),
                              DefPushButton(IDOK, " Yes ", 160, 88, 50, 15),
                              PushButton(5148, " No ", 215, 88, 50, 15),
                          }};
}

const DialogTemplate& CursorNotFoundTemplate() {
    static const DialogTemplate tpl =
        FileNotFoundTemplate(1234, "}The following Cursor file does not exist:",
                             "@Do you want to create a new Cursor Project using this filename?");
    return tpl;
}

const DialogTemplate& LibraryNotFoundTemplate() {
    static const DialogTemplate tpl =
        FileNotFoundTemplate(1235, "}The following Library file does not exist:",
                             "@Do you want to create a new Cursor Library using this filename?");
    return tpl;
}

// The position in this list ties a check box to its label and to its entry in m_flags. The ids are
// not in numeric order: index 4 is 5127 and index 5 is 5126. Sorting them would swap two flags
// without any error.
const int kOptionFlagIds[19] = {5122, 5123, 5124, 5125, 5127, 5126, 5128, 5129, 5130, 5131,
                                5132, 5133, 5139, 5140, 5141, 5142, 5143, 5144, 5145};

const DialogTemplate& OptionFlagsTemplate() {
    static const DialogTemplate tpl = [] {
        DialogTemplate t{1242, "Options", 260, 150, {}};
        static const char* const labels[19] = {"Option 1",  "Option 2",  "Option 3",  "Option 4",  "Option 5",
                                               "Option 6",  "Option 7",  "Option 8",  "Option 9",  "Option 10",
                                               "Option 11", "Option 12", "Option 13", "Option 14", "Option 15",
                                               "Option 16", "Option 17", "Option 18", "Option 19"};
        // Fills columns of ten, 120 units apart, with rows 11 units apart. Index 9 lands at (10,
        // 109), index 10 starts the second column at (130, 10) and index 18 ends it at (130, 98).
        // The lowest box ends at 119, just above the buttons at 128.
        for (int i = 0; i < 19; ++i)
            t.controls.push_back(AutoCheckBox(kOptionFlagIds[i], labels[i], 10 + (i / 10) * 120, 10 + (i % 10) * 11, 110, 10));
        t.controls.push_back(DefPushButton(IDOK, "OK", 140, 128, 50, 14));
        t.controls.push_back(PushButton(IDCANCEL, "Cancel", 200, 128, 50, 14));
        return t;
    }();
    return tpl;
}

// The path is an edit field here, so the user can type a new location as well as browse for one.
// ES_AUTOHSCROLL lets a path run past the visible width.
const DialogTemplate& LoadErrorTemplate() {
    static const DialogTemplate tpl{
        1296,
        "Load Error",
        280,
        100,
        {
            LText(5721, "IMAGE|loaderr|1", 10, 10, 40, 40),
            LText(-1,
                  "Unable to load the following item (file not found or bad format). You can specify a new filename "
                  "or location:",
                  60, 10, 210, 26),
            EditText(5513, 60, 42, 210, 13, ES_AUTOHSCROLL),
            PushButton(5044, "Browse..", 60, 78, 60, 15),
            DefPushButton(IDOK, " Retry ", 150, 78, 55, 15),
            PushButton(IDCANCEL, " Cancel ", 215, 78, 55, 15),
        }};
    return tpl;
}

// Control 5513 shows the path, 5329 the size and 5331 the date; their texts here are placeholders.
const DialogTemplate& RevertTemplate() {
    static const DialogTemplate tpl{
        1503,
        "Vantrel Orvanet",
        280,
        132,
        {
            LText(5721, "IMAGE|revert|1", 10, 10, 40, 40),
            // The heading takes two lines: the path line starts below both.
            LText(-1, "}Revert to the Last Saved Version of this file?", 60, 8, 210, 24),
            LText(5513, "@<pathname>", 60, 36, 210, 10),
            LText(5329, "<filesize>", 60, 50, 210, 8),
            LText(5331, "<date && time>", 60, 60, 210, 8),
            DefPushButton(IDYES, "&Yes", 160, 80, 50, 15),
            PushButton(IDNO, "&No", 215, 80, 50, 15),
            Separator(9999, 0, 102, 280),
            LText(5929, "IMAGE|symbols_notes|0|4|0|0", 12, 110, 12, 12),
            LText(5698,
                  "*This action cannot be undone. Click Yes to lose every change made since the file was last saved. "
                  "Click No to stop the procedure.",
                  30, 108, 240, 18),
        }};
    return tpl;
}

// The rows are 17 units apart, with fields at 10, 27, 44, 61 and 78 and each label 2 units lower
// to line up with its field's text. The ids must match those in CDialFindCriteria::DoDataExchange.
const DialogTemplate& FindCriteriaTemplate() {
    static const DialogTemplate tpl{1274,
                                    "Find",
                                    240,
                                    130,
                                    {
                                        LText(-1, "Name:", 10, 12, 60, 8),
                                        EditText(5487, 75, 10, 155, 13, ES_AUTOHSCROLL),
                                        LText(-1, "Type:", 10, 29, 60, 8),
                                        ComboBoxCtrl(5159, 75, 27, 155, 80, CBS_DROPDOWNLIST),
                                        LText(-1, "Author:", 10, 46, 60, 8),
                                        EditText(5029, 75, 44, 155, 13, ES_AUTOHSCROLL),
                                        LText(-1, "Keyword:", 10, 63, 60, 8),
                                        EditText(5420, 75, 61, 155, 13, ES_AUTOHSCROLL),
                                        LText(-1, "Description:", 10, 80, 60, 8),
                                        EditText(5248, 75, 78, 155, 13, ES_AUTOHSCROLL),
                                        DefPushButton(IDOK, "OK", 120, 108, 50, 14),
                                        PushButton(IDCANCEL, "Cancel", 180, 108, 50, 14),
                                    }};
    return tpl;
}

}  // namespace

// Passing an empty handler brings back Qt's file dialog.
void SetOpenFileHandler(OpenFileHandler handler) { g_openFile = std::move(handler); }
// The function returns a filter in the pipe-separated form, which OnBrowse converts for Qt.
void SetFileLocationFilter(std::function<QString()> pipeFilter) { g_locationFilter = std::move(pipeFilter); }

CDialAbout::CDialAbout(QWidget* parent) : CVtDialog(AboutTemplate(), parent) {}

bool CDialAbout::OnInitDialog() {
    CVtDialog::OnInitDialog();
    // Comes after the base class's set-up, so that the window is centred once that is done.
    CenterWindowOnOwner(this, nullptr);
    return true;
}

CDialRadioChoice::CDialRadioChoice(QWidget* parent) : CVtDialog(RadioChoiceTemplate(), parent) {
    // Pairs of a control id and its help id, closed by a pair of zeros: 5591 leads to 1277. The
    // array is static so that it outlives the constructor.
    static const uint32_t help[] = {5591, 1277, 5594, 1278, 0, 0};
    SetHelpIds(help);
}

void CDialRadioChoice::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // Names only the first button of the group; m_nChoice is the position in it, 0 for 5591 and 1
    // for 5594.
    DDX_Radio(pDX, 5591, m_nChoice);
}

CDialSaveChanges::CDialSaveChanges(QWidget* parent) : CVtDialog(SaveChangesTemplate(), parent) {}

void CDialSaveChanges::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5513, m_strDocument);
}

// Ends the dialog with the clicked button's id, so DoModal tells Yes from No. Cancel takes the
// base class's path.
void CDialSaveChanges::OnCommand(int id, int code, QWidget* control) {
    if ((id == IDYES || id == IDNO) && code == BN_CLICKED) {
        EndDialog(id);
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

CDialFileNotFound::CDialFileNotFound(QWidget* parent) : CVtDialog(CursorNotFoundTemplate(), parent) {}
CDialFileNotFound::CDialFileNotFound(const DialogTemplate& tpl, QWidget* parent) : CVtDialog(tpl, parent) {}
// Reuses the whole behaviour of the cursor question and swaps only the template.
CDialFileNotFound2::CDialFileNotFound2(QWidget* parent) : CDialFileNotFound(LibraryNotFoundTemplate(), parent) {}

bool CDialFileNotFound::OnInitDialog() {
    CVtDialog::OnInitDialog();
    // Must follow the base class's set-up. The path is only shown and never read back, so
    // m_strPath has to be set before DoModal.
    SetCtrlText(5513, m_strPath);
    return true;
}

// Only No needs handling here, since its id is not one of the standard ones; Yes is IDOK and goes
// to the base class.
void CDialFileNotFound::OnCommand(int id, int code, QWidget* control) {
    if (id == 5148 && code == BN_CLICKED) {
        EndDialog(5148);
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

CDialOptionFlags::CDialOptionFlags(QWidget* parent) : CVtDialog(OptionFlagsTemplate(), parent) {}

void CDialOptionFlags::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // m_flags needs an entry for each of the 19 ids, in the order of kOptionFlagIds.
    for (int i = 0; i < 19; ++i) DDX_Check(pDX, kOptionFlagIds[i], m_flags[i]);
}

CLoadErrorDialog::CLoadErrorDialog(QWidget* parent) : CVtDialog(LoadErrorTemplate(), parent) {
    static const uint32_t help[] = {5513, 1018, 5044, 1019, 0, 0};
    SetHelpIds(help);
}

void CLoadErrorDialog::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // Works in both directions: it shows the failed path at the start and brings the edited one
    // back, which AskForFileLocation then reads.
    DDX_Text(pDX, 5513, m_strPath);
}

bool CLoadErrorDialog::OnInitDialog() {
    CVtDialog::OnInitDialog();
    QApplication::beep();
    return true;
}

// Browse is used up here and leaves the dialog open; Retry and Cancel reach the base class.
void CLoadErrorDialog::OnCommand(int id, int code, QWidget* control) {
    if (id == 5044 && code == BN_CLICKED) {
        OnBrowse();
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

// Lets the user pick a file and puts its path into the edit field. It does not close the dialog or
// touch m_strPath: the choice takes effect only with Retry, like a typed path.
void CLoadErrorDialog::OnBrowse() {
    // Read from the control, as text typed since the dialog opened is not yet in m_strPath.
    const QString start = GetDlgItemText(5513);
    const QString title = QString::fromStdString(orv::LoadString(55638));
    const QString filter = g_locationFilter ? ToQtFileFilter(g_locationFilter()) : QString();
    // The filter entry to preselect. Both kinds of file dialog receive it, but what it holds
    // afterwards is not used.
    QString selected = QtFilterEntry(filter, 3);
    const QString chosen = g_openFile ? g_openFile(this, title, start, filter, selected)
                                      : QFileDialog::getOpenFileName(this, title, start, filter, &selected);
    // An empty result means the user cancelled, so the text already in the field stays.
    if (chosen.isEmpty()) return;
    // The path is kept as chosen: names are case-sensitive here.
    SetDlgItemText(5513, chosen);
    // Moves the focus from Browse to the path and makes Retry the default button, so that Enter
    // retries with the chosen file.
    GotoDlgCtrl(GetDlgItem(5513));
    SetDefID(IDOK);
}

// Adds only its template; the behaviour comes from CFileQuestionDialog.
CDialRevert::CDialRevert(QWidget* parent) : CFileQuestionDialog(RevertTemplate(), parent) {}

CDialFindCriteria::CDialFindCriteria(QWidget* parent) : CVtDialog(FindCriteriaTemplate(), parent) {
    static const uint32_t help[] = {5159, 1074, 5487, 1075, 5029, 1076, 5420, 1077, 5248, 1078, 0, 0};
    SetHelpIds(help);
}

// Each length check must directly follow the exchange of its own field, because a failed check
// refers to the control exchanged last. Text fields are limited to 100 characters. The type
// travels as the index of the list entry, so reordering that list changes what m_nType means.
void CDialFindCriteria::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5029, m_strAuthor);
    DDV_MaxChars(pDX, m_strAuthor, 100);
    DDX_Text(pDX, 5248, m_strDescription);
    DDV_MaxChars(pDX, m_strDescription, 100);
    DDX_Text(pDX, 5420, m_strKeyword);
    DDV_MaxChars(pDX, m_strKeyword, 100);
    DDX_Text(pDX, 5487, m_strName);
    DDV_MaxChars(pDX, m_strName, 100);
    DDX_CBIndex(pDX, 5159, m_nType);
}

// Asks for a replacement for a file that failed to load. Returns 1 with the new path after Retry,
// or 0 with path untouched otherwise. The path is not checked here and may be unchanged or empty,
// so the caller has to try loading again and be ready for another failure.
int AskForFileLocation(QString& path) {
    CLoadErrorDialog dlg(QApplication::activeWindow());
    dlg.m_strPath = path;
    if (dlg.DoModal() != IDOK) return 0;
    path = dlg.m_strPath;
    return 1;
}
