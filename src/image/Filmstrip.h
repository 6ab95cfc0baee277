#pragma once
// All frames of an animation file (animated GIF, FLI/FLC, animated cursor) laid side by side,
// left to right, in one 32-bit bitmap of equal square cells: a horizontal filmstrip, which the
// callers cut into cells again (CutFilmstripCell).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/Cdib.h"
#include "image/PackedDib.h"

// Frames of one animation file, in order; an empty object stands for a frame without a bitmap.
using AnimationFrames = std::vector<std::unique_ptr<CDIB>>;

// Reads the frames of a file into `frames` and returns the frame count the format reports (which
// may differ from the number of objects delivered). The animated-cursor reader delivers each step
// rendered as a 32-bit bitmap with alpha and returns the number of objects it delivered.
using AnimationFrameReader = std::function<int(const std::filesystem::path& path, AnimationFrames& frames)>;

// Registers (or, with an empty function, removes) the frame reader of a file kind; the formats
// register theirs when the program starts. Only the GIF, FLI, FLC and ANI kinds are consulted.
void RegisterAnimationFrameReader(int kind, AnimationFrameReader reader);

// The strip of an animation file: null for other file kinds, files that cannot be read, and
// files with fewer than two frames. When the file has frames enough but no strip can hold them
// (too many frames, no memory), the result is null and *refused (may be null) is set, so that the
// caller tells the user instead of making a still of the file. Null too, with *refused clear,
// when the work was asked to stop (orv::ReadStopped), as MakeFilmstrip. `framesInFile` (may be
// null) gets the frame count the file holds and `framesRead` (may be null) the frames the strip
// holds: fewer when the file's frames outgrew the memory one file may use and only the first ones
// were read (FramesReadInPartText).
PackedDib LoadImageFileAsDib(const std::string& path, bool* refused = nullptr, int* framesInFile = nullptr,
                             int* framesRead = nullptr);

// True when the frames of one animation show a background colour rather than transparency: no
// frame has a transparent colour index or a pixel less than opaque, and some frame is below 32
// bits (readers may hand later frames composed at 32 bits). Then every frame takes its top-left
// colour out as the key; otherwise none does. One rule for all frames of an animation.
bool AnimationKeysBackground(const std::vector<const CDIB*>& frames);

// A frame made ready for a strip at 32 bits: with `keyBackground` its top-left colour comes out
// as the key, otherwise it keeps its pixels and alpha.
void PrepareAnimationFrame(CDIB& frame, bool keyBackground);

// The strip of frames already read, `frameCount` cells wide; the frames are consumed. For each
// frame: 8-bit frames with a transparent index get it as alpha; when the animation keys its
// background (AnimationKeysBackground) every frame takes its top-left colour out; each is padded to a
// square on transparent black; the first such frame fixes the cell size W x H and later frames of
// another size are resampled to it; the frame goes into the next cell. Frames without a bitmap
// take no cell, so their cells stay transparent at the right end. A strip that would be wider
// than a bitmap may be, or larger than its block, gets smaller cells (FilmstripCellSide). Null for
// fewer than two frames, when no frame has a bitmap or when the strip cannot be made; in the
// last case *refused (may be null) is set. Work asked to stop (orv::ReadStopped) gives up between
// frames with a null strip; a long one shows its progress frame by frame.
PackedDib MakeFilmstrip(AnimationFrames& frames, int frameCount, bool* refused = nullptr);

// The side of the square cells of a strip of `frameCount` frames whose first frame has the
// side `side`: that side, or less when the strip would exceed kMaxDibSide pixels in width or
// kMaxDibBytes in size; 0 when not even cells of one pixel fit.
int FilmstripCellSide(int side, int frameCount);
