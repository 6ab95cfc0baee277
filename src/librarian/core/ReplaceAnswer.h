#pragma once
// The answers of the replace confirmations (files and folders alike), remembered for the rest of
// one operation: a "to all" answer holds until the operation clears g_nReplaceAnswer.

#include <functional>
#include <string>

// Button ids of the replace confirmations.
enum ReplaceAnswerId : int {
    kReplaceCancel = 2,
    kReplaceYes = 6,
    kReplaceNo = 7,
    kReplaceNoToAll = 5499,
    kReplaceYesIfNewer = 5814,
    kReplaceYesToAll = 5815,
};

// The button last pressed in either confirmation; 0 when cleared.
extern int g_nReplaceAnswer;
// The last question was answered with Cancel (or its window closed).
extern bool g_bReplaceCancelled;

// Asks the user (shows the dialog) and returns the button pressed.
using ReplaceQuestion = std::function<int()>;

// True: replace `existing` by `incoming`; false: skip it (stop when g_bReplaceCancelled is set
// afterwards). A remembered "to all" answer decides without asking.
bool AnswerReplaceQuestion(const std::string& incoming, const std::string& existing, const ReplaceQuestion& ask);

// The first path's last-write time is strictly later than the second's (2-second resolution).
bool IsFileNewer(const std::string& first, const std::string& second);
