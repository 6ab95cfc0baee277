#pragma once
// The librarian's command rules: the commands only the librarian bar knows (rule V) and those the
// documents know too, with the focus each needs to go to the bar (rule F). The main frame routes
// by them (app/FrameRouting.h).

#include <vector>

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

// Commands of the librarian's own handling.
inline constexpr int kCmdViewLibrarian = 33254;
inline constexpr int kCmdCloseLibrarian = 32817;
