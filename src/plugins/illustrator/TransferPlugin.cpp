/*
 * Turns the open artwork into a transfer file for the main program, and keeps the options that
 * steer this in filter blocks or effect dictionaries. TransferArtwork rasterises the document,
 * optionally crops it to the selection, fetches the pixels as one ARGB tile and passes them to
 * WriteTransferFile, then starts the main program if it is not running. The option functions show
 * the dialog and bring values into range. They share g_suites, which AcquireSuites must have
 * filled first, and g_bounds, which ComputeArtBounds renews.
 */
#include "plugins/illustrator/TransferPlugin.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "plugins/transfer/MainProgram.h"
#include "plugins/transfer/TransferFile.h"

// Filled through the assign functions of the suite list and set back to null by ReleaseSuites, so
// a pointer taken from here must not be kept beyond the message.
HostSuites g_suites;
ArtBounds g_bounds;

namespace {

constexpr int32_t kOptionsDialogId = 16100;
// The ids must match the items of the host's dialog; kItemOk is also the answer of Modal that
// means acceptance.
enum OptionsItem : int32_t {
    kItemOk = 1,
    kItemCancel = 2,
    kItemResolution = 3,
    kItemAntialiasing = 6,
    kItemPadding = 9,
    kItemGroup = 13,
    kItemAllObjects = 14,
    kItemSelectedOnly = 15,
};

constexpr const char* kEmptyDocument = "The document is empty. Transfer Aborted.";

// Lives on the stack of ShowTransferOptions and reaches the dialog callbacks as user data, so it
// is valid only while Modal runs.
struct DialogContext {
    TransferOptions* options;
    bool hasSelection;
};

// Since y grows upward, the union takes the larger top and the smaller bottom.
void UniteRect(AIRealRect& into, const AIRealRect& r) {
    into.left = std::min(into.left, r.left);
    into.right = std::max(into.right, r.right);
    into.top = std::max(into.top, r.top);
    into.bottom = std::min(into.bottom, r.bottom);
}

// Unites the bounds of the listed art that is not a group; false when none was usable.
bool UniteArtBounds(AIArtHandle* list, int32_t count, AIRealRect& rect) {
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        int16_t type = 0;
        AIRealRect r{};
        if (g_suites.art->GetArtBounds(list[i], &r) != kNoErr) continue;
        if (g_suites.art->GetArtType(list[i], &type) != kNoErr || type == kGroupArt) continue;
        // The first usable rectangle is copied, not united, because the caller's zero rectangle
        // would stretch the result to the origin. If no art is usable, rect stays as it was.
        if (!any) rect = r;
        else UniteRect(rect, r);
        any = true;
    }
    return any;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(hi, v)); }

void OptionsOk(ADMItemRef item, ADMNotifierRef notifier) {
    const ADMItemSuite& items = *g_suites.admItem;
    items.DefaultNotify(item, notifier);  // the host ends the dialog first
    ADMDialogRef dialog = items.GetDialog(item);
    auto* context = static_cast<DialogContext*>(g_suites.admDialog->GetUserData(dialog));
    TransferOptions& options = *context->options;
    // Values are clamped again here, whatever limits the host applied to the fields: an entry of
    // 1200 becomes 600.
    options.resolution = Clamp(items.GetIntValue(g_suites.admDialog->GetItem(dialog, kItemResolution)), 36, 600);
    options.antialiasing = Clamp(items.GetIntValue(g_suites.admDialog->GetItem(dialog, kItemAntialiasing)), 1, 8);
    options.padding = Clamp(items.GetIntValue(g_suites.admDialog->GetItem(dialog, kItemPadding)), 0, 128);
    // Without a selection the choice was disabled, so selectionOnly keeps the 0 that
    // ShowTransferOptions gave it.
    if (context->hasSelection)
        options.selectionOnly = items.GetBooleanValue(g_suites.admDialog->GetItem(dialog, kItemAllObjects)) ? 0 : 1;
}

