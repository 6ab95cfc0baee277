// The colour bar's grid geometry, sliders, colour edits and commands on the model (the window in
// tools/ui draws and asks; everything that can be decided without it is decided here).

#include <algorithm>
#include <cctype>

#include "cursor/CursorObject.h"
#include "tools/ColorBarModel.h"
#include "tools/DrawToolView.h"

namespace {

// The two pseudo indexes name no swatch or palette entry, so callers test for them before they use
// an index for arithmetic or a lookup.
bool IsPseudoGridIndex(int index) { return index == kIndexTransparent || index == kIndexInverse; }

// Left and top edges count as inside, right and bottom edges do not. In GridHitTest the
// transparent box therefore covers x 4 to 75 and the inverse box 77 to 147, and x = 76 hits
// neither.
bool InRect(int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// grid

int ColorBarModel::EntryCount() const { return m_nMode == 8 || m_nMode == 1 ? 256 : m_swatches.GetSize(); }

// 209 is 14 * 16 - 15, so the division rounds the rows beyond the 14 visible ones up. With 257
// entries (17 rows) it gives 48 / 16 = 3; with 273 entries (18 rows) it gives 4.
int ColorBarModel::MaxOffset() const { return std::max(0, (EntryCount() - 209) / 16); }

// Clamps on reading and leaves m_nSwatchOffset as stored, so other code may store an offset that
// is too large. With 300 entries MaxOffset is 5, and a stored 9 acts as 5.
int ColorBarModel::EffectiveOffset() const {
    if (!IsScrolling()) return 0;
    return std::clamp(m_nSwatchOffset, 0, MaxOffset());
}

int ColorBarModel::GridHitTest(int x, int y) const {
    if (m_nMode != 32) {
        if (InRect(x, y, 4, 180, 76, 197)) return kIndexTransparent;
        if (InRect(x, y, 77, 180, 148, 197)) return kIndexInverse;
    }
    const bool scrolling = IsScrolling();
    // Cells are 9 pixels square. The full grid is 144 pixels high (16 rows); while scrolling it
    // shrinks to 126 pixels (14 rows), which must agree with the row counts in MaxOffset and
    // ShowRange.
    const int top = scrolling ? 41 : 32, bottom = scrolling ? 167 : 176;
    if (!InRect(x, y, 4, top, 148, bottom)) return -1;
    // Row times 16 plus column, plus the entries scrolled off the top. While scrolling with offset
    // 2, the point (22, 50) is row 1, column 2, so the index is 16 + 2 + 32 = 50.
    const int index = (y - top) / 9 * 16 + (x - 4) / 9 + 16 * EffectiveOffset();
    // The last row may be only partly filled; its empty cells count as no hit.
    return index < EntryCount() ? index : -1;
}

void ColorBarModel::ShowRange(int from, int to) {
    if (!IsScrolling()) return;
    if (to == -1) to = from;
    const int first = 16 * EffectiveOffset();
    // 223 is the last of the 14 * 16 visible cells. A range that already fits moves nothing.
    // Otherwise its first row goes to the top, unless the range is so long that centring it
    // scrolls further: 300 to 555 gives max(18, 19) = 19. The result may exceed MaxOffset, which
    // EffectiveOffset corrects.
    if (from < first || to > first + 223) m_nSwatchOffset = std::max(from / 16, ((from + to) / 2 - 120) / 16);
}

// ---------------------------------------------------------------------------------------------
// sliders

int ColorBarModel::SliderDragValue(int startValue, int dx, int maximum, bool coarse) {
    // A drag of 93 pixels spans the whole range. From 100 with dx 10 and maximum 255, the value
    // becomes 100 + 2550 / 93 = 127.
    int v = startValue + dx * maximum / 93;
    if (coarse) {
        const int step = maximum == 255 ? 64 : maximum == 360 ? 36 : 10;
        // Rounds to the nearest multiple: with step 64, 127 becomes (32 + 127) / 64 * 64 = 128.
        v = ((step / 2 + v) / step) * step;
    } else {
        const int step = maximum == 255 ? 4 : maximum == 360 ? 6 : 2;
        // Adding 1 lifts only a value just below the next multiple: with step 4, 127 becomes 128
        // but 126 falls to 124.
        v = ((v + 1) / step) * step;
    }
    // Snapping can overshoot the range, as 255 snaps to 256, so the clamp has to come last.
    return std::clamp(v, 0, maximum);
}

void ColorBarModel::SetSliderRowValue(int row, int value) {
    if (row < 0 || row > 3) return;
    // The limit of rows 1 to 3 depends on the slider mode, so SetSliderMode must have set
    // m_nSliderMax before a value for the new mode arrives.
    value = std::clamp(value, 0, SliderRowMax(row));
    if (row == 0)
        m_nOpacityValue = value;
    else
        m_nSliderValues[row - 1] = value;
    // The opacity row stays active for a pseudo-colour: it must not turn it into black.
    if (row == 0 && !m_bSlidersEnabled) {
        // UpdateSlidersAndInfo zeroes the colour sliders while they are disabled, so going through
        // ApplySliderValues here would store those zeros as the colour.
        m_opacity[m_nEditedColor] = value;
        InfoFromEdited();
        Changed();
        return;
    }
    ApplySliderValues();
}

bool ColorBarModel::EnterSliderValue(int row, long long typed) {
    // The check runs on the wide type before the cast; narrowed first, a typed 4294967297 could
    // pass as 1.
    if (row < 0 || row > 3 || typed < 0 || typed > SliderRowMax(row)) return false;
    SetSliderRowValue(row, static_cast<int>(typed));
    SaveCurrentValues();
    return true;
}

void ColorBarModel::ApplySliderValues() {
    const int w = m_nEditedColor;
    const auto& v = m_nSliderValues;
    const COLORREF color = m_nSliderMode == 1 ? HslToColor(static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]),
                                                           static_cast<uint16_t>(v[2]))
                                              : RGB(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                                                    static_cast<uint8_t>(v[2]));
    // Outside palette mode the colour itself is replaced. In palette mode the colour is a
    // reference to an entry, so the entry changes and m_code keeps naming the same index; a pseudo
    // index matches neither branch and stays as it is.
    if (m_nMode != 8) {
        m_rgb[w] = m_code[w] = color;
        m_opacity[w] = m_nOpacityValue;
    } else if (m_index[w] >= 0 && m_index[w] < 256) {
        m_opacity[w] = m_nOpacityValue;
        // This also refreshes the other current colour when it uses the same entry, and passes the
        // palette to the view or marks it pending while writes are held.
        SetPaletteEntry(m_index[w], color);
        m_rgb[w] = color;
    }
    InfoFromEdited();
    Changed();
}

