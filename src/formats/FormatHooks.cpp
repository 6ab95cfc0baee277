/*
 * One function-local static, built on first use, holds the callbacks; SetFormatHooks replaces the
 * whole set, so a member left empty returns to its default.
 */
#include "formats/FormatHooks.h"

namespace orv {
namespace {
FormatHooks& Hooks() {
    static FormatHooks hooks;
    return hooks;
}
}  // namespace

void SetFormatHooks(FormatHooks hooks) { Hooks() = std::move(hooks); }

int FormatScreenColorBits() { return Hooks().screenColorBits ? Hooks().screenColorBits() : 32; }

RetryAnswer FormatAskAbortRetryIgnore(const std::string& text) {
    return Hooks().askAbortRetryIgnore ? Hooks().askAbortRetryIgnore(text) : RetryAnswer::Ignore;
}

}  // namespace orv
