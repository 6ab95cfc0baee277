#pragma once
// The session's end lives beside the termination signals it answers.
#include "desktop/session/SessionEnd.h"
