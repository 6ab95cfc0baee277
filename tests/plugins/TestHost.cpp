/*
 * Plays the host for a plug-in module inside the test process: it loads the module, calls its
 * PluginMain with a caller, a selector and a message, and answers the calls the module makes back.
 * The module gets tables of functions by name through AcquireSuite, and those functions reach the
 * test's state through g_host. Handles are made-up numbers rather than addresses of objects; the
 * functions turn them into indexes or compare them with constants. What the host records shows a
 * test what the module registered, asked for and released, and its error fields make chosen calls
 * fail.
 */
#include "plugins/TestHost.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace plugintest {

namespace {

// The suite functions use this without a check, so the module may call them only while a host
// lives. The constructor and each Send point it at their own host; destroying a host clears it,
// even if another one exists, until the next Send.
TestHost* g_host = nullptr;

template <class H>
H Handle(uintptr_t v) {
    return reinterpret_cast<H>(v);
}
uintptr_t Value(const void* h) { return reinterpret_cast<uintptr_t>(h); }

// The kinds of handle have ranges of their own: art counts from 1, filters from 0x100, effects
// from 0x200, menu items from 0x300, notifiers from 0x400. A handle of the wrong kind can thus be
// told from the raster.
constexpr uintptr_t kRaster = 0x7000;
constexpr uintptr_t kDictionary = 0x8000;

TestDialog* g_dialog = nullptr;  // the dialog being shown

// ---- SP Basic ----
ASErr AcquireSuite(const char* name, int32_t version, const void** suite);
// Only the balance is kept, not which suite came back; a module that releases what it acquired
// brings it to zero.
ASErr ReleaseSuite(const char*, int32_t) {
    --g_host->heldSuites;
    return kNoErr;
}
SPBasicSuite g_basic = {AcquireSuite, ReleaseSuite};

// ---- SP Blocks / MdMemory ----
SPBlocksSuite g_blocks = {
    [](int64_t size, const char* name, void** block) -> ASErr {
        *block = std::calloc(1, static_cast<size_t>(size));
        if (*block == nullptr) return kOutOfMemoryErr;
        g_host->liveBlocks[*block] = name;
        return kNoErr;
    },
    [](void* block) -> ASErr {
        // A block leaves the list when it is freed, so a second free, or a null block, throws here
        // before std::free is reached.
        if (g_host->liveBlocks.erase(block) == 0) throw std::logic_error("freeing an unknown block");
        std::free(block);
        return kNoErr;
    },
};
AIMdMemorySuite g_memory = {
    [](int64_t size, void** block) -> ASErr {
        if (g_host->newHandleError != kNoErr) return g_host->newHandleError;
        *block = std::calloc(1, static_cast<size_t>(size));
        ++g_host->liveHandles;
        return kNoErr;
    },
    [](void* block) -> ASErr {
        --g_host->liveHandles;
        std::free(block);
        return kNoErr;
    },
};

// ---- Filter / menu / live effect / notifier ----
AIFilterSuite g_filter = {
    [](SPPluginRef, const char* name, const PlatformAddFilterData* data, int32_t, AIFilterHandle* filter) -> ASErr {
        g_host->filterNames.push_back(std::string(name) + " / " + data->category + " / " + data->title);
        *filter = Handle<AIFilterHandle>(0x100 + g_host->filters.size());
        g_host->filters.push_back(*filter);
        return kNoErr;
    },
    [](AIFilterHandle filter, AIMenuItemHandle* item) -> ASErr {
        *item = Handle<AIMenuItemHandle>(Value(filter) + 0x1000);
        // The item is worked out from the filter, not stored: filter 0x100 has item 0x1100, and
        // asking again gives the same answer.
        return kNoErr;
    },
};
AIMenuSuite g_menu = {
    [](SPPluginRef, const char*, const AIPlatformAddMenuItemData* data, int32_t, AIMenuItemHandle* item) -> ASErr {
        g_host->menuItems.push_back(std::string(data->groupName) + " / " + data->itemText);
        *item = Handle<AIMenuItemHandle>(0x300 + g_host->menuHandles.size());
        g_host->menuHandles.push_back(*item);
        return kNoErr;
    },
    [](AIMenuItemHandle item, int32_t ifTrue) -> ASErr {
        g_host->autoUpdate[item] = ifTrue;
        return kNoErr;
    },
    [](const char*, const char*) -> ASErr { return kNoErr; },
};
AILiveEffectSuite g_liveEffect = {
    [](const AILiveEffectData* data, AILiveEffectHandle* effect) -> ASErr {
        g_host->effectNames.push_back(std::string(data->name) + " / " + data->title + " / " +
                                      std::to_string(data->majorVersion) + "." + std::to_string(data->minorVersion) +
                                      " / " + std::to_string(data->prefersAsInput) + " / " +
                                      std::to_string(data->styleFilterFlags));
        *effect = Handle<AILiveEffectHandle>(0x200 + g_host->effects.size());
        g_host->effects.push_back(*effect);
        return kNoErr;
    },
    [](AILiveEffectHandle effect, const char*, const PlatformAddFilterData* data, AIMenuItemHandle* item) -> ASErr {
        g_host->menuItems.push_back(std::string(data->category) + " / " + data->title);
        *item = Handle<AIMenuItemHandle>(Value(effect) + 0x2000);
        // Effect 0x200 has item 0x2200. The text joins menuItems but the handle does not join
        // menuHandles, so the two lists need not match index by index once an effect has a menu
        // item.
        return kNoErr;
    },
    [](void*) -> ASErr {
        ++g_host->updatedParameters;
        return kNoErr;
    },
};
AINotifierSuite g_notifier = {
    [](SPPluginRef, const char* name, const char* type, AINotifierHandle* notifier) -> ASErr {
        g_host->notifiers.push_back(std::string(name) + " / " + type);
        *notifier = Handle<AINotifierHandle>(0x400 + g_host->notifierHandles.size());
        g_host->notifierHandles.push_back(*notifier);
        return kNoErr;
    },
};

// ---- Dictionary ----
AIDictionarySuite g_dictionary = {
    [](AIDictionaryRef, const char* key, AIReal* value) -> ASErr {
        // All dictionary handles share this one map. A value stored under another type is reported
        // like an absent key, and the caller's variable is left as it was.
        auto it = g_host->effectDictionary.find(key);
        if (it == g_host->effectDictionary.end() || !std::holds_alternative<double>(it->second))
            return HostCode("NOKY");
        *value = std::get<double>(it->second);
        return kNoErr;
    },
    [](AIDictionaryRef, const char* key, AIReal value) -> ASErr {
        g_host->effectDictionary[key] = value;
        return kNoErr;
    },
    [](AIDictionaryRef, const char* key, ASBoolean* value) -> ASErr {
        auto it = g_host->effectDictionary.find(key);
        if (it == g_host->effectDictionary.end() || !std::holds_alternative<bool>(it->second))
            return HostCode("NOKY");
        *value = std::get<bool>(it->second);
        return kNoErr;
    },
    [](AIDictionaryRef, const char* key, ASBoolean value) -> ASErr {
        // The comparison yields a bool, so the entry holds the type that the boolean getter looks
        // for.
        g_host->effectDictionary[key] = value != 0;
        return kNoErr;
    },
};

// ---- Art ----
ASErr ArtList(bool selectedOnly, AIArtHandle** matches, int32_t* count) {
    // Handles are the index plus one, so the first art object is 1 and none of them is null.
    std::vector<AIArtHandle> list;
    for (size_t i = 0; i < g_host->art.size(); ++i)
        if (!selectedOnly || g_host->art[i].selected) list.push_back(Handle<AIArtHandle>(i + 1));
    *count = static_cast<int32_t>(list.size());
    // The list comes from the memory suite, so it counts in liveHandles until the module gives it
    // back there. The extra element keeps the size above zero when nothing matches.
    void* block = nullptr;
    g_memory.MdMemoryNewHandle(static_cast<int64_t>(sizeof(AIArtHandle) * (list.size() + 1)), &block);
    if (!list.empty()) std::memcpy(block, list.data(), sizeof(AIArtHandle) * list.size());
    *matches = static_cast<AIArtHandle*>(block);
    return kNoErr;
}
AIMatchingArtSuite g_matchingArt = {
    [](AIArtHandle** matches, int32_t* count) -> ASErr { return ArtList(true, matches, count); },
    [](const AIMatchingArtSpec* specs, int16_t n, AIArtHandle** matches, int32_t* count) -> ASErr {
        // Only a single spec of type -1 is answered, with all the art. A narrower query gets an
        // error instead of a list that ignores its terms.
        if (n != 1 || specs[0].type != -1) return HostCode("PARM");
        return ArtList(false, matches, count);
    },
};
// Handle 1 is index 0. A null handle wraps round to a huge index and the raster's lies far past a
// short list, so at() throws for them.
AIArtSuite g_art = {
    [](AIArtHandle art, int16_t* type) -> ASErr {
        *type = g_host->art.at(Value(art) - 1).type;
        return kNoErr;
    },
    [](AIArtHandle art, AIRealRect* bounds) -> ASErr {
        *bounds = g_host->art.at(Value(art) - 1).bounds;
        return kNoErr;
    },
    [](AIArtHandle art) -> ASErr {
        if (Value(art) != kRaster) return HostCode("PARM");
        --g_host->liveRasters;
        return kNoErr;
    },
};

// ---- Rasterising ----
AIRasterizeSuite g_rasterize = {
    [](const AIRasterizeSettings* settings, int16_t paintOrder, AIArtHandle, AIArtHandle* raster,
       AIRasterizeProgressProc progress, int32_t) -> ASErr {
        // Recorded before the progress call and the chosen error, so a test can check the settings
        // of a failed call too.
        g_host->lastSettings = *settings;
        g_host->lastPaintOrder = paintOrder;
        if (progress && !progress(1, 2)) return kCanceledErr;
        if (g_host->rasterizeError != kNoErr) return g_host->rasterizeError;
        *raster = Handle<AIArtHandle>(kRaster);
        ++g_host->liveRasters;
        return kNoErr;
    },
};
AIRasterSuite g_raster = {
    [](AIArtHandle raster, AIRasterRecord* info) -> ASErr {
        if (Value(raster) != kRaster) return HostCode("PARM");
        info->bounds = {0, 0, g_host->rasterWidth, g_host->rasterHeight};
        info->bitsPerPixel = 32;
        return kNoErr;
    },
    [](AIArtHandle raster, const AISlice* art, AITile* tile, const AISlice* work) -> ASErr {
        if (Value(raster) != kRaster || art->left < 0 || art->top < 0 || art->right > g_host->rasterWidth ||
            art->bottom > g_host->rasterHeight || art->right - art->left != work->right - work->left ||
            art->bottom - art->top != work->bottom - work->top || tile->colBytes != 4)
            return HostCode("PARM");
        for (int32_t y = 0; y < art->bottom - art->top; ++y)
            for (int32_t x = 0; x < art->right - art->left; ++x) {
                const uint32_t c = g_host->rasterPixel(art->left + x, art->top + y);
                // The art slice picks the place in the raster, the work slice the place in the
                // tile: with work top 2, left 3 and rowBytes 1200, the first pixel lands at 2 x
                // 1200 + 3 x 4 = 2412. The highest byte goes first, so 0xFF102030 is stored as FF
                // 10 20 30.
                uint8_t* p = static_cast<uint8_t*>(tile->data) + (work->top + y) * tile->rowBytes + (work->left + x) * 4;
                p[0] = static_cast<uint8_t>(c >> 24), p[1] = static_cast<uint8_t>(c >> 16);
                p[2] = static_cast<uint8_t>(c >> 8), p[3] = static_cast<uint8_t>(c);
            }
        return kNoErr;
    },
};

// ---- ADM ----
ADMBasicSuite g_admBasic = {[](const char* text) { g_host->alerts.push_back(text); }};

// Looks the item up in the dialog being shown, so it works only between the start and end of a
// modal call.
TestDialogItem& Item(ADMItemRef item) {
    const uintptr_t v = Value(item);
    return g_dialog->items[static_cast<int32_t>(v - 0x10000)];
}

ADMDialogSuite g_admDialog = {
    [](SPPluginRef, const char* name, int32_t id, ADMDialogInitProc init, void* userData) -> int32_t {
        // Runs a dialog without a window: the module's init fills the items, the test's user
        // function may change them and names the item to press, and item 1 is pressed if there is
        // no such function. The outer dialog is put back afterwards, so dialogs can nest; an inner
        // one is recorded before its outer.
        TestDialog dialog;
        dialog.name = name;
        dialog.id = id;
        dialog.userData = userData;
        TestDialog* outer = g_dialog;
        g_dialog = &dialog;
        if (init) init(Handle<ADMDialogRef>(0x9000));
        int32_t pressed = g_host->user ? g_host->user(dialog) : 1;
        TestDialogItem& button = dialog.items[pressed];
        // A notify procedure decides for itself whether the dialog ends, by way of EndModal. If it
        // does not, the answer becomes 0; an item without a procedure ends the dialog directly.
        if (button.notify) button.notify(Handle<ADMItemRef>(0x10000 + pressed), nullptr);
        else dialog.ended = true, dialog.endedWith = pressed;
        if (!dialog.ended) pressed = 0;  // the plug-in kept the dialog open
        g_dialog = outer;
        g_host->dialogs.push_back(dialog);
        return pressed;
    },
    [](ADMDialogRef, int32_t itemId) -> ADMItemRef { return Handle<ADMItemRef>(0x10000 + itemId); },
    [](ADMDialogRef) -> void* { return g_dialog->userData; },
    [](ADMDialogRef, int32_t itemId, ASBoolean) {
        // Only leaves a mark; the module's code runs on after the call, and the modal function
        // reads the mark later.
        g_dialog->ended = true;
        g_dialog->endedWith = itemId;
    },
};
ADMItemSuite g_admItem = {
    [](ADMItemRef item, int32_t v) { Item(item).intValue = v; },
    [](ADMItemRef item) -> int32_t { return Item(item).intValue; },
    [](ADMItemRef item, ASBoolean v) { Item(item).boolValue = v != 0; },
    [](ADMItemRef item) -> ASBoolean { return Item(item).boolValue; },
    [](ADMItemRef item, int32_t v) { Item(item).minValue = v; },
    [](ADMItemRef item, int32_t v) { Item(item).maxValue = v; },
    [](ADMItemRef item, int32_t v) { Item(item).precision = v; },
    [](ADMItemRef item, ASBoolean v) { Item(item).enabled = v != 0; },
    [](ADMItemRef item, ASBoolean v) { Item(item).active = v != 0; },
    [](ADMItemRef item) { Item(item).selectedAll = true; },
    [](ADMItemRef item, const char* text) { Item(item).text = text; },
    [](ADMItemRef item, ADMItemNotifyProc proc) { Item(item).notify = proc; },
    [](ADMItemRef item, ADMNotifierRef) {
        const int32_t id = static_cast<int32_t>(Value(item) - 0x10000);
        // Items 1 and 2 close the dialog, 2 as a cancel. For other items the default handling does
        // nothing, so the dialog stays open.
        if (id == 1 || id == 2) g_admDialog.EndModal(Handle<ADMDialogRef>(0x9000), id, id == 2);
    },
    [](ADMItemRef) -> ADMDialogRef { return Handle<ADMDialogRef>(0x9000); },
};

int g_opaque;  // the address of the suites nobody calls

// missingSuites is looked at first, so a test can hide a suite that exists. The version is
// ignored, and a failed request neither writes the pointer nor counts as held, so it needs no
// release.
ASErr AcquireSuite(const char* name, int32_t, const void** suite) {
    if (g_host->missingSuites.count(name)) return kSuiteNotFoundErr;
    static const std::map<std::string, const void*> suites = {
        {"SP Blocks Suite", &g_blocks},       {"AI MdMemory Suite", &g_memory},
        {"AI Filter Suite", &g_filter},       {"AI Menu Suite", &g_menu},
        {"AI Live Effect Suite", &g_liveEffect}, {"AI Notifier Suite", &g_notifier},
        {"AI Dictionary Suite", &g_dictionary}, {"AI Matching Art Suite", &g_matchingArt},
        {"AI Art Suite", &g_art},             {"AI Rasterize Suite", &g_rasterize},
        {"AI Raster Suite", &g_raster},       {"ADM Basic Suite", &g_admBasic},
        {"ADM Dialog Suite", &g_admDialog},   {"ADM Item Suite", &g_admItem},
    };
    // These can be acquired and released, but their pointer leads to a plain int: calling a
    // function through it is undefined. A suite the module starts to call needs a table above.
    static const std::set<std::string> opaque = {
        "AI Unicode String Suite", "SP Access Suite", "SP Plug-ins Suite", "AI Context Suite", "AI Path Suite",
        "AI Path Style Suite",     "AI Random Suite", "AI Real Math Suite", "AI User Suite",  "ADM Icon Suite",
        "AS Lib Suite",
    };
    auto it = suites.find(name);
    if (it != suites.end()) *suite = it->second;
    else if (opaque.count(name)) *suite = &g_opaque;
    else return kSuiteNotFoundErr;
    ++g_host->heldSuites;
    return kNoErr;
}

}  // namespace

