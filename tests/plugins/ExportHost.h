#pragma once
// A host for the export plug-in: it loads the module, holds an image of 8-bit planes and a
// selection, sends the selectors in a host's order, hands out the pixels the module asks for
// (planes interleaved, rows of a padded width), raises the abort flag on cue, and records what
// the module did (requests, progress, message boxes, scripting descriptor).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plugins/photoshop/ExportInterface.h"

namespace plugintest {

struct ShownMessage {
    std::string text, caption;
    int32_t icon = 0;
};

class ExportHost {
public:
    // Loads the module (kept loaded for the rest of the process).
    explicit ExportHost(const std::string& modulePath);
    ~ExportHost();
    ExportHost(const ExportHost&) = delete;
    ExportHost& operator=(const ExportHost&) = delete;

    // One selector on the export record (the about record for About); answers the result.
    int16_t Send(int16_t selector);
    // File > Export as a host runs it: Prepare, Start, Continue while data is asked for, and
    // Finish after success. Answers the first non-zero result.
    int16_t Export();

    const ExportModuleResource* resource = nullptr;

    // The image: mode, size, planes and the value of each plane's pixel.
    int16_t mode = kExportModeRGB;
    int32_t width = 0, height = 0;
    int16_t planes = 3;
    std::function<uint8_t(int32_t x, int32_t y, int plane)> pixel;
    ExportRect selection{};
    int32_t maxData = 8 << 20;  // the host's offer before Prepare
    // The user stops the export once the progress reported this row (0: at once).
    std::optional<int32_t> abortAtRow;
    int16_t advanceError = kExportNoErr;

    // Records.
    ExportRecord record{};
    std::vector<ExportRect> requests;
    std::vector<int32_t> requestedBytes;  // bytes handed over for each request
    std::vector<std::pair<int32_t, int32_t>> progress;
    std::vector<ShownMessage> messages;
    bool descriptorHandedBack = false;

    // Internal: the host's services, reached from the module's calls.
    uint8_t TestAbort() const;
    void Progress(int32_t done, int32_t total);
    int16_t AdvanceState();

private:
    void* m_module = nullptr;
    ExportPluginMainProc m_main = nullptr;
    intptr_t m_data = 0;
    std::vector<uint8_t> m_buffer;
    ExportPlatformData m_platform{};
    ExportScriptParameters m_script{};
    int32_t m_lastRow = -1;
};

}  // namespace plugintest
