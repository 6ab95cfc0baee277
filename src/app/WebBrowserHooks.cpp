/*
 * Keeps one set of browser callbacks in a function-local static, created on first use; until some
 * are installed, IsWebBrowserAvailable answers false.
 */
#include "app/WebBrowserHooks.h"

#include <utility>

namespace {
WebBrowserHooks& WebBrowserHookStore() {
    static WebBrowserHooks hooks;
    return hooks;
}
}  // namespace

void SetWebBrowserHooks(WebBrowserHooks hooks) { WebBrowserHookStore() = std::move(hooks); }

const WebBrowserHooks& GetWebBrowserHooks() { return WebBrowserHookStore(); }

bool IsWebBrowserAvailable() {
    const WebBrowserHooks& hooks = WebBrowserHookStore();
    return hooks.available && hooks.available();
}
