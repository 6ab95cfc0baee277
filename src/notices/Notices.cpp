/*
 * Builds and runs the program's notices and warnings, from the file association check at startup
 * to the What's New page and the pointer settings. Each dialog's layout is a static template whose
 * control ids are repeated in DoDataExchange(), OnCommand() and the help tables, so a changed id
 * must change in all of them. The functions that show a notice mostly follow one path: look at a
 * flag in g_settings, run the dialog, and store the flag again from its "do not prompt" box. The
 * web page host and the program starter are replaceable hooks that must be set before the dialogs
 * that use them; when empty, Qt's own classes take over.
 */
#include "notices/Notices.h"

#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "desktop/AssociationStore.h"
#include "devices/PrintJob.h"
#include "settings/Language.h"
#include "notices/SplashWindow.h"
#include "ui/DrawUtil.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "ui/MessageBox.h"
#include "ui/VtPicture.h"
#include "ui/WinStyles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>

#include <filesystem>
#include <system_error>

using namespace orv::ui;

// The pictures live in this library's own resource file.
static void InitNoticePictures() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // the unnamed one below. The static constant makes the registration run once, however often
    // the function is called.
    static const bool done = [] {
        Q_INIT_RESOURCE(app_notices);
        return true;
    }();
    (void)done;
}

