// Hostwire: started by the main program, with administrator rights (pkexec), with the plug-in's
// destination path as its command line and "plugin.vtzb" beside itself.
//
// There is no window: messages go to standard error under the caption, and the Retry / Cancel
// question of a plug-in in use reads one line from standard input ("r" retries, anything else or
// the end of input cancels). The exit code tells the caller how it ended: 0 installed or nothing
// to do, kHostwireExitCancelled cancelled, otherwise the number of the failure message.

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/core/FileSizeLimit.h"
#include "plugininstaller/PluginInstaller.h"

namespace {

class CStreamReporter : public CHostwireReporter {
public:
    void ShowMessage(int id, const std::string& cause) override {
        std::cerr << kHostwireCaption << ": " << GetHostwireMessage(id) << '\n';
        if (!cause.empty()) std::cerr << kHostwireCaption << ": " << kHostwireCauseMark << cause << '\n';
    }
    bool AskRetry() override {
        std::cerr << kHostwireCaption << ": " << GetHostwireMessage(kMsgPluginInUse) << " [Retry/Cancel]"
                  << std::endl;
        std::string answer;
        if (!std::getline(std::cin, answer)) return false;
        return !answer.empty() && (answer[0] == 'r' || answer[0] == 'R');
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    LetOversizeWritesFail();
    // The destination is the whole command line.
    std::string destination;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) destination += ' ';
        destination += argv[i];
    }
    if (destination.empty()) return 0;
    CStreamReporter reporter;
    const int message = InstallPlugin(GetOwnFolder(), destination, GetInvokingUser(), reporter);
    if (message == 0) return kHostwireExitCancelled;
    return message == kMsgInstalled ? 0 : message;
}
