#pragma once
// Objects that take part in command routing: views, documents, frames, bars, the application.
// A target answers onCommand(id) (true when it handled the command) and onUpdateCommand(id, ui)
// (true when it has an update handler for the id). Most targets register handlers in their
// constructor with the add... calls; a target with a routing rule of its own overrides the
// virtual functions instead.

#include <functional>
#include <vector>

#include "platform/CmdUI.h"

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    virtual bool onCommand(int id);
    virtual bool onUpdateCommand(int id, CCmdUI& ui);
    // True when a command handler exists for id (used to enable items that have no update handler).
    virtual bool hasCommandHandler(int id) const;

protected:
    void addCommand(int id, std::function<void()> handler);
    // Range handlers receive the id; one that returns false leaves the command to the next target.
    void addCommandRange(int first, int last, std::function<bool(int id)> handler);
    void addUpdate(int id, std::function<void(CCmdUI&)> handler);
    void addUpdateRange(int first, int last, std::function<void(CCmdUI&)> handler);

private:
    struct CommandEntry {
        int first, last;
        std::function<bool(int)> handler;
    };
    struct UpdateEntry {
        int first, last;
        std::function<void(CCmdUI&)> handler;
    };
    std::vector<CommandEntry> m_commands;
    std::vector<UpdateEntry> m_updates;
};
