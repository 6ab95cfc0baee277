/*
 * Builds the status bar texts for a folder or for an open library from counts the caller supplies.
 * Both functions fill the panes from one shared set of loaded strings; only the folder version
 * sets the fourth pane.
 */
#include "librarian/core/LibrarianStatus.h"

#include "platform/core/StringTable.h"
#include "util/Texts.h"

namespace {

// The status texts are loaded once and kept for the program's run.
struct StatusStrings {
    std::string librarian = " " + orv::LoadString(55540);
    std::string total = orv::LoadString(55544), selection = orv::LoadString(55545);
    std::string cursors = orv::LoadString(55468), noCursor = orv::LoadString(55470);
    std::string noSelected = orv::LoadString(55467), oneSelected = orv::LoadString(55471);
    std::string severalSelected = orv::LoadString(55469);
};

// Loaded on the first call, so the string table must be ready by then; later changes to it do not
// show.
const StatusStrings& Strings() {
    static const StatusStrings strings;
    return strings;
}

}  // namespace

LibrarianStatusTexts FolderStatusTexts(const FolderStatusCounts& c) {
    const StatusStrings& s = Strings();
    LibrarianStatusTexts texts;
    texts.pane1 = s.librarian;
    texts.pane2 = orv::FormatText(s.total, {c.items, FormatFileSizeShort(c.totalSize)});
    texts.pane3 = orv::FormatText(s.selection, {c.selected, FormatFileSizeShort(c.selectedSize)});
    // Widened before multiplying so that large counts do not overflow. The division rounds down, 3
    // of 8 giving 37, and no files gives 0.
    const int64_t percent = c.files > 0 ? int64_t{c.built} * 100 / c.files : 0;
    texts.pane4 = "%" + std::to_string(percent);
    return texts;
}

LibrarianStatusTexts LibraryStatusTexts(int cursors, int selected, const std::string& selectedName,
                                        const std::string& selectedDescription) {
    const StatusStrings& s = Strings();
    LibrarianStatusTexts texts;
    texts.pane1 = s.librarian;
    texts.pane2 = cursors > 0 ? orv::FormatText(s.cursors, {cursors}) : s.noCursor;
    // Zero and negative selections share one text; name and description are used only for exactly
    // one.
    if (selected <= 0) texts.pane3 = s.noSelected;
    else if (selected == 1) texts.pane3 = orv::FormatText(s.oneSelected, {selectedName, selectedDescription});
    else texts.pane3 = orv::FormatText(s.severalSelected, {selected});
    return texts;
}
