#pragma once
// The colour-bar model's life in the program: made by the main frame at start (swatch file,
// "colors" settings, installed for the global colour queries and the cursor model's hooks),
// saved and removed when the frame goes.

#include <QString>

#include <memory>

class ColorBarModel;

// Reads the swatch file under dataFolder + "Color Swatches/" and the "colors" settings, installs
// the model for the queries and the cursor model's background colour.
std::unique_ptr<ColorBarModel> StartColorBarModel(const QString& dataFolder);
// Writes the swatch file and the settings (null does nothing).
void SaveColorBarModel(ColorBarModel* model);
// Saves the model as SaveColorBarModel does and uninstalls it.
void StopColorBarModel(std::unique_ptr<ColorBarModel>& model);
