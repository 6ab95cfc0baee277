#pragma once
// Small rectangle helpers shared by the drawing code.

#include "platform/core/Rect.h"

// Swaps left and right when right < left, and top and bottom when bottom < top.
void NormalizeRect(Rect& rect);
void NormalizeRect(int& left, int& top, int& right, int& bottom);
