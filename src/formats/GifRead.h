#pragma once
// Reading GIF files through giflib: the first image as one bitmap, or every image composed
// onto the logical screen as a viewer shows it.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "image/PackedDib.h"

class CDIB;
struct GifFileType;
struct ColorMapObject;

// An open giflib decoder over a file, with what the program takes from the screen descriptor.
struct GifDecoder {
    GifFileType* gif = nullptr;
    std::FILE* file = nullptr;
    int screenBits = 0;  // the size field of the logical screen descriptor plus one
    long fileSize = 0;
    ~GifDecoder();  // closes what is still open
};

// Opens the decoder after the file test (the file exists, is not empty and starts with "GIF")
// and refuses a logical screen larger than the file's bytes can plausibly fill.
std::unique_ptr<GifDecoder> OpenGifDecoder(const std::string& path);

// The first image of the file as an 8-bit bitmap of the screen size; null on failure. Writes
// the transparent index (-1 when none) and the screen's bits per pixel.
PackedDib ReadGifFile(const std::string& path, int* transparentIndex, int* colorBits);
PackedDib DecodeGifImage(std::unique_ptr<GifDecoder> decoder, int* transparentIndex, int* colorBits);

// Appends one frame per image of the file (the screen after that image was drawn, composed as
// GIF89a says: earlier pixels keep their colours, each image uses its own colour table,
// disposal 2 clears and disposal 3 restores the image's rectangle) and returns the number of
// images the file holds; 0 on failure. A frame is 8 bits with the image's table while every image
// uses the same table and undrawn pixels can take an index no visible pixel uses (the frame's
// transparent index), else 32 bits with alpha. The frames of one file stop at its memory budget
// (DecodedFramesBudget): the images after are counted, not decoded, so a count above the frames
// appended tells that the file was read in part.
int ReadGifFrames(const std::string& path, std::vector<std::unique_ptr<CDIB>>& frames);
int DecodeGifFrames(std::unique_ptr<GifDecoder> decoder, std::vector<std::unique_ptr<CDIB>>& frames);

// The 8-bit bitmap of a screen (rows of `width` indices, top row first) with the colour map.
PackedDib MakeGifDib(const std::vector<uint8_t>& screen, int width, int height, const ColorMapObject* colorMap,
                     int screenBits);
