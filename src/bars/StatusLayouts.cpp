/*
 * Maps a layout code to its pane widths and owner-draw flags through a table built once, on the
 * first call.
 */
#include "bars/StatusLayouts.h"

#include <map>

const std::vector<StatusPaneSpec>& StatusLayoutPanes(int code) {
    // Entries with a width alone leave ownerDraw false: kStatusBrowser gives two text panes of 400
    // and 60 pixels.
    static const std::map<int, std::vector<StatusPaneSpec>> layouts = {
        {kStatusNoDocument, {}},
        {kStatusExplorerPreview, {{120}, {160}, {180}, {80, true}}},
        {kStatusExplorer, {{120}, {160}, {180}}},
        {kStatusLibrarianPreview, {{60}, {160}, {180}, {80, true}}},
        {kStatusLibrarian, {{60}, {160}, {180}}},
        {kStatusBrowser, {{400}, {60}}},
        {kStatusImageMove, {{180}, {80}, {200}, {50, true}, {12, true}}},
        {kStatusImage, {{180}, {80}, {200}, {70, true}, {70, true}, {50, true}, {12, true}}},
        {kStatusStaticCursor, {{200}, {120}, {130}, {60, true}, {60, true}, {40, true}, {50, true}, {12, true}}},
        {kStatusAnimatedCursor, {{200}, {170}, {120}, {60, true}, {60, true}, {40, true}, {50, true}, {12, true}}},
        {kStatusProgramFile, {{130}, {170, true}, {12, true}}},
        {kStatusCursorLibrary, {{200}, {200}, {12, true}}},
    };
    // Static, because an unknown code also returns a reference, which has to stay valid after the
    // call.
    static const std::vector<StatusPaneSpec> none;
    const auto it = layouts.find(code);
    return it == layouts.end() ? none : it->second;
}