void ColorBarModel::SetSliderMode(int mode) {
    m_nSliderMode = mode == 1 ? 1 : 0;
    m_nSliderMax = m_nSliderMode == 1 ? std::array<int, 3>{360, 100, 100} : std::array<int, 3>{255, 255, 255};
    // The colour does not change here; the slider values are recomputed from m_rgb in the new
    // units.
    UpdateSlidersAndInfo();
    Changed();
}

void ColorBarModel::InfoFromEdited() {
    const int w = m_nEditedColor;
    // The order of the tests matters: a pseudo index or monochrome mode gives 3 before the depth
    // is looked at.
    m_nInfoKind = IsPseudoGridIndex(m_index[w]) || m_nMode == 1 ? 3 : m_nMode == 32 ? 1 : m_nMode == 8 ? 2 : 0;
    m_nInfoColor = m_rgb[w];
    m_nInfoAlpha = m_opacity[w];
    m_nInfoIndex = m_index[w];
}

// ---------------------------------------------------------------------------------------------
// colour edits

void ColorBarModel::SetEditedColor(COLORREF color) {
    const int w = m_nEditedColor;
    // Palette codes carry a mark in the top byte (see IndexToColor), so dropping it leaves a plain
    // RGB value.
    color &= 0xFFFFFF;
    if (m_nMode == 8) {
        // A pseudo index has no palette entry to change, so the call ends without notifying
        // anyone.
        if (m_index[w] < 0 || m_index[w] >= 256) return;
        SetPaletteEntry(m_index[w], color);
        m_rgb[w] = color;
    } else {
        m_rgb[w] = m_code[w] = color;
        m_opacity[w] = m_nOpacityValue;
    }
    SlidersFromColor(color);
    InfoFromEdited();
    Changed();
}

