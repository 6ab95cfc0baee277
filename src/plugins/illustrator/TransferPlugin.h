#pragma once
// What both builds of the transfer plug-in share: the host suites they hold while a message runs,
// the transfer options, the bounds of the artwork, the options dialog, the rasterisation and the
// hand-over to the main program.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugins/illustrator/HostInterface.h"

// The host suites of the running message (null when not acquired).
struct HostSuites {
    SPBasicSuite* basic = nullptr;
    const SPBlocksSuite* blocks = nullptr;
    const AIMdMemorySuite* memory = nullptr;
    const AIFilterSuite* filter = nullptr;
    const AIMenuSuite* menu = nullptr;
    const AILiveEffectSuite* liveEffect = nullptr;
    const AIDictionarySuite* dictionary = nullptr;
    const AIMatchingArtSuite* matchingArt = nullptr;
    const AIArtSuite* art = nullptr;
    const AIRasterizeSuite* rasterize = nullptr;
    const AIRasterSuite* raster = nullptr;
    const AINotifierSuite* notifier = nullptr;
    const ADMBasicSuite* admBasic = nullptr;
    const ADMDialogSuite* admDialog = nullptr;
    const ADMItemSuite* admItem = nullptr;
};
extern HostSuites g_suites;

// One suite a build acquires: its name, version and what takes the pointer (nothing: acquired and
// held, never called).
struct SuiteSpec {
    const char* name;
    int32_t version;
    std::function<void(const void*)> assign;
};

template <class T>
SuiteSpec Suite(const char* name, int32_t version, const T*& slot) {
    return {name, version, [&slot](const void* suite) { slot = static_cast<const T*>(suite); }};
}
inline SuiteSpec Suite(const char* name, int32_t version) { return {name, version, {}}; }

// Acquires the suites in order; on failure releases those already held and reports the failing
// one through `failed` (index) and returns the host's error.
ASErr AcquireSuites(SPBasicSuite* basic, std::vector<SuiteSpec>& specs, size_t* failed = nullptr);
void ReleaseSuites(SPBasicSuite* basic, std::vector<SuiteSpec>& specs);

// The host's alert (nothing when the suite is missing).
void ShowAlert(const std::string& text);

// The options of one use, as the host keeps them (16 bytes, four signed 32-bit integers).
struct TransferOptions {
    int32_t selectionOnly = 0;
    int32_t resolution = 96;    // 36 .. 600 dots per inch
    int32_t antialiasing = 4;   // 1 .. 8
    int32_t padding = 0;        // 0 .. 128 pixels
};
static_assert(sizeof(TransferOptions) == 16);

// Document and selection bounds, recomputed before each dialog and each transfer.
struct ArtBounds {
    AIRealRect document{};
    AIRealRect selection{};
    bool hasArt = false;
    bool hasSelection = false;
};
extern ArtBounds g_bounds;

ASErr ComputeArtBounds();

// Dialog 16100; 0 after OK (the options updated), 'STOP' after anything else (the options as
// they were), 'STOP' with a message for an empty document. `dialogName` is the build's name of it.
ASErr ShowTransferOptions(SPPluginRef self, TransferOptions& options, const char* dialogName);

// The filter's parameters message: creates the parameter block with the defaults when there is
// none, then runs the dialog on it.
ASErr GetFilterParameters(AIFilterMessage* message, const char* dialogName);
// The options a filter use runs with (the defaults without a parameter block).
TransferOptions FilterOptions(const AIFilterMessage* message);

// Live-effect parameters in their dictionary ("resolution", "antialiasing", "padding" as reals,
// "selection_only" as a boolean); missing keys give the defaults.
TransferOptions ReadEffectOptions(AIDictionaryRef dictionary);
void WriteEffectOptions(AIDictionaryRef dictionary, const TransferOptions& options);

// The pixel rectangle of the selection inside a raster of right R and bottom B, with a one-pixel
// margin, clamped to the raster. False when the document has no width or height (no crop).
bool CropToSelection(const ArtBounds& bounds, int32_t rasterRight, int32_t rasterBottom, AISlice& slice);

// Rasterises and writes the transfer file, then hands it to the main program. Failures are shown
// to the user; the document is left as it was.
void TransferArtwork(const TransferOptions& options, int32_t rasterizeOptions);

// The four characters of a code made of printable characters, else the decimal number.
std::string FormatHostCode(ASErr code);

// "%08X" of a host code.
std::string HexCode(ASErr code);
