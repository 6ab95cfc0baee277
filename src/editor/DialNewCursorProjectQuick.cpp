/*
 * Lets the user start a static or an animated cursor project by clicking one of two command links.
 * A click stores the type and closes the dialog with IDOK. The button for the default type opens a
 * second dialog on top, saves its answer in the settings and moves the default mark here, while
 * this chooser stays open.
 */
#include "editor/DialNewCursorProjectQuick.h"

#include "settings/AppSettings.h"
#include "editor/CommandLinks.h"
#include "editor/DialDefaultProjectType.h"
#include "editor/EditorStrings.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
const DialogTemplate& QuickChooserTemplate() {
    static const DialogTemplate tpl{
        1504,
        "Create a New Cursor Project.../t:New Cursor Project.../l:NEWCUR",
        300,
        190,
        {
            AutoCheckBox(33028, "Do &not prompt in the future.", 12, 148, 200, 10, WS_GROUP),
            PushButton(5938, "Set &Default Project Type...", 10, 168, 110, 15),
            PushButton(IDCANCEL, "Cancel", 226, 168, 64, 15),
        }};
    return tpl;
}
}  // namespace

CDialNewCursorProjectQuick::CDialNewCursorProjectQuick(QWidget* parent) : CVtDialog(QuickChooserTemplate(), parent) {}

void CDialNewCursorProjectQuick::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Check(pDX, 33028, m_bDontPrompt);
}

bool CDialNewCursorProjectQuick::OnInitDialog() {
    // The links are not in the template; they have to exist before MakeDefaultLink can mark one of
    // them.
    newproject::MakeCommandLink(*this, 5936, QStringLiteral("New &Static Cursor Project (CUR)"), editor::Text(55983),
                                16, 30, 268, 50);
    newproject::MakeCommandLink(*this, 5937, QStringLiteral("New &Animated Cursor Project (ANI)"),
                                editor::Text(55984), 16, 86, 268, 50);
    CVtDialog::OnInitDialog();
    newproject::MakeDefaultLink(*this, m_nType == 1 ? 5937 : 5936, m_nType == 1 ? 5936 : 5937);
    // By the MFC convention, false keeps the framework from moving the focus to the first control.
    return false;
}

void CDialNewCursorProjectQuick::OnCommand(int id, int code, QWidget* control) {
    if ((id == 5936 || id == 5937) && code == BN_CLICKED) {
        m_nType = id == 5937 ? 1 : 0;
        // Fetches the prompt check box before closing. It leaves m_nType alone, because the type
        // is not part of the data exchange.
        UpdateData(true);
        EndDialog(IDOK);
        return;
    }
    if (id == 5938 && code == BN_CLICKED) {
        CDialDefaultProjectType dlg(this);
        // Starts from the saved setting, which may differ from the type this chooser was opened
        // with.
        dlg.m_nType = g_settings.NewCursorType;
        // Cancel leaves the setting and the marked link untouched.
        if (dlg.DoModal() != IDOK) return;
        g_settings.NewCursorType = dlg.m_nType;
        m_nType = dlg.m_nType;
        newproject::MakeDefaultLink(*this, m_nType == 1 ? 5937 : 5936, m_nType == 1 ? 5936 : 5937);
        AppMessageBox(editor::Text(55795), MB_ICONASTERISK);
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}
