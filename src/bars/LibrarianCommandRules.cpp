/*
 * Holds the tables that say which commands belong to the librarian bar and which it shares with
 * the documents, and looks ids up in them. Shared commands come from a fixed table, except for one
 * range of ids whose rule is computed on request.
 */
#include "bars/LibrarianCommandRules.h"

#include <algorithm>

namespace {

// The focus values are single bits, so a set is their sum: LCT is 7, LT is 3 and CT is 6.
constexpr unsigned LCT = kFocusList | kFocusCursors | kFocusTree;
constexpr unsigned LT = kFocusList | kFocusTree;
constexpr unsigned CT = kFocusCursors | kFocusTree;

using R = SharedCommandRule;

}  // namespace

const std::vector<SharedCommandRule>& SharedCommandRules() {
    // Built on the first call and kept until the program ends, so pointers into it stay valid.
    // Refresh has a bar command but no update handler, hence the 0 beside R::enabled; Print
    // Preview has neither.
    static const std::vector<SharedCommandRule> rules = {
        {33111, LCT, false, 32980, R::barHandler, 32980, 33112},  // Edit/Properties
        {32843, LCT, true, 32842, R::barHandler, 32842, 32841},   // Edit/Delete
        {32835, LT, true, 32834, R::barHandler, 32834, 32833},    // Edit/Copy
        {32838, LT, true, 32837, R::barHandler, 32837, 32836},    // Edit/Cut
        {33067, LT, true, 33066, R::barHandler, 33066, 33065},    // Edit/Paste
        {32921, LCT, false, 32920, R::barHandler, 32920, 32901},  // Save
        {33307, LCT, false, 33306, R::barHandler, 33306, 33303},  // Create Snapshot
        {33116, LT, false, 32993, R::enabled, 0, 33115},          // Refresh
        {32928, LT, false, 33037, R::barHandler, 33037, 33036},   // Full Screen
        {32826, CT, false, 32825, R::barHandler, 32825, 32824},   // Compile Cursor Library
        {32813, LT, false, 32812, R::barHandler, 32812, 32811},   // Previous Page
        {32927, LT, false, 32926, R::barHandler, 32926, 32925},   // Next Page
        {32913, LCT, false, 32912, R::barHandler, 32912, 32900},  // Print
        {32915, LCT, false, 0, R::disabled, 0, 57609},            // Print Preview
    };
    return rules;
}

const std::vector<int>& BarCommandIds() {
    static const std::vector<int> ids = {
        33248, 33114, 33247, 32993, 32839, 33123, 32819, 33110, 33244, 33022, 33023, 33345, 33292, 33038, 33037,
        32806, 32980, 32885, 33125, 32842, 32834, 32837, 33066, 33388, 33309, 32975, 32889, 33158, 32869, 33148,
        33151, 33153, 33156, 33239, 33242, 33265, 33269, 33267, 33263, 33097, 32808, 33206, 33204, 33202, 33200,
        33198, 33196, 33187, 32926, 32812, 32912, 33338, 33341, 33340, 33306,
        // the cursor-list pop-up of an open library
        32920, 32825, 32887, 33137, 33012, 33166, 33174, 33176, 33168, 33177, 33172, 33170, 33164,
    };
    return ids;
}

bool IsBarCommand(int id) {
    const auto& ids = BarCommandIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

const SharedCommandRule* FindSharedRule(int id, SharedCommandRule& scratch) {
    if (id >= 50500 && id <= 50549) {
        // Id 50510 gives bar command and update id 50560 and view id 50610. The result points into
        // the caller's scratch, so it lasts only until scratch is reused or goes out of scope,
        // unlike a rule from the table.
        scratch = {id, LCT, false, id + 50, R::barHandler, id + 50, id + 100};
        return &scratch;
    }
    const auto& rules = SharedCommandRules();
    const auto it = std::find_if(rules.begin(), rules.end(), [id](const R& r) { return r.id == id; });
    // Null means the id has no shared rule; it may still be one of BarCommandIds.
    return it == rules.end() ? nullptr : &*it;
}
