/*
 * Runs the new-project dialogs and carries their values between three stores: the saved settings,
 * the working values in g_newProjectRunValues and the pending NewCursorRequest. A dialog is seeded
 * from the first two, shown, and its choices are taken over after OK. The from-image functions
 * also follow the result codes by which one dialog hands over to another. InstallNewProjectDialogs
 * makes all this available to the application as hooks, and the source picture must be in the
 * request before a from-image dialog is asked for.
 */
#include "editor/NewProjectRequests.h"

#include <QApplication>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "ui/PictureImport.h"
#include "app/NewProjectHooks.h"
#include "cursor/CursorModelSettings.h"
#include "cursor/NewCursorRequest.h"
#include "editor/DialAnimatedCursorFromFilmstrip.h"
#include "editor/DialAnimatedCursorFromImage.h"
#include "editor/DialAnimatedCursorFromImages.h"
#include "editor/DialNewAnimatedCursorProject.h"
#include "editor/DialNewCursorProjectQuick.h"
#include "editor/DialNewImageProject.h"
#include "editor/DialNewStaticCursorProject.h"
#include "editor/DialStaticCursorFromImage.h"
#include "image/Cdib.h"
#include "image/PackedDib.h"
#include "util/StripFrames.h"
#include "ui/WinStyles.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0;

}  // namespace

void SeedRendering(CDialNewProjectBase& dlg) {
    dlg.m_bFilter = g_settings.ApplyFilterToCreateCursorFromImage;
    dlg.m_nFilterLevel = g_settings.ApplyFilterToCreateCursorFromImageValue;
    dlg.m_bDither = g_settings.ApplyDitheringToCreateCursorFromImage;
}
void StoreRendering(const CDialNewProjectBase& dlg) {
    g_settings.ApplyFilterToCreateCursorFromImage = dlg.m_bFilter;
    g_settings.ApplyFilterToCreateCursorFromImageValue = dlg.m_nFilterLevel;
    g_settings.ApplyDitheringToCreateCursorFromImage = dlg.m_bDither;
}

int RunStaticCursorFromImageDialog(CDialStaticCursorFromImage& dlg) {
    // A dialog that already reports itself stopped is not opened and counts as cancelled.
    if (dlg.Stopped()) return IDCANCEL;
    for (size_t i = 0; i < dlg.m_bFormat.size(); ++i) dlg.m_bFormat[i] = g_settings.CreateFormatFromImage[i] ? 1 : 0;
    SeedRendering(dlg);
    const int r = dlg.DoModal();
    // The rendering options are kept whatever the result, whereas the format ticks are stored only
    // after OK.
    StoreRendering(dlg);
    if (r == IDOK)
        for (size_t i = 0; i < dlg.m_bFormat.size(); ++i)
            g_settings.CreateFormatFromImage[i] = dlg.m_bFormat[i] ? 1 : 0;
    return r;
}

// Fills every shared field from the working values, including the frame count. Callers that know
// the count or the grid from the source must set it after this call, or it is overwritten.
void SeedAnimated(CDialNewProjectBase& dlg, const QString& name) {
    const NewProjectRunValues& v = g_newProjectRunValues;
    dlg.m_strName = name;
    dlg.m_nSize = v.aniSize;
    dlg.m_nColors = v.aniColors;
    dlg.m_nCustomWidth = v.aniWidth;
    dlg.m_nCustomHeight = v.aniHeight;
    dlg.m_bSquare = v.aniProportion;
    dlg.m_nFrames = v.aniFrames;
    dlg.m_nJiffies = v.aniJiffies;
    SeedRendering(dlg);
}

