#pragma once
// Finding the main program from inside a host and handing it a transfer file: a running program
// picks the file up by itself; otherwise it is started with the file's path.

#include <string>

// Shown when the program is neither running nor installed.
inline constexpr const char* kCannotLocateMessage =
    "Unable to locate Vantrel Orvanet installation folder.\nPlease launch Vantrel Orvanet and try again.\nIf the "
    "problem persists, try to reinstall the application.\n\nTransfer Aborted.";

// The main program: running (its socket in the user's private folder answers), else its program
// file found on PATH. False with an empty path when neither.
bool FindMainProgram(bool& running, std::string& programPath);
// Starts the program with the file as its only argument, detached from the host. False when it
// could not be run, with the system's reason in `error`.
bool StartMainProgram(const std::string& programPath, const std::string& file, int& error);
// Said when the program was found but could not be run (its path and the system's words).
std::string StartFailureMessage(const std::string& programPath, int error);
