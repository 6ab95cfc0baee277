#pragma once
// The one application-wide record that describes the next new cursor project, and the fixed
// table of the formats a static cursor can receive from an image. The shell's File New commands,
// the new-project dialogs and the commands that start a project from an image fill it; the
// cursor document reads it when it is created.

#include <array>
#include <string>

#include "image/PackedDib.h"

struct CNewCursorRequest {
    bool m_bAnimated = false;  // the next project is an animated cursor
    std::string m_strName;     // project name (UTF-8); the document's title
    // The first format of a static project.
    int m_nWidth = 32;
    int m_nHeight = 32;
    int m_nBitCount = 32;
    bool m_bIndexed = false;
    // The frames of an animated project.
    int m_nAniWidth = 32;
    int m_nAniHeight = 32;
    int m_nAniBitCount = 32;
    bool m_bAniIndexed = false;
    int m_nFrames = 1;
    // Frame grid of a source image, and the duration of each frame in jiffies.
    int m_nColumns = 1;
    int m_nRows = 1;
    int m_nJiffies = 10;
    // One format of the size and depth above instead of the standard formats (cleared by the
    // document once used).
    bool m_bCustomFormat = false;
    // One flag per row of StandardFromImageFormats.
    std::array<bool, 16> m_bCreateFormat{};
    // The source image of a project made from an image (32 bits with alpha), owned by the
    // request until the shell frees it.
    PackedDib m_pSourceImage;
    int m_nProjectType = 0;     // 0 static, 1 animated: the project type last chosen
    bool m_bUseRequest = false;  // set by the shell while it creates a document from the request
    std::string m_strPath;      // a missing cursor file that File Open turns into a new project
};

extern CNewCursorRequest NewCursorRequest;

struct StandardFromImageFormat {
    int bitCount;
    int width;
    int height;
};

// The 16 formats in the order of the settings CreateFormatFromImage01 to 16.
extern const std::array<StandardFromImageFormat, 16> StandardFromImageFormats;