namespace {

// An animated dialog accepted: its choices go into the request and the working values.
void TakeAnimated(const CDialAnimatedFromSource& dlg, QString& name, int frames, int columns, int rows,
                  bool storeFrames) {
    CNewCursorRequest& req = NewCursorRequest;
    // The request gets the resolved size and depth, while the working values further down keep the
    // raw indices, so that the next dialog can show the same choices.
    const QSize size = newproject::SizeOfChoice(dlg.m_nSize, dlg.m_nCustomWidth, dlg.m_nCustomHeight);
    const newproject::ColourOfChoice colour = newproject::ColourFromChoice(dlg.m_nColors);
    req.m_nAniWidth = size.width();
    req.m_nAniHeight = size.height();
    req.m_nAniBitCount = colour.bitCount;
    req.m_bAniIndexed = colour.indexed;
    req.m_nFrames = frames;
    req.m_nColumns = columns;
    req.m_nRows = rows;
    req.m_nJiffies = dlg.m_nJiffies;
    req.m_bAnimated = true;
    NewProjectRunValues& v = g_newProjectRunValues;
    v.aniSize = dlg.m_nSize;
    v.aniColors = dlg.m_nColors;
    v.aniWidth = dlg.m_nCustomWidth;
    v.aniHeight = dlg.m_nCustomHeight;
    v.aniProportion = dlg.m_bSquare;
    // Only a frame count the user typed becomes the next default; one that comes from a source
    // grid does not.
    if (storeFrames) v.aniFrames = dlg.m_nFrames;
    v.aniJiffies = dlg.m_nJiffies;
    name = dlg.m_strName;
}

// An animated project from one image: the filmstrip dialog when the image holds a grid of square
// frames, else the image dialog; each can hand over to the other.
bool AskAnimatedFromImage(QString& name) {
    const PackedDib& source = NewCursorRequest.m_pSourceImage;
    DibInfo info;
    if (!GetDibInfo(source, info)) return false;
    int columns = 1, rows = 1;
    bool filmstrip = FindStripFrameGrid(info.width, info.height, columns, rows);
    // A single image fills every frame: padded to a square first, not stretched.
    CDIB square;
    square.CopyFromHandle(source);
    if (info.width != info.height) {
        // A picture that is already square keeps its bit depth; only one to be padded is brought
        // to 32 bits first.
        if (square.GetBitCount() != 32) square.ConvertTo32(false, 0);
        if (!orv::ui::MakeSquareForCursor(square)) return false;
    }
    QString working = name;
    // Each turn shows one dialog, and a hand-over code starts another turn with the other. The
    // typed name travels in working and the rendering options through the settings; the remaining
    // fields are seeded afresh. The caller's name changes only when a dialog is accepted.
    for (;;) {
        if (filmstrip) {
            CDialAnimatedCursorFromFilmstrip dlg(source, QApplication::activeWindow());
            SeedAnimated(dlg, working);
            dlg.m_nColumns = columns;
            dlg.m_nRows = rows;
            const int r = dlg.DoModal();
            // Cancel leaves before StoreRendering, so the rendering options stay as they were.
            if (r == IDCANCEL) return false;
            StoreRendering(dlg);
            if (r == 5963) {
                working = dlg.m_strName;
                filmstrip = false;
                continue;
            }
            if (r != IDOK) return false;
            // The frame count follows from the grid set in the dialog: 4 columns and 2 rows give 8
            // frames.
            TakeAnimated(dlg, name, dlg.m_nColumns * dlg.m_nRows, dlg.m_nColumns, dlg.m_nRows, false);
            return true;
        }
        CDialAnimatedCursorFromImage dlg(square.IsEmpty() ? source : square.m_hDIB, QApplication::activeWindow());
        SeedAnimated(dlg, working);
        const int r = dlg.DoModal();
        if (r == IDCANCEL) return false;
        StoreRendering(dlg);
        if (r == 5962) {
            working = dlg.m_strName;
            filmstrip = true;
            // A filmstrip asked for by hand starts as a single cell, even if a grid was found at
            // the beginning.
            columns = rows = 1;
            continue;
        }
        if (r != IDOK) return false;
        TakeAnimated(dlg, name, dlg.m_nFrames, 1, 1, true);
        // The padded picture replaces the request's source only after OK, so the request holds the
        // picture the dialog was given. From here on source, a reference to this member, means the
        // new picture.
        if (!square.IsEmpty()) NewCursorRequest.m_pSourceImage = std::move(square.m_hDIB);
        return true;
    }
}

// Several images or an animation: the strip must be a row of frames.
bool AskAnimatedFromStrip(QString& name, bool animation) {
    const PackedDib& source = NewCursorRequest.m_pSourceImage;
    DibInfo info;
    int columns = 0, rows = 0;
    if (!GetDibInfo(source, info)) return false;
    // An animation too long for one row of frames comes in rows; it says how many frames it holds.
    int frames = 0;
    if (animation && g_nSourceAnimationFrames > 0 && g_nSourceAnimationColumns > 0) {
        frames = g_nSourceAnimationFrames;
        columns = g_nSourceAnimationColumns;
        // Rounds up so that a partly filled last row counts: 10 frames in 4 columns give (10 + 3)
        // / 4 = 3 rows.
        rows = (frames + columns - 1) / columns;
    } else if (FindStripFrameGrid(info.width, info.height, columns, rows)) {
        // Only the columns are counted as frames here, so the row count set on the dialog below
        // becomes 1.
        frames = columns;
    } else {
        return false;
    }
    std::unique_ptr<CDialAnimatedCursorFromImages> dlg;
    if (animation)
        dlg = std::make_unique<CDialAnimatedCursorFromAnimation>(source, QApplication::activeWindow());
    else
        dlg = std::make_unique<CDialAnimatedCursorFromImages>(source, QApplication::activeWindow());
    // Seeding comes first because it also sets m_nFrames, which the count from the source then
    // replaces.
    SeedAnimated(*dlg, name);
    dlg->m_nFrames = frames;
    dlg->m_nColumns = columns;
    dlg->m_nRows = frames > columns ? rows : 1;
    const int r = dlg->DoModal();
    if (r == IDCANCEL) return false;
    StoreRendering(*dlg);
    if (r != IDOK) return false;
    // Frames and columns are those worked out from the source, not values read back from the
    // dialog.
    TakeAnimated(*dlg, name, frames, columns, dlg->m_nRows, false);
    return true;
}

bool AskStaticFromImage(QString& name) {
    CNewCursorRequest& req = NewCursorRequest;
    CDialStaticCursorFromImage dlg(req.m_pSourceImage, QApplication::activeWindow());
    dlg.m_strName = name;
    const int r = RunStaticCursorFromImageDialog(dlg);
    if (r == 5956) {
        // The format is edited in local copies, so cancelling the second dialog leaves the
        // request's size and depth untouched.
        int w = req.m_nWidth, h = req.m_nHeight, bitCount = req.m_nBitCount;
        bool indexed = req.m_bIndexed;
        if (!AskNewStaticCursorProject(name, w, h, bitCount, indexed, true)) return false;
        req.m_nWidth = w;
        req.m_nHeight = h;
        req.m_nBitCount = bitCount;
        req.m_bIndexed = indexed;
        // This flag tells a single chosen format, held in the size and depth fields, from the list
        // of ticked formats in m_bCreateFormat.
        req.m_bCustomFormat = true;
        req.m_bAnimated = false;
        return true;
    }
    if (r != IDOK) return false;
    bool any = false;
    for (size_t i = 0; i < dlg.m_bFormat.size(); ++i) {
        req.m_bCreateFormat[i] = dlg.m_bFormat[i] != 0;
        any = any || req.m_bCreateFormat[i];
    }
    name = dlg.m_strName;
    req.m_bAnimated = false;
    req.m_bCustomFormat = false;
    if (!any) {
        // No format ticked: one format of the stored static defaults, not an empty cursor.
        int w = 32, h = 32, bitCount = 32;
        bool indexed = false;
        QString unchanged = name;
        // With prompt false no dialog opens and the call returns 1, so the result needs no test.
        // It also resets the working values of the static project to the stored defaults.
        AskNewStaticCursorProject(unchanged, w, h, bitCount, indexed, false);
        req.m_nWidth = w;
        req.m_nHeight = h;
        req.m_nBitCount = bitCount;
        req.m_bIndexed = indexed;
        req.m_bCustomFormat = true;
    }
    return true;
}

}  // namespace

