#pragma once
// The GIF and JPEG 2000 write options as the option dialogs show them, their stored settings, and
// the one conversion of those choices into what the writers take (used by the dialogs' previews
// and by every command that writes with them).

#include <cstdint>
#include <string>

class CDIB;
class QWidget;

struct GifSaveOptions {
    int nColors = 0;        // 0 "Auto", 1..6: 8..256 colours
    int nPalette = 0;       // 0 adaptive, 1 web safe, 2 Windows, 3 Mac OS
    int nDither = 1;        // 0 none, 1 diffusion
    int nTransparency = 1;  // 0 opaque, 1 preserve
    int nThreshold = 20;    // slider 0..40
    uint32_t clrMatte = 0xFFFFFF;
};

struct Jp2SaveOptions {
    int nLossy = 0;         // 0 lossless, 1 lossy
    int nCompression = 10;  // slider 0..20, "Low" to "High" quality
};

// The settings of the "specs" section (defaults when missing).
GifSaveOptions LoadGifSaveOptions();
void StoreGifSaveOptions(const GifSaveOptions& options);
Jp2SaveOptions LoadJp2SaveOptions();
void StoreJp2SaveOptions(const Jp2SaveOptions& options);

// The option dialog on the picture about to be written, starting from the stored options; on OK
// the chosen options are stored and given back. False when cancelled.
bool AskGifSaveOptions(const CDIB& image, GifSaveOptions& options, QWidget* parent);
bool AskJp2SaveOptions(const CDIB& image, Jp2SaveOptions& options, QWidget* parent);

// Colours in the file for a colour choice: 0 (the writer chooses) for "Auto", else 2^(choice + 2).
int GifColourCount(int nColors);
// The alpha at which a pixel is opaque for a threshold position (0..240).
int GifAlphaThreshold(int nThreshold);
// After the user changed the colour count or the palette: a fixed palette goes with "Auto"
// colours, and a count other than "Auto" or 256 with the adaptive palette.
void CoupleGifChoices(int oldColors, int oldPalette, int& nColors, int& nPalette);

// The rate of a JPEG 2000 write: 0 (lossless) or the compressed size as a fraction of the
// pixel data, smaller images keeping more.
double Jpeg2000Rate(const Jp2SaveOptions& options, uint32_t pixelBytes);

// The writes with those options: 0 written, anything else failed (the file at the path is then
// unchanged).
[[nodiscard]] int WriteGifWithOptions(const CDIB& image, const std::string& path, const GifSaveOptions& options);
[[nodiscard]] int WriteJpeg2000WithOptions(const CDIB& image, const std::string& path, const Jp2SaveOptions& options);
