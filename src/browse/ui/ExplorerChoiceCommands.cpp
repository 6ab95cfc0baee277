/*
 * Turns the three tables of ids and values into command handlers for one list. Each entry gets a
 * closure that applies its value and one that shows it as the chosen radio item by asking the list
 * at that moment, so no copy of the choice can go stale.
 */
#include "browse/ui/ExplorerChoiceCommands.h"

#include "browse/ui/ExplorerListCtrl.h"
#include "platform/CmdTarget.h"

std::vector<ListChoiceHandler> ListChoiceCommands(CExplorerListCtrl& list, std::function<void(int mode)> setMode) {
    // The handlers keep this plain pointer, so the list must outlive them.
    CExplorerListCtrl* l = &list;
    std::vector<ListChoiceHandler> out;
    for (const ExplorerChoiceCommand& c : kExplorerDisplayModes)
        out.push_back({c.id, [setMode, c] { setMode(c.value); },
                       [l, c](CCmdUI& ui) { ui.SetRadio(l->ViewMode() == c.value); }});
    for (const ExplorerChoiceCommand& c : kExplorerSortColumns)
        out.push_back({c.id,
                       [l, c] {
                           // Choosing the current column again does no sorting; a new column keeps
                           // the present order.
                           if (l->m_nSortBy != c.value) l->SetSortOrder(c.value, l->m_nSortOrder, true);
                       },
                       [l, c](CCmdUI& ui) { ui.SetRadio(l->m_nSortBy == c.value); }});
    for (const ExplorerChoiceCommand& c : kExplorerSortOrders)
        out.push_back({c.id,
                       [l, c] {
                           if (l->m_nSortOrder != c.value) l->SetSortOrder(l->m_nSortBy, c.value, true);
                       },
                       [l, c](CCmdUI& ui) { ui.SetRadio(l->m_nSortOrder == c.value); }});
    return out;
}