bool ColorBarModel::ParseHtmlEntry(const std::string& text, bool monochrome, COLORREF& color) {
    // b and e close in on the text from both ends; text of nothing but spaces leaves b == e and is
    // rejected below as empty.
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    std::string t = text.substr(b, e - b);
    if (t.empty()) return false;
    if (t.find('#') == std::string::npos) t.insert(0, "#");
    COLORREF c = 0;
    if (!HtmlToColor(t, c)) return false;
    if (monochrome) {
        // The grey is the plain mean of the channels, rounded down: 255, 128, 0 gives 383 / 3 =
        // 127.
        const uint8_t grey = static_cast<uint8_t>((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3);
        c = RGB(grey, grey, grey);
    }
    // The output is written only after everything has succeeded, so a caller's value survives a
    // failed parse.
    color = c;
    return true;
}

bool ColorBarModel::TakeHtmlText(const std::string& text) {
    if (IsEditedPseudo()) return false;
    COLORREF c = 0;
    if (!ParseHtmlEntry(text, m_nMode == 1, c)) return false;
    SetEditedColor(c);
    // SetEditedColor leaves the per-mode saved values alone, so they are brought up to date here.
    SaveCurrentValues();
    return true;
}

std::string ColorBarModel::EditedHtml() const {
    const ColorCode rgb = m_rgb[m_nEditedColor];
    return ClassifyPseudoColor(rgb) != 0 ? std::string() : ColorToHtml(rgb & 0xFFFFFF);
}

void ColorBarModel::SelectGridIndex(Which w, int index) {
    m_nEditedColor = w;
    // On success SelectIndex has already refreshed and notified. On failure the edited side has
    // still changed, so the sliders and the info panel must follow it.
    if (!SelectIndex(w, index)) {
        UpdateSlidersAndInfo();
        Changed();
    }
}

void ColorBarModel::Swap() {
    // Code, RGB value, opacity and index describe one colour together and have to move together.
    // The edited side stays the same, so the sliders then show the colour that arrived there.
    std::swap(m_code[FG], m_code[BG]);
    std::swap(m_rgb[FG], m_rgb[BG]);
    std::swap(m_opacity[FG], m_opacity[BG]);
    std::swap(m_index[FG], m_index[BG]);
    UpdateSlidersAndInfo();
    Changed();
}

void ColorBarModel::RefreshPaletteColors() {
    if (m_nMode != 8) return;
    // Both sides are looked up again, because a palette change can affect either one.
    // Pseudo-colours do not depend on the palette.
    for (int w = FG; w <= BG; ++w)
        if (!IsPseudoGridIndex(m_index[w])) IndexToColor(m_index[w], m_rgb[w], m_code[w]);
}

bool ColorBarModel::SetPaletteEntry(int index, COLORREF color) {
    if (m_nMode != 8 || index < 0 || index >= 256) return false;
    PALETTEENTRY& e = m_palette[index];
    const PALETTEENTRY n{GetRValue(color), GetGValue(color), GetBValue(color), 0};
    // Compared before the assignment below, since e refers to the stored entry itself. Only the
    // three channels count.
    const bool changed = e.peRed != n.peRed || e.peGreen != n.peGreen || e.peBlue != n.peBlue;
    e.peRed = n.peRed, e.peGreen = n.peGreen, e.peBlue = n.peBlue;
    RefreshPaletteColors();
    // While writes are held, several changes merge into one pending mark; HoldPaletteWrites(false)
    // then hands over the final palette.
    if (changed && m_bHoldPaletteWrites)
        m_bPaletteWritePending = true;
    else if (changed)
        WritePaletteBack();
    return changed;
}

void ColorBarModel::HoldPaletteWrites(bool hold) {
    m_bHoldPaletteWrites = hold;
    // Releasing without a change in between writes nothing.
    if (hold || !m_bPaletteWritePending) return;
    m_bPaletteWritePending = false;
    WritePaletteBack();
}

bool ColorBarModel::WritePaletteBack() {
    // The view may have changed its format since the bar last followed it: only an 8-bit format
    // with a full palette takes the bar's entries.
    CDrawToolView* view = m_pActiveView;
    if (!view || m_nMode != 8) return false;
    CCursorObject* format = view->GetCurrentFormat();
    if (!format || format->m_bAlpha || format->m_nBitCount != 8) return false;
    // When the format does not take the palette, the view is neither marked modified nor redrawn.
    if (!format->SetPalette(m_palette.data(), 256)) return false;
    view->SetModified();
    view->RefreshViews();
    view->InvalidateView();
    return true;
}

// ---------------------------------------------------------------------------------------------
// commands

bool ColorBarModel::CanEditSwatches() const {
    return m_nMode != 8 && m_nMode != 1 && !IsPseudoGridIndex(m_index[m_nEditedColor]);
}

int ColorBarModel::AddSwatch(COLORREF color, const std::string& name, bool append) {
    const int w = m_nEditedColor;
    // A pseudo index is no list position, so insertion then starts at the front.
    const int index = IsPseudoGridIndex(m_index[w]) ? 0 : m_index[w];
    const int pos = m_swatches.InsertSwatch(
        std::make_unique<CColorSwatch>(GetRValue(color), GetGValue(color), GetBValue(color), name, 0),
        append ? -1 : index);
    // The returned position is used because an append is requested as -1, which would not do as an
    // index.
    m_index[w] = pos;
    IndexToColor(pos, m_rgb[w], m_code[w]);
    ShowRange(pos, -1);
    UpdateSlidersAndInfo();
    SaveCurrentValues();
    Changed();
    return pos;
}

bool ColorBarModel::DeleteEditedSwatch() {
    const int index = m_index[m_nEditedColor];
    // At least one swatch has to remain, and the index is checked against the list before removal.
    if (!CanEditSwatches() || m_swatches.GetSize() <= 1 || index >= m_swatches.GetSize()) return false;
    m_swatches.RemoveAt(index);
    const int last = m_swatches.GetSize() - 1;
    for (int w = FG; w <= BG; ++w) {
        // Deleting the last of 10 swatches gives last = 8: an index of 9 moves to 8 and takes that
        // swatch's colour.
        if (IsPseudoGridIndex(m_index[w]) || m_index[w] <= last) continue;
        m_index[w] = last;
        IndexToColor(last, m_rgb[w], m_code[w]);
    }
    UpdateSlidersAndInfo();
    SaveCurrentValues();
    Changed();
    return true;
}

int ColorBarModel::AddSwatchGradient(int steps, COLORREF from, COLORREF to, bool append) {
    const int n = std::clamp(steps, 2, 256);
    const int count = m_swatches.GetSize();
    // Inserting starts at the foreground swatch (the first one for a pseudo index), never
    // past the end of the list.
    const int fg = IsPseudoGridIndex(m_index[FG]) ? 0 : m_index[FG];
    const int first = append ? count : std::clamp(fg, 0, count);
    for (int i = 0; i < n; ++i) {
        const COLORREF c = BlendColorStep(i, from & 0xFFFFFF, to & 0xFFFFFF, n);
        // Inserting at first + i keeps the steps in order; inserting each one at first would
        // reverse the gradient.
        m_swatches.InsertSwatch(std::make_unique<CColorSwatch>(GetRValue(c), GetGValue(c), GetBValue(c)),
                                append ? -1 : first + i);
    }
    ShowRange(first, first + n - 1);
    UpdateSlidersAndInfo();
    SaveCurrentValues();
    Changed();
    return first;
}

void ColorBarModel::ModifySwatchColor(int index, COLORREF color) {
    CColorSwatch* s = m_swatches.GetAt(index);
    if (!s) return;
    // The swatch is edited in place, then the foreground becomes the edited colour and takes the
    // same value, so bar and list agree.
    s->m_nRed = GetRValue(color), s->m_nGreen = GetGValue(color), s->m_nBlue = GetBValue(color);
    m_nEditedColor = FG;
    m_index[FG] = index;
    m_rgb[FG] = m_code[FG] = color & 0xFFFFFF;
    UpdateSlidersAndInfo();
    Changed();
}

void ColorBarModel::TakeSwatches(const CSwatches& loaded, bool replace) {
    if (replace) m_swatches.RemoveAll();
    m_swatches.AppendCopies(&loaded);
    // Keeps the list from ending up empty when nothing was loaded into it.
    if (m_swatches.GetSize() == 0) m_swatches.InsertSwatch(std::make_unique<CColorSwatch>(), -1);
    if (replace) {
        m_nSwatchOffset = 0;
        SetDefaultColors();
    }
    SaveCurrentValues();
    Changed();
}

bool ColorBarModel::CanPaletteGradient() const {
    return m_nMode == 8 && !IsPseudoGridIndex(m_index[FG]) && !IsPseudoGridIndex(m_index[BG]) &&
           std::min(m_index[FG], m_index[BG]) + 1 < std::max(m_index[FG], m_index[BG]);
}

bool ColorBarModel::PaletteGradient(COLORREF from, COLORREF to) {
    if (!CanPaletteGradient()) return false;
    const int low = std::min(m_index[FG], m_index[BG]), high = std::max(m_index[FG], m_index[BG]);
    if (high > 255) return false;
    const int n = high - low + 1;
    for (int i = 0; i < n; ++i) {
        // Both ends are rewritten too. With indexes 10 and 14, n is 5 and i runs from 0 to 4; from
        // belongs to the lower index, whichever of the two colours holds it.
        const COLORREF c = BlendColorStep(i, from & 0xFFFFFF, to & 0xFFFFFF, n);
        // Entries are stored directly and not through SetPaletteEntry, so the view gets the
        // palette once, after the loop.
        m_palette[low + i] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    RefreshPaletteColors();
    UpdateSlidersAndInfo();
    SaveCurrentValues();
    WritePaletteBack();
    Changed();
    return true;
}

bool ColorBarModel::LoadPaletteEntries(const CSwatches& loaded) {
    if (m_nMode != 8 || loaded.GetSize() == 0) return false;
    // A shorter list leaves the remaining entries alone: 3 loaded colours replace entries 0 to 2.
    for (int i = 0; i < 256 && i < loaded.GetSize(); ++i) {
        const CColorSwatch* s = loaded.GetAt(i);
        m_palette[i] = PALETTEENTRY{static_cast<uint8_t>(s->m_nRed), static_cast<uint8_t>(s->m_nGreen),
                                    static_cast<uint8_t>(s->m_nBlue), 0};
    }
    RefreshPaletteColors();
    UpdateSlidersAndInfo();
    SaveCurrentValues();
    WritePaletteBack();
    Changed();
    return true;
}

std::vector<uint8_t> ColorBarModel::PaletteTableBytes(ColorFileKind kind) const {
    std::vector<RGBQUAD> colors;
    colors.reserve(m_palette.size());
    // RGBQUAD stores blue first, the reverse of PALETTEENTRY, hence the swapped order.
    for (const PALETTEENTRY& e : m_palette) colors.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
    return ColorTableFileBytes(kind, colors);
}
