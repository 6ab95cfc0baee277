/*
 * Keeps the colour bar's two current colours consistent across image depths and carries them, with
 * the swatch list, from one run to the next. Start-up runs in a fixed order: the swatches are
 * loaded, the settings are read and checked against that list, and FinishStartup makes the saved
 * values current and records the list for later comparison. Afterwards SetActiveView follows the
 * image and SwitchModes stores the old mode's values before it loads those of the new one.
 * IndexToColor turns an index into a colour according to m_nMode, so the mode and palette must be
 * set before it is called.
 */
#include "tools/ColorBarModel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <system_error>

#include <unistd.h>

#include "cursor/CursorObject.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SharedFile.h"
#include "tools/DrawToolView.h"
#include "util/FileBytes.h"
#include "util/FileUtils.h"
#include "util/PathUtils.h"

namespace {

bool IsPseudoIndex(int index) { return index == kIndexTransparent || index == kIndexInverse; }

// Anything but the transparent index yields the inverse code, so callers check IsPseudoIndex
// first.
ColorCode PseudoCode(int index) { return index == kIndexTransparent ? CLRCODE_TRANSPARENT : CLRCODE_INVERSE; }

}  // namespace

// The signed cast makes codes with the top bit set negative: 0xFFFFFFFF is written as -1, and
// ParseSavedColor turns it back into the same code.
std::string FormatSavedColor(ColorCode code) { return std::to_string(static_cast<int32_t>(code)); }

ColorCode ParseSavedColor(const std::string& text, ColorCode defaultValue) {
    if (text.empty()) return defaultValue;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Accepts the signed and the unsigned spelling of a 32-bit code, so -1 and 4294967295 give the
    // same result. Text after the number is ignored.
    if (end == text.c_str() || errno != 0 || v < INT32_MIN || v > UINT32_MAX) return defaultValue;
    return static_cast<ColorCode>(static_cast<uint32_t>(v));
}

ColorBarModel::ColorBarModel() = default;

void ColorBarModel::Changed() {
    // Calling an empty std::function throws, so a model without a listener needs this test.
    if (onChanged) onChanged();
}

// ---------------------------------------------------------------------------------------------
// start-up and exit

void ColorBarModel::LoadSwatchesAtStartup(const std::filesystem::path& folder,
                                          const std::function<void(const std::string&)>& log) {
    // The error_code overloads keep a file system failure from throwing; start-up then goes on
    // with what it can read.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::remove(folder / "Actual Swatches", ec);
    const std::filesystem::path path = folder / "SillaretSwatches";
    m_strSwatchPath = path.string();
    m_bSwatchFileWritable = true;
    if (!std::filesystem::exists(path, ec)) {
        m_swatches.ResetToDefault();
        // The default swatches are in use either way; the save at exit writes them again.
        (void)m_swatches.SaveFile(m_strSwatchPath);
        return;
    }
    // A good list ends the function here; everything below deals with a file that exists but did
    // not load.
    if (m_swatches.LoadFile(m_strSwatchPath)) return;
    m_bSwatchFileUnread = true;
    // Why, in words: what is no file, what may not be opened, or a content that is no list.
    std::string cause = orv::UnreadableFileWords(path, uint64_t{64} << 20);
    // Only a file whose bytes were there to read and are no list is damaged; what could not be
    // read at all (no file, no permission) may read again once the user sets it right.
    bool damaged = false;
    // Something that is not a regular file and already has a cause, such as a folder, skips the
    // open attempt and so is never treated as damaged.
    if (cause.empty() || std::filesystem::is_regular_file(path, ec)) {
        const int fd = orv::OpenRegularFileForRead(path);
        // The file is opened only to learn whether its bytes can be reached. If not, errno gives
        // the cause and the file does not count as damaged.
        if (fd < 0) {
            cause = orv::FileErrorWords(errno);
        } else {
            ::close(fd);
            damaged = true;
            // A list cut short keeps the swatches before the cut, and the panel shows them.
            const int read = m_swatches.GetSize();
            if (cause.empty())
                cause = read == 0 ? "it holds no swatch list"
                                  : "it is cut short after " + std::to_string(read) +
                                        (read == 1 ? " swatch, which is shown" : " swatches, which are shown");
        }
    }
    // Nothing read: the whole default set, as without a file (a list cut short keeps what it
    // had before the cut).
    if (m_swatches.GetSize() == 0) m_swatches.ResetToDefault();
    // A damaged file is kept for a look later: moved aside, never written over. Anything else is
    // left as it is, and this run writes nothing there.
    const std::string bad = m_strSwatchPath + ".bad";
    std::string message;
    // The move refuses to replace an earlier .bad file. After a successful move the name is free
    // and saving stays allowed; otherwise m_bSwatchFileWritable goes false and SaveSwatchFile
    // refuses.
    if (damaged && MoveFileNoReplace(m_strSwatchPath, bad)) {
        message = "The swatch file " + m_strSwatchPath + " could not be read (" + cause + "); it was renamed " + bad + ".";
    } else {
        m_bSwatchFileWritable = false;
        message = "The swatch file " + m_strSwatchPath + " could not be read (" + cause + ") and is left as it is.";
    }
    if (log)
        log(message);
    else
        std::cerr << message << '\n';
}

