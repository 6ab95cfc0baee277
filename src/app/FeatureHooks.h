#pragma once
// What the rooms above the shell lend it: each installs its part from the registration main()
// calls before the application starts (a test installs the parts it reaches). The shell calls
// them and never includes those rooms; a part nobody installed leaves its command without work.

#include <QString>

#include <functional>
#include <map>

class CCmdUI;
class QWidget;

// A command of the main frame whose work a room above does (the searches, Preferences): the
// frame routes it with its own commands. Registered before the frame is made; an id registered
// again replaces the earlier one.
struct FrameFeatureCommand {
    std::function<void(QWidget* frame)> run;
    std::function<void(CCmdUI& ui)> update;  // empty: the router's default
};
void RegisterFrameFeatureCommand(int id, FrameFeatureCommand command);
const std::map<int, FrameFeatureCommand>& FrameFeatureCommands();

// File > Download's two dialogs: the address (empty when cancelled) and the download into a
// file (true when the whole file arrived).
struct DownloadDialogHooks {
    std::function<QString(QWidget* parent)> askAddress;
    std::function<bool(const QString& url, const QString& file, QWidget* parent)> download;
};
void SetDownloadDialogHooks(DownloadDialogHooks hooks);
const DownloadDialogHooks& GetDownloadDialogHooks();
