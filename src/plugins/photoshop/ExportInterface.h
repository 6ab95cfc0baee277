#pragma once
// The host interface of an export module, as our export plug-in is written against it: the entry
// point with its selector, the export record the host fills and the few services it offers
// (abort flag, progress, the request for pixels, scripting parameters, the host window's message
// box). Plain C records so that a host in any language can fill them.

#include <cstdint>

extern "C" {

// Selectors, in the order the host sends them: Prepare, Start (Continue while the module asks
// for data), Finish; About on its own.
enum ExportSelector : int16_t {
    kExportSelectorAbout = 0,
    kExportSelectorStart = 1,
    kExportSelectorContinue = 2,
    kExportSelectorFinish = 3,
    kExportSelectorPrepare = 4,
};

// Result codes.
inline constexpr int16_t kExportNoErr = 0;
inline constexpr int16_t kExportUserCanceled = -128;
inline constexpr int16_t kExportBadParameters = -30200;
inline constexpr int16_t kExportBadMode = -30201;

// Image modes.
inline constexpr int16_t kExportModeBitmap = 0;
inline constexpr int16_t kExportModeGrayScale = 1;
inline constexpr int16_t kExportModeRGB = 3;

struct ExportRect {
    int32_t top, left, bottom, right;
};
struct ExportPoint {
    int32_t v, h;
};

// True when the user asked to stop.
using ExportTestAbortProc = uint8_t (*)();
using ExportProgressProc = void (*)(int32_t done, int32_t total);
// Delivers the area and planes the record asks for into `data`; a host error otherwise.
using ExportAdvanceStateProc = int16_t (*)();

// Icons of the host window's message box.
inline constexpr int32_t kExportIconNone = 0;
inline constexpr int32_t kExportIconError = 0x10;
struct ExportPlatformData {
    void (*messageBox)(const char* text, const char* caption, int32_t icon);
};

// Scripting: the module writes its parameters as a descriptor the host keeps with the action.
struct ExportDescriptorWriter {
    void* (*open)();
    int16_t (*close)(void* writer, void** descriptor);
};
struct ExportScriptParameters {
    void* descriptor;  // out: the module's parameters
    const ExportDescriptorWriter* writer;
};

struct ExportRecord {
    int32_t maxData;        // bytes the host may hand over at once; Prepare may lower it
    int16_t imageMode;
    ExportPoint imageSize;  // pixels
    int16_t planes;         // channels of the image, 8 bits each
    ExportRect theRect;     // out: the area asked for (empty: nothing)
    int16_t loPlane, hiPlane;  // out: the planes asked for, interleaved by the host
    void* data;             // in: the pixels asked for, rows of `rowBytes`
    int32_t rowBytes;
    ExportRect selection;   // the selection's bounds; all zero when nothing is selected
    ExportTestAbortProc abortProc;
    ExportProgressProc progressProc;
    ExportAdvanceStateProc advanceState;
    ExportScriptParameters* scriptParameters;
    ExportPlatformData* platformData;
};

struct ExportAboutRecord {
    ExportPlatformData* platformData;
};

// The entry point; `record` is an ExportAboutRecord for About, else an ExportRecord. `data` is the
// module's own word, kept by the host between calls.
using ExportPluginMainProc = void (*)(int16_t selector, void* record, intptr_t* data, int16_t* result);

// The module's resource description: what it is and how the host's Export menu names it.
struct ExportModuleResource {
    const char* kind;   // "Export"
    const char* name;   // the menu item
    const char* entry;  // the entry point's symbol
};

}  // extern "C"
