#pragma once
// ColorBarModel: the state of the colour bar without its window: the two current colours
// (foreground and background, each a code, a shown RGB value, an opacity and a grid index),
// the mode that follows the active cursor view's depth (32 true colour, 8 palette, 1
// monochrome, or another depth), the values saved per mode, the sliders' values, the swatch
// list and its file, and the "colors" settings. The global queries (ColorQueries.h) reach the
// one model the main frame installs.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "image/ColorCodes.h"
#include "image/PackedDib.h"
#include "platform/core/SharedFile.h"
#include "tools/Swatches.h"

class CDrawToolView;

// Grid indexes of the two pseudo-colours.
constexpr int kIndexTransparent = 0xFFFF;
constexpr int kIndexInverse = 0xFFFE;

// The "colors" section of the settings as the model reads and writes it.
class ColorBarSettingsStore {
public:
    virtual ~ColorBarSettingsStore() = default;
    virtual int GetInt(const char* name, int defaultValue) const = 0;
    virtual std::string GetString(const char* name) const = 0;
    virtual void WriteInt(const char* name, int value) = 0;
    virtual void WriteString(const char* name, const std::string& value) = 0;
};

// The saved colour strings: the signed decimal text of the code; an empty or unreadable text
// gives the default.
std::string FormatSavedColor(ColorCode code);
ColorCode ParseSavedColor(const std::string& text, ColorCode defaultValue);

class ColorBarModel {
public:
    enum Which { FG = 0, BG = 1 };

    ColorBarModel();
    ColorBarModel(const ColorBarModel&) = delete;
    ColorBarModel& operator=(const ColorBarModel&) = delete;

    // ---- start-up and exit
    // Swatch folder: created when missing, "Actual Swatches" deleted; the list is read from
    // "SillaretSwatches" there or, when the file is missing, set to the defaults and written.
    // A file that does not read is renamed "SillaretSwatches.bad" (never replaced) and logged
    // with its cause; the list shown instead is not saved at the end unless the user changed it.
    void LoadSwatchesAtStartup(const std::filesystem::path& folder,
                               const std::function<void(const std::string&)>& log = {});
    void ReadSettings(const ColorBarSettingsStore& store);
    // Steps after the settings: one black swatch for an empty list, mode 32, current colours
    // from the saved ones, sliders.
    void FinishStartup();
    // Writes what this run changed in the swatches over the file as it is now (another instance
    // may have written it); a file there that does not read is left as it is (refused).
    [[nodiscard]] orv::SharedSaveResult SaveSwatchFile() const;
    // The swatches differ from the list the start left.
    bool SwatchesChanged() const;
    void WriteSettings(ColorBarSettingsStore& store);

    // ---- the colours
    ColorCode Code(Which w) const { return m_code[w]; }
    ColorCode Rgb(Which w) const { return m_rgb[w]; }
    int Opacity(Which w) const { return m_opacity[w]; }
    int Index(Which w) const { return m_index[w]; }
    // GetBackgroundColor(depth) of the queries.
    ColorCode BackgroundForDepth(int depth) const;
    // SetForegroundColor / SetBackgroundColor: opacity -1 keeps the current one.
    void SetColor(Which w, ColorCode color, int opacity);
    // A grid selection (swatch, palette entry, grey level or pseudo index); false when the
    // index has no colour (nothing changes). Does not save the current values.
    bool SelectIndex(Which w, int index);
    void SetOpacity(Which w, int opacity);
    void SetDefaultColors();
    // Grid index to colour; false when the index has no colour.
    bool IndexToColor(int index, ColorCode& rgb, ColorCode& code) const;
    // Palette mode: the nearest entry (sum of channel differences, lowest index on ties); 0 in
    // other modes.
    int NearestPaletteIndex(COLORREF color) const;

    // ---- mode
    // Follows the view's current format (null, or a view without a format: true colour).
    void SetActiveView(CDrawToolView* view);
    CDrawToolView* GetActiveView() const { return m_pActiveView; }
    // A closing view: forgotten when it is the active one.
    void ForgetView(const CDrawToolView* view);
    // Index -1 takes the saved one.
    void SwitchModes(int depth, const Palette* palette, int fgIndex = -1, int bgIndex = -1);
    int GetMode() const { return m_nMode; }
    bool IsPaletteMode() const { return m_nMode == 8; }
    void SaveCurrentValues();
    void UpdateSlidersAndInfo();

    // ---- the grid (bar client coordinates)
    // 256 in palette and monochrome modes, else the swatch count.
    int EntryCount() const;
    // More entries than the 16 x 16 grid holds (only a swatch list can be that long).
    bool IsScrolling() const { return EntryCount() > 256; }
    // Largest first row: the rows beyond the 14 shown while scrolling.
    int MaxOffset() const;
    // The stored swatch offset kept within range; 0 without scrolling.
    int EffectiveOffset() const;
    // Grid index under a point: the two pseudo boxes (not in true colour), a cell, or -1.
    int GridHitTest(int x, int y) const;
    // Scrolls so that entries from..to (to -1: one entry) are shown.
    void ShowRange(int from, int to);

