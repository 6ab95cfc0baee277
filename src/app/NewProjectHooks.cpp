/*
 * Keeps one set of dialog callbacks in a function-local static, empty until the setter replaces it
 * as a whole.
 */
#include "app/NewProjectHooks.h"

#include <utility>

namespace {
NewProjectDialogHooks& InstalledNewProjectHooks() {
    static NewProjectDialogHooks hooks;
    return hooks;
}
}  // namespace

void SetNewProjectDialogHooks(NewProjectDialogHooks hooks) { InstalledNewProjectHooks() = std::move(hooks); }
const NewProjectDialogHooks& GetNewProjectDialogHooks() { return InstalledNewProjectHooks(); }
