// FerrovaneCS4: the transfer plug-in on the plug-in framework, with a filter, a live effect and an
// About item.

#include <cstring>
#include <new>
#include <string>

#include "plugins/illustrator/PluginFramework.h"

namespace {

// Implements the transfer plug-in as a Plugin subclass whose overrides answer the framework's
// calls. PluginMain passes each host message to FrameworkPluginMain, and Message wraps the base
// class dispatch so that exceptions end as error codes. Start-up registers the About item, the
// filters, the live effects and a shutdown notifier, and keeps their handles in FerrovaneState;
// later messages are recognised by comparing against those handles. The state is a plain copyable
// struct so that FixupReload can carry it into a rebuilt object. Filter and effect both end in the
// shared TransferArtwork and differ only in where their options are stored.
constexpr int kMaxRegistered = 10;
constexpr const char* kDialogName = "Vantrel Software";

// The plug-in's string list 16050: from index 1, pairs of category and filter title.
constexpr const char* kFilterStrings[] = {"", "Vantrel Software", "Transfer to Vantrel Orvanet...", ""};

// Cuts to 64 bytes; shorter texts pass unchanged.
std::string Limited(const char* text) { return std::string(text).substr(0, 64); }

// The plug-in's members.
struct FerrovaneState {
    void* globalBlock = nullptr;  // one byte, from start-up to the host's shutdown notification
    AIMenuItemHandle aboutItem = nullptr;
    AINotifierHandle shutdownNotifier = nullptr;
    AIFilterHandle filters[kMaxRegistered] = {};
    AILiveEffectHandle effects[kMaxRegistered] = {};
    // Number of filled entries and also the next free index of filters; effectCount does the same
    // for effects.
    int filterCount = 0;
    int effectCount = 0;
};

}  // namespace

class FerrovaneCS4Plugin : public Plugin {
public:
    using State = FerrovaneState;

    // The default state serves a first load; FixupReload passes the saved one.
    explicit FerrovaneCS4Plugin(SPPluginRef pluginRef, const State& state = State())
        : Plugin(pluginRef, "FerrovaneCS4"), m_state(state) {}
    ~FerrovaneCS4Plugin() override = default;

    const State& GetState() const { return m_state; }

    ASErr StartupPlugin(SPInterfaceMessage* message) override {
        // The base class goes first, and each later step runs only while error is still kNoErr, so
        // the first failure skips the rest and is returned.
        ASErr error = Plugin::StartupPlugin(message);
        if (error == kNoErr) error = AddAboutItem("Transfer To Vantrel Orvanet...", &m_state.aboutItem);
        // The index takes at most the ten odd values from 1 to 19, which is what keeps filterCount
        // within kMaxRegistered. The loop for the effects relies on the same limit.
        for (int i = 1; error == kNoErr && i < 20 && i + 1 < static_cast<int>(std::size(kFilterStrings)); i += 2) {
            if (kFilterStrings[i][0] == '\0') break;
            // Named copies, because the data handed to the host points into them and must stay
            // valid for the calls of this pass.
            const std::string category = Limited(kFilterStrings[i]);
            const std::string title = Limited(kFilterStrings[i + 1]);
            const PlatformAddFilterData data{category.c_str(), title.c_str()};
            AIFilterHandle filter = nullptr;
            error = g_suites.filter->AddFilter(GetPluginRef(), "Twirl Filter", &data, 0, &filter);
            AIMenuItemHandle item = nullptr;
            if (error == kNoErr) error = g_suites.filter->GetFilterMenuItem(filter, &item);
            if (error == kNoErr) error = g_suites.menu->UpdateMenuItemAutomatically(item, kIfOpenDocument);
            if (error == kNoErr) m_state.filters[m_state.filterCount++] = filter;
        }
        // Goes over the same list again, so each pair yields a filter and a live effect with the
        // same title.
        for (int i = 1; error == kNoErr && i < 20 && i + 1 < static_cast<int>(std::size(kFilterStrings)); i += 2) {
            if (kFilterStrings[i][0] == '\0') break;
            const std::string category = Limited(kFilterStrings[i]);
            const std::string title = Limited(kFilterStrings[i + 1]);
            const AILiveEffectData effectData{GetPluginRef(), title.c_str(), title.c_str(), 1, 0, 7, 2};
            AILiveEffectHandle effect = nullptr;
            error = g_suites.liveEffect->AddLiveEffect(&effectData, &effect);
            const PlatformAddFilterData menuData{category.c_str(), title.c_str()};
            AIMenuItemHandle item = nullptr;
            if (error == kNoErr) error = g_suites.liveEffect->AddLiveEffectMenuItem(effect, title.c_str(), &menuData, &item);
            if (error == kNoErr) error = g_suites.menu->UpdateMenuItemAutomatically(item, kIfOpenDocument);
            if (error == kNoErr) m_state.effects[m_state.effectCount++] = effect;
        }
        // Notify compares against this handle to know when to free the global block.
        if (error == kNoErr)
            error = g_suites.notifier->AddNotifier(GetPluginRef(), "FerrovaneCS4 AI Application Shutdown Notifier",
                                                   kAIApplicationShutdownNotifier, &m_state.shutdownNotifier);
        return error;
    }