TestHost& CurrentHost() { return *g_host; }

TestHost::TestHost(const std::string& modulePath) {
    // RTLD_NOW resolves the module's symbols at once, so a missing one fails here and not in the
    // middle of a test. RTLD_LOCAL keeps its symbols from serving other libraries.
    m_module = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_module == nullptr) throw std::runtime_error(::dlerror());
    m_main = reinterpret_cast<PluginMainProc>(::dlsym(m_module, "PluginMain"));
    if (m_main == nullptr) throw std::runtime_error("no PluginMain");
    m_data.self = Handle<SPPluginRef>(0x55);
    m_data.basic = &g_basic;
    g_host = this;
}

// The module stays loaded: its state is the process's from now on, as in a real host.
TestHost::~TestHost() {
    for (auto& [block, name] : liveBlocks) std::free(block);
    // Freed with std::free, so it must be null or a block from the memory suite, which uses
    // calloc.
    std::free(filterParameters);
    g_host = nullptr;
}

ASErr TestHost::Send(const char* caller, const char* selector, void* message) {
    g_host = this;
    SPInterfaceMessage plain{m_data};
    // Every message must begin with SPMessageData, as the untyped pointer is read as one. The
    // header is written afresh for each call, and the globals the module leaves in it are kept for
    // the next, even after an error.
    auto* data = static_cast<SPMessageData*>(message ? message : &plain);
    *data = m_data;
    const ASErr error = m_main(caller, selector, data);
    m_data.globals = data->globals;
    return error;
}