    // ---- sliders
    // A thumb drag: start value moved by dx pixels, snapped (steps 4, 6, 2; coarse 64, 36, 10).
    static int SliderDragValue(int startValue, int dx, int maximum, bool coarse);
    // The maximum of a slider row (0 opacity, 1..3 the colour sliders).
    int SliderRowMax(int row) const { return row == 0 ? 255 : m_nSliderMax[row - 1]; }
    int SliderRowValue(int row) const { return row == 0 ? m_nOpacityValue : m_nSliderValues[row - 1]; }
    // Sets one row's value (kept within 0..max) and applies the sliders.
    void SetSliderRowValue(int row, int value);
    // A typed value of the Enter Value dialog: the whole number is compared with the row's
    // maximum; false (nothing changes) when it is larger.
    bool EnterSliderValue(int row, long long typed);
    // The edited colour from the slider values (palette mode: its entry).
    void ApplySliderValues();
    void SetSliderMode(int mode);

    // ---- editing the colours
    // The edited colour takes a plain colour (palette mode: its entry does).
    void SetEditedColor(COLORREF color);
    // HTML text as typed or pasted: trimmed, "#" added when missing; monochrome takes the grey.
    // False (nothing changes) for an empty or invalid text or a pseudo edited colour.
    bool TakeHtmlText(const std::string& text);
    static bool ParseHtmlEntry(const std::string& text, bool monochrome, COLORREF& color);
    // The edited colour as "#RRGGBB"; empty for a pseudo-colour.
    std::string EditedHtml() const;
    bool IsEditedPseudo() const { return ClassifyPseudoColor(m_code[m_nEditedColor]) != 0; }
    void SelectGridIndex(Which w, int index);
    void Swap();
    // A palette entry takes a colour; both current colours follow their indexes and the active
    // view's format gets the palette. False when nothing changed.
    bool SetPaletteEntry(int index, COLORREF color);

    // ---- commands
    bool CanEditSwatches() const;
    // New Swatch: appended or inserted before the edited index; it becomes the edited colour.
    int AddSwatch(COLORREF color, const std::string& name, bool append);
    // Delete Swatch (never the last one): indexes past the end move to the last swatch.
    bool DeleteEditedSwatch();
    // Create Gradient: n (2..256) steps appended, or inserted from the foreground index.
    int AddSwatchGradient(int steps, COLORREF from, COLORREF to, bool append);
    void ModifySwatchColor(int index, COLORREF color);
    // Load or Reset: the loaded list replaces (then the default colours) or is appended.
    void TakeSwatches(const CSwatches& loaded, bool replace);
    // Palette gradient between the two current indexes; false when no entry lies between.
    bool CanPaletteGradient() const;
    bool PaletteGradient(COLORREF from, COLORREF to);
    // Load Palette: the first 256 (or fewer) colours replace the entries from 0.
    bool LoadPaletteEntries(const CSwatches& loaded);
    // Save Palette: the 256 entries as a file of the table kind (red, green, blue each).
    std::vector<uint8_t> PaletteTableBytes(ColorFileKind kind = ColorFileKind::table) const;
    // Hands the palette to the active view's current format (one undo step, modified flag);
    // false without a view, without an 8-bit format, or when the palette is the same.
    bool WritePaletteBack();
    // While held (a slider drag or a held track), palette changes reach the view once, when
    // released: one undo step for the whole gesture.
    void HoldPaletteWrites(bool hold);

    // Told after every change that the bar shows (colours, mode, swatches).
    std::function<void()> onChanged;

    // ---- fields
    int m_nSliderMode = 0;  // 0 RGB, 1 HSB
    std::array<int, 3> m_nSliderValues{};
    std::array<int, 3> m_nSliderMax{255, 255, 255};
    int m_nOpacityValue = 255;
    bool m_bSlidersEnabled = false;
    std::string m_strSwatchPath;
    bool m_bSwatchFileWritable = true;
    // The file at the start did not read: the list shown instead (one black swatch) never takes
    // the file's name unless the user changed it.
    bool m_bSwatchFileUnread = false;
    // The list as FinishStartup left it: a list this run did not change is not written (another
    // instance may have written the file meanwhile; a stand-in is nothing of the user's).
    std::vector<uint8_t> m_startBytes;
    int m_nSwatchOffset = 0;
    int m_nPaletteOffset = 0;
    std::array<int, 2> m_nMonoSavedIndex{0, kIndexTransparent};
    std::array<int, 2> m_nPaletteSavedIndex{0, kIndexTransparent};
    std::array<ColorCode, 2> m_clrSavedTrue{0, CLRCODE_TRANSPARENT};
    std::array<int, 2> m_nSavedIndex{0, kIndexTransparent};
    std::array<ColorCode, 2> m_code{0, CLRCODE_TRANSPARENT};
    std::array<ColorCode, 2> m_rgb{0, CLRCODE_TRANSPARENT};
    std::array<int, 2> m_opacity{255, 255};
    std::array<int, 2> m_index{0, kIndexTransparent};
    int m_nEditedColor = FG;
    int m_nMode = 32;
    std::array<PALETTEENTRY, 256> m_palette{};
    CSwatches m_swatches;
    // Info panel: kind (0 other depth, 1 true colour, 2 palette, 3 nothing), colour, alpha, index.
    int m_nInfoKind = 3;
    ColorCode m_nInfoColor = 0;
    int m_nInfoAlpha = 0;
    int m_nInfoIndex = 0;

private:
    void Changed();
    // A grid index fit for the mode: pseudo indexes kept, others kept within the grid.
    int SanitizeIndex(int index, int mode) const;
    void SlidersFromColor(ColorCode rgb);
    void RefreshPaletteColors();
    bool m_bHoldPaletteWrites = false;
    bool m_bPaletteWritePending = false;
    void InfoFromEdited();

    CDrawToolView* m_pActiveView = nullptr;
};
