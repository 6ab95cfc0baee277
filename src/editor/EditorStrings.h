/*
 * Declares the lookup that turns a string id and optional arguments into display text, and the
 * command numbers that the editor's lists hand to their view.
 */
#pragma once
// Command ids of the cursor editor and its texts from the string table.

#include <QString>

#include <cstdint>
#include <initializer_list>

#include "util/Texts.h"

namespace editor {

// A string-table text filled with arguments.
QString Text(uint32_t id, std::initializer_list<orv::TextArg> args = {});

}  // namespace editor

// MakeContextMenu compares these values with the commandId property of loaded menu items, so a
// number changed here must change in the menu resource too. The enum is unscoped and outside the
// namespace, so its names are global and convert to int without a cast.
enum EditorCommand : int {
    kCmdShowLibrarian = 33254,
    kCmdPropertiesView = 33112,
    kCmdRemoveFormat = 32844,
    kCmdNewFormat = 33024,
    kCmdCreateMissingFormat = 33025,
    kCmdAddFrames = 33378,
    kCmdRemoveFrames = 33379,
    kCmdSetFrameDuration = 33380,
    kCmdIncreaseFrameDuration = 33381,
    kCmdDecreaseFrameDuration = 33382,
    kCmdGrid = 32934,
    kCmdSmoothEdges = 33194,
    kCmdPreserveTransparency = 33235,
    kCmdFitZoom = 33290,
    kCmdZoomOut = 33289,
    kCmdZoomIn = 33291,
    kCmdSetHotSpot = 33347,
    kCmdShowHotSpot = 33375,
    kCmdUndo = 57643,
    kCmdRedo = 57644,
    kCmdErase = 57632,
    kCmdSelectAll = 57642,
    kCmdFloatingToBackground = 33359,
    kCmdRevert = 33372,
    kCmdImportBitmap = 32848,
    kCmdImportImage = 33299,
    kCmdImportInfo = 33184,
    kCmdLocalToolbar = 33259,
    kCmdHideLocalToolbar = 33008,
    kCmdShowFormatList = 32947,
    kCmdFormatListLeft = 32941,
    kCmdFormatListRight = 32942,
    kCmdColorMenu = 32823,
    kCmdExportMenu = 33304,
    kCmdFilterMenu = 33314,
    kCmdReflectedGradient = 33316,
};
