/*
 * Offers the installed programs in a dialog and hands back the path and command line of the one
 * picked. EnumDesktopPrograms turns desktop entry files into CProgramEntry objects and drops those
 * marked not usable; the dialog lists the rest and keeps a plain pointer to each in its list
 * items, so the entries must outlive the dialog. A selected line or a file from the installed
 * prompt fills m_strChosenPath and m_strChosenCommand. The last chosen row is static and carries
 * over to the next dialog.
 */
#include "desktop/ProgramChooser.h"

#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "desktop/DesktopEntry.h"
#include "desktop/FileKindImages.h"
#include "platform/QtConvert.h"
#include "ui/FileFilter.h"
#include "ui/WinStyles.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QStandardPaths>

#include <algorithm>
#include <set>
#include <utility>

using namespace orv::ui;

namespace {

// The ids 5023, 5506 and 5696 are used again in the handlers and the help table below, so a change
// here must be made there too. The list ends at 36 + 112 = 148, just above the button at 152.
const DialogTemplate& ChangeViewerTemplate() {
    static const DialogTemplate tpl{
        1245,
        "Change Viewer.../d:1",
        260,
        200,
        {
            LText(5696,
                  "Click the program you want to use to Open/View the selected media file types. If the program you "
                  "want is not in the list, click Other Program:",
                  7, 7, 246, 26),
            ListBoxCtrl(5023, 7, 36, 246, 112, WS_VSCROLL),
            // Above the footer band, whose left end holds the maker's logo.
            PushButton(5506, "Other Program...", 7, 152, 80, 15),
            DefPushButton(IDOK, "OK", 143, 176, 52, 15),
            PushButton(IDCANCEL, "Cancel", 201, 176, 52, 15),
        }};
    return tpl;
}

// Pairs of control id and help id, closed by a pair of zeros.
constexpr uint32_t kChangeViewerHelp[] = {5023, 1227, 5506, 1228, 0, 0};

bool IsChooserFileCode(const QString& a) {
    return a == QLatin1String("%f") || a == QLatin1String("%F") || a == QLatin1String("%u") ||
           a == QLatin1String("%U");
}

// Held in a function so that the shell may install it while the program's statics start.
ProgramFilePrompt& ProgramFilePromptHook() {
    static ProgramFilePrompt prompt;
    return prompt;
}

// An icon that draws something at the list's size: an Icon= naming a file that is no picture
// (some entries name the program itself) makes an icon that is not null but draws nothing.
bool DrawsAtListSize(const QIcon& icon) { return !icon.isNull() && !icon.pixmap(QSize(16, 16)).isNull(); }

// The entry's own icon, else the desktop's generic program icon, else the program's own image
// of a program file: every line of the list shows one.
QIcon EntryIcon(const QString& value) {
    if (!value.isEmpty()) {
        // An Icon value is either the absolute path of a picture or a name to look up in the icon
        // theme.
        const QIcon own = QDir::isAbsolutePath(value) ? QIcon(value) : QIcon::fromTheme(value);
        if (DrawsAtListSize(own)) return own;
    }
    const QIcon generic = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (DrawsAtListSize(generic)) return generic;
    return FileKindImage(GetProgramFileKind(QStringLiteral(".exe"), nullptr));
}

}  // namespace

// With an empty function installed, the Other Program button does nothing.
void SetProgramFilePrompt(ProgramFilePrompt prompt) { ProgramFilePromptHook() = std::move(prompt); }

