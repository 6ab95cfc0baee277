#pragma once
// What the format code asks of the interface: the screen's colour depth and the user's answer
// when a file cannot be created. The interface installs the answers; core code and tests get
// the defaults below (a true-colour screen, "Ignore").

#include <functional>
#include <string>

namespace orv {

enum class RetryAnswer { Abort, Retry, Ignore };

struct FormatHooks {
    // Bits per pixel of the screen, as the window's thread read it (any thread may call this).
    std::function<int()> screenColorBits;
    // Shows an Abort/Retry/Ignore error box with the text and returns the button pressed. Called
    // only on the window's thread: work beside the window returns the failure and is asked there.
    std::function<RetryAnswer(const std::string& text)> askAbortRetryIgnore;
};

void SetFormatHooks(FormatHooks hooks);

int FormatScreenColorBits();
RetryAnswer FormatAskAbortRetryIgnore(const std::string& text);

}  // namespace orv
