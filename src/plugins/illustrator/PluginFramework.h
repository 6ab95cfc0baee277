#pragma once
// A small plug-in framework: one object per plug-in, created at the host's start-up message and
// asked for every later message through virtual operations. The framework acquires the plug-in's
// suites around each message, keeps the object in the host's globals across unload and reload,
// and reports errors through the host's alert.

#include <string>
#include <vector>

#include "plugins/illustrator/HostInterface.h"
#include "plugins/illustrator/TransferPlugin.h"

// Thrown by framework users to end a message with a host code.
struct PluginError {
    ASErr code;
};

class Plugin {
public:
    explicit Plugin(SPPluginRef pluginRef, const char* name);
    virtual ~Plugin() = default;

    virtual ASErr StartupPlugin(SPInterfaceMessage* message);
    virtual ASErr PostStartupPlugin();
    // Dispatches one host message to the operations below.
    virtual ASErr Message(const char* caller, const char* selector, void* message);
    virtual ASErr Notify(AINotifierMessage* message);
    virtual ASErr GoMenuItem(AIMenuMessage* message);
    virtual ASErr GetFilterParameters(AIFilterMessage* message);
    virtual ASErr GoFilter(AIFilterMessage* message);
    virtual ASErr EditLiveEffectParameters(AILiveEffectEditParamMessage* message);
    virtual ASErr GoLiveEffect(AILiveEffectGoMessage* message);

    SPPluginRef GetPluginRef() const { return m_pluginRef; }
    const std::string& GetName() const { return m_name; }

    // An About item in the menu group that plug-ins share.
    ASErr AddAboutItem(const char* text, AIMenuItemHandle* item);
    // Tells the user about a failed message (a cancel is no failure).
    void ReportError(ASErr error);

private:
    SPPluginRef m_pluginRef;
    std::string m_name;
};

// Supplied by the plug-in: its object, re-creating it in place after a reload, and the suites it
// holds while a message runs.
Plugin* AllocatePlugin(SPPluginRef pluginRef);
Plugin* FixupReload(Plugin* plugin);
std::vector<SuiteSpec> PluginSuites();

// The framework's handling of one host message (the plug-in's PluginMain calls it).
ASErr FrameworkPluginMain(const char* caller, const char* selector, void* message);
