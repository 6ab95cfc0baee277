/*
 * Holds one process-wide handler and calls it only for real moves: empty or equal paths are
 * dropped.
 */
#include "platform/core/PathMoves.h"

#include <utility>

namespace {
PathMovedHandler& Handler() {
    static PathMovedHandler handler;
    return handler;
}
}  // namespace

void SetPathMovedHandler(PathMovedHandler handler) { Handler() = std::move(handler); }

void NotifyPathMoved(const std::string& from, const std::string& to) {
    if (Handler() && !from.empty() && !to.empty() && from != to) Handler()(from, to);
}
