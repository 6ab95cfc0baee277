#pragma once
// The desktop's administrator tool (pkexec) a test puts in `tools`/bin: it runs Hostwire's part
// once the test lets it (the file `tools`/go-hostwire made). When `tools`/ask is there it first
// asks Hostwire's Retry / Cancel question on standard error, writes the answer it reads to
// `tools`/answer and ends as Hostwire does for it; else it ends as a Hostwire refused.
#include <filesystem>
#include <string>

#include "common/TestSupport.h"
#include "plugininstaller/PluginInstaller.h"

namespace orvtest {

inline void WriteAdministratorTool(const std::filesystem::path& tools) {
    const std::filesystem::path tool = tools / "bin/pkexec";
    std::filesystem::create_directories(tool.parent_path());
    WriteText(tool, "#!/bin/sh\nwhile [ ! -e '" + (tools / "go-hostwire").string() + "' ]; do /bin/sleep 0.02; done\n"
                    "if [ -e '" + (tools / "ask").string() + "' ]; then\n"
                    "  echo '" + std::string(kHostwireCaption) + ": in use [Retry/Cancel]' >&2\n"
                    "  read a\n  echo \"$a\" > '" + (tools / "answer").string() + "'\n"
                    "  [ \"$a\" = r ] && exit 0\n  exit " + std::to_string(kHostwireExitCancelled) + "\nfi\nexit 127\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
}

}  // namespace orvtest
