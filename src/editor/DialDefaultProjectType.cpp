/*
 * Asks for the default project type with two command links and closes as soon as one is clicked.
 * The caller puts the current type into m_nType beforehand, 0 for static or 1 for animated, and
 * reads it back after IDOK. Saving the setting is left to the caller.
 */
#include "editor/DialDefaultProjectType.h"

#include "editor/CommandLinks.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
const DialogTemplate& DefaultProjectTypeTemplate() {
    static const DialogTemplate tpl{1505,
                                    "Specify Default Cursor Project Type.../d:2",
                                    260,
                                    140,
                                    {
                                        LText(-1, "}Which project type do you want to set as default?", 10, 8, 240, 14),
                                        PushButton(IDCANCEL, "Cancel", 186, 118, 64, 15),
                                    }};
    return tpl;
}
}  // namespace

CDialDefaultProjectType::CDialDefaultProjectType(QWidget* parent) : CVtDialog(DefaultProjectTypeTemplate(), parent) {}

bool CDialDefaultProjectType::OnInitDialog() {
    // The template holds just the question and Cancel, so the links are created here.
    newproject::MakeCommandLink(*this, 5936, QStringLiteral("&Static Cursor Project (CUR)"), QString(), 16, 30, 228,
                                34);
    newproject::MakeCommandLink(*this, 5937, QStringLiteral("&Animated Cursor Project (ANI)"), QString(), 16, 70, 228,
                                34);
    CVtDialog::OnInitDialog();
    // The default link comes first, then the other: type 1 passes 5937, 5936.
    newproject::MakeDefaultLink(*this, m_nType == 1 ? 5937 : 5936, m_nType == 1 ? 5936 : 5937);
    return false;
}

void CDialDefaultProjectType::OnCommand(int id, int code, QWidget* control) {
    if ((id == 5936 || id == 5937) && code == BN_CLICKED) {
        // Set on a link click alone, so Cancel leaves the caller's value as it was.
        m_nType = id == 5937 ? 1 : 0;
        EndDialog(IDOK);
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}
