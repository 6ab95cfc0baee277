/*
 * Picks the receiver of a main-window command id (librarian bar, Recently Used edit or normal
 * route) and sets menu items by the same choice. CFrameRouter looks for a shared rule first, then
 * tests the bar's own ids, and returns false for an id it does not route. CBarFocusCommands
 * answers a fixed table of ids, and only while FocusedBar() gives a bar. Focus and visibility are
 * not kept here: they are asked through the environment's callbacks on every call, so OnCommand
 * and OnUpdate must keep their tests in step.
 */
#include "app/FrameRouting.h"

#include <QLineEdit>
#include <QWidget>

#include "settings/AppSettings.h"
#include "app/LibrarianBarBase.h"
#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"

namespace {

using R = SharedCommandRule;

// An update state that only records what a handler decided (the item itself is set afterwards).
class CRecordingCmdUI : public CCmdUI {
public:
    using CCmdUI::CCmdUI;
    // Dropped, so a text chosen by a document's handler does not reach the item.
    void SetText(const QString&) override {}
};

}  // namespace

namespace {
// The documents' Edit commands of CBarFocusCommands, with the bar's command that stands for each
// (0: grey while the focus is in the bar).
struct BarFocusCommand {
    int id;
    int barId;
};
// Both Select All ids lead to the bar's 33153, so either one selects in the bar while it has the
// focus.
constexpr BarFocusCommand kBarFocusCommands[] = {
    {57642, 33153},  // Select All (editors)
    {33149, 33153},  // Select All (lists)
    {57643, 0},      // Undo
    {57644, 0},      // Redo
    {57632, 0},      // Erase
    {33364, 0},      // Copy Alpha Channel as Mask
    {33365, 0},      // Paste Mask as Alpha Channel
    {33359, 0},      // Set Floating Selection to Background
    {33404, 0},      // Select All Frames
};

const BarFocusCommand* FindBarFocusCommand(int id) {
    for (const BarFocusCommand& c : kBarFocusCommands)
        if (c.id == id) return &c;
    return nullptr;
}
}  // namespace

// A grey command (barId 0) is still reported as handled, which keeps it from acting on a document
// while the focus is in the bar.
bool CBarFocusCommands::onCommand(int id) {
    const BarFocusCommand* command = FindBarFocusCommand(id);
    CLibrarianBarBase* bar = m_router.FocusedBar();
    if (!command || !bar) return false;
    if (command->barId) bar->onCommand(command->barId);
    return true;
}

bool CBarFocusCommands::onUpdateCommand(int id, CCmdUI& ui) {
    const BarFocusCommand* command = FindBarFocusCommand(id);
    CLibrarianBarBase* bar = m_router.FocusedBar();
    if (!command || !bar) return false;
    if (!command->barId) {
        ui.Enable(false);
        return true;
    }
    // The bar's handler sees its own id; the item keeps the frame's.
    const int saved = ui.m_nID;
    ui.m_nID = command->barId;
    // When the bar has no update handler for the id, the item is enabled only if the bar can run
    // the command.
    if (!bar->onUpdateCommand(command->barId, ui)) ui.Enable(bar->hasCommandHandler(command->barId));
    ui.m_nID = saved;
    return true;
}

bool CBarFocusCommands::hasCommandHandler(int id) const { return FindBarFocusCommand(id) && m_router.FocusedBar(); }

// Null as well when the bar is shown but the focus is elsewhere, which switches CBarFocusCommands
// off.
CLibrarianBarBase* CFrameRouter::FocusedBar() const {
    return BarVisible() && FocusArea() != 0 ? m_env.bar() : nullptr;
}

bool CFrameRouter::BarVisible() const {
    return m_env.bar && m_env.bar() && m_env.barVisible && m_env.barVisible();
}

// Gives one bit, to be tested against a rule's focus mask. Only the three controls themselves
// count: focus in another child of the bar gives 0.
unsigned CFrameRouter::FocusArea() const {
    CLibrarianBarBase* bar = m_env.bar ? m_env.bar() : nullptr;
    QWidget* focus = m_env.focus ? m_env.focus() : nullptr;
    if (!bar || !focus) return 0;
    if (focus == bar->ThumbnailList()) return kFocusList;
    if (focus == bar->FolderTree()) return kFocusTree;
    if (focus == bar->CursorList()) return kFocusCursors;
    return 0;
}

bool CFrameRouter::FocusInRecentEdit(QWidget* focus) const {
    QWidget* edit = m_env.recentEdit ? m_env.recentEdit() : nullptr;
    // The box holds the focus for its edit (the edit's focus proxy).
    return focus && edit && (focus == edit || focus == edit->focusProxy());
}