    ASErr PostStartupPlugin() override {
        // The null check keeps an existing block, such as one carried over in the state by
        // FixupReload, from being replaced and lost.
        if (m_state.globalBlock == nullptr) return g_suites.blocks->AllocateBlock(1, "globals", &m_state.globalBlock);
        return kNoErr;
    }

    // Every message runs inside the error guard.
    ASErr Message(const char* caller, const char* selector, void* message) override {
        ASErr error = kNoErr;
        try {
            // The base class picks the handler, so errors thrown in the overrides below arrive
            // here and do not cross into the host.
            error = Plugin::Message(caller, selector, message);
        } catch (const PluginError& e) {
            error = e.code;
        } catch (...) {
            error = kCantHappenErr;
        }
        // A message nobody handles counts as success. This test must stay ahead of the report, or
        // such messages would raise an error.
        if (error == kNoMessageErr) return kNoErr;
        if (error != kNoErr) ReportError(error);
        return error;
    }

    ASErr Notify(AINotifierMessage* message) override {
        if (message->notifier == m_state.shutdownNotifier && m_state.globalBlock != nullptr) {
            g_suites.blocks->FreeBlock(m_state.globalBlock);
            // A repeated notification then finds null and does not free the block twice.
            m_state.globalBlock = nullptr;
        }
        return kNoErr;
    }

    ASErr GoMenuItem(AIMenuMessage* message) override {
        if (message->menuItem == m_state.aboutItem)
            g_suites.admDialog->Modal(GetPluginRef(), kDialogName, 16101, nullptr, nullptr);
        return kNoErr;
    }

    ASErr GetFilterParameters(AIFilterMessage* message) override {
        // The leading :: is required: inside the class the plain name finds this member, which
        // takes one argument and hides the shared function.
        return ::GetFilterParameters(message, kDialogName);
    }

    ASErr GoFilter(AIFilterMessage* message) override {
        // The shared function shows its own failures, so the host gets success in either case.
        TransferArtwork(FilterOptions(message), 1);
        return kNoErr;
    }

    ASErr EditLiveEffectParameters(AILiveEffectEditParamMessage* message) override {
        TransferOptions options = ReadEffectOptions(message->parameters);
        const ASErr error = ShowTransferOptions(GetPluginRef(), options, kDialogName);
        // After anything but OK the dictionary stays untouched and the effect keeps its former
        // parameters.
        if (error != kNoErr) return error;
        WriteEffectOptions(message->parameters, options);
        // Comes after the write, so that the host is told of the change once the dictionary holds
        // the new values.
        return g_suites.liveEffect->UpdateParameters(message->context);
    }

    ASErr GoLiveEffect(AILiveEffectGoMessage* message) override {
        // The art the effect is applied to comes back unchanged.
        TransferArtwork(ReadEffectOptions(message->parameters), 1);
        return kNoErr;
    }

private:
    State m_state;
};

Plugin* AllocatePlugin(SPPluginRef pluginRef) { return new FerrovaneCS4Plugin(pluginRef); }

// Rebuilds the object in its own memory, so its virtual table pointer refers to the code as now
// loaded and the address stays the same. State and reference are copied out first because the
// destructor ends the old members' lifetime. That destructor releases no host handles or blocks,
// so the copied ones remain valid in the new object.
Plugin* FixupReload(Plugin* plugin) {
    auto* old = static_cast<FerrovaneCS4Plugin*>(plugin);
    const FerrovaneCS4Plugin::State state = old->GetState();
    const SPPluginRef ref = old->GetPluginRef();
    old->~FerrovaneCS4Plugin();
    return new (old) FerrovaneCS4Plugin(ref, state);
}

// The list for this build, with its own suite versions. Entries without a slot are acquired and
// held but not reachable through g_suites.
std::vector<SuiteSpec> PluginSuites() {
    return {
        Suite("AI Menu Suite", 9, g_suites.menu),
        Suite("AI Unicode String Suite", 6),
        Suite("SP Blocks Suite", 2, g_suites.blocks),
        Suite("SP Access Suite", 3),
        Suite("SP Plug-ins Suite", 4),
        Suite("AI Notifier Suite", 2, g_suites.notifier),
        Suite("AI Context Suite", 4),
        Suite("AI Filter Suite", 2, g_suites.filter),
        Suite("AI Live Effect Suite", 4, g_suites.liveEffect),
        Suite("AI MdMemory Suite", 1, g_suites.memory),
        Suite("AI Dictionary Suite", 6, g_suites.dictionary),
        Suite("AI Matching Art Suite", 5, g_suites.matchingArt),
        Suite("AI Path Suite", 8),
        Suite("AI Real Math Suite", 1),
        Suite("AI Art Suite", 14, g_suites.art),
        Suite("AI User Suite", 6),
        Suite("ADM Basic Suite", 10, g_suites.admBasic),
        Suite("ADM Dialog Suite", 10, g_suites.admDialog),
        Suite("ADM Item Suite", 7, g_suites.admItem),
        Suite("AS Lib Suite", 2),
        Suite("AI Raster Suite", 8, g_suites.raster),
        Suite("AI Rasterize Suite", 7, g_suites.rasterize),
    };
}

extern "C" __attribute__((visibility("default"))) ASErr PluginMain(const char* caller, const char* selector,
                                                                   void* message) {
    return FrameworkPluginMain(caller, selector, message);
}
