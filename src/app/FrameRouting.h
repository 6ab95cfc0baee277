#pragma once
// Routing of the main window's commands between the librarian bar and the documents. A command
// only the librarian knows goes to the bar whenever it is visible (rule V); a command the
// documents know too goes to the bar only when the focus is in one of the bar's lists, else it
// becomes a view-level command delivered along the normal route (rule F). The focus in the
// Recently Used box's edit field takes the edit commands for itself.

#include <functional>

#include "bars/LibrarianCommandRules.h"
#include "platform/CmdTarget.h"

class CCmdUI;
class CCommandRouter;
class CLibrarianBarBase;
class QWidget;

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
