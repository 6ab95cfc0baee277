#pragma once
// The status-bar layouts: which panes the status bar shows for the kind of window that has the
// focus. Pane 0 (the stretching message pane) is always there; the table gives the panes after it.

#include <vector>

struct StatusPaneSpec {
    int width = 0;          // pixels
    bool ownerDraw = false;  // "@d" symbol and "%p" gauge markup are drawn
};

enum StatusLayoutCode {
    kStatusNoDocument = 0,
    kStatusExplorerPreview = 1,
    kStatusExplorer = 2,
    kStatusLibrarianPreview = 3,
    kStatusLibrarian = 4,
    kStatusBrowser = 5,
    kStatusImageMove = 10,
    kStatusImage = 11,
    kStatusStaticCursor = 20,
    kStatusAnimatedCursor = 21,
    kStatusProgramFile = 22,
    kStatusCursorLibrary = 23,
};

// The panes after pane 0 of a layout code; empty for code 0 and for unknown codes.
const std::vector<StatusPaneSpec>& StatusLayoutPanes(int code);

// The command id every pane after pane 0 carries.
inline constexpr int kStatusPaneCommandId = 32976;
