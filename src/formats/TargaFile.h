#pragma once
// Targa reading: colour-mapped and grey pictures as 8-bit palette images, true-colour pictures of
// 16, 24 or 32 bits as 24-bit images (32 bits with alpha when the pixels have 8 attribute bits or
// any alpha byte is set), plain or run-length coded, rows in the file's top/bottom and left/right order. The file is read through a small
// table of buffered read slots.

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/PackedDib.h"

// The picture as a packed bitmap of 8, 24 or 32 bits; null when the file cannot be opened or is not a
// readable Targa picture.
PackedDib ReadTgaFile(const std::string& path);

// The buffered read slots: at most three files open at once.
constexpr int kTgaSlotCount = 3;
constexpr int kTgaModeRead = 1;

struct TgaSlot;

// Opens the file in the first free slot with a buffer of bufferSize bytes (grown when a request
// needs more), reads of chunkSize bytes and requests of defaultSize bytes by default. The slot
// number, or -1 when all slots are busy, a size is not positive, the mode is not kTgaModeRead or
// the file cannot be opened.
int OpenTgaSlot(const std::string& path, size_t bufferSize, int chunkSize, int defaultSize, int mode);
// Closes the slot's file, which frees the slot.
void CloseTgaSlot(int slot);
// The slot when the number is valid, the slot is open and its mode matches the mask; else null.
TgaSlot* GetTgaSlot(int slot, int modeMask);
// The next byte, or -1 at the end of the file (or for a bad slot).
int ReadTgaByte(int slot);
// Makes up to `count` bytes available (0: the default request size) and returns how many there
// are (fewer only at the end of the file); `data` points at them until the next read.
size_t ReadTgaBytes(int slot, size_t count, const uint8_t** data);
// The next pixel value (bytesPerPixel bytes, little-endian) of a run-length coded picture. The
// packet state belongs to the slot and starts empty when the slot is opened.
uint32_t ReadTgaRlePixel(int slot, int bytesPerPixel);
