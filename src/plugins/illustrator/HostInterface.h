#pragma once
// The host interface our transfer plug-ins are written against: the entry point PluginMain with
// caller and selector texts, the message records the host passes, and the host suites a plug-in
// acquires by name and version through the basic suite. Only what the transfer plug-ins use is
// described; a suite they acquire but never call is an opaque pointer. The records are plain C
// structures so that a host in any language can fill them.

#include <cstdint>

extern "C" {

using ASErr = int32_t;
using ASBoolean = uint8_t;
using AIReal = double;

// Four-character host codes ('STOP'): the first character is the most significant byte.
constexpr ASErr HostCode(const char (&code)[5]) {
    return static_cast<ASErr>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
                              static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}
inline constexpr ASErr kNoErr = 0;
inline constexpr ASErr kCanceledErr = HostCode("STOP");
inline constexpr ASErr kOutOfMemoryErr = HostCode("!MEM");
inline constexpr ASErr kCantHappenErr = HostCode("CANT");
inline constexpr ASErr kSuiteNotFoundErr = HostCode("S!Fd");
inline constexpr ASErr kNoMessageErr = HostCode("!MSG");     // the message was already reported
inline constexpr ASErr kTooManyPointsErr = HostCode("NESS");  // rasterising or path limits

struct SPPluginOpaque;
struct AIArtOpaque;
struct AIFilterOpaque;
struct AILiveEffectOpaque;
struct AIMenuItemOpaque;
struct AINotifierOpaque;
struct AIDictionaryOpaque;
struct ADMDialogOpaque;
struct ADMItemOpaque;
struct ADMNotifierOpaque;
using SPPluginRef = SPPluginOpaque*;
using AIArtHandle = AIArtOpaque*;
using AIFilterHandle = AIFilterOpaque*;
using AILiveEffectHandle = AILiveEffectOpaque*;
using AIMenuItemHandle = AIMenuItemOpaque*;
using AINotifierHandle = AINotifierOpaque*;
using AIDictionaryRef = AIDictionaryOpaque*;
using ADMDialogRef = ADMDialogOpaque*;
using ADMItemRef = ADMItemOpaque*;
using ADMNotifierRef = ADMNotifierOpaque*;

struct AIRealRect {
    AIReal left, top, right, bottom;  // artboard units, y grows upward (top >= bottom)
};
struct AIRect {
    int32_t left, top, right, bottom;  // pixels
};

// ---- Basic suite (given in every message) ----
struct SPBasicSuite {
    ASErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    ASErr (*ReleaseSuite)(const char* name, int32_t version);
};

// ---- Messages ----
struct SPMessageData {
    SPPluginRef self;
    void* globals;  // the plug-in's own block, kept by the host between messages
    SPBasicSuite* basic;
};
struct SPInterfaceMessage {  // "SP Interface": "Startup", "Shutdown", "About"
    SPMessageData d;
};
struct SPAccessMessage {  // "SP Access": "Unload", "Reload"
    SPMessageData d;
};
struct AIFilterMessage {  // "AI Filter": "AI Get Parameters", "AI Go"
    SPMessageData d;
    AIFilterHandle filter;
    void* parameters;  // the filter's parameter block (host memory), null before the first use
};
struct AILiveEffectEditParamMessage {  // "AI Live Effect": "AI Live Effect Edit Parameters"
    SPMessageData d;
    AILiveEffectHandle effect;
    AIDictionaryRef parameters;
    void* context;  // handed back to UpdateParameters
};
struct AILiveEffectGoMessage {  // "AI Live Effect": "AI Live Effect Go Live"
    SPMessageData d;
    AILiveEffectHandle effect;
    AIDictionaryRef parameters;
    AIArtHandle art;  // the art the effect applies to; the result handed back
};
struct AIMenuMessage {  // "AI Menu": "AI Go"
    SPMessageData d;
    AIMenuItemHandle menuItem;
};
struct AINotifierMessage {  // "AI Notifier": "AI Notify"
    SPMessageData d;
    AINotifierHandle notifier;
    const char* type;
};

// ---- Host suites ----
struct SPBlocksSuite {  // "SP Blocks Suite"
    ASErr (*AllocateBlock)(int64_t size, const char* debugName, void** block);
    ASErr (*FreeBlock)(void* block);
};

struct AIMdMemorySuite {  // "AI MdMemory Suite": host memory, also the art lists
    ASErr (*MdMemoryNewHandle)(int64_t size, void** block);
    ASErr (*MdMemoryDisposeHandle)(void* block);
};

struct PlatformAddFilterData {
    const char* category;  // each at most 64 characters
    const char* title;
};
struct AIFilterSuite {  // "AI Filter Suite"
    ASErr (*AddFilter)(SPPluginRef self, const char* name, const PlatformAddFilterData* data, int32_t options,
                       AIFilterHandle* filter);
    ASErr (*GetFilterMenuItem)(AIFilterHandle filter, AIMenuItemHandle* menuItem);
};

struct AIPlatformAddMenuItemData {
    const char* groupName;
    const char* itemText;
};
// Automatic enabling of a menu item: enabled while a document is open.
inline constexpr int32_t kIfOpenDocument = 64;
struct AIMenuSuite {  // "AI Menu Suite"
    ASErr (*AddMenuItem)(SPPluginRef self, const char* name, const AIPlatformAddMenuItemData* data, int32_t options,
                         AIMenuItemHandle* menuItem);
    ASErr (*UpdateMenuItemAutomatically)(AIMenuItemHandle menuItem, int32_t ifTrue);
    // A group of the host's menus that plug-ins share, created by the first one that asks.
    ASErr (*AddMenuGroup)(const char* groupName, const char* groupTitle);
};

struct AILiveEffectData {
    SPPluginRef self;
    const char* name;
    const char* title;
    int32_t majorVersion, minorVersion;
    int32_t prefersAsInput;
    int32_t styleFilterFlags;
};
struct AILiveEffectSuite {  // "AI Live Effect Suite"
    ASErr (*AddLiveEffect)(const AILiveEffectData* data, AILiveEffectHandle* effect);
    ASErr (*AddLiveEffectMenuItem)(AILiveEffectHandle effect, const char* name, const PlatformAddFilterData* data,
                                   AIMenuItemHandle* menuItem);
    ASErr (*UpdateParameters)(void* context);
};

struct AIDictionarySuite {  // "AI Dictionary Suite"; a missing key answers an error
    ASErr (*GetRealEntry)(AIDictionaryRef dictionary, const char* key, AIReal* value);
    ASErr (*SetRealEntry)(AIDictionaryRef dictionary, const char* key, AIReal value);
    ASErr (*GetBooleanEntry)(AIDictionaryRef dictionary, const char* key, ASBoolean* value);
    ASErr (*SetBooleanEntry)(AIDictionaryRef dictionary, const char* key, ASBoolean value);
};

struct AIMatchingArtSpec {
    int16_t type;       // -1: any type
    int32_t whichAttr;  // 0
    int32_t attr;       // 0
};
struct AIMatchingArtSuite {  // "AI Matching Art Suite"; lists are disposed of through MdMemory
    ASErr (*GetSelectedArt)(AIArtHandle** matches, int32_t* count);
    ASErr (*GetMatchingArt)(const AIMatchingArtSpec* specs, int16_t specCount, AIArtHandle** matches, int32_t* count);
};

inline constexpr int16_t kGroupArt = 1;
struct AIArtSuite {  // "AI Art Suite"
    ASErr (*GetArtType)(AIArtHandle art, int16_t* type);
    ASErr (*GetArtBounds)(AIArtHandle art, AIRealRect* bounds);
    ASErr (*DisposeArt)(AIArtHandle art);
};

inline constexpr int32_t kRasterizeARGB = 4;
inline constexpr int16_t kPlaceAboveAll = 5;
struct AIRasterizeSettings {
    int32_t type;  // kRasterizeARGB
    AIReal resolution;
    int16_t antialiasing;  // 1 none .. 8 best
    int32_t options;
};
// Polled while rasterising; false cancels.
using AIRasterizeProgressProc = ASBoolean (*)(int32_t current, int32_t total);
struct AIRasterizeSuite {  // "AI Rasterize Suite"
    ASErr (*RasterizeDocument)(const AIRasterizeSettings* settings, int16_t paintOrder, AIArtHandle prep,
                               AIArtHandle* raster, AIRasterizeProgressProc progress, int32_t options);
};

struct AIRasterRecord {
    AIRect bounds;
    int16_t bitsPerPixel;
};
struct AISlice {
    int32_t left, top, right, bottom, front, back;
};
struct AITile {
    void* data;
    AIRect bounds;
    int32_t rowBytes, colBytes, planeBytes;
    int16_t channelInterleave[4];
};
struct AIRasterSuite {  // "AI Raster Suite": an ARGB raster delivers each pixel as A, R, G, B
    ASErr (*GetRasterInfo)(AIArtHandle raster, AIRasterRecord* info);
    ASErr (*GetRasterTile)(AIArtHandle raster, const AISlice* artSlice, AITile* workTile, const AISlice* workSlice);
};

struct AINotifierSuite {  // "AI Notifier Suite"
    ASErr (*AddNotifier)(SPPluginRef self, const char* name, const char* type, AINotifierHandle* notifier);
};

struct ADMBasicSuite {  // "ADM Basic Suite"
    void (*MessageAlert)(const char* text);
};

using ADMDialogInitProc = ASErr (*)(ADMDialogRef dialog);
using ADMItemNotifyProc = void (*)(ADMItemRef item, ADMNotifierRef notifier);
struct ADMDialogSuite {  // "ADM Dialog Suite"
    // Runs a modal dialog; answers the id of the item that ended it.
    int32_t (*Modal)(SPPluginRef self, const char* name, int32_t dialogId, ADMDialogInitProc init, void* userData);
    ADMItemRef (*GetItem)(ADMDialogRef dialog, int32_t itemId);
    void* (*GetUserData)(ADMDialogRef dialog);
    void (*EndModal)(ADMDialogRef dialog, int32_t itemId, ASBoolean cancelling);
};
struct ADMItemSuite {  // "ADM Item Suite"
    void (*SetIntValue)(ADMItemRef item, int32_t value);
    int32_t (*GetIntValue)(ADMItemRef item);
    void (*SetBooleanValue)(ADMItemRef item, ASBoolean value);
    ASBoolean (*GetBooleanValue)(ADMItemRef item);
    void (*SetMinIntValue)(ADMItemRef item, int32_t value);
    void (*SetMaxIntValue)(ADMItemRef item, int32_t value);
    void (*SetPrecision)(ADMItemRef item, int32_t decimals);
    void (*Enable)(ADMItemRef item, ASBoolean enable);
    void (*Activate)(ADMItemRef item, ASBoolean active);  // the keyboard focus
    void (*SelectAll)(ADMItemRef item);
    void (*SetText)(ADMItemRef item, const char* text);
    void (*SetNotifyProc)(ADMItemRef item, ADMItemNotifyProc proc);
    // The host's own handling of the item's notification (an OK button ends the dialog).
    void (*DefaultNotify)(ADMItemRef item, ADMNotifierRef notifier);
    ADMDialogRef (*GetDialog)(ADMItemRef item);
};

// The plug-in's entry point: every host message arrives here.
using PluginMainProc = ASErr (*)(const char* caller, const char* selector, void* message);

}  // extern "C"