ASErr OptionsInit(ADMDialogRef dialog) {
    const ADMItemSuite& items = *g_suites.admItem;
    const ADMDialogSuite& dialogs = *g_suites.admDialog;
    auto* context = static_cast<DialogContext*>(dialogs.GetUserData(dialog));
    const TransferOptions& options = *context->options;
    ADMItemRef all = dialogs.GetItem(dialog, kItemAllObjects);
    ADMItemRef selected = dialogs.GetItem(dialog, kItemSelectedOnly);
    ADMItemRef group = dialogs.GetItem(dialog, kItemGroup);
    ADMItemRef resolution = dialogs.GetItem(dialog, kItemResolution);
    if (context->hasSelection) {
        items.SetBooleanValue(all, options.selectionOnly == 0);
        items.SetBooleanValue(selected, options.selectionOnly == 1);
        for (ADMItemRef item : {group, all, selected}) items.Enable(item, true);
        // The focus goes to the chosen button; without a selection these buttons are disabled, and
        // the resolution field gets it further down.
        items.Activate(options.selectionOnly == 1 ? selected : all, true);
    } else {
        items.SetBooleanValue(all, true);
        items.SetBooleanValue(selected, false);
        for (ADMItemRef item : {group, all, selected}) items.Enable(item, false);
    }
    const struct {
        int32_t id, min, max, value;
    } edits[] = {{kItemResolution, 36, 600, options.resolution},
                 {kItemAntialiasing, 1, 8, options.antialiasing},
                 {kItemPadding, 0, 128, options.padding}};
    // The limits are set before the value, so the value arrives in a field that already has its
    // range. The ranges must agree with the clamping in OptionsOk and ReadEffectOptions.
    for (const auto& e : edits) {
        ADMItemRef item = dialogs.GetItem(dialog, e.id);
        items.SetPrecision(item, 0);
        items.SetMinIntValue(item, e.min);
        items.SetMaxIntValue(item, e.max);
        items.SetIntValue(item, e.value);
    }
    if (!context->hasSelection) {
        items.Activate(resolution, true);
        items.SelectAll(resolution);
    }
    // Only OK gets a procedure of its own. Cancelling leaves the options alone, apart from what
    // ShowTransferOptions restores.
    items.SetNotifyProc(dialogs.GetItem(dialog, kItemOk), OptionsOk);
    return kNoErr;
}

// Polled by the host while it rasterises: go on.
ASBoolean RasterizeProgress(int32_t, int32_t) { return 1; }


}  // namespace

ASErr AcquireSuites(SPBasicSuite* basic, std::vector<SuiteSpec>& specs, size_t* failed) {
    if (basic == nullptr) return kCantHappenErr;
    for (size_t i = 0; i < specs.size(); ++i) {
        const void* suite = nullptr;
        const ASErr error = basic->AcquireSuite(specs[i].name, specs[i].version, &suite);
        // A call that reports success but yields no suite is a failure too, answered as
        // kSuiteNotFoundErr. The suites before index i are released, which also clears their
        // pointers, and failed tells the caller which one was missing.
        if (error != kNoErr || suite == nullptr) {
            std::vector<SuiteSpec> held(specs.begin(), specs.begin() + static_cast<std::ptrdiff_t>(i));
            ReleaseSuites(basic, held);
            if (failed) *failed = i;
            return error != kNoErr ? error : kSuiteNotFoundErr;
        }
        if (specs[i].assign) specs[i].assign(suite);
    }
    return kNoErr;
}

void ReleaseSuites(SPBasicSuite* basic, std::vector<SuiteSpec>& specs) {
    // Suites go back in the reverse order of their acquisition, so one acquired later is released
    // before those it may rest on.
    for (auto it = specs.rbegin(); it != specs.rend(); ++it) {
        basic->ReleaseSuite(it->name, it->version);
        if (it->assign) it->assign(nullptr);
    }
}

void ShowAlert(const std::string& text) {
    // Without the alert suite the text is dropped, so this may be called when no suites are held.
    if (g_suites.admBasic) g_suites.admBasic->MessageAlert(text.c_str());
}

std::string FormatHostCode(ASErr code) {
    const uint32_t v = static_cast<uint32_t>(code);
    std::string text;
    // Reads the bytes from the most significant down, as HostCode packs them: 0x53544F50 gives
    // "STOP". One unprintable byte switches the whole result to decimal, so 5 gives "5".
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((v >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E) return std::to_string(code);
        text += c;
    }
    return text;
}