namespace {

// The dialogs of a blank project show and keep the static project's working values.
void SeedBlankProject(CDialNewProjectBase& dlg, const QString& name, int chooseSetting) {
    const NewProjectRunValues& v = g_newProjectRunValues;
    dlg.m_strName = name;
    dlg.m_nSize = v.cursorSize;
    dlg.m_nColors = v.cursorColors;
    dlg.m_nCustomHeight = v.cursorHeight;
    dlg.m_nCustomWidth = v.cursorWidth;
    dlg.m_bSquare = v.cursorProportion;
    dlg.m_nFrames = v.aniFrames;
    dlg.m_nJiffies = v.aniJiffies;
    // The setting says whether to ask and the check box says not to, so the value is inverted here
    // and turned back in TakeBlankProject.
    dlg.m_bDontPrompt = chooseSetting ? 0 : 1;
}
void TakeBlankProject(const CDialNewProjectBase& dlg, QString& name, int& chooseSetting) {
    NewProjectRunValues& v = g_newProjectRunValues;
    name = dlg.m_strName;
    v.cursorSize = dlg.m_nSize;
    v.cursorColors = dlg.m_nColors;
    v.cursorHeight = dlg.m_nCustomHeight;
    v.cursorWidth = dlg.m_nCustomWidth;
    v.cursorProportion = dlg.m_bSquare;
    chooseSetting = dlg.m_bDontPrompt ? 0 : 1;
}
// Without a dialog the stored defaults are taken.
void ResetBlankProjectFromStored() {
    // Covers only size, colours and Square; the frame count and jiffies are reset by
    // AskNewAnimatedCursorProject itself.
    NewProjectRunValues& v = g_newProjectRunValues;
    v.cursorSize = g_settings.NewCursorSize;
    v.cursorColors = g_settings.NewCursorColors;
    v.cursorHeight = g_settings.NewCursorHeight;
    v.cursorWidth = g_settings.NewCursorWidth;
    v.cursorProportion = g_settings.NewCursorProportion;
}
void BlankProjectFormat(int& width, int& height, int& bitCount, bool& indexed) {
    const NewProjectRunValues& v = g_newProjectRunValues;
    // Indices outside the tables do not fail: they give 32 x 32 and 4 bits, not indexed.
    const QSize size = newproject::SizeOfChoice(v.cursorSize, v.cursorWidth, v.cursorHeight);
    const newproject::ColourOfChoice colour = newproject::ColourFromChoice(v.cursorColors);
    width = size.width();
    height = size.height();
    bitCount = colour.bitCount;
    indexed = colour.indexed;
}

}  // namespace