// Caller and selector texts.
inline constexpr const char* kSPInterfaceCaller = "SP Interface";
inline constexpr const char* kSPAccessCaller = "SP Access";
inline constexpr const char* kCallerAIFilter = "AI Filter";
inline constexpr const char* kCallerAILiveEffect = "AI Live Effect";
inline constexpr const char* kCallerAIMenu = "AI Menu";
inline constexpr const char* kCallerAINotifier = "AI Notifier";
inline constexpr const char* kSPInterfaceStartupSelector = "Startup";
inline constexpr const char* kSPInterfaceShutdownSelector = "Shutdown";
inline constexpr const char* kSPInterfaceAboutSelector = "About";
inline constexpr const char* kSPAccessUnloadSelector = "Unload";
inline constexpr const char* kSPAccessReloadSelector = "Reload";
inline constexpr const char* kSelectorAIGetParameters = "AI Get Parameters";
inline constexpr const char* kSelectorAIGoFilter = "AI Go";
inline constexpr const char* kSelectorAIEditLiveEffectParameters = "AI Live Effect Edit Parameters";
inline constexpr const char* kSelectorAIGoLiveEffect = "AI Live Effect Go Live";
inline constexpr const char* kSelectorAIGoMenuItem = "AI Go";
inline constexpr const char* kSelectorAINotify = "AI Notify";
inline constexpr const char* kAIApplicationShutdownNotifier = "AI Application Shutdown Notifier";
