/*
 * Counts the living marks, so nested ones keep the answer true until the last ends.
 */
#include "platform/JobAsks.h"

namespace {
int g_nJobAsks = 0;
}  // namespace

CJobAsks::CJobAsks() { ++g_nJobAsks; }
CJobAsks::~CJobAsks() { --g_nJobAsks; }

bool JobAsks() { return g_nJobAsks > 0; }