namespace {

// Kept inside a function so that it is constructed at first use; a caller that sets the host
// during static initialisation still finds a living object. It stays empty until SetWebPageHost()
// fills it.
WebPageHost& PageHost() {
    static WebPageHost host;
    return host;
}

DetachedStarter& Starter() {
    static DetachedStarter starter;
    return starter;
}

// An installed starter replaces QProcess completely: its answer is final, and a failure there does
// not fall back to startDetached().
bool StartDetachedProgram(const QString& program, const QStringList& arguments) {
    if (Starter()) return Starter()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

// The three cursor types of 1384, each a row of a box, a picture, a heading and a note.
struct TypeRowIds {
    // The box's id also identifies the row in TypeRowFrame(), so it must be unique among the rows.
    int box, picture, heading, note;
};
// In the order CUR, ANI, CUL, which FileAssociationsTemplate() relies on when it picks rows by
// index. The ids follow no common step (the pictures run 5696, 5698, 5697), so they have to be
// looked up here and cannot be computed.
constexpr TypeRowIds kTypeRows[] = {{5781, 5696, 5762, 33226}, {5780, 5698, 5764, 33228}, {5779, 5697, 5763, 33227}};

// Lays out one row from its top edge y. With y = 64 the picture covers 64 to 84, the box of height
// 10 sits at 69 and so in the middle of it, the heading starts at 65 and the note at 75. The box
// has no text, because the heading beside it is a control of its own.
void AddTypeRow(std::vector<ControlTemplate>& c, const TypeRowIds& ids, const char* image, const char* heading,
                const char* note, int y) {
    c.push_back(AutoCheckBox(ids.box, "", 14, y + 5, 10, 10));
    c.push_back(LText(ids.picture, image, 28, y, 20, 20));
    c.push_back(LText(ids.heading, heading, 54, y + 1, 236, 10));
    c.push_back(LText(ids.note, note, 54, y + 11, 236, 9));
}

// Filled by code instead of a plain list, so that the three rows share AddTypeRow(); the lambda
// runs once, at the first call. The Close button has its own id, 5148, and not IDCANCEL, so that
// OnCommand() can save the boxes when it is clicked.
const DialogTemplate& FileAssociationsTemplate() {
    static const DialogTemplate tpl = [] {
        DialogTemplate t{1384, "Warning: File Associations/t:File Associations/l:FILEASSOCIATIONS/d:1", 300, 236, {}};
        auto& c = t.controls;
        c.push_back(LText(-1,
                          "The file types below are not opened by Vantrel Orvanet any more: another program took "
                          "them over. Tick the types Orvanet should open, then click Associate Now.",
                          10, 34, 280, 26));
        AddTypeRow(c, kTypeRows[0], "IMAGE|doc_cur|1", "@Static Cursor Files (*.CUR)",
                   "Pictures of one pointer with their hot spot.", 64);
        AddTypeRow(c, kTypeRows[1], "IMAGE|doc_ani|1", "@Animated Cursor Files (*.ANI)",
                   "Pointers of several frames shown in turn.", 88);
        AddTypeRow(c, kTypeRows[2], "IMAGE|doc_cul|1", "@Cursor Library Files (*.CUL)",
                   "Collections of pointers made with Orvanet.", 112);
        c.push_back(AutoCheckBox(33028, "&Do not prompt in the future.", 14, 142, 270, 10));
        c.push_back(AutoCheckBox(5178, "Repair A&utomatically if association is incorrect.", 14, 154, 270, 10));
        c.push_back(LText(-1, "*More media files can be associated in the Preferences (F2), page File Associations.",
                          14, 170, 276, 9));
        c.push_back(DefPushButton(IDOK, "&Associate Now", 156, 210, 70, 15));
        c.push_back(PushButton(5148, " Close ", 232, 210, 58, 15));
        return t;
    }();
    return tpl;
}

// Pairs of a control id and a help number, ended by the pair 0, 0. Additions belong before that
// end mark.
constexpr uint32_t kFileAssociationsHelp[] = {5781, 1166, 5696, 1166, 5762, 1166, 33226, 1166, 5780, 1168,
                                              5698, 1168, 5764, 1168, 33228, 1168, 5779, 1167, 5707, 1167,
                                              5763, 1167, 33227, 1167, 33028, 1169, 5178, 1170, 0, 0};

// The controls 5519, 5172, 5754 and 5808 describe the web view and are the ones OnInitDialog()
// changes when a view is available.
const DialogTemplate& MissingComponentsTemplate() {
    static const DialogTemplate tpl{
        1387,
        "Warning: Missing Components/t:Missing Components/d:1",
        300,
        220,
        {
            LText(-1,
                  "Some components Vantrel Orvanet uses are missing or too old on this computer. They are free to "
                  "download:",
                  10, 34, 280, 18),
            LText(5519, "IMAGE|internetexplorer|0|2", 14, 58, 24, 24),
            LText(5172, "@Web view (Qt WebEngine)", 44, 58, 246, 10),
            LText(5754,
                  "Required to open Web files (HTML, ASP...) and Browse Internet in document windows.", 44, 69, 246,
                  18),
            LText(5808, "URL|Download|https://www.qt.io/download", 44, 88, 120, 10),
            LText(5517, "IMAGE|quicktime|0|2", 14, 106, 24, 24),
            LText(5170, "@Apple\u00AE QuickTime / QuickTime Alternative", 44, 106, 246, 10),
            LText(5752, "Required to read QuickTime PICT, QTIF, FlashPix images.", 44, 117, 246, 18),
            LText(5806, "URL|Download QuickTime|https://www.apple.com/quicktime/", 44, 136, 110, 10),
            LText(5807, "URL|QuickTime Alternative|https://www.vantrel.example/orvanet/quicktime/", 160, 136, 120,
                  10),
            AutoCheckBox(33028, "&Do not prompt in the future.", 14, 160, 270, 10),
            DefPushButton(IDOK, " OK", 230, 194, 60, 15),
        }};
    return tpl;
}

constexpr uint32_t kNoPromptHelp[] = {33028, 1175, 0, 0};

// The check box must keep the id 33028, because CDialNoPromptNotice reads the answer from that id.
const DialogTemplate& ProgramFileInfoTemplate() {
    static const DialogTemplate tpl{
        1388,
        "Information on Program Files/t:Information on Program Files/l:PROGRAMFILE/d:1",
        300,
        196,
        {
            LText(-1,
                  "This program file is an old 16-bit program, or its resources cannot be rewritten here: Orvanet "
                  "opens it with limited access.",
                  10, 34, 280, 18),
            LText(-1, "@You CAN:", 10, 58, 280, 10),
            LText(5060, "IMAGE|symbols|0|6|0|0", 16, 71, 8, 8),
            LText(-1,
                  "Visualize, modify, export, copy in clipboard and add to the librarian any cursor of this program "
                  "file.",
                  28, 70, 262, 18),
            LText(5061, "IMAGE|symbols|0|6|0|0", 16, 91, 8, 8),
            LText(-1, "Save your changes in the same file or export to ICL or DLL.", 28, 90, 262, 10),
            LText(-1, "@You CAN NOT:", 10, 106, 280, 10),
            LText(5062, "IMAGE|symbols|0|6|0|0", 16, 119, 8, 8),
            LText(-1, "Add or delete cursors", 28, 118, 262, 10),
            LText(5063, "IMAGE|symbols|0|6|0|0", 16, 131, 8, 8),
            LText(-1, "Add or delete image formats in cursors", 28, 130, 262, 10),
            AutoCheckBox(33028, "Do not prompt in the future.", 14, 152, 270, 10),
            DefPushButton(IDOK, "OK", 230, 172, 60, 15),
        }};
    return tpl;
}

// The buttons' meaning is easy to turn round: IDOK, the default button, opens in Restricted Mode,
// and IDCANCEL opens in Full Mode. OnCommand() and AskProgramFileExtraDataMode() both depend on
// this assignment. There is no "do not prompt" box, so the dialog derives straight from CVtDialog.
const DialogTemplate& ProgramFileExtraDataTemplate() {
    static const DialogTemplate tpl{
        1539,
        "Program File with Extra Data/t:Program File with Extra Data Embedded/l:PROGRAMFILE/d:1",
        300,
        192,
        {
            LText(-1,
                  "This program file carries extra data after its program code, as self-extracting archives and "
                  "installers do. Adding or removing cursors may damage that data.",
                  10, 34, 280, 26),
            LText(-1, "$In Restricted Mode, you can NOT:", 10, 64, 280, 10),
            LText(-1, "Add or delete cursors", 22, 77, 268, 10),
            LText(-1, "Add or delete image formats in cursors", 22, 88, 268, 10),
            LText(-1, "$You CAN:", 10, 104, 280, 10),
            LText(-1, "Open, modify or replace cursors as long as you don't add/remove formats", 22, 117, 268, 10),
            LText(-1, "*We recommend making a backup copy of the file before you change it.", 10, 136, 280, 10),
            DefPushButton(IDOK, "OK, open in Restricted Mode", 70, 166, 110, 15),
            PushButton(IDCANCEL, "Ignore, open in Full Mode", 186, 166, 104, 15),
        }};
    return tpl;
}

// The page itself is not in the template: OnInitDialog() creates it as a child widget and
// PlacePage() fits it above the row with the note and the two buttons.
const DialogTemplate& WhatsNewTemplate() {
    static const DialogTemplate tpl{
        1393,
        "What's New?",
        400,
        290,
        {
            LText(5929, "IMAGE|symbols|0|6|0|3", 8, 272, 8, 8),
            LText(-1,
                  "*This information window will not be displayed again in the future. It is recommended to print it.",
                  20, 271, 240, 10),
            PushButton(55467, "Print...", 270, 268, 58, 15),
            DefPushButton(IDCANCEL, " Close ", 334, 268, 58, 15),
        }};
    return tpl;
}

// The buttons 5958 and 5960 lead to OpenSettings(), the first for the pointer theme and the second
// for the mouse options.
const DialogTemplate& CustomizeCursorsTemplate() {
    static const DialogTemplate tpl{
        1514,
        "Customize Windows\u00AE Cursors",
        300,
        196,
        {
            LText(-1,
                  "This feature permits you to customize the Windows\u00AE mouse cursors and adjust related settings. "
                  "Vantrel Orvanet does not include such features but provides links below to access the Windows\u00AE "
                  "integrated functions in the control panel.",
                  10, 8, 280, 34),
            LText(-1, "$Pointers", 10, 48, 280, 10),
            LText(-1, "Choose the set of pointers the desktop shows, among them the ones you made with Orvanet.", 16,
                  60, 188, 18),
            PushButton(5958, "&Customize Pointers...", 210, 60, 80, 15),
            LText(-1, "$Pointer Options", 10, 84, 280, 10),
            LText(-1, "Adjust the speed, the trails and the other settings of the mouse pointer.", 16, 96, 188, 18),
            PushButton(5960, "&Pointer Options...", 210, 96, 80, 15),
            LText(5805, "HELP|Static vs Animated cursors|Static_vs_Animated_cursors.htm", 16, 124, 200, 10),
            LText(5806, "HELP|What is a Cursor?|What_is_a_Cursor.htm", 16, 136, 200, 10),
            LText(5807, "HELP|Customizing Windows Cursors|Customizing_Windows_Cursors.htm", 16, 148, 200, 10),
            DefPushButton(IDCANCEL, "&Close", 232, 174, 58, 15),
        }};
    return tpl;
}

// Shown through ShowImageNotice(), which needs the box 33028 to learn whether to show it again.
const DialogTemplate& ImportImageInfoTemplate() {
    static const DialogTemplate tpl{
        1372,
        "Information - Importing an Image...",
        280,
        102,
        {
            LText(5721, "IMAGE|info|1", 10, 10, 32, 32),
            LText(-1,
                  "The image has been opened in a document window behind this dialog. Select the area you want with "
                  "the selection tool, copy it, then paste it into the cursor (or create a new cursor from the "
                  "selection).",
                  50, 10, 220, 50),
            AutoCheckBox(33028, "Do not prompt in the future", 50, 62, 150, 10),
            DefPushButton(IDOK, " OK ", 212, 80, 58, 15),
        }};
    return tpl;
}

const DialogTemplate& NewFromImageInfoTemplate() {
    static const DialogTemplate tpl{
        1373,
        "Information - New Cursor from Image...",
        280,
        102,
        {
            LText(5721, "IMAGE|info|1", 10, 10, 32, 32),
            LText(-1,
                  "The image has been opened in a document window (converted to 32 bits per pixel when it has "
                  "transparency; its layers or frames are listed at the side). Select the area from which to create "
                  "the cursor.",
                  50, 10, 220, 50),
            AutoCheckBox(33028, "Do not prompt in the future", 50, 62, 150, 10),
            DefPushButton(IDOK, " OK ", 212, 80, 58, 15),
        }};
    return tpl;
}

// Has no "do not prompt" box and therefore no stored flag: it appears each time Show() is called.
const DialogTemplate& QuickTimeNoticeTemplate() {
    static const DialogTemplate tpl{
        1348,
        "Apple QuickTime for Windows Not Found!/d:2",
        280,
        120,
        {
            LText(5518, "IMAGE|quicktime|1|2", 10, 10, 32, 32),
            LText(5753,
                  "Unable to play the requested file. Apple QuickTime for Windows version 4.0 or more is required to "
                  "play QuickTime MOV movies, PICT, QTIF, FlashPix and Photoshop PSD images. Free to download and "
                  "install.",
                  50, 10, 220, 44),
            LText(5806, "URL|Click to download Apple\u00AE QuickTime|https://support.apple.com/downloads/quicktime", 50,
                  60, 220, 10),
            LText(5807, "URL|Click to download QuickTime Alternative|https://www.codecguide.com/download_qt.htm", 50,
                  74, 220, 10),
            DefPushButton(IDOK, "OK", 212, 98, 58, 15),
        }};
    return tpl;
}

// The radio buttons 5591 and 5594 form one group, which WS_GROUP on the check box ends.
// DDX_Radio() counts within that group, so a button added between them would shift the meaning of
// m_nOpenChoice.
const DialogTemplate& IconFileSupportTemplate() {
    static const DialogTemplate tpl{
        1215,
        "Support for Icon Files",
        300,
        186,
        {
            LText(-1, "}How do you want to open this icon file?", 10, 8, 280, 14),
            LText(-1,
                  "Windows icon files open as read-only images in Orvanet. Macintosh icons and icon libraries (ICL) "
                  "are not supported.",
                  10, 26, 280, 20),
            AutoRadioButton(5591, "Open in &Vantrel Sillaret (external application)", 20, 52, 260, 10, WS_GROUP),
            AutoRadioButton(5594, "O&pen as image in Orvanet", 20, 66, 260, 10),
            AutoCheckBox(33028, "&Do not prompt in the future", 20, 84, 200, 10, WS_GROUP),
            DefPushButton(IDOK, "OK", 178, 100, 54, 15),
            PushButton(IDCANCEL, "Cancel", 236, 100, 54, 15),
            // The heading and text fill the grey band; the picture and links sit under its line.
            Separator(9999, 0, 122, 300),
            LText(-1, "$Vantrel Sillaret", 10, 128, 280, 10),
            LText(-1, "The icon editor of the same maker edits icon files and icon libraries.", 10, 138, 280, 10),
            LText(5721, "IMAGE|sillaret|1", 10, 154, 32, 32),
            LText(5805, "URL|Vantrel Sillaret Home Page|https://www.vantrel.com/sillaret/index.html", 50, 160, 240, 10),
            LText(5808, "URL|Download Vantrel Sillaret|https://www.vantrel.com/sillaret/download.html", 50, 172, 240, 10),
        }};
    return tpl;
}

// Yes is IDOK and No is IDCANCEL, so the dialog's result is the answer to the question in its
// heading.
const DialogTemplate& IconLibrarySupportTemplate() {
    static const DialogTemplate tpl{
        1515,
        "Support for Icon Library Files",
        300,
        165,
        {
            LText(-1, "}Open the icon library in Sillaret?", 10, 8, 280, 14),
            LText(-1, "Icon libraries (ICL) are not supported by Orvanet; they need the icon editor Vantrel Sillaret.",
                  10, 26, 280, 20),
            AutoCheckBox(33028, "&Do not prompt in the future", 20, 58, 200, 10),
            DefPushButton(IDOK, "&Yes", 178, 78, 54, 15),
            PushButton(IDCANCEL, "&No", 236, 78, 54, 15),
            Separator(9999, 0, 100, 300),
            LText(-1, "$Vantrel Sillaret", 10, 106, 280, 10),
            LText(-1, "The icon editor of the same maker edits icon files and icon libraries.", 10, 116, 280, 10),
            LText(5721, "IMAGE|sillaret|1", 10, 132, 32, 32),
            LText(5805, "URL|Vantrel Sillaret Home Page|https://www.vantrel.com/sillaret/index.html", 50, 138, 240, 10),
            LText(5808, "URL|Download Vantrel Sillaret|https://www.vantrel.com/sillaret/download.html", 50, 150, 240, 10),
        }};
    return tpl;
}

// The desktops' pointer settings: the theme of the pointers, then the mouse settings.
const std::vector<PointerSettingsTool>& ThemeTools() {
    // Order matters: FindPointerSettingsCommand() takes the first program it finds, so the
    // preferred tool of a desktop comes before its alternatives, as systemsettings does before
    // kcmshell6 and kcmshell5. The first text is compared with the entries of XDG_CURRENT_DESKTOP.
    static const std::vector<PointerSettingsTool> tools = {
        {"KDE", "systemsettings", {"kcm_cursortheme"}},
        {"KDE", "kcmshell6", {"kcm_cursortheme"}},
        {"KDE", "kcmshell5", {"kcm_cursortheme"}},
        {"GNOME", "gnome-tweaks", {}},
        {"XFCE", "xfce4-mouse-settings", {}},
        {"X-Cinnamon", "cinnamon-settings", {"themes"}},
        {"MATE", "mate-appearance-properties", {}},
        {"LXQt", "lxqt-config-appearance", {}},
        {"LXDE", "lxappearance", {}},
    };
    return tools;
}

const std::vector<PointerSettingsTool>& MouseTools() {
    // Same rules as the theme table, but not the same desktops: LXDE has no entry here, so on LXDE
    // the search goes straight on to whichever listed tool is installed.
    static const std::vector<PointerSettingsTool> tools = {
        {"KDE", "systemsettings", {"kcm_mouse"}},
        {"KDE", "kcmshell6", {"kcm_mouse"}},
        {"KDE", "kcmshell5", {"kcm_mouse"}},
        {"GNOME", "gnome-control-center", {"mouse"}},
        {"XFCE", "xfce4-mouse-settings", {}},
        {"X-Cinnamon", "cinnamon-settings", {"mouse"}},
        {"MATE", "mate-mouse-properties", {}},
        {"LXQt", "lxqt-config-input", {}},
    };
    return tools;
}

// Works for a dialog class that has a constructor taking the parent and an m_bDontPrompt member.
// The setting is 1 to show and 0 to stay quiet, the reverse of the box, so a ticked box stores 0.
// Once it is 0 the function returns at the top and never sets it back to 1; that has to happen
// elsewhere.
template <typename Dialog>
void ShowImageNotice(QWidget* parent, int& setting) {
    if (!setting) return;
    Dialog dlg(parent);
    dlg.m_bDontPrompt = 0;
    dlg.DoModal();
    setting = dlg.m_bDontPrompt ? 0 : 1;
}

}  // namespace

void SetWebPageHost(WebPageHost host) { PageHost() = std::move(host); }
// Despite its name this asks whether a host able to create a web view was installed, so the answer
// can change with SetWebPageHost().
bool IsInternetExplorer4OrLater() { return static_cast<bool>(PageHost().create); }
// Passing an empty starter brings back the start through QProcess.
void SetDetachedStarter(DetachedStarter starter) { Starter() = std::move(starter); }

// Shared by the notices with a "do not prompt" box; a class derived from this one needs the
// control 33028 in its template.
void CDialNoPromptNotice::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Check(pDX, 33028, m_bDontPrompt);
}

