/*
 * Finds the handler for a command id by scanning two lists of id ranges, one for commands and one
 * for updates, in the order of registration. A single id is stored as a range of one.
 */
#include "platform/CmdTarget.h"

bool CCmdTarget::onCommand(int id) {
    // A handler that returns false does not end the scan, so a later overlapping entry may still
    // take the id.
    for (const CommandEntry& e : m_commands)
        if (id >= e.first && id <= e.last && e.handler(id)) return true;
    return false;
}

bool CCmdTarget::onUpdateCommand(int id, CCmdUI& ui) {
    for (const UpdateEntry& e : m_updates) {
        if (id >= e.first && id <= e.last) {
            // Update handlers return nothing, so the first matching range always counts as the
            // answer.
            e.handler(ui);
            return true;
        }
    }
    return false;
}

bool CCmdTarget::hasCommandHandler(int id) const {
    // Only the range is checked; the handler may still decline the id when called.
    for (const CommandEntry& e : m_commands)
        if (id >= e.first && id <= e.last) return true;
    return false;
}

void CCmdTarget::addCommand(int id, std::function<void()> handler) {
    m_commands.push_back({id, id, [h = std::move(handler)](int) {
                              h();
                              return true;
                          }});
}

void CCmdTarget::addCommandRange(int first, int last, std::function<bool(int)> handler) {
    m_commands.push_back({first, last, std::move(handler)});
}

void CCmdTarget::addUpdate(int id, std::function<void(CCmdUI&)> handler) {
    m_updates.push_back({id, id, std::move(handler)});
}

void CCmdTarget::addUpdateRange(int first, int last, std::function<void(CCmdUI&)> handler) {
    m_updates.push_back({first, last, std::move(handler)});
}