std::string HexCode(ASErr code) {
    // Eight digits and the terminator fit easily; a small code is padded with zeros, as 5 becomes
    // 00000005.
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(code));
    return text;
}

// Starts from empty bounds, so a failed or empty query leaves its flag false and no values of an
// earlier message survive. The result is kNoErr in each case; callers look at hasArt and
// hasSelection instead.
ASErr ComputeArtBounds() {
    g_bounds = ArtBounds();
    AIArtHandle* list = nullptr;
    int32_t count = 0;
    if (g_suites.matchingArt->GetSelectedArt(&list, &count) == kNoErr && list) {
        g_bounds.hasSelection = UniteArtBounds(list, count, g_bounds.selection);
        // The list is host memory handed to the caller, so it is disposed of even if none of its
        // art was usable.
        g_suites.memory->MdMemoryDisposeHandle(list);
    }
    list = nullptr;
    count = 0;
    const AIMatchingArtSpec any{-1, 0, 0};
    if (g_suites.matchingArt->GetMatchingArt(&any, 1, &list, &count) == kNoErr && list) {
        g_bounds.hasArt = UniteArtBounds(list, count, g_bounds.document);
        g_suites.memory->MdMemoryDisposeHandle(list);
    }
    return kNoErr;
}

ASErr ShowTransferOptions(SPPluginRef self, TransferOptions& options, const char* dialogName) {
    ComputeArtBounds();
    if (!g_bounds.hasArt) {
        ShowAlert(kEmptyDocument);
        return kCanceledErr;
    }
    // The scope is chosen anew at each showing, from whether something is selected, and overrides
    // the stored choice. The copy is taken afterwards, so a cancel restores the other options but
    // keeps this new scope.
    options.selectionOnly = g_bounds.hasSelection ? 1 : 0;
    const TransferOptions saved = options;
    DialogContext context{&options, g_bounds.hasSelection};
    const int32_t item = g_suites.admDialog->Modal(self, dialogName, kOptionsDialogId, OptionsInit, &context);
    if (item == kItemOk) return kNoErr;
    options = saved;
    return kCanceledErr;
}

ASErr GetFilterParameters(AIFilterMessage* message, const char* dialogName) {
    // The first use gives the filter a block of defaults, which stays with the message's
    // parameters. The block is untyped host memory, so options are copied in and out with memcpy
    // and TransferOptions must remain plain data.
    if (message->parameters == nullptr) {
        void* block = nullptr;
        const ASErr error = g_suites.memory->MdMemoryNewHandle(sizeof(TransferOptions), &block);
        if (error != kNoErr) return error;
        if (block == nullptr) return kOutOfMemoryErr;
        const TransferOptions defaults;
        std::memcpy(block, &defaults, sizeof defaults);
        message->parameters = block;
    }
    TransferOptions options;
    std::memcpy(&options, message->parameters, sizeof options);
    const ASErr result = ShowTransferOptions(message->d.self, options, dialogName);
    // Copied back after a cancel as well; the numeric options are then the old ones, and the
    // result tells the host of the cancel.
    std::memcpy(message->parameters, &options, sizeof options);
    return result;
}

TransferOptions FilterOptions(const AIFilterMessage* message) {
    TransferOptions options;
    // A filter that has no block yet runs with the defaults.
    if (message->parameters != nullptr) std::memcpy(&options, message->parameters, sizeof options);
    return options;
}

TransferOptions ReadEffectOptions(AIDictionaryRef dictionary) {
    TransferOptions options;
    const AIDictionarySuite& dict = *g_suites.dictionary;
    AIReal real = 0;
    // A missing key or a value that is not finite keeps the default. The value is first limited to
    // a million either way because converting a double beyond the int32_t range is undefined: 1e12
    // becomes 1000000 and then 600, while 72.9 becomes 72.
    if (dict.GetRealEntry(dictionary, "resolution", &real) == kNoErr && std::isfinite(real))
        options.resolution = Clamp(static_cast<int32_t>(std::clamp(real, -1e6, 1e6)), 36, 600);
    if (dict.GetRealEntry(dictionary, "antialiasing", &real) == kNoErr && std::isfinite(real))
        options.antialiasing = Clamp(static_cast<int32_t>(std::clamp(real, -1e6, 1e6)), 1, 8);
    if (dict.GetRealEntry(dictionary, "padding", &real) == kNoErr && std::isfinite(real))
        options.padding = Clamp(static_cast<int32_t>(std::clamp(real, -1e6, 1e6)), 0, 128);
    ASBoolean selected = 0;
    if (dict.GetBooleanEntry(dictionary, "selection_only", &selected) == kNoErr) options.selectionOnly = selected ? 1 : 0;
    return options;
}

