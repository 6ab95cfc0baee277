/*
 * Routes host messages to one plug-in object, which is made at start-up, left in the message's
 * globals and found there again by later messages. FrameworkPluginMain acquires the suites, deals
 * with start-up, shutdown and reload itself, and hands other messages to Plugin::Message, which
 * picks a virtual operation by caller and selector. Suites are held for one message at a time, so
 * operations may use g_suites only while their message runs.
 */
#include "plugins/illustrator/PluginFramework.h"

#include <cstring>

namespace {

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

Plugin::Plugin(SPPluginRef pluginRef, const char* name) : m_pluginRef(pluginRef), m_name(name) {}

// The default operations answer success without acting, so a plug-in overrides just the ones it
// serves.
ASErr Plugin::StartupPlugin(SPInterfaceMessage*) { return kNoErr; }
ASErr Plugin::PostStartupPlugin() { return kNoErr; }
ASErr Plugin::Notify(AINotifierMessage*) { return kNoErr; }
ASErr Plugin::GoMenuItem(AIMenuMessage*) { return kNoErr; }
ASErr Plugin::GetFilterParameters(AIFilterMessage*) { return kNoErr; }
ASErr Plugin::GoFilter(AIFilterMessage*) { return kNoErr; }
ASErr Plugin::EditLiveEffectParameters(AILiveEffectEditParamMessage*) { return kNoErr; }
ASErr Plugin::GoLiveEffect(AILiveEffectGoMessage*) { return kNoErr; }

ASErr Plugin::Message(const char* caller, const char* selector, void* message) {
    // The caller is tested before the selector because filters and menu items share the selector
    // "AI Go", and the record type behind the void pointer depends on the caller.
    if (Is(caller, kCallerAIFilter)) {
        auto* m = static_cast<AIFilterMessage*>(message);
        if (Is(selector, kSelectorAIGetParameters)) return GetFilterParameters(m);
        if (Is(selector, kSelectorAIGoFilter)) return GoFilter(m);
    } else if (Is(caller, kCallerAILiveEffect)) {
        if (Is(selector, kSelectorAIEditLiveEffectParameters))
            return EditLiveEffectParameters(static_cast<AILiveEffectEditParamMessage*>(message));
        if (Is(selector, kSelectorAIGoLiveEffect)) return GoLiveEffect(static_cast<AILiveEffectGoMessage*>(message));
    } else if (Is(caller, kCallerAIMenu) && Is(selector, kSelectorAIGoMenuItem)) {
        return GoMenuItem(static_cast<AIMenuMessage*>(message));
    } else if (Is(caller, kCallerAINotifier) && Is(selector, kSelectorAINotify)) {
        return Notify(static_cast<AINotifierMessage*>(message));
    }
    // A caller and selector pair that no branch knows counts as handled, not as an error.
    return kNoErr;
}

ASErr Plugin::AddAboutItem(const char* text, AIMenuItemHandle* item) {
    static constexpr const char* kGroup = "SDKAboutPluginsGroupName";
    ASErr error = g_suites.menu->AddMenuGroup(kGroup, "About SDK Plug-ins");
    if (error != kNoErr) return error;
    const AIPlatformAddMenuItemData data{kGroup, text};
    return g_suites.menu->AddMenuItem(m_pluginRef, text, &data, 0, item);
}

void Plugin::ReportError(ASErr error) {
    if (error == kNoErr || error == kCanceledErr) return;
    // kCantHappenErr shows as "error CANT"; a code that is not four printable characters shows as
    // a decimal number.
    ShowAlert(m_name + ": the operation could not be completed (error " + FormatHostCode(error) + ").");
}

ASErr FrameworkPluginMain(const char* caller, const char* selector, void* message) {
    auto* data = static_cast<SPMessageData*>(message);
    if (data == nullptr || caller == nullptr || selector == nullptr) return kCantHappenErr;
    std::vector<SuiteSpec> suites = PluginSuites();
    g_suites.basic = data->basic;
    // When a suite is missing, AcquireSuites has already given back the ones it got, so the early
    // return leaves none held.
    ASErr error = AcquireSuites(data->basic, suites);
    if (error != kNoErr) return error;

    auto* plugin = static_cast<Plugin*>(data->globals);
    if (Is(caller, kSPInterfaceCaller) && Is(selector, kSPInterfaceStartupSelector)) {
        plugin = AllocatePlugin(data->self);
        error = plugin->StartupPlugin(static_cast<SPInterfaceMessage*>(message));
        if (error == kNoErr) error = plugin->PostStartupPlugin();
        // A failed start stores null, so later messages cannot reach the deleted object and get
        // kCantHappenErr instead; a shutdown then deletes null, which does nothing.
        if (error != kNoErr) {
            delete plugin;
            plugin = nullptr;
        }
        data->globals = plugin;
    } else if (Is(caller, kSPInterfaceCaller) && Is(selector, kSPInterfaceShutdownSelector)) {
        delete plugin;
        data->globals = nullptr;
    } else if (Is(caller, kSPAccessCaller)) {
        // Unload: the host keeps the object in its globals; reload: it is made whole again.
        if (Is(selector, kSPAccessReloadSelector) && plugin) data->globals = FixupReload(plugin);
    } else if (Is(caller, kSPInterfaceCaller)) {
        // "About" comes through the About menu item.
    } else if (plugin) {
        error = plugin->Message(caller, selector, message);
    } else {
        error = kCantHappenErr;
    }
    ReleaseSuites(data->basic, suites);
    return error;
}