// ---------------------------------------------------------------------------------------------
// 1384

CDialFileAssociations::CDialFileAssociations(QWidget* parent) : CVtDialog(FileAssociationsTemplate(), parent) {
    InitNoticePictures();
    SetHelpIds(kFileAssociationsHelp);
    // The focus frame is painted on the dialog's background, outside the box that has the focus,
    // so a box repainting itself would not move it. Both the row that loses the focus and the row
    // that gains it are refreshed. With the dialog as context object, Qt ends the connection when
    // the dialog is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
        for (const TypeRowIds& row : kTypeRows) {
            QWidget* box = GetDlgItem(row.box);
            if (box && (box == before || box == now)) update(TypeRowFrame(row.box));
        }
    });
}

// Unites the rectangles of the row's controls and adds 3 pixels on each side: a union at (20, 100)
// of 400 by 40 becomes (17, 97) of 406 by 46. Missing controls are left out, and an unknown id
// gives a null rectangle that is not widened, so nothing is drawn for it. Painting and refreshing
// both use this result, which keeps old frames from remaining on screen.
QRect CDialFileAssociations::TypeRowFrame(int box) const {
    QRect frame;
    for (const TypeRowIds& row : kTypeRows) {
        if (row.box != box) continue;
        for (const int id : {row.box, row.picture, row.heading, row.note})
            if (const QWidget* w = GetDlgItem(id)) frame |= w->geometry();
    }
    return frame.isNull() ? frame : frame.adjusted(-3, -3, 3, 3);
}