// Each early return sets m_bNotUsable and leaves the remaining fields unfilled, so the flag must
// be checked before an entry is used.
CProgramEntry::CProgramEntry(const QString& desktopFile) : m_strDesktopFile(desktopFile) {
    CDesktopEntry entry;
    if (!CDesktopEntry::Load(orv::QStringToPath(desktopFile), entry) || entry.Main("Type") != "Application" ||
        entry.GetBool("Desktop Entry", "Hidden") || entry.GetBool("Desktop Entry", "NoDisplay")) {
        m_bNotUsable = true;
        return;
    }
    std::vector<std::string> argv;
    if (!SplitExecArguments(entry.Main("Exec"), argv)) {
        m_bNotUsable = true;
        return;
    }
    const QString program = QString::fromStdString(argv.front());
    // A program given with a slash is taken as it stands; a bare name is searched for on the PATH,
    // and the result is empty when it is not found.
    m_strPath = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(m_strPath);
    if (m_strPath.isEmpty() || !info.isFile() || !info.isExecutable()) {
        m_bNotUsable = true;
        return;
    }
    // Starts at 1 because argv[0] is the program itself. Field codes stay in the list for
    // CommandText to replace.
    for (size_t i = 1; i < argv.size(); ++i) m_arrArguments << QString::fromStdString(argv[i]);
    m_strProductName = QString::fromStdString(entry.Main("Name"));
    m_strInternalName = info.fileName();
    if (m_strProductName.isEmpty() && m_strInternalName.isEmpty()) m_bNotUsable = true;
    m_icon = EntryIcon(QString::fromStdString(entry.Main("Icon")));
}

QString CProgramEntry::DisplayText() const {
    if (!m_strProductName.isEmpty() && !m_strInternalName.isEmpty())
        return QStringLiteral("%1 (%2)").arg(m_strProductName, m_strInternalName);
    return m_strProductName.isEmpty() ? m_strInternalName : m_strProductName;
}

// Rebuilds the Exec line in the form with "%1" for the file. The first file code becomes %1 and
// further ones are dropped, as are the icon, name and entry path codes. For /usr/bin/view with the
// arguments -n %F %i the result is "/usr/bin/view" -n %1.
QString CProgramEntry::CommandText() const {
    QStringList parts{QLatin1Char('"') + m_strPath + QLatin1Char('"')};
    bool named = false;
    for (const QString& a : m_arrArguments) {
        if (IsChooserFileCode(a)) {
            if (!named) parts << QStringLiteral("%1");
            named = true;
        } else if (a == QLatin1String("%i") || a == QLatin1String("%c") || a == QLatin1String("%k")) {
            continue;
        } else {
            // An argument with a space or a quote is wrapped in quotes, its inner quotes escaped
            // by a backslash.
            parts << (a.contains(u' ') || a.contains(u'"') ? QLatin1Char('"') + QString(a).replace(u'"', QLatin1String("\\\"")) + QLatin1Char('"') : a);
        }
    }
    // A program whose entry names no place for the file gets it as the last argument.
    if (!named) parts << QStringLiteral("%1");
    return parts.join(u' ');
}

// The same form CommandText gives for an entry without arguments.
QString ProgramCommandText(const QString& path) { return QLatin1Char('"') + path + QStringLiteral("\" %1"); }

std::vector<std::unique_ptr<CProgramEntry>> EnumDesktopPrograms(const QStringList& applicationFolders) {
    std::vector<std::unique_ptr<CProgramEntry>> out;
    std::set<QString> seen;
    for (const QString& folder : applicationFolders) {
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString& name : files) {
            // The name is noted before the entry is judged, so a file in an earlier folder hides
            // one of the same name in a later folder even when it is not usable itself. A user's
            // entry with Hidden set thus removes the system's program from the list.
            if (!seen.insert(name).second) continue;
            auto entry = std::make_unique<CProgramEntry>(QDir(folder).filePath(name));
            if (!entry->m_bNotUsable) out.push_back(std::move(entry));
        }
    }
    // Compares UTF-8 bytes, so capitals come before small letters: "Zeta" stands before "alpha".
    // Equal names keep the order of the folders.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a->m_strProductName.toUtf8() < b->m_strProductName.toUtf8();
    });
    return out;
}

