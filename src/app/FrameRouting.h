#pragma once
// Routing of the main window's commands between the librarian bar and the documents. A command
// only the librarian knows goes to the bar whenever it is visible (rule V); a command the
// documents know too goes to the bar only when the focus is in one of the bar's lists, else it
// becomes a view-level command delivered along the normal route (rule F). The focus in the
// Recently Used box's edit field takes the edit commands for itself.

#include <functional>
#include <vector>

#include "platform/CmdTarget.h"

class CCmdUI;
class CCommandRouter;
class CLibrarianBarBase;
class QWidget;

// Focus sets of rule F.
enum RouteFocus : unsigned {
    kFocusList = 1,    // L: the thumbnail list
    kFocusTree = 2,    // T: the folder tree
    kFocusCursors = 4, // C: the cursor list of an open library
};

struct SharedCommandRule {
    int id;             // frame-level id (menus carry it)
    unsigned focus;     // where the focus must be for the bar to take it
    bool editField;     // the Recently Used edit field takes it
    int barId;          // the bar's command (0: none)
    enum Update { barHandler, enabled, disabled } update;
    int barUpdateId;    // the bar's update handler (when update is barHandler)
    int viewId;         // view-level id (W)
};

const std::vector<SharedCommandRule>& SharedCommandRules();
// Rule V ids.
const std::vector<int>& BarCommandIds();
bool IsBarCommand(int id);

// The rule of an id (0 for none). The Open With range 50500-50549 maps onto the bar's id + 50
// and the explorer's id + 100.
const SharedCommandRule* FindSharedRule(int id, SharedCommandRule& scratch);

class CFrameRouter;

// Edit's commands that the documents answer themselves, while the focus is in the librarian:
// asked before the document window, so that one menu acts on one target. Select All is the
// librarian's own, as Ctrl+A there; the rest, which it has no use for, are grey.
class CBarFocusCommands : public CCmdTarget {
public:
    explicit CBarFocusCommands(const CFrameRouter& router) : m_router(router) {}
    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CCmdUI& ui) override;
    bool hasCommandHandler(int id) const override;

private:
    const CFrameRouter& m_router;
};

class CFrameRouter {
public:
    struct Environment {
        std::function<CLibrarianBarBase*()> bar;           // null: no bar
        std::function<bool()> barVisible;
        std::function<void(bool show)> showBar;            // View/Librarian
        std::function<QWidget*()> focus;                   // the focus widget
        std::function<QWidget*()> recentEdit;              // the Recently Used edit field (E)
        CCommandRouter* router = nullptr;                  // the normal route (view, document, frames, app)
        std::function<void()> afterToggle;                 // after the bar was shown or hidden
    };
    explicit CFrameRouter(Environment env) : m_env(std::move(env)) {}

    // True when the id is one the frame routes (whatever happened to it).
    bool OnCommand(int id);
    bool OnUpdate(int id, CCmdUI& ui);

    // The bar, when it is shown and the focus is in its tree or one of its lists.
    CLibrarianBarBase* FocusedBar() const;
    // The first target of the route while FocusedBar() is not null.
    CCmdTarget& BarFocusTarget() { return m_barFocus; }

private:
    unsigned FocusArea() const;
    bool BarVisible() const;
    bool FocusInRecentEdit(QWidget* focus) const;
    void SendToEdit(int viewId);
    Environment m_env;
    CBarFocusCommands m_barFocus{*this};
};

// Commands of the librarian's own handling.
inline constexpr int kCmdViewLibrarian = 33254;
inline constexpr int kCmdCloseLibrarian = 32817;
