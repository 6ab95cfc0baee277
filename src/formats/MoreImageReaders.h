#pragma once
// The readers of Photoshop, Targa, PCX, IFF/LBM and FLI/FLC files in CDIB::LoadFromFile's table,
// and the FLI/FLC frame readers of the filmstrips.

// Registers them by file kind. Called once at start beside RegisterImageFormatReaders;
// repeating it does no harm.
void RegisterMoreImageReaders();
