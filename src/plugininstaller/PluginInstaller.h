#pragma once
// Hostwire's work: unpack "plugin.vtzb" from the program's own folder, delete it, and write the
// plug-in to the destination the main program asked for. Hostwire runs with administrator rights,
// so it trusts neither the folder it reads from nor the destination text:
// - the payload folder must be private (a folder of the invoking user or of root, no access for
//   group and others); the payload is opened through that folder's descriptor without following
//   links, must be a regular file of the same owner, and is deleted the same way;
// - the destination must be an absolute path without "." or ".." parts whose file name is one
//   of the plug-in names the program installs (ExportToOrvanet.aip / ExportToOrvanet.8be);
// - the plug-in is written as the program saves a file: an old one keeps its mode, owner, other
//   names and access list, a new one gets the mode the umask gives; a run of the user's own
//   writes through a link at the name to its file, a root run never reaches the file through one;
// - run as root, it writes only into a host's plug-in folder ("Plug-ins" or "plugins", in any
//   case, that exists already) or its "Vantrel" sub-folder, the only level it creates, and every
//   component of the path is opened without following links; any other folder is one it cannot
//   make (message 1).

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kHostwireCaption = "Vantrel Plugin Installer";
inline constexpr const char* kPluginPayloadName = "plugin.vtzb";

// Ids of Hostwire's own messages.
enum HostwireMessage : int {
    kMsgCannotCreateFolder = 1,
    kMsgCannotLoadData = 2,
    kMsgCannotCopy = 3,
    kMsgPluginInUse = 4,  // Retry / Cancel
    kMsgInstalled = 5,
    // A root run's refusal of a folder that is not a host's plug-in folder (6 is the exit code of
    // a cancelled run).
    kMsgRootPluginFoldersOnly = 7,
    // An old plug-in that may not be opened for writing (its permissions, a read-only disk): it
    // is not in use, and waiting would not help.
    kMsgPluginNotWritable = 8,
};

// The text of message 1 to 5, 7 and 8; empty for any other id.
std::string_view GetHostwireMessage(int id);

// Where the messages go. `cause`, when not empty, is what the system refused: the file or folder
// in quotes and the system's words ("\"/p/x.aip\": No space left on device"). AskRetry shows
// message 4 and answers true for Retry.
class CHostwireReporter {
public:
    virtual ~CHostwireReporter() = default;
    virtual void ShowMessage(int id, const std::string& cause = {}) = 0;
    virtual bool AskRetry() = 0;
};

// Hostwire writes each message on standard error after its caption and ": "; the cause follows on
// a line of its own that starts with the caption, ": " and this mark.
inline constexpr const char* kHostwireCauseMark = "Cause: ";

// Exit code of a run the user cancelled at the plug-in-in-use question (the failures exit with the
// number of their message, success with 0).
inline constexpr int kHostwireExitCancelled = 6;

// The destination rules above (text only).
bool IsAcceptedPluginDestination(std::string_view destination);

// The folder rule of a root run (text only): `folder` (absolute, without the file name) is a
// plug-in folder or its "Vantrel" sub-folder.
bool IsRootPluginFolder(std::string_view folder);

// Opens the absolute folder `path` one component at a time from "/", never following a link;
// -1 when a component is missing, not a folder or a link. With `createFrom` (a count of
// components), missing components from that one on are created (mode 0755); the paths of those
// made are added to `made` (outermost first).
int OpenFolderNoFollow(const std::string& path, size_t createFrom = SIZE_MAX, std::vector<std::string>* made = nullptr);

// True when the folder may be trusted as the payload folder: a real folder reached without any
// link, owned by `owner`, without any access for group or others.
bool IsPrivateFolder(const std::string& folder, uid_t owner);

// Reads and deletes <folder>/plugin.vtzb and unpacks it; nullopt when it is missing, not private,
// not a VTZB block, does not unpack or unpacks to nothing (the payload, even a link or anything else planted under its
// name in the private folder, is deleted all the same).
std::optional<std::vector<uint8_t>> LoadPluginPayload(const std::string& folder, uid_t owner);

// Creates every missing folder of the path, outermost first (mode 0755). False for a path of two
// characters or fewer, when a part is an existing non-folder, or when a level cannot be made
// (`cause`, when given, then names the level and the system's words). The folders made are added
// to `made` (outermost first), also on failure.
bool CreateFolderLevels(const std::string& path, std::vector<std::string>* made = nullptr, std::string* cause = nullptr);

// The whole installation. Returns the id of the message that ended it (5 on success), or 0 when
// the user cancelled the wait for a plug-in in use. `asRoot` applies the rules of a root run.
int InstallPlugin(const std::string& ownFolder, const std::string& destination, uid_t owner,
                  CHostwireReporter& reporter, bool asRoot = ::geteuid() == 0);

// The user the payload folder must belong to: the one who asked for the elevated start when
// Hostwire runs as root under pkexec, else the real user.
uid_t GetInvokingUser();

// The folder of the running program, with a final '/'; empty when it cannot be read.
std::string GetOwnFolder();
