/*
 * Asks for the name, format, frame count and duration of a new animated cursor. Most of the work
 * is in the base class: the constructor switches on the optional parts that this layout contains,
 * and the base then exchanges their values. What is added here is the button that stores the
 * present choices as defaults for later projects.
 */
#include "editor/DialNewAnimatedCursorProject.h"

#include "settings/AppSettings.h"
#include "editor/EditorStrings.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

const DialogTemplate& NewAnimatedProjectTemplate() {
    // The template is assembled once by the lambda, since the shared Add functions append to a
    // list that must already exist.
    static const DialogTemplate tpl = [] {
        DialogTemplate t{1488, "Create a New Animated Cursor Project.../t:New Animated Cursor Project/l:NEWCURSORANI",
                         360, 270, {}};
        auto& c = t.controls;
        // The small print beside the header's logo, not under it.
        c.push_back(LText(-1,
                          "*An animated cursor shows several images of one format (size and colors) in sequence.",
                          82, 24, 268, 18));
        c.push_back(LText(5698, "Project &Name:", 10, 48, 60, 9));
        c.push_back(EditText(5291, 72, 46, 170, 12));
        newproject::AddSizeGroup(c, 10, 66);
        newproject::AddColourGroup(c, 180, 66);
        c.push_back(LText(-1, "$Number of Initial Frames", 180, 140, 170, 10));
        newproject::AddNumberField(c, 5697, "Frames:", 5946, 5947, 184, 154);
        newproject::AddNumberField(c, 5699, "&Jiffies:", 5948, 5949, 184, 170);
        c.push_back(LText(-1, "*A Jiffy is a period of 1/60 of a second (16.6 ms).", 184, 186, 166, 18));
        c.push_back(LText(5805, "HELP|What is a cursor|What_is_a_Cursor.htm", 184, 206, 166, 9));
        c.push_back(PushButton(5632, "S&et As Default", 10, 218, 80, 15));
        c.push_back(AutoCheckBox(33028, "D&o not prompt in the future.", 10, 246, 160, 10, WS_GROUP));
        c.push_back(DefPushButton(IDOK, " OK ", 218, 244, 64, 17));
        c.push_back(PushButton(IDCANCEL, "Cancel", 286, 244, 64, 17));
        return t;
    }();
    return tpl;
}

}  // namespace

CDialNewAnimatedCursorProject::CDialNewAnimatedCursorProject(QWidget* parent)
    : CDialNewProjectBase(NewAnimatedProjectTemplate(), parent) {
    // These flags must match the controls laid out above: the prompt check box, the frame count
    // and the jiffies.
    m_bHasDontPrompt = m_bHasFrames = m_bHasJiffies = true;
}

void CDialNewAnimatedCursorProject::OnCommand(int id, int code, QWidget* control) {
    if (id == 5632 && code == BN_CLICKED) {
        // Nothing is stored unless every field passes its check, so the defaults cannot end up
        // half updated.
        if (!UpdateData(true)) return;
        // Format, frames and jiffies become defaults; the project name and the prompt check box
        // are not part of them.
        g_settings.NewAniSize = m_nSize;
        g_settings.NewAniColors = m_nColors;
        g_settings.NewAniHeight = m_nCustomHeight;
        g_settings.NewAniWidth = m_nCustomWidth;
        g_settings.NewAniProportion = m_bSquare;
        g_settings.NewAniFrames = m_nFrames;
        g_settings.NewAniJiffies = m_nJiffies;
        AppMessageBox(editor::Text(55795), MB_ICONASTERISK);
        // The dialog stays open after saving, and a later Cancel does not take the stored defaults
        // back.
        return;
    }
    CDialNewProjectBase::OnCommand(id, code, control);
}
