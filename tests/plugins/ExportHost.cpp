/*
 * Plays the host for an export plug-in: it loads the module, sends it prepare, start, continue and
 * finish, and hands it generated pixels for the rectangle it asks for. The record carries requests
 * and answers between the two. The callbacks capture nothing, so they find the current ExportHost
 * through g_host. Requests, progress and messages are kept for tests to compare.
 */
#include "plugins/ExportHost.h"

#include <dlfcn.h>

#include <stdexcept>

namespace plugintest {

namespace {

ExportHost* g_host = nullptr;

// Only its address counts: it stands for both the writer and the descriptor, so Send can tell by
// pointer whether the descriptor came back.
int g_descriptorToken = 0;
const ExportDescriptorWriter g_writer = {
    []() -> void* { return &g_descriptorToken; },
    [](void* writer, void** descriptor) -> int16_t {
        if (writer != &g_descriptorToken) return kExportBadParameters;
        *descriptor = &g_descriptorToken;
        return kExportNoErr;
    },
};

// The host keeps this many bytes between rows beyond the pixels.
constexpr int32_t kRowPadding = 3;

}  // namespace

ExportHost::ExportHost(const std::string& modulePath) {
    m_module = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_module == nullptr) throw std::runtime_error(::dlerror());
    m_main = reinterpret_cast<ExportPluginMainProc>(::dlsym(m_module, "PluginMain"));
    resource = static_cast<const ExportModuleResource*>(::dlsym(m_module, "PluginResource"));
    if (m_main == nullptr) throw std::runtime_error("no PluginMain");
    m_platform.messageBox = [](const char* text, const char* caption, int32_t icon) {
        g_host->messages.push_back({text, caption, icon});
    };
    g_host = this;
}

// The module stays loaded: its state is the process's from now on, as in a real host.
ExportHost::~ExportHost() { g_host = nullptr; }

int16_t ExportHost::Send(int16_t selector) {
    g_host = this;
    // Filled in at each call, since Export starts from an empty record.
    record.imageMode = mode;
    record.imageSize = {height, width};
    record.planes = planes;
    record.selection = selection;
    record.abortProc = [] { return g_host->TestAbort(); };
    record.progressProc = [](int32_t done, int32_t total) { g_host->Progress(done, total); };
    record.advanceState = [] { return g_host->AdvanceState(); };
    m_script.writer = &g_writer;
    record.scriptParameters = &m_script;
    record.platformData = &m_platform;
    ExportAboutRecord about{&m_platform};
    int16_t result = 1;
    m_main(selector, selector == kExportSelectorAbout ? static_cast<void*>(&about) : &record, &m_data, &result);
    if (selector == kExportSelectorFinish) descriptorHandedBack = m_script.descriptor == &g_descriptorToken;
    return result;
}

int16_t ExportHost::Export() {
    record = ExportRecord{};
    record.maxData = maxData;
    m_lastRow = -1;
    m_script.descriptor = nullptr;
    descriptorHandedBack = false;
    int16_t result = Send(kExportSelectorPrepare);
    if (result == kExportNoErr) result = Send(kExportSelectorStart);
    // A non-empty theRect left by the module asks for another round. Its pixels must be in place
    // before continue is sent; an error at any step skips finish.
    while (result == kExportNoErr && record.theRect.bottom > record.theRect.top &&
           record.theRect.right > record.theRect.left) {
        result = AdvanceState();
        if (result == kExportNoErr) result = Send(kExportSelectorContinue);
    }
    if (result == kExportNoErr) result = Send(kExportSelectorFinish);
    return result;
}

// Row 0 aborts at the first question, while m_lastRow is still -1; with 5, progress of 4 goes on
// and 5 aborts.
uint8_t ExportHost::TestAbort() const { return abortAtRow && (*abortAtRow == 0 || m_lastRow >= *abortAtRow); }

void ExportHost::Progress(int32_t done, int32_t total) {
    progress.emplace_back(done, total);
    m_lastRow = done;
}

int16_t ExportHost::AdvanceState() {
    const ExportRect r = record.theRect;
    // Logged before the checks, so refused requests are kept too.
    requests.push_back(r);
    if (advanceError != kExportNoErr) return advanceError;
    if (r.top < 0 || r.left < 0 || r.bottom > height || r.right > width || r.bottom <= r.top || r.right <= r.left ||
        record.loPlane < 0 || record.hiPlane >= planes || record.hiPlane < record.loPlane)
        return kExportBadParameters;
    const int32_t count = record.hiPlane - record.loPlane + 1;
    const int32_t w = r.right - r.left;
    requestedBytes.push_back((r.bottom - r.top) * w * count);
    // hiPlane is inclusive: 10 pixels of planes 0 to 2 take 10 * 3 + 3 = 33 bytes a row, so rows
    // must be stepped by rowBytes.
    record.rowBytes = w * count + kRowPadding;
    // Padding keeps the 0xEE, which shows when it is read as pixels.
    m_buffer.assign(static_cast<size_t>(record.rowBytes) * (r.bottom - r.top), 0xEE);
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            for (int32_t p = 0; p < count; ++p)
                m_buffer[static_cast<size_t>(y - r.top) * record.rowBytes + (x - r.left) * count + p] =
                    pixel(x, y, record.loPlane + p);
    record.data = m_buffer.data();
    return kExportNoErr;
}

}  // namespace plugintest
