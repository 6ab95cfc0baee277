/*
 * Keeps the registered frame commands and download hooks for the whole run; setters replace what
 * was stored, and getters return references to the live stores.
 */
#include "app/FeatureHooks.h"

#include <utility>

namespace {

// Built at the first call, so even an early registration finds it ready.
std::map<int, FrameFeatureCommand>& FrameCommandStore() {
    static std::map<int, FrameFeatureCommand> commands;
    return commands;
}

DownloadDialogHooks& DownloadHookStore() {
    static DownloadDialogHooks hooks;
    return hooks;
}

}  // namespace

void RegisterFrameFeatureCommand(int id, FrameFeatureCommand command) { FrameCommandStore()[id] = std::move(command); }

const std::map<int, FrameFeatureCommand>& FrameFeatureCommands() { return FrameCommandStore(); }

void SetDownloadDialogHooks(DownloadDialogHooks hooks) { DownloadHookStore() = std::move(hooks); }

const DownloadDialogHooks& GetDownloadDialogHooks() { return DownloadHookStore(); }