void WriteEffectOptions(AIDictionaryRef dictionary, const TransferOptions& options) {
    const AIDictionarySuite& dict = *g_suites.dictionary;
    // The whole-number options are stored as reals under the keys that ReadEffectOptions reads; a
    // key renamed here must be renamed there too.
    dict.SetRealEntry(dictionary, "resolution", options.resolution);
    dict.SetRealEntry(dictionary, "antialiasing", options.antialiasing);
    dict.SetRealEntry(dictionary, "padding", options.padding);
    dict.SetBooleanEntry(dictionary, "selection_only", options.selectionOnly ? 1 : 0);
}

// Maps the selection's artboard rectangle to raster pixels. With a document of 100..300 across and
// 100..500 up, a selection of 150..200 by 300..400 and a raster of 400 by 800, the shifted and
// flipped selection is 50..100 by 100..200, and the slice becomes 99..201 by 199..401. On false
// the slice is untouched.
bool CropToSelection(const ArtBounds& bounds, int32_t rasterRight, int32_t rasterBottom, AISlice& slice) {
    AIRealRect d = bounds.document;
    AIRealRect s = bounds.selection;
    // Origin at the document's bottom left.
    s.left -= d.left;
    s.right -= d.left;
    d.right -= d.left;
    d.left = 0;
    s.top -= d.bottom;
    s.bottom -= d.bottom;
    d.top -= d.bottom;
    d.bottom = 0;
    // Art in the selection may reach beyond the document's bounds, so it is cut to them before
    // scaling.
    s.left = std::max<AIReal>(s.left, 0);
    s.right = std::min(s.right, d.right);
    s.bottom = std::max<AIReal>(s.bottom, 0);
    s.top = std::min(s.top, d.top);
    // y downward.
    const AIReal h = d.top;
    // The upper edge becomes the smaller y, as raster rows count from the top.
    s.top = h - s.top;
    s.bottom = h - s.bottom;
    const AIReal w = d.right;
    // Checked before the divisions below; a document without width or height has no scale.
    if (w == 0 || h == 0) return false;
    auto trunc = [](AIReal v) {
        return static_cast<int32_t>(std::clamp<AIReal>(std::trunc(v), -2147483647.0, 2147483647.0));
    };
    // One extra pixel on each side keeps edge pixels that truncation would lose; the limits that
    // follow hold the slice inside the raster.
    int32_t x0 = trunc(rasterRight * (s.left / w)) - 1;
    int32_t y0 = trunc(rasterBottom * (s.top / h)) - 1;
    int32_t x1 = trunc(rasterRight * (s.right / w)) + 1;
    int32_t y1 = trunc(rasterBottom * (s.bottom / h)) + 1;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, rasterRight);
    y1 = std::min(y1, rasterBottom);
    if (x1 <= x0 || y1 <= y0) return false;
    slice = {x0, y0, x1, y1, 0, 4};
    return true;
}

