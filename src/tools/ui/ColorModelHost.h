#pragma once
// The colour-bar model's life in the program: made by the main frame at start (swatch file,
// "colors" settings, installed for the global colour queries and the cursor model's hooks),
// saved when the frame closes and removed when it goes.

#include <QString>

#include <memory>

class ColorBarModel;

// Reads the swatch file under dataFolder + "Color Swatches/" and the "colors" settings, installs
// the model for the queries and the cursor model's background colour.
std::unique_ptr<ColorBarModel> StartColorBarModel(const QString& dataFolder);
// Writes the swatch file (null does nothing). Returns why it could not be written, in a message's
// words; empty when it was (or needed no write).
[[nodiscard]] QString SaveSwatchFileOf(ColorBarModel* model);
// Writes the swatch file, unless `swatchesSaved` (written before), and the settings. Returns what
// SaveSwatchFileOf returns.
[[nodiscard]] QString SaveColorBarModel(ColorBarModel* model, bool swatchesSaved = false);
// Uninstalls the model and deletes it (saved before with SaveColorBarModel).
void StopColorBarModel(std::unique_ptr<ColorBarModel>& model);
