/*
 * Decides whether an existing item gets replaced, calling the question callback only when the
 * answer kept in g_nReplaceAnswer does not already settle it.
 */
#include "librarian/core/ReplaceAnswer.h"

#include "util/FileUtils.h"

int g_nReplaceAnswer = 0;
bool g_bReplaceCancelled = false;

bool AnswerReplaceQuestion(const std::string& incoming, const std::string& existing, const ReplaceQuestion& ask) {
    g_bReplaceCancelled = false;
    if (g_nReplaceAnswer == kReplaceNoToAll) return false;
    if (g_nReplaceAnswer == kReplaceYesToAll) return true;
    // Yes, No and Yes-if-newer are stored too but match neither test above, so the next clash asks
    // again; an empty callback counts as Cancel.
    g_nReplaceAnswer = ask ? ask() : kReplaceCancel;
    switch (g_nReplaceAnswer) {
    case kReplaceYes:
    case kReplaceYesToAll:
        return true;
    case kReplaceNo:
    case kReplaceNoToAll:
        return false;
    case kReplaceYesIfNewer:
        return IsFileNewer(incoming, existing);
    default:
        g_bReplaceCancelled = true;
        return false;
    }
}

bool IsFileNewer(const std::string& first, const std::string& second) {
    return CompareFileTimes(first, second) > 0;
}
