#pragma once
// Pillow as the judge of the files the image windows write.

#include <filesystem>
#include <string>

#include "common/TestSupport.h"

namespace imagedoctest {

// Runs `script` with Pillow's Python, written into `folder`; false when Pillow is not there or
// the script fails. `out` receives what it prints.
inline bool RunPillow(const std::filesystem::path& folder, const std::string& script, std::string* out = nullptr) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) return false;
    orvtest::WriteText(folder / "script.py", script);
    return orvtest::RunCommand(python + " '" + (folder / "script.py").string() + "'", out) == 0;
}

}  // namespace imagedoctest
