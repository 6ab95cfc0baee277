#pragma once
// The new-project questions of the cursor editor: each runs its dialog (or takes the stored
// defaults) and writes the answer into NewCursorRequest or the settings. Installed into the
// shell by InstallNewProjectDialogs.

#include <QString>

#include <cstdint>

// Static (dialog 1489) and animated (dialog 1488) project formats; prompt false: no dialog, the
// stored defaults. 1 accepted, 0 cancelled (nothing changed then).
int AskNewStaticCursorProject(QString& name, int& width, int& height, int& bitCount, bool& indexed, bool prompt);
int AskNewAnimatedCursorProject(QString& name, int& width, int& height, int& bitCount, bool& indexed, int& frames,
                                int& jiffies, bool prompt);
// The chooser (dialog 1504): type 0 static or 1 animated, and its "Do not prompt" box.
bool AskNewCursorProjectType(int& type, bool& dontPrompt);
// The new image project (dialog 1500): 1 accepted, 0 cancelled.
int AskNewImageProject(QString& name, int& width, int& height, bool& transparent, uint32_t& colour);
// The from-image dialogs on NewCursorRequest.m_pSourceImage (kind 0 static, 1 animated, 2 a
// strip of several images, 3 the frames of an animation); true when the request holds a project.
bool AskNewProjectFromImage(QString& name, int kind);

class CDialNewProjectBase;
// The rendering options (resize filter, dithering) a dialog starts from, and those it gives back
// to the settings and the formats' conversions (also the File Browser's cursor batches).
void SeedRendering(CDialNewProjectBase& dlg);
void StoreRendering(const CDialNewProjectBase& dlg);
class CDialStaticCursorFromImage;
// Runs dialog 1309 seeded with the stored format flags and rendering options and stores them
// back (the flags on OK only); returns how the dialog ended.
int RunStaticCursorFromImageDialog(CDialStaticCursorFromImage& dlg);
// An animated-cursor dialog filled from the working new-animation values and the rendering.
void SeedAnimated(CDialNewProjectBase& dlg, const QString& name);

// Hands the questions above to the shell.
void InstallNewProjectDialogs();