std::vector<std::unique_ptr<CProgramEntry>> EnumDesktopPrograms() {
    // Qt lists these locations by falling priority, the user's own folder first, which is the
    // order the duplicate rule above relies on.
    return EnumDesktopPrograms(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation));
}

// ---------------------------------------------------------------------------------------------

int CDialChangeViewer::s_nLastChosenLine = 0;

CDialChangeViewer::CDialChangeViewer(QWidget* parent) : CVtDialog(ChangeViewerTemplate(), parent) {
    SetHelpIds(kChangeViewerHelp);
}

bool CDialChangeViewer::OnInitDialog() {
    CVtDialog::OnInitDialog();
    // m_nEditorMode must be set before the dialog starts; it changes only the title and the prompt
    // text.
    if (m_nEditorMode) {
        setWindowTitle(AppText(55158));
        SetCtrlText(5696, AppText(55909));
    }
    return true;
}

void CDialChangeViewer::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(5023));
    // Fills the list once, on the first loading pass. A later pass would add every line again, and
    // a saving pass has nothing to do, since TakeSelectedLine reads the selection.
    if (pDX->m_bSaveAndValidate || !list || m_bFilled) return;
    m_bFilled = true;
    list->setIconSize(QSize(16, 16));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    if (m_pPrograms)
        for (const auto& entry : *m_pPrograms)
            if (entry) {
                auto* item = new QListWidgetItem(entry->m_icon, entry->DisplayText(), list);
                item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(entry.get())));
            }
    // The row is remembered by position, not by program; when the list is now too short for it, no
    // row is set here.
    if (s_nLastChosenLine >= 0 && s_nLastChosenLine < list->count()) list->setCurrentRow(s_nLastChosenLine);
}

// Clears both results first, so with no line selected they end up empty rather than keeping an
// earlier choice.
void CDialChangeViewer::TakeSelectedLine() {
    m_strChosenPath.clear();
    m_strChosenCommand.clear();
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(5023));
    if (!list) return;
    // Any selected line counts, also the only one of the list.
    const int row = list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
    if (row < 0) return;
    const auto* entry = static_cast<const CProgramEntry*>(list->item(row)->data(Qt::UserRole).value<void*>());
    if (!entry) return;
    m_strChosenPath = entry->m_strPath;
    m_strChosenCommand = entry->CommandText();
    s_nLastChosenLine = row;
}

// The selection must be read before the base class handles OK. No selected line is not refused
// here, so callers can meet an empty path.
void CDialChangeViewer::OnOK() {
    TakeSelectedLine();
    CVtDialog::OnOK();
}

void CDialChangeViewer::OnOtherProgram() {
    QString start = m_strChosenPath.isEmpty() ? g_settings.LibrarianLocation : m_strChosenPath;
    const QFileInfo info(start);
    // The prompt opens in a folder: a start path that is a folder is used itself, otherwise the
    // folder holding it.
    const QString folder = info.isDir() ? start : info.path();
    const ProgramFilePrompt& prompt = ProgramFilePromptHook();
    const QStringList files = prompt ? prompt(AppText(55635), folder, ToQtFileFilter(AppText(55246))) : QStringList();
    // A cancelled prompt leaves the earlier choice as it was and the dialog open.
    if (files.isEmpty() || files.front().isEmpty()) return;
    // The path keeps its case: names differ by case here.
    m_strChosenPath = files.front();
    m_strChosenCommand = ProgramCommandText(m_strChosenPath);
    EndDialog(IDOK);
}

// A double click takes the line and closes at once, without passing through OnOK.
void CDialChangeViewer::OnCommand(int id, int code, QWidget* control) {
    if (id == 5023 && code == LBN_DBLCLK) {
        TakeSelectedLine();
        return EndDialog(IDOK);
    }
    if (id == 5506 && code == BN_CLICKED) return OnOtherProgram();
    CVtDialog::OnCommand(id, code, control);
}
