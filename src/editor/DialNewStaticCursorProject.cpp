/*
 * Asks for the name, size and colours of a new static cursor, and can store the chosen format as
 * the default. The template is built here, partly by helpers shared with other project dialogs,
 * and the base class runs it. A click on button 5632 reads the controls into the members and
 * copies five of them to g_settings; other commands go on to the base class.
 */
#include "editor/DialNewStaticCursorProject.h"

#include "settings/AppSettings.h"
#include "editor/EditorStrings.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

const DialogTemplate& NewStaticProjectTemplate() {
    // The lambda runs on the first call, because the helpers append to the control list step by
    // step; later calls return the same object.
    static const DialogTemplate tpl = [] {
        DialogTemplate t{1489, "Create a New Static Cursor Project.../t:New Static Cursor Project/l:NEWCURSORCUR", 360,
                         250, {}};
        auto& c = t.controls;
        // The small print beside the header's logo, not under it.
        c.push_back(LText(-1,
                          "*A static cursor can hold several image formats (size and colors); the system shows the "
                          "one that suits the screen best.",
                          82, 24, 268, 18));
        c.push_back(LText(5698, "Project &Name:", 10, 48, 60, 9));
        c.push_back(EditText(5291, 72, 46, 170, 12));
        newproject::AddSizeGroup(c, 10, 66);
        newproject::AddColourGroup(c, 180, 66);
        c.push_back(LText(5805, "HELP|Static and animated cursors|Static_vs_Animated_cursors.htm", 180, 140, 170, 9));
        c.push_back(LText(5806, "HELP|Creating cursors|Creating_Cursors.htm", 180, 152, 170, 9));
        c.push_back(PushButton(5632, "S&et As Default", 10, 200, 80, 15));
        c.push_back(AutoCheckBox(33028, "D&o not prompt in the future.", 10, 226, 160, 10, WS_GROUP));
        c.push_back(DefPushButton(IDOK, " OK ", 218, 224, 64, 17));
        c.push_back(PushButton(IDCANCEL, "Cancel", 286, 224, 64, 17));
        return t;
    }();
    return tpl;
}

}  // namespace

CDialNewStaticCursorProject::CDialNewStaticCursorProject(QWidget* parent)
    : CDialNewProjectBase(NewStaticProjectTemplate(), parent) {
    // Set in the body, so the base constructor has already finished and cannot have seen this
    // value.
    m_bHasDontPrompt = true;
}

void CDialNewStaticCursorProject::OnCommand(int id, int code, QWidget* control) {
    if (id == 5632 && code == BN_CLICKED) {
        // If the controls cannot be read, the stored defaults keep their old values and the dialog
        // stays open.
        if (!UpdateData(true)) return;
        g_settings.NewCursorSize = m_nSize;
        g_settings.NewCursorColors = m_nColors;
        g_settings.NewCursorHeight = m_nCustomHeight;
        g_settings.NewCursorWidth = m_nCustomWidth;
        g_settings.NewCursorProportion = m_bSquare;
        AppMessageBox(editor::Text(55795), MB_ICONASTERISK);
        // Storing the defaults does not close the dialog or create anything; OK is still needed
        // for that.
        return;
    }
    CDialNewProjectBase::OnCommand(id, code, control);
}
