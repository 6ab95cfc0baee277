#pragma once
// A host for the transfer plug-ins: it loads a plug-in module, serves the suites it asks for by
// name and version, holds a document of art objects and a raster, runs the options dialog with a
// scripted user, and records what the plug-in did (registrations, alerts, blocks, dictionaries).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "plugins/illustrator/HostInterface.h"

namespace plugintest {

struct TestArt {
    AIRealRect bounds;
    int16_t type = 2;  // any non-group kind
    bool selected = false;
};

struct TestDialogItem {
    int32_t intValue = 0, minValue = 0, maxValue = 0, precision = -1;
    bool boolValue = false;
    bool enabled = true;
    bool active = false;
    bool selectedAll = false;
    std::string text;
    ADMItemNotifyProc notify = nullptr;
};

struct TestDialog {
    std::string name;
    int32_t id = 0;
    void* userData = nullptr;
    std::map<int32_t, TestDialogItem> items;
    bool ended = false;
    int32_t endedWith = 0;
};

class TestHost {
public:
    // Loads the module (kept loaded for the rest of the process).
    explicit TestHost(const std::string& modulePath);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Sends one message to PluginMain; the globals the plug-in left are kept for the next one.
    ASErr Send(const char* caller, const char* selector, void* message = nullptr);
    ASErr Startup() { return Send(kSPInterfaceCaller, kSPInterfaceStartupSelector); }
    ASErr Shutdown() { return Send(kSPInterfaceCaller, kSPInterfaceShutdownSelector); }
    // Filter messages on the host's parameter block of the first filter.
    ASErr FilterParameters();
    ASErr FilterGo();
    ASErr EffectParameters();
    ASErr EffectGo();
    ASErr MenuGo(AIMenuItemHandle item);
    ASErr Notify(AINotifierHandle notifier);

    // The document.
    std::vector<TestArt> art;
    // The raster the host makes when asked to rasterise: width x height pixels A, R, G, B.
    int32_t rasterWidth = 0, rasterHeight = 0;
    std::function<uint32_t(int32_t x, int32_t y)> rasterPixel;  // 0xAARRGGBB
    ASErr rasterizeError = kNoErr;
    ASErr newHandleError = kNoErr;
    AIRasterizeSettings lastSettings{};
    int16_t lastPaintOrder = 0;

    // The user of the dialogs: answers the item that ends the dialog after changing items.
    std::function<int32_t(TestDialog&)> user;
    std::vector<TestDialog> dialogs;  // every dialog shown, as it ended

    // Suites the host lacks (by name).
    std::set<std::string> missingSuites;

    // Records.
    std::vector<std::string> alerts;
    std::vector<std::string> filterNames;  // internal name / category / title
    std::vector<AIFilterHandle> filters;
    std::vector<std::string> effectNames;
    std::vector<AILiveEffectHandle> effects;
    std::vector<std::string> menuItems;  // group / text
    std::vector<AIMenuItemHandle> menuHandles;
    std::map<AIMenuItemHandle, int32_t> autoUpdate;
    std::vector<std::string> notifiers;  // name / type
    std::vector<AINotifierHandle> notifierHandles;
    int updatedParameters = 0;
    std::map<std::string, std::variant<double, bool>> effectDictionary;
    void* filterParameters = nullptr;
    std::map<void*, std::string> liveBlocks;  // SP blocks not yet freed, with their names
    int liveHandles = 0;                      // MdMemory handles not yet disposed of
    int liveRasters = 0;
    int heldSuites = 0;                       // acquired and not yet released

private:
    void* m_module = nullptr;
    PluginMainProc m_main = nullptr;
    SPMessageData m_data{};
};

// The host serving the current message.
TestHost& CurrentHost();

}  // namespace plugintest