void ColorBarModel::ReadSettings(const ColorBarSettingsStore& s) {
    // The two sides have different defaults: the foreground starts as black at index 0, the
    // background as transparent.
    m_clrSavedTrue[FG] = ParseSavedColor(s.GetString("SavedFgRGBColor"), 0);
    m_nSavedIndex[FG] = s.GetInt("SavedFgIndex", 0);
    m_clrSavedTrue[BG] = ParseSavedColor(s.GetString("SavedBkRGBColor"), CLRCODE_TRANSPARENT);
    m_nSavedIndex[BG] = s.GetInt("SavedBkIndex", kIndexTransparent);
    m_nMonoSavedIndex[FG] = s.GetInt("1bppSavedFgIndex", 0);
    m_nMonoSavedIndex[BG] = s.GetInt("1bppSavedBkIndex", kIndexTransparent);
    m_nPaletteSavedIndex[FG] = s.GetInt("8bppSavedFgIndex", 0);
    m_nPaletteSavedIndex[BG] = s.GetInt("8bppSavedBkIndex", kIndexTransparent);
    // Values from the settings are forced into range here, because later code uses them as they
    // are.
    m_opacity[BG] = std::clamp(s.GetInt("BkOpacity", 255), 0, 255);
    m_opacity[FG] = std::clamp(s.GetInt("FgOpacity", 255), 0, 255);
    m_nSwatchOffset = std::max(0, s.GetInt("OffsetSwatchesDisplay", 0));
    m_nPaletteOffset = std::max(0, s.GetInt("OffsetPaletteDisplay", 0));
    m_nEditedColor = s.GetInt("SelColor", 0) == 1 ? BG : FG;
    m_nSliderMode = s.GetInt("SliderHsb", 0) == 1 ? 1 : 0;
    for (int w = FG; w <= BG; ++w) {
        // For mode 32 the limit is the current swatch count, so the list must be loaded before the
        // settings are read. The other two modes use the fixed 0 to 255.
        m_nSavedIndex[w] = SanitizeIndex(m_nSavedIndex[w], 32);
        m_nMonoSavedIndex[w] = SanitizeIndex(m_nMonoSavedIndex[w], 1);
        m_nPaletteSavedIndex[w] = SanitizeIndex(m_nPaletteSavedIndex[w], 8);
    }
}

void ColorBarModel::FinishStartup() {
    if (m_swatches.GetSize() == 0) {
        m_swatches.InsertSwatch(std::make_unique<CColorSwatch>(), -1);
        m_nEditedColor = FG;
    }
    m_bSlidersEnabled = false;
    m_nSliderValues = {0, 0, 0};
    m_nOpacityValue = 255;
    // The mode is set directly. SwitchModes would first call SaveCurrentValues and overwrite the
    // values just read from the settings with the initial ones.
    m_nMode = 32;
    for (int w = FG; w <= BG; ++w) {
        m_index[w] = m_nSavedIndex[w];
        // The colour comes from its saved code and not from the swatch at the index, since it need
        // not match any swatch.
        m_rgb[w] = m_code[w] = m_clrSavedTrue[w];
    }
    m_nSliderMax = m_nSliderMode == 1 ? std::array<int, 3>{360, 100, 100} : std::array<int, 3>{255, 255, 255};
    UpdateSlidersAndInfo();
    // Taken last, so a swatch added above for an empty list belongs to the starting state and does
    // not count as a change.
    if (!m_swatches.ToSwatchFileBytes(m_startBytes)) m_startBytes.clear();
}