// The parameters go in and come out: null at first, then whatever the module left, which the next
// call and FilterGo pass back. They are kept after an error too, so the destructor can free them.
ASErr TestHost::FilterParameters() {
    AIFilterMessage message{};
    message.filter = filters.empty() ? nullptr : filters[0];
    message.parameters = filterParameters;
    const ASErr error = Send(kCallerAIFilter, kSelectorAIGetParameters, &message);
    filterParameters = message.parameters;
    return error;
}

ASErr TestHost::FilterGo() {
    AIFilterMessage message{};
    message.filter = filters.empty() ? nullptr : filters[0];
    message.parameters = filterParameters;
    return Send(kCallerAIFilter, kSelectorAIGoFilter, &message);
}

ASErr TestHost::EffectParameters() {
    AILiveEffectEditParamMessage message{};
    message.effect = effects.empty() ? nullptr : effects[0];
    message.parameters = Handle<AIDictionaryRef>(kDictionary);
    message.context = this;
    return Send(kCallerAILiveEffect, kSelectorAIEditLiveEffectParameters, &message);
}

ASErr TestHost::EffectGo() {
    AILiveEffectGoMessage message{};
    message.effect = effects.empty() ? nullptr : effects[0];
    message.parameters = Handle<AIDictionaryRef>(kDictionary);
    message.art = Handle<AIArtHandle>(1);
    const ASErr error = Send(kCallerAILiveEffect, kSelectorAIGoLiveEffect, &message);
    // The effect runs on the first art object. If the module put another handle in the message,
    // this code replaces its own result, even an error.
    if (message.art != Handle<AIArtHandle>(1)) return HostCode("ART!");
    return error;
}

ASErr TestHost::MenuGo(AIMenuItemHandle item) {
    AIMenuMessage message{};
    message.menuItem = item;
    return Send(kCallerAIMenu, kSelectorAIGoMenuItem, &message);
}

ASErr TestHost::Notify(AINotifierHandle notifier) {
    AINotifierMessage message{};
    // Whichever notifier is passed, the type sent is the application's shutdown, so this tests
    // only the module's answer to that.
    message.notifier = notifier;
    message.type = kAIApplicationShutdownNotifier;
    return Send(kCallerAINotifier, kSelectorAINotify, &message);
}

}  // namespace plugintest
