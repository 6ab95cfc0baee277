/*
 * Sets SIGXFSZ to ignored for the whole process, which exec preserves.
 */
#include "platform/core/FileSizeLimit.h"

#include <csignal>

void LetOversizeWritesFail() { std::signal(SIGXFSZ, SIG_IGN); }
