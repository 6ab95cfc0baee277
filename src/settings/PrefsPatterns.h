#pragma once
// The shared pattern pictures made from the editor settings: the 8 x 8 pictures that stand for
// the transparent and inverse colours, and the two colours of the transparency checkerboard.
// Built once the settings are loaded and again when the Preferences change them.

struct CAppSettings;

void BuildSettingsPatterns(const CAppSettings& settings);