// Reports its failures to the user itself and returns nothing. The main program is looked for
// first, so no rasterising is done when there is nobody to receive the picture.
void TransferArtwork(const TransferOptions& options, int32_t rasterizeOptions) {
    bool running = false;
    std::string program;
    if (!FindMainProgram(running, program)) {
        ShowAlert(kCannotLocateMessage);
        return;
    }
    // Measured before rasterising, because the raster is itself art and could otherwise count
    // towards the document's bounds.
    ComputeArtBounds();

    AIRasterizeSettings settings{kRasterizeARGB, static_cast<AIReal>(options.resolution),
                                 static_cast<int16_t>(options.antialiasing), rasterizeOptions};
    AIArtHandle raster = nullptr;
    ASErr error = g_suites.rasterize->RasterizeDocument(&settings, kPlaceAboveAll, nullptr, &raster,
                                                        RasterizeProgress, 0);
    if (error != kNoErr || raster == nullptr) {
        if (error == kTooManyPointsErr)
            ShowAlert("Unable to rasterize the document. If the topmost layer is hidden or locked, move it backward "
                      "and try again.");
        else
            ShowAlert("sAIRasterize->RasterizeDocument --> Error: " + HexCode(error) +
                      ", raster: " + HexCode(static_cast<ASErr>(reinterpret_cast<uintptr_t>(raster))));
        return;
    }

    void* block = nullptr;
    // From here on the raster is in the document and must be removed again, so every later exit
    // calls this. The block is freed only if it was allocated.
    auto finish = [&] {
        if (block) g_suites.blocks->FreeBlock(block);
        const ASErr disposed = g_suites.art->DisposeArt(raster);
        if (disposed != kNoErr) ShowAlert("sAIArt->DisposeArt -> Error: " + HexCode(disposed));
    };

    AIRasterRecord info{};
    error = g_suites.raster->GetRasterInfo(raster, &info);
    const int64_t width = int64_t{info.bounds.right} - info.bounds.left;
    const int64_t height = int64_t{info.bounds.bottom} - info.bounds.top;
    // The width limit keeps the row size, four bytes a pixel, within int32_t: 536870911 * 4 is
    // 2147483644.
    if (error == kNoErr && (width < 1 || height < 1 || width > INT32_MAX / 4)) error = kCantHappenErr;
    if (error != kNoErr) {
        ShowAlert("sAIRaster->GetRasterInfo -> Error: " + HexCode(error));
        finish();
        return;
    }
    // The size is computed in 64 bits with one spare row and column: 100 by 50 pixels take 101 *
    // 51 * 4 = 20604 bytes, where the pixels alone need 20000.
    error = g_suites.blocks->AllocateBlock((width + 1) * (height + 1) * 4, "raster data", &block);
    if (error != kNoErr || block == nullptr) {
        ShowAlert("sSPBlocks->AllocateBlock -> Error: " + HexCode(error != kNoErr ? error : kOutOfMemoryErr));
        // Whatever a failed call left in the pointer must not reach FreeBlock in finish.
        block = nullptr;
        finish();
        return;
    }

    // Starts as the whole raster with its four channels; if CropToSelection returns false, this
    // full slice stays in force.
    AISlice artSlice{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height), 0, 4};
    if (options.selectionOnly && g_bounds.hasSelection)
        CropToSelection(g_bounds, static_cast<int32_t>(width), static_cast<int32_t>(height), artSlice);
    const int32_t tileWidth = artSlice.right - artSlice.left;
    const int32_t tileHeight = artSlice.bottom - artSlice.top;
    AITile tile{};
    tile.data = block;
    tile.bounds = {0, 0, tileWidth, tileHeight};
    // Rows are packed without gaps, which WriteTransferFile relies on when it steps by width * 4.
    // The tile takes its size from the slice, so a crop also shortens the rows.
    tile.rowBytes = tileWidth * 4;
    tile.colBytes = 4;
    tile.planeBytes = 0;
    // Keeps the channels in the raster's own order, A, R, G, B, which WriteTransferFile expects
    // and turns into R, G, B, A.
    for (int16_t c = 0; c < 4; ++c) tile.channelInterleave[c] = c;
    const AISlice workSlice{0, 0, tileWidth, tileHeight, 0, 4};
    error = g_suites.raster->GetRasterTile(raster, &artSlice, &tile, &workSlice);
    if (error != kNoErr) {
        ShowAlert("sSPBlocks->GetRasterTile -> Error: " + HexCode(error));
        finish();
        return;
    }

    std::string file, message;
    if (!WriteTransferFile(static_cast<const uint8_t*>(block), static_cast<uint32_t>(tileWidth),
                           static_cast<uint32_t>(tileHeight), static_cast<uint32_t>(options.padding), file, message)) {
        ShowAlert(message);
        finish();
        return;
    }
    // A running program picks the file up by itself. One that cannot be started is said, and its
    // file goes: nobody would take it.
    if (int cause = 0; !running && !StartMainProgram(program, file, cause)) {
        ::unlink(file.c_str());
        ShowAlert(StartFailureMessage(program, cause));
    }
    // The file holds its own copy of the pixels, so the block and the raster can go whether or not
    // the program started.
    finish();
}