// Returns 1 when the values were taken and 0 after a cancel, in which case the arguments, the
// working values and the request are unchanged.
int AskNewStaticCursorProject(QString& name, int& width, int& height, int& bitCount, bool& indexed, bool prompt) {
    if (prompt) {
        CDialNewStaticCursorProject dlg(QApplication::activeWindow());
        SeedBlankProject(dlg, name, g_settings.ChooseInitialStaticCursorFormat);
        if (dlg.DoModal() != IDOK) return 0;
        // The setting is passed by reference, so a ticked "don't prompt" box is written straight
        // into the settings.
        TakeBlankProject(dlg, name, g_settings.ChooseInitialStaticCursorFormat);
    } else {
        ResetBlankProjectFromStored();
    }
    BlankProjectFormat(width, height, bitCount, indexed);
    NewCursorRequest.m_bAnimated = false;
    return 1;
}

int AskNewAnimatedCursorProject(QString& name, int& width, int& height, int& bitCount, bool& indexed, int& frames,
                                int& jiffies, bool prompt) {
    NewProjectRunValues& v = g_newProjectRunValues;
    if (prompt) {
        CDialNewAnimatedCursorProject dlg(QApplication::activeWindow());
        SeedBlankProject(dlg, name, g_settings.ChooseInitialAnimatedCursorFormat);
        if (dlg.DoModal() != IDOK) return 0;
        TakeBlankProject(dlg, name, g_settings.ChooseInitialAnimatedCursorFormat);
        // TakeBlankProject does not carry these two, so they are stored here before being handed
        // out below.
        v.aniFrames = dlg.m_nFrames;
        v.aniJiffies = dlg.m_nJiffies;
    } else {
        ResetBlankProjectFromStored();
        v.aniFrames = g_settings.NewAniFrames;
        v.aniJiffies = g_settings.NewAniJiffies;
    }
    BlankProjectFormat(width, height, bitCount, indexed);
    frames = v.aniFrames;
    jiffies = v.aniJiffies;
    NewCursorRequest.m_bAnimated = true;
    return 1;
}

