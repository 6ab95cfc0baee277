// Ferrovane: the transfer plug-in for older hosts, one entry function without the framework, with
// its own global block and error dialog.

#include <cstdlib>
#include <cstring>
#include <string>

#include "plugins/illustrator/TransferPlugin.h"

namespace {

// PluginMain receives every host message. Access messages, which surround an unload and a reload,
// only move the pointer to the global block between g_globals and the message. Any other message
// first acquires the whole suite list into g_suites, is then dispatched by caller and selector,
// and ends by reporting its error and releasing the same list. Start-up has to come first, since
// it allocates the block and registers the filters; shutdown frees the block. The dialog and the
// transfer themselves are shared functions from TransferPlugin.h.
constexpr int kMaxFilters = 10;
constexpr const char* kDialogName = "Vantrel Plug-in Dialog";

// Kept in a host block from start-up to shutdown, handed to the host over unload and reload.
struct Globals {
    AIFilterHandle filters[kMaxFilters];
    int32_t filterCount;
    SPBasicSuite* basic;
};
// Valid from Startup to shutdown. An unload loses this variable but not the host block, so the
// reload message has to restore it.
Globals* g_globals = nullptr;

// String list 16000: category and title of each filter.
constexpr const char* kFilterStrings[] = {"", "Vantrel Filters", "Transfer to Vantrel Orvanet...", ""};

// String list 16050: code text and message, from index 1, until an empty code text.
constexpr const char* kErrorStrings[] = {
    "",
    "-108", "The filter cannot complete because there isn't enough memory (RAM) available.",
    "271", "The filter cannot complete because there isn't enough memory (RAM) available.",
    "SEGM", "The filter cannot complete because a layer is locked or invisible.",
    "NESS", "The filter cannot complete because a path has too many anchor points.",
    "!sel", "The selection is not valid for this filter.",
    "<Others>", "The filter cannot complete because of an unknown error.",
    "",
};

// Built anew for each message. Entries with a slot fill g_suites; the others are only held while
// the message runs. The order matters for failures, because the index AcquireSuites reports is
// looked up in this same list.
std::vector<SuiteSpec> ClassicSuites() {
    return {
        Suite("AI Menu Suite", 7, g_suites.menu),
        Suite("SP Blocks Suite", 2, g_suites.blocks),
        Suite("SP Access Suite", 3),
        Suite("AI Filter Suite", 2, g_suites.filter),
        Suite("AI Live Effect Suite", 3, g_suites.liveEffect),
        Suite("AI MdMemory Suite", 1, g_suites.memory),
        Suite("AI Dictionary Suite", 5, g_suites.dictionary),
        Suite("AI Matching Art Suite", 4, g_suites.matchingArt),
        Suite("AI Path Suite", 4),
        Suite("AI Path Style Suite", 5),
        Suite("AI Random Suite", 3),
        Suite("AI Real Math Suite", 1),
        Suite("AI Art Suite", 9, g_suites.art),
        Suite("AI User Suite", 5),
        Suite("ADM Basic Suite", 2, g_suites.admBasic),
        Suite("ADM Dialog Suite", 3, g_suites.admDialog),
        Suite("ADM Item Suite", 4, g_suites.admItem),
        Suite("ADM Icon Suite", 1),
        Suite("AI Raster Suite", 5, g_suites.raster),
        Suite("AI Rasterize Suite", 4, g_suites.rasterize),
    };
}

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// A code text of the error list as a host code.
ASErr CodeOfText(const char* text) {
    // Numeric texts are read as decimal: "-108" gives -108 and "271" gives 271.
    if (text[0] == '-' || (text[0] >= '0' && text[0] <= '9')) return static_cast<ASErr>(std::strtol(text, nullptr, 10));
    uint32_t code = 0;
    // Packs up to four characters with the first in the highest byte, so "SEGM" becomes
    // 0x5345474D. The step through uint8_t keeps a character above 127 from sign-extending over
    // the other bytes.
    for (int i = 0; i < 4 && text[i] != '\0'; ++i) code |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (24 - 8 * i);
    return static_cast<ASErr>(code);
}

struct ErrorDialogTexts {
    std::string message;
    std::string code;
};

// Runs as the init callback of Modal in ReportError. The user data is the ErrorDialogTexts on that
// function's stack, which outlives the dialog because Modal returns only after it closes.
ASErr ErrorDialogInit(ADMDialogRef dialog) {
    auto* texts = static_cast<ErrorDialogTexts*>(g_suites.admDialog->GetUserData(dialog));
    g_suites.admItem->SetText(g_suites.admDialog->GetItem(dialog, 2), texts->message.c_str());
    g_suites.admItem->SetText(g_suites.admDialog->GetItem(dialog, 3), texts->code.c_str());
    return kNoErr;
}

void ReportError(SPPluginRef self, ASErr error) {
    // Success, a cancelled action and a missing suite get no dialog here; PluginMain still returns
    // the code to the host.
    if (error == kNoErr || error == kCanceledErr || error == kSuiteNotFoundErr) return;
    if (g_suites.admDialog == nullptr || g_suites.admItem == nullptr) return;
    ErrorDialogTexts texts;
    // Walks the pairs at 1, 3, 5 and so on. The message is assigned before the comparison, so
    // running off the end leaves the text of "<Others>", which therefore has to stay the last
    // pair.
    for (size_t i = 1; i + 1 < std::size(kErrorStrings) && kErrorStrings[i][0] != '\0'; i += 2) {
        texts.message = kErrorStrings[i + 1];  // the last pair's message when none matches
        if (CodeOfText(kErrorStrings[i]) == error) break;
    }
    texts.code = FormatHostCode(error);
    g_suites.admDialog->Modal(self, "Error Dialog", 16051, ErrorDialogInit, &texts);
}

ASErr Startup(SPInterfaceMessage* message) {
    void* block = nullptr;
    ASErr error = g_suites.blocks->AllocateBlock(sizeof(Globals), "globals", &block);
    if (error != kNoErr) return error;
    if (block == nullptr) return kOutOfMemoryErr;
    g_globals = static_cast<Globals*>(block);
    // The host block is raw memory; clearing it sets filterCount to 0 before the loop below uses
    // it as an index.
    std::memset(g_globals, 0, sizeof(Globals));
    g_globals->basic = message->d.basic;
    // Gives the host the pointer as well, matching what the unload message hands over.
    message->d.globals = g_globals;
    // Indices 1, 3, ... 19 allow at most ten pairs, the same number as kMaxFilters. With the
    // present list, index 1 registers one filter; at index 3 there is no room for a pair and the
    // loop ends.
    for (int i = 1; i < 20 && i + 1 < static_cast<int>(std::size(kFilterStrings)) && kFilterStrings[i][0] != '\0';
         i += 2) {
        // The strings need names of their own: data keeps only their c_str pointers, which must
        // stay valid through AddFilter.
        const std::string category = std::string(kFilterStrings[i]).substr(0, 64);
        const std::string title = std::string(kFilterStrings[i + 1]).substr(0, 64);
        const PlatformAddFilterData data{category.c_str(), title.c_str()};
        AIFilterHandle filter = nullptr;
        error = g_suites.filter->AddFilter(message->d.self, "Vantrel Filter", &data, 0, &filter);
        AIMenuItemHandle item = nullptr;
        if (error == kNoErr) error = g_suites.filter->GetFilterMenuItem(filter, &item);
        if (error == kNoErr) error = g_suites.menu->UpdateMenuItemAutomatically(item, kIfOpenDocument);
        if (error != kNoErr) return error;
        // Reached only when the filter, its menu item and the update rule all succeeded, so the
        // array holds fully registered filters.
        if (g_globals->filterCount < kMaxFilters) g_globals->filters[g_globals->filterCount++] = filter;
    }
    return kNoErr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ASErr PluginMain(const char* caller, const char* selector,
                                                                   void* message) {
    auto* data = static_cast<SPMessageData*>(message);
    if (data == nullptr || caller == nullptr || selector == nullptr) return kCantHappenErr;

    // Handled before g_suites is touched, since acquiring and releasing here would disturb the
    // suites of the enclosing message.
    if (Is(caller, kSPAccessCaller)) {
        // Nested in other messages: the suites held there are used as they are.
        if (Is(selector, kSPAccessUnloadSelector)) data->globals = g_globals;
        else if (Is(selector, kSPAccessReloadSelector)) g_globals = static_cast<Globals*>(data->globals);
        return kNoErr;
    }

    g_suites.basic = data->basic;
    std::vector<SuiteSpec> suites = ClassicSuites();
    size_t failed = 0;
    ASErr error = AcquireSuites(data->basic, suites, &failed);
    if (error != kNoErr) {
        // Only the suites acquired before the failing one could show the message, and those are
        // released again: ask for the alert on its own.
        const void* raw = nullptr;
        // This extra acquisition is paired with its own release below, apart from the list. If it
        // fails too, the error is only returned.
        if (data->basic->AcquireSuite("ADM Basic Suite", 2, &raw) == kNoErr && raw) {
            const auto* alert = static_cast<const ADMBasicSuite*>(raw);
            const std::string text = "Error: " + std::to_string(error) + ", suite: " + suites[failed].name +
                                     ", version: " + std::to_string(suites[failed].version) + "!";
            alert->MessageAlert(text.c_str());
            data->basic->ReleaseSuite("ADM Basic Suite", 2);
        }
        return error;
    }

    if (Is(caller, kSPInterfaceCaller)) {
        if (Is(selector, kSPInterfaceStartupSelector)) {
            error = Startup(static_cast<SPInterfaceMessage*>(message));
        } else if (Is(selector, kSPInterfaceShutdownSelector)) {
            // The block must go while the blocks suite is still held. Clearing both pointers
            // afterwards keeps the freed address from being used or handed back by the host.
            if (g_globals) g_suites.blocks->FreeBlock(g_globals);
            g_globals = nullptr;
            data->globals = nullptr;
        } else if (Is(selector, kSPInterfaceAboutSelector)) {
            g_suites.admDialog->Modal(data->self, "About Dialog", 16050, nullptr, nullptr);
        }
    } else if (Is(caller, kCallerAIFilter)) {
        auto* filterMessage = static_cast<AIFilterMessage*>(message);
        // Only the parameters call passes its result on. TransferArtwork returns nothing and shows
        // its own failures, so a failed transfer does not bring up a second dialog below.
        if (Is(selector, kSelectorAIGetParameters)) error = GetFilterParameters(filterMessage, kDialogName);
        else if (Is(selector, kSelectorAIGoFilter)) TransferArtwork(FilterOptions(filterMessage), 0);
    }

    // Has to precede ReleaseSuites, because the error dialog runs on the ADM suites of this
    // message.
    ReportError(data->self, error);
    ReleaseSuites(data->basic, suites);
    return error;
}