void CDialFileAssociations::OnEraseBkgnd(QPainter& p) {
    // The background comes first, because it would otherwise cover the focus frame.
    CVtDialog::OnEraseBkgnd(p);
    // The boxes have no text of their own to frame: the focus shows around the box's whole row.
    for (const TypeRowIds& row : kTypeRows) {
        const QWidget* box = GetDlgItem(row.box);
        if (box && box->hasFocus()) DrawFocusRect(p, TypeRowFrame(row.box));
    }
}

// Moves the boxes to the fields or back, depending on pDX. The ids 5781, 5780 and 5779 must match
// the rows for CUR, ANI and CUL in kTypeRows.
void CDialFileAssociations::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Check(pDX, 33028, m_bDontPrompt);
    DDX_Check(pDX, 5178, m_bRepairAutomatically);
    DDX_Check(pDX, 5781, m_bAssociateCur);
    DDX_Check(pDX, 5780, m_bAssociateAni);
    DDX_Check(pDX, 5779, m_bAssociateCul);
}

void CDialFileAssociations::OnCommand(int id, int code, QWidget* control) {
    // Close keeps the boxes, as OK does, without associating.
    if (id == 5148 && code == BN_CLICKED) {
        // UpdateData(true) copies the boxes into the fields before the dialog ends; if it fails,
        // the dialog stays open. The result 5148 differs from IDOK, which tells
        // CheckFileAssociationsAtStartup() to save the choices but repair nothing.
        if (UpdateData(true)) EndDialog(5148);
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

// Compares the stored associations with the types the user wants and returns quietly when they
// match. Otherwise TypesAutoCorrect decides: when it is on, the repair runs without a question;
// when it is off, the dialog asks first, unless ShowWarnTypes has silenced it, and then nothing is
// changed.
void CheckFileAssociationsAtStartup(QWidget* parent) {
    CAppSettings& s = g_settings;
    // Has to come before the check, which reads g_arrMediaTypes.
    WaitForProgramMediaTypes();
    if (CheckCursorAssociations(g_arrMediaTypes, s.TypesTypeCUR, s.TypesTypeANI, s.TypesTypeCUL)) return;
    const CAssociationStore store = CAssociationStore::FromEnvironment(QCoreApplication::applicationFilePath());
    if (!s.TypesAutoCorrect) {
        if (!s.ShowWarnTypes) return;
        CDialFileAssociations dlg(parent);
        // The dialog opens with the stored choices, except for "do not prompt", which starts
        // unticked.
        dlg.m_bDontPrompt = 0;
        dlg.m_bRepairAutomatically = s.TypesAutoCorrect;
        dlg.m_bAssociateCur = s.TypesTypeCUR;
        dlg.m_bAssociateAni = s.TypesTypeANI;
        dlg.m_bAssociateCul = s.TypesTypeCUL;
        CloseSplashWindow();
        const int result = dlg.DoModal();
        // Saved before the result is looked at, so Close keeps the choices too. A user who ticks
        // the automatic repair and then clicks Close gets no repair now, but the next start that
        // finds a mismatch repairs it without asking.
        s.ShowWarnTypes = dlg.m_bDontPrompt ? 0 : 1;
        s.TypesAutoCorrect = dlg.m_bRepairAutomatically;
        s.TypesTypeCUR = dlg.m_bAssociateCur;
        s.TypesTypeANI = dlg.m_bAssociateAni;
        s.TypesTypeCUL = dlg.m_bAssociateCul;
        if (result != IDOK) return;
    }
    // Uses the three type settings as the dialog has just left them, not as they were when the
    // check above failed.
    const std::vector<AssociationFailure> failures =
        RepairCursorAssociations(g_arrMediaTypes, store, s.TypesTypeCUR, s.TypesTypeANI, s.TypesTypeCUL);
    if (failures.empty()) return;
    orv::ClearFileError();  // each cause is in the text
    TellWhenStarted(AssociationFailureText(failures), MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------------------------------------
// 1387

CDialMissingComponents::CDialMissingComponents(QWidget* parent) : CDialNoPromptNotice(MissingComponentsTemplate(), parent) {
    SetHelpIds(kNoPromptHelp);
}

bool CDialMissingComponents::OnInitDialog() {
    CVtDialog::OnInitDialog();
    // What is there is shown disabled, its picture on its second frame.
    if (IsInternetExplorer4OrLater()) {
        for (const int id : {5172, 5754, 5808}) EnableCtrlById(id, false);
        // Frames count from 0, so 1 is the second. The cast leaves the picture alone if the
        // control is of another class.
        if (auto* picture = dynamic_cast<CVtPicture*>(GetCtrlObject(5519))) picture->SetFrame(1);
    }
    return true;
}

void ShowMissingComponentsWarning(QWidget* parent) {
    // QuickTime never exists here: the web view alone decides.
    if (!g_settings.ShowWarnComponents || IsInternetExplorer4OrLater()) return;
    CloseSplashWindow();
    CDialMissingComponents dlg(parent);
    dlg.DoModal();
    // Stored after the dialog closes, whichever way it was closed; a ticked box becomes 0, and the
    // first line of this function then returns on later calls.
    g_settings.ShowWarnComponents = dlg.m_bDontPrompt ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// 1388, 1539

CDialProgramFileInfo::CDialProgramFileInfo(QWidget* parent) : CDialNoPromptNotice(ProgramFileInfoTemplate(), parent) {
    SetHelpIds(kNoPromptHelp);
}

CDialProgramFileExtraData::CDialProgramFileExtraData(QWidget* parent)
    : CVtDialog(ProgramFileExtraDataTemplate(), parent) {}

// A null control is how Escape and the close box are told apart from a click on the button
// "Ignore, open in Full Mode", since all of them arrive as IDCANCEL. Without the test, dismissing
// the dialog would select Full Mode.
void CDialProgramFileExtraData::OnCommand(int id, int code, QWidget* control) {
    // Escape and the close box arrive without a button: they keep the safe, restricted mode.
    if (id == IDCANCEL && code == BN_CLICKED) return EndDialog(control ? IDCANCEL : IDOK);
    CVtDialog::OnCommand(id, code, control);
}

void ShowProgramFileInfo(QWidget* parent) {
    if (!g_settings.ShowWarnExeType) return;
    CloseSplashWindow();
    CDialProgramFileInfo dlg(parent);
    dlg.DoModal();
    g_settings.ShowWarnExeType = dlg.m_bDontPrompt ? 0 : 1;
}

// Returns 1 for Restricted Mode and 0 for Full Mode. Any result other than IDCANCEL counts as
// restricted, so an unexpected end of the dialog gives the mode that allows less.
int AskProgramFileExtraDataMode(QWidget* parent) {
    CloseSplashWindow();
    CDialProgramFileExtraData dlg(parent);
    return dlg.DoModal() == IDCANCEL ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// 1393

CDialWhatsNew::CDialWhatsNew(QString dataFolder, QWidget* parent)
    : CVtDialog(WhatsNewTemplate(), parent), m_strDataFolder(std::move(dataFolder)) {
    // The slash lets the file names be appended directly. An empty folder is left empty, because
    // adding a slash would point to the root.
    if (!m_strDataFolder.isEmpty() && !m_strDataFolder.endsWith(u'/')) m_strDataFolder += u'/';
    const QString french = m_strDataFolder + QStringLiteral("vtwn-fr.htm");
    const QString page = m_strDataFolder + QStringLiteral("vtwn.htm");
    // The French page is taken only for language 2 and only if it exists; otherwise the general
    // page is used. If neither file is there, m_strPage stays empty and OnInitDialog() loads
    // nothing.
    if (g_nCurrentLanguage == 2 && QFileInfo(french).isFile())
        m_strPage = french;
    else if (QFileInfo(page).isFile())
        m_strPage = page;
}

bool CDialWhatsNew::OnInitDialog() {
    CVtDialog::OnInitDialog();
    // The host may also return null, and then the text browser below is used as if no host were
    // installed. m_bHosted records which kind of page it became, and later steps test it before
    // using the host's other callbacks.
    if (PageHost().create) m_pPage = PageHost().create(this);
    m_bHosted = m_pPage != nullptr;
    if (!m_pPage) {
        auto* text = new QTextBrowser(this);
        text->setOpenLinks(false);  // a page shown once: its links stay put
        m_pPage = text;
    }
    m_pPage->setObjectName(QStringLiteral("WhatsNewPage"));
    PlacePage();
    m_pPage->show();
    // Only a hosted view that can be watched starts as not shown. The text browser, or a host
    // without a watch callback, can report nothing and counts as shown at once; otherwise the page
    // would be kept and offered again at each start.
    m_bShown = !m_bHosted || !PageHost().watch;
    // Stands as the cause when the dialog is closed before the view reports anything.
    m_strNotShown = QStringLiteral("the page did not finish loading");
    if (m_bHosted && PageHost().watch) {
        // The report may come after the dialog is gone; the QPointer is then null and the callback
        // does nothing.
        QPointer<CDialWhatsNew> self(this);
        PageHost().watch(m_pPage, [self](bool shown, const QString& cause) {
            // Once on screen it was seen, whatever the view does after.
            if (!self || self->m_bShown) return;
            self->m_bShown = shown;
            if (!shown && !cause.isEmpty()) self->m_strNotShown = cause;
        });
    }
    // Loading starts after the watch is installed, so that an early result is not missed.
    if (!m_strPage.isEmpty()) {
        if (m_bHosted && PageHost().navigate)
            PageHost().navigate(m_pPage, m_strPage);
        else if (auto* text = qobject_cast<QTextBrowser*>(m_pPage))
            text->setSource(QUrl::fromLocalFile(m_strPage));
    }
    return true;
}

void CDialWhatsNew::PlacePage() {
    // A resize can arrive before OnInitDialog() has created the page.
    if (!m_pPage) return;
    // Leaves a margin of 5 pixels and a strip below for the buttons, which is taller when the
    // logical resolution is higher. A dialog of 600 by 450 gives a page of 590 by 403 at 96 dpi
    // (450 - 10 - 37) and of 590 by 393 at 120 dpi. The lower limit of 0 keeps a very small dialog
    // from producing a negative size.
    const int bottom = logicalDpiX() >= 100 ? 47 : 37;
    m_pPage->setGeometry(5, 5, std::max(0, width() - 10), std::max(0, height() - 10 - bottom));
}

void CDialWhatsNew::resizeEvent(QResizeEvent* event) {
    CVtDialog::resizeEvent(event);
    PlacePage();
}

void CDialWhatsNew::OnCommand(int id, int code, QWidget* control) {
    if (id == 55467 && code == BN_CLICKED) {
        if (!m_pPage) return;
        // A host that can print does the whole job itself; the printer dialog below serves only
        // the text browser.
        if (m_bHosted && PageHost().print) return PageHost().print(m_pPage);
        if (auto* text = qobject_cast<QTextBrowser*>(m_pPage)) {
            QPrinter printer;
            QPrintDialog dialog(&printer, this);
            CheckPrintDialogFile(dialog);
            if (dialog.exec() == QDialog::Accepted) text->print(&printer);
        }
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

// Returns false only when there is no vtwn.htm, and true once the dialog has been run, even if the
// page failed to appear or could not be deleted. The general page decides alone: a French page
// without it is not enough.
bool ShowWhatsNewAtStartup(const QString& dataFolder, QWidget* parent) {
    const QDir folder(dataFolder);
    if (!QFileInfo(folder.filePath(QStringLiteral("vtwn.htm"))).isFile()) return false;
    {
        // The inner block ends the dialog and its page widget before the files are deleted, so the
        // view no longer exists when its page goes.
        CDialWhatsNew dlg(dataFolder, parent);
        dlg.DoModal();
        if (!dlg.PageShown()) {
            // Never seen: kept for a start that can show it.
            const QString text = QStringLiteral("The What's New page %1 could not be shown: %2. It is kept, to be "
                                                "shown at the next start.")
                                     .arg(dlg.PagePath(), dlg.NotShownCause());
            qWarning("Orvanet: %s", qPrintable(text));
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            return true;
        }
    }
    // Shown once: every page of the set goes, links included, never what they point to.
    QStringList kept;
    // The pattern covers the language variants as well, such as vtwn-fr.htm. System and Hidden
    // widen the list beyond ordinary files; on Unix, System also brings in links whose target is
    // missing.
    for (const QFileInfo& info : folder.entryInfoList({QStringLiteral("vtwn*.htm")}, QDir::Files | QDir::System | QDir::Hidden)) {
        std::error_code error;
        // remove() returns false without an error when the file is already gone, and that is no
        // failure. Only a real error puts the file and its cause in the list.
        if (!std::filesystem::remove(orv::QStringToPath(info.filePath()), error) && error)
            kept << QStringLiteral("%1 (%2)").arg(info.filePath(), QString::fromLocal8Bit(error.message()));
    }
    if (!kept.isEmpty()) {
        // It comes back at each start until it can go: said, so that the user can remove it.
        const QString text = QStringLiteral("The What's New page could not be removed: %1. It will be shown again at "
                                            "the next start.")
                                 .arg(kept.join(QStringLiteral(", ")));
        qWarning("Orvanet: %s", qPrintable(text));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// 1514, 1372, 1373

QStringList FindPointerSettingsCommand(bool pointerOptions) {
    // The result is the program's full path followed by its arguments, or an empty list when no
    // listed tool is installed.
    const std::vector<PointerSettingsTool>& tools = pointerOptions ? MouseTools() : ThemeTools();
    // The variable may name several desktops separated by colons: "ubuntu:GNOME" gives "ubuntu"
    // and "GNOME", and the second matches the GNOME entries. If it is unset the list is empty, and
    // only the second pass can find a tool.
    const QStringList desktops =
        QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts);
    // The first pass accepts only tools of the running desktop, the second accepts any installed
    // one. Without this order, a KDE tool left on a GNOME system would win just because it stands
    // higher in the table.
    for (const bool ownDesktop : {true, false}) {
        for (const PointerSettingsTool& tool : tools) {
            if (ownDesktop && !desktops.contains(QString::fromLatin1(tool.desktop), Qt::CaseInsensitive)) continue;
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool.program));
            if (!path.isEmpty()) return QStringList{path} + tool.arguments;
        }
    }
    return {};
}

CDialCustomizeWindowsCursors::CDialCustomizeWindowsCursors(QWidget* parent)
    : CVtDialog(CustomizeCursorsTemplate(), parent) {}

void CDialCustomizeWindowsCursors::OpenSettings(bool pointerOptions) {
    QStringList command = FindPointerSettingsCommand(pointerOptions);
    if (command.isEmpty()) {
        AppMessageBoxId(59264, MB_ICONEXCLAMATION);
        return;
    }
    // Takes the program off the front, so that only its arguments remain in the list.
    const QString program = command.takeFirst();
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const bool started = StartDetachedProgram(program, command);
    // Restored before the message box can open, otherwise the busy cursor would stay on while the
    // user reads it.
    QGuiApplication::restoreOverrideCursor();
    if (!started) AppMessageBoxId(59265, MB_ICONEXCLAMATION);
}

void CDialCustomizeWindowsCursors::OnCommand(int id, int code, QWidget* control) {
    // Both buttons share one path; the comparison with 5960 chooses the mouse options over the
    // pointer theme.
    if (code == BN_CLICKED && (id == 5958 || id == 5960)) return OpenSettings(id == 5960);
    CVtDialog::OnCommand(id, code, control);
}

CDialImportImageInfo::CDialImportImageInfo(QWidget* parent) : CDialNoPromptNotice(ImportImageInfoTemplate(), parent) {}

CDialNewFromImageInfo::CDialNewFromImageInfo(QWidget* parent) : CDialNoPromptNotice(NewFromImageInfoTemplate(), parent) {}

CDialQuickTimeNotice::CDialQuickTimeNotice(QWidget* parent) : CVtDialog(QuickTimeNoticeTemplate(), parent) {}

// Creates, shows and destroys the notice in one call, and returns after the user has closed it.
void CDialQuickTimeNotice::Show(QWidget* parent) {
    QApplication::beep();
    CDialQuickTimeNotice notice(parent);
    notice.DoModal();
}

CDialIconFileSupport::CDialIconFileSupport(QWidget* parent) : CVtDialog(IconFileSupportTemplate(), parent) {}

void CDialIconFileSupport::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // m_nOpenChoice is the position in the radio group: 0 for 5591, Vantrel Sillaret, and 1 for
    // 5594, open as image.
    DDX_Radio(pDX, 5591, m_nOpenChoice);
    DDX_Check(pDX, 33028, m_bDontPrompt);
}

bool CDialIconFileSupport::OnInitDialog() {
    CVtDialog::OnInitDialog();
    // Puts the focus on the button that matches the stored choice; any value other than 0 leads to
    // 5594. By the MFC convention, returning false says that the focus has already been set and
    // must not be moved to the first control.
    GotoDlgCtrl(GetDlgItem(m_nOpenChoice != 0 ? 5594 : 5591));
    return false;
}

CDialIconLibrarySupport::CDialIconLibrarySupport(QWidget* parent)
    : CDialNoPromptNotice(IconLibrarySupportTemplate(), parent) {}

void OnCustomizeWindowsCursors(QWidget* parent) {
    CDialCustomizeWindowsCursors dlg(parent);
    dlg.DoModal();
}

// The setting is passed by reference, so ShowImageNotice() writes the new choice straight into
// g_settings. Each notice has its own flag, and silencing one leaves the other active.
void ShowImportImageInfo(QWidget* parent) { ShowImageNotice<CDialImportImageInfo>(parent, g_settings.ShowImportImageInfo); }
void ShowNewFromImageInfo(QWidget* parent) {
    ShowImageNotice<CDialNewFromImageInfo>(parent, g_settings.ShowNewFromImageInfo);
}