// Takes the view-level id, not the frame's; ids other than these four do nothing.
void CFrameRouter::SendToEdit(int viewId) {
    auto* edit = qobject_cast<QLineEdit*>(m_env.recentEdit ? m_env.recentEdit() : nullptr);
    if (!edit) return;
    switch (viewId) {
        case 32836: edit->cut(); break;
        case 32833: edit->copy(); break;
        case 33065: edit->paste(); break;
        case 32841: edit->del(); break;
        default: break;
    }
}

// True means the id was routed, even if nothing ran, for example a bar command while the bar is
// hidden.
bool CFrameRouter::OnCommand(int id) {
    CLibrarianBarBase* bar = m_env.bar ? m_env.bar() : nullptr;
    SharedCommandRule scratch;
    if (const SharedCommandRule* rule = FindSharedRule(id, scratch)) {
        QWidget* focus = m_env.focus ? m_env.focus() : nullptr;
        // BarVisible() also proves that the bar exists, so it is used below without a null test.
        if (BarVisible() && (FocusArea() & rule->focus)) {
            if (rule->barId) bar->onCommand(rule->barId);
        } else if (rule->editField && FocusInRecentEdit(focus)) {
            SendToEdit(rule->viewId);
        } else if (m_env.router) {
            m_env.router->routeCommand(rule->viewId);
        }
        return true;
    }
    if (IsBarCommand(id)) {
        if (BarVisible()) bar->onCommand(id);
        return true;
    }
    if (id >= 50550 && id <= 50599) {
        if (!bar) return true;
        // These commands bring a hidden bar into view before they run; 33181 and 33183 below leave
        // it hidden.
        if (!BarVisible() && m_env.showBar) m_env.showBar(true);
        bar->onCommand(id);
        return true;
    }
    if (id == 33181 || id == 33183) {
        if (bar) bar->onCommand(id);
        return true;
    }
    if (id == kCmdViewLibrarian || id == kCmdCloseLibrarian) {
        if (!bar || !m_env.showBar) return true;
        // Read before showBar changes the visibility, so the stored setting and the focus follow
        // the requested state.
        const bool show = !BarVisible();
        m_env.showBar(show);
        g_settings.LibrarianVisible = show ? 1 : 0;
        if (show) bar->setFocus();
        if (g_settings.ReorganiseAuto && m_env.afterToggle) m_env.afterToggle();
        return true;
    }
    return false;
}

bool CFrameRouter::OnUpdate(int id, CCmdUI& ui) {
    CLibrarianBarBase* bar = m_env.bar ? m_env.bar() : nullptr;
    SharedCommandRule scratch;
    if (const SharedCommandRule* rule = FindSharedRule(id, scratch)) {
        QWidget* focus = m_env.focus ? m_env.focus() : nullptr;
        if (BarVisible() && (FocusArea() & rule->focus)) {
            switch (rule->update) {
                case R::enabled: ui.Enable(true); break;
                case R::disabled: ui.Enable(false); break;
                case R::barHandler: {
                    // The bar's handler sees its own id; the item keeps the frame's.
                    const int saved = ui.m_nID;
                    ui.m_nID = rule->barUpdateId;
                    // Same fallback as in CBarFocusCommands: without an update handler, having a
                    // command handler decides.
                    if (!bar->onUpdateCommand(rule->barUpdateId, ui)) ui.Enable(bar->hasCommandHandler(rule->barUpdateId));
                    ui.m_nID = saved;
                    break;
                }
            }
        } else if (rule->editField && FocusInRecentEdit(focus)) {
            ui.Enable(true);
        } else {
            // The route is asked about the view-level id through a separate object, and only the
            // enabled state is copied back, so the item keeps its own id and text.
            CRecordingCmdUI record(rule->viewId);
            if (m_env.router) m_env.router->updateCommand(record, true);
            ui.Enable(record.m_bEnabled);
        }
        return true;
    }
    if (IsBarCommand(id) || (id >= 50550 && id <= 50599) || id == 33181 || id == 33183) {
        // These ids need only an existing bar, matching OnCommand, which runs 50550 to 50599,
        // 33181 and 33183 with the bar hidden; other bar commands are grey then.
        const bool always = id >= 50550 || id == 33181 || id == 33183;
        if (bar && (always || BarVisible())) {
            if (!bar->onUpdateCommand(id, ui)) ui.Enable(bar->hasCommandHandler(id));
        } else {
            ui.Enable(false);
        }
        return true;
    }
    if (id == kCmdViewLibrarian) {
        ui.Enable(bar != nullptr);
        ui.SetCheck(BarVisible() ? 1 : 0);
        return true;
    }
    if (id == kCmdCloseLibrarian) {
        ui.Enable(bar != nullptr);
        return true;
    }
    return false;
}