bool AskNewCursorProjectType(int& type, bool& dontPrompt) {
    CDialNewCursorProjectQuick dlg(QApplication::activeWindow());
    // A type other than 1 is shown as choice 0. After a cancel both arguments keep their values.
    dlg.m_nType = type == 1 ? 1 : 0;
    dlg.m_bDontPrompt = dontPrompt ? 1 : 0;
    if (dlg.DoModal() != IDOK) return false;
    type = dlg.m_nType;
    dontPrompt = dlg.m_bDontPrompt != 0;
    return true;
}

int AskNewImageProject(QString& name, int& width, int& height, bool& transparent, uint32_t& colour) {
    CDialNewImageProject dlg(QApplication::activeWindow());
    dlg.m_strName = name;
    dlg.m_nPreset = g_settings.NewPicPreset;
    dlg.m_nHeight = g_settings.NewPicHeight;
    dlg.m_nWidth = g_settings.NewPicWidth;
    const uint32_t stored = g_settings.NewPicBackgroundColor;
    // Transparency is tested first, then white and black; another stored colour opens as choice 3,
    // the user's own colour. A stored 0xFF0000 without transparency therefore gives 3.
    dlg.m_nBackground = g_settings.NewPicTransparentBackground ? 0 : stored == kWhite ? 1 : stored == kBlack ? 2 : 3;
    dlg.m_crColor = stored;
    if (dlg.DoModal() != IDOK) return 0;
    name = dlg.m_strName;
    g_settings.NewPicPreset = dlg.m_nPreset;
    g_settings.NewPicHeight = dlg.m_nHeight;
    g_settings.NewPicWidth = dlg.m_nWidth;
    g_settings.NewPicTransparentBackground = dlg.m_nBackground == 0 ? 1 : 0;
    // With a transparent background the dialog's own colour is still stored, so it is not lost
    // while transparency is in use. The same value goes out through colour, and callers have to
    // look at transparent first.
    g_settings.NewPicBackgroundColor = dlg.m_nBackground == 1   ? kWhite
                                       : dlg.m_nBackground == 2 ? kBlack
                                                                : dlg.m_crColor;
    width = dlg.m_nWidth;
    height = dlg.m_nHeight;
    transparent = dlg.m_nBackground == 0;
    colour = g_settings.NewPicBackgroundColor;
    return 1;
}

bool AskNewProjectFromImage(QString& name, int kind) {
    // The functions below read the source picture from the request, so nothing can be asked
    // without one.
    if (!NewCursorRequest.m_pSourceImage) return false;
    bool ok = false;
    switch (kind) {
        case 0: ok = AskStaticFromImage(name); break;
        case 1: ok = AskAnimatedFromImage(name); break;
        // Kind 3 is an animation; the remaining kinds are treated as a strip of several images.
        default: ok = AskAnimatedFromStrip(name, kind == 3); break;
    }
    return ok;
}

// Wraps the functions above in the form the hooks expect, turning their 0 or 1 into a bool. The
// cursor hooks pass the request's own fields by reference, so an accepted dialog fills the request
// directly.
void InstallNewProjectDialogs() {
    NewProjectDialogHooks hooks;
    hooks.askStaticProject = [](QString& name, bool prompt) {
        CNewCursorRequest& r = NewCursorRequest;
        return AskNewStaticCursorProject(name, r.m_nWidth, r.m_nHeight, r.m_nBitCount, r.m_bIndexed, prompt) != 0;
    };
    hooks.askAnimatedProject = [](QString& name, bool prompt) {
        CNewCursorRequest& r = NewCursorRequest;
        // A blank animated project has no source grid.
        r.m_nColumns = r.m_nRows = 1;
        return AskNewAnimatedCursorProject(name, r.m_nAniWidth, r.m_nAniHeight, r.m_nAniBitCount, r.m_bAniIndexed,
                                           r.m_nFrames, r.m_nJiffies, prompt) != 0;
    };
    hooks.chooseProjectType = AskNewCursorProjectType;
    hooks.projectFromImage = AskNewProjectFromImage;
    // An image project has no place in the cursor request, so its values go back through the
    // caller's arguments.
    hooks.askImageProject = [](QString& name, int& w, int& h, bool& transparent, uint32_t& colour) {
        return AskNewImageProject(name, w, h, transparent, colour) != 0;
    };
    SetNewProjectDialogHooks(std::move(hooks));
}