bool ColorBarModel::SwatchesChanged() const {
    std::vector<uint8_t> bytes;
    // A list that cannot be turned into file bytes counts as changed.
    return !m_swatches.ToSwatchFileBytes(bytes) || bytes != m_startBytes;
}

namespace {

// A swatch file as its entries' bytes: two lists compare entry by entry; null when the bytes are
// no whole swatch list.
using SwatchEntries = std::vector<std::vector<uint8_t>>;

std::optional<SwatchEntries> SwatchEntriesOf(std::span<const uint8_t> bytes) {
    CSwatches list;
    if (!list.LoadBytes(bytes, "vtco")) return std::nullopt;
    SwatchEntries entries;
    for (int i = 0; i < list.GetSize(); ++i) {
        std::vector<uint8_t> entry;
        // Each entry is written out again from the parsed swatch, so lists from memory and from
        // disk are compared in the same form.
        if (!list.GetAt(i)->WriteAcoEntry(entry)) return std::nullopt;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<uint8_t> SwatchFileOf(const SwatchEntries& entries) {
    // The header has two bytes for the count, high byte first, so at most 65535 entries fit. 300
    // entries give 0, 0, 1, 44.
    const size_t count = std::min<size_t>(entries.size(), 0xFFFF);
    std::vector<uint8_t> bytes{0, 0, static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    for (size_t i = 0; i < count; ++i) bytes.insert(bytes.end(), entries[i].begin(), entries[i].end());
    return bytes;
}

}  // namespace

orv::SharedSaveResult ColorBarModel::SaveSwatchFile() const {
    // The path is empty until LoadSwatchesAtStartup has run, and the flag is false when an
    // unreadable file was left in place.
    if (m_strSwatchPath.empty() || !m_bSwatchFileWritable) return {orv::SharedSaveResult::refused, "it is left as it is"};
    std::vector<uint8_t> bytes;
    if (!m_swatches.ToSwatchFileBytes(bytes)) return {orv::SharedSaveResult::failed, "a swatch has no colour space a file takes"};
    // The list goes through its file form and back, so it compares equal to the start list and the
    // file wherever the entries match.
    const std::optional<SwatchEntries> mine = SwatchEntriesOf(bytes);
    if (!mine) return {orv::SharedSaveResult::failed, "a swatch has no colour space a file takes"};
    // Unchanged in this run: the file keeps what it holds (what another instance wrote; the
    // defaults or the file put back after a stand-in for one that did not read).
    const SwatchEntries read = SwatchEntriesOf(m_startBytes).value_or(SwatchEntries{});
    // The merge works on three lists: the one at the start, the one now in memory and the one now
    // in the file. The first shows which differences come from this run.
    return orv::SaveSharedFile<SwatchEntries>(
        m_strSwatchPath, read, *mine, SwatchEntriesOf,
        [](const SwatchEntries& r, const SwatchEntries& m, const SwatchEntries& now) { return orv::MergedList(r, m, now); },
        SwatchFileOf);
}

void ColorBarModel::WriteSettings(ColorBarSettingsStore& s) {
    // The current mode's indexes and colours reach the saved fields only through this call;
    // without it the latest selection would be missing from the settings.
    SaveCurrentValues();
    s.WriteString("SavedFgRGBColor", FormatSavedColor(m_clrSavedTrue[FG]));
    s.WriteInt("SavedFgIndex", m_nSavedIndex[FG]);
    s.WriteString("SavedBkRGBColor", FormatSavedColor(m_clrSavedTrue[BG]));
    s.WriteInt("SavedBkIndex", m_nSavedIndex[BG]);
    s.WriteInt("1bppSavedFgIndex", m_nMonoSavedIndex[FG]);
    s.WriteInt("1bppSavedBkIndex", m_nMonoSavedIndex[BG]);
    s.WriteInt("8bppSavedFgIndex", m_nPaletteSavedIndex[FG]);
    s.WriteInt("8bppSavedBkIndex", m_nPaletteSavedIndex[BG]);
    s.WriteInt("BkOpacity", m_opacity[BG]);
    s.WriteInt("FgOpacity", m_opacity[FG]);
    s.WriteInt("OffsetSwatchesDisplay", m_nSwatchOffset);
    s.WriteInt("OffsetPaletteDisplay", m_nPaletteOffset);
    s.WriteInt("SelColor", m_nEditedColor);
    s.WriteInt("SliderHsb", m_nSliderMode);
}

// ---------------------------------------------------------------------------------------------
// colours

int ColorBarModel::SanitizeIndex(int index, int mode) const {
    // Pseudo indexes must pass before the range limits, which would otherwise turn them into the
    // last entry.
    if (IsPseudoIndex(index)) return index;
    if (index < 0) return 0;
    if (mode == 8 || mode == 1) return std::min(index, 255);
    // Swatch indexes may point past a list that shrank; they then name the last swatch.
    const int n = m_swatches.GetSize();
    // With 20 swatches, index 25 becomes 19. An empty list gives 0, which IndexToColor may still
    // fail to resolve.
    return n > 0 ? std::min(index, n - 1) : 0;
}

// The meaning of an index depends on m_nMode: a grey level, a palette entry or a swatch. On false
// both outputs are left untouched, which SelectIndex and the mode changes build on.
bool ColorBarModel::IndexToColor(int index, ColorCode& rgb, ColorCode& code) const {
    if (IsPseudoIndex(index)) {
        rgb = code = PseudoCode(index);
        return true;
    }
    if (index < 0) return false;
    if (m_nMode == 1) {
        if (index > 255) return false;
        // Repeats the level in all three channels: 128 becomes 0x808080.
        rgb = code = static_cast<ColorCode>(index) * 0x010101u;
        return true;
    }
    if (m_nMode == 8) {
        if (index > 255) return false;
        const PALETTEENTRY& e = m_palette[index];
        rgb = RGB(e.peRed, e.peGreen, e.peBlue);
        // The code names the entry and not its colour, so it stays valid when the entry is
        // recoloured: entry 5 is 0x01000005. SetColor recognises the 0x01 in the top byte.
        code = 0x01000000u | static_cast<ColorCode>(index);
        return true;
    }
    const CColorSwatch* s = m_swatches.GetAt(index);
    if (!s) return false;
    rgb = code = s->GetColor();
    return true;
}

int ColorBarModel::NearestPaletteIndex(COLORREF c) const {
    if (m_nMode != 8) return 0;
    // The largest possible distance is 3 * 255 = 765, so a start of 1000 lets entry 0 be taken at
    // first; the strict comparison below then keeps the lowest index on a tie.
    int best = 0, bestDist = 1000;
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = m_palette[i];
        const int d = std::abs(e.peRed - GetRValue(c)) + std::abs(e.peGreen - GetGValue(c)) +
                      std::abs(e.peBlue - GetBValue(c));
        if (d < bestDist) bestDist = d, best = i;
    }
    return best;
}

ColorCode ColorBarModel::BackgroundForDepth(int depth) const {
    // Builds the code from the index alone, without looking at m_nMode or the palette, so a depth
    // other than the current one can be asked for.
    auto fromIndex = [](int index, bool grey) -> ColorCode {
        if (IsPseudoIndex(index)) return PseudoCode(index);
        const ColorCode i = static_cast<ColorCode>(std::clamp(index, 0, 255));
        return grey ? i * 0x010101u : 0x01000000u | i;
    };
    switch (depth) {
    case 0:
        return m_code[BG];
    case 8:
        return fromIndex(m_nPaletteSavedIndex[BG], false);
    case 1:
        return fromIndex(m_nMonoSavedIndex[BG], true);
    default:
        // These are saved values, so for the current mode they are only as recent as the last
        // SaveCurrentValues.
        return m_clrSavedTrue[BG];
    }
}

void ColorBarModel::SlidersFromColor(ColorCode rgb) {
    if (m_nSliderMode == 1)
        m_nSliderValues = {GetColorHue(rgb & 0xFFFFFF), GetColorSaturation(rgb & 0xFFFFFF),
                           GetColorLightness(rgb & 0xFFFFFF)};
    else
        m_nSliderValues = {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
}

void ColorBarModel::UpdateSlidersAndInfo() {
    const int w = m_nEditedColor;
    // Pseudo-colours and monochrome have no channels to adjust. The zeros set below are
    // placeholders and must not be applied as a colour.
    m_bSlidersEnabled = !IsPseudoIndex(m_index[w]) && m_nMode != 1;
    if (m_bSlidersEnabled)
        SlidersFromColor(m_rgb[w]);
    else
        m_nSliderValues = {0, 0, 0};
    // Run this after the index, RGB value and opacity are final, since the sliders and the info
    // fields are copies of them.
    m_nOpacityValue = m_opacity[w];
    InfoFromEdited();
}

void ColorBarModel::SetColor(Which w, ColorCode color, int opacity) {
    m_nEditedColor = w;
    if (m_nMode == 32) {
        m_rgb[w] = m_code[w] = color;
        // The opacity argument is used only in true colour; the other branches leave the stored
        // opacity alone.
        if (opacity != -1) m_opacity[w] = m_nOpacityValue = std::clamp(opacity, 0, 255);
        SlidersFromColor(color);
    } else if (ClassifyPseudoColor(color) != 0) {
        m_index[w] = ClassifyPseudoColor(color) == 1 ? kIndexTransparent : kIndexInverse;
        // Index, RGB value and code change together, so tests on the index and tests on the code
        // agree about the pseudo-colour.
        m_rgb[w] = m_code[w] = PseudoCode(m_index[w]);
    } else if (m_nMode == 8) {
        // A palette code names its entry; any other colour the nearest one.
        const int index = (color >> 24) == 0x01 ? SanitizeIndex(static_cast<int>(color & 0xFFFFFF), 8)
                                                : NearestPaletteIndex(color & 0xFFFFFF);
        m_index[w] = index;
        // Reads back the entry's real colour, so the bar shows what the palette can give and not
        // the colour asked for.
        IndexToColor(index, m_rgb[w], m_code[w]);
        SlidersFromColor(m_rgb[w]);
    } else {
        m_rgb[w] = m_code[w] = color;
        SlidersFromColor(color);
    }
    InfoFromEdited();
    SaveCurrentValues();
    Changed();
}

bool ColorBarModel::SelectIndex(Which w, int index) {
    ColorCode rgb = 0, code = 0;
    // The lookup goes into local variables first, so an index without a colour leaves the model as
    // it was.
    if (!IndexToColor(index, rgb, code)) return false;
    m_index[w] = index;
    m_rgb[w] = rgb;
    m_code[w] = code;
    UpdateSlidersAndInfo();
    Changed();
    return true;
}

void ColorBarModel::SetOpacity(Which w, int opacity) {
    m_opacity[w] = std::clamp(opacity, 0, 255);
    // The slider shows the edited side only, so a change to the other side must not move it.
    if (m_nEditedColor == w) m_nOpacityValue = m_opacity[w];
    Changed();
}

void ColorBarModel::SetDefaultColors() {
    m_nEditedColor = FG;
    auto take = [this](Which w, int index) {
        m_index[w] = index;
        IndexToColor(index, m_rgb[w], m_code[w]);
    };
    if (m_nMode == 8 || m_nMode == 1) {
        take(FG, 0);
        take(BG, kIndexTransparent);
    } else if (m_nMode == 32) {
        // True colour gets fixed values without a lookup in the swatch list: opaque black in front
        // and white with opacity 0 behind.
        m_index[FG] = 0, m_rgb[FG] = m_code[FG] = 0, m_opacity[FG] = 255;
        m_index[BG] = 1, m_rgb[BG] = m_code[BG] = 0xFFFFFF, m_opacity[BG] = 0;
    } else {
        m_index[FG] = 0, m_rgb[FG] = m_code[FG] = 0;
        take(BG, kIndexTransparent);
    }
    UpdateSlidersAndInfo();
    Changed();
}

// ---------------------------------------------------------------------------------------------
// modes

void ColorBarModel::SaveCurrentValues() {
    // Palette and monochrome modes save indexes only, as their colours can be looked up again.
    // Other depths also save the RGB values, which may match no swatch.
    if (m_nMode == 8) {
        m_nPaletteSavedIndex = m_index;
    } else if (m_nMode == 1) {
        m_nMonoSavedIndex = m_index;
    } else {
        m_clrSavedTrue = m_rgb;
        m_nSavedIndex = m_index;
    }
}

void ColorBarModel::SwitchModes(int depth, const Palette* palette, int fgIndex, int bgIndex) {
    // Must come before m_nMode changes, since the mode decides which set of saved fields receives
    // the values.
    SaveCurrentValues();
    const std::array<int, 2> given{fgIndex, bgIndex};
    if (depth == 8) {
        if (!palette || palette->IsNull()) {
            m_nMode = 8;
            return;
        }
        m_nMode = 8;
        // Clearing first leaves black in the entries a shorter palette does not supply, the same
        // filling SetActiveView assumes when it compares.
        m_palette.fill(PALETTEENTRY{});
        for (int i = 0; i < 256 && i < palette->GetEntryCount(); ++i) m_palette[i] = palette->entries[i];
        for (int w = FG; w <= BG; ++w) {
            // A given index wins over the saved one, and either is limited to 0 to 255 unless it
            // is a pseudo index.
            m_index[w] = SanitizeIndex(given[w] != -1 ? given[w] : m_nPaletteSavedIndex[w], 8);
            IndexToColor(m_index[w], m_rgb[w], m_code[w]);
        }
    } else if (depth == 1) {
        // Unlike palette mode, where the same depth may bring new entries, nothing needs reloading
        // when the mode stays the same.
        if (m_nMode == 1) return;
        m_nMode = 1;
        for (int w = FG; w <= BG; ++w) {
            m_index[w] = SanitizeIndex(m_nMonoSavedIndex[w], 1);
            IndexToColor(m_index[w], m_rgb[w], m_code[w]);
        }
    } else {
        if (depth == m_nMode) return;
        m_nMode = depth;
        for (int w = FG; w <= BG; ++w) {
            m_index[w] = SanitizeIndex(m_nSavedIndex[w], depth);
            // The saved colour is restored as it was, even if the swatch at that index has changed
            // since.
            m_rgb[w] = m_code[w] = m_clrSavedTrue[w];
        }
    }
    UpdateSlidersAndInfo();
    Changed();
}

void ColorBarModel::SetActiveView(CDrawToolView* view) {
    m_pActiveView = view;
    CCursorObject* format = view ? view->GetCurrentFormat() : nullptr;
    if (!format) {
        // No view, or no image at its index: true colour.
        if (m_nMode != 32) SwitchModes(32, nullptr);
        return;
    }
    // An alpha format counts as true colour whatever its bit count says.
    const int depth = format->m_bAlpha ? 32 : format->m_nBitCount;
    bool differs = depth != m_nMode;
    const Palette& palette = format->m_palette.Get();
    if (depth == 8 && !differs) {
        for (int i = 0; i < 256; ++i) {
            // Entries beyond the format's palette compare as black, matching how SwitchModes fills
            // them; otherwise a short palette would look different on every call.
            const PALETTEENTRY e = i < palette.GetEntryCount() ? palette.entries[i] : PALETTEENTRY{};
            const PALETTEENTRY& m = m_palette[i];
            if (e.peRed != m.peRed || e.peGreen != m.peGreen || e.peBlue != m.peBlue) {
                differs = true;
                break;
            }
        }
    }
    // Activating a view with the same depth and palette leaves the user's current colours alone.
    if (!differs) return;
    SwitchModes(depth, depth == 8 ? &palette : nullptr);
}

void ColorBarModel::ForgetView(const CDrawToolView* view) {
    // Clearing the pointer keeps WritePaletteBack from using a view that is gone, and the bar
    // returns to true colour. The first test keeps a null argument from matching an empty pointer.
    if (view && m_pActiveView == view) SetActiveView(nullptr);
}
