/*
 * Defines the shared request object and the format table, whose row order must match the flag
 * positions in m_bCreateFormat.
 */
#include "cursor/NewCursorRequest.h"

CNewCursorRequest NewCursorRequest;

const std::array<StandardFromImageFormat, 16> StandardFromImageFormats = {{
    {32, 48, 48},
    {32, 32, 32},
    {32, 16, 16},
    {8, 48, 48},
    {8, 32, 32},
    {8, 16, 16},
    {4, 48, 48},
    {4, 32, 32},
    {4, 16, 16},
    {1, 48, 48},
    {1, 32, 32},
    {1, 16, 16},
    {32, 64, 64},
    {32, 72, 72},
    {32, 96, 96},
    {32, 128, 128},
}};
