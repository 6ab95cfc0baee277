#pragma once
// Resources written out as files: the program's payloads of type "VTZB" (unpacked), any other
// resource as it is stored, and memory copied into new temporary files. Every resource is taken
// from the language pack when it has one of that name and type, else from the program.
//
// Files under a caller-given path are written beside it and renamed into place when complete, so a
// failure leaves an existing file as it was. Temporary files are new files of the program's
// private temporary folder (MakeUniqueFileName); a write that fails removes the file again and
// reports failure with an empty path. Nothing here shows a message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "util/Colors.h"

class CFile;

// Unpacks the "VTZB" resource `name` into `destination`. False when the resource is missing or
// does not unpack (the destination is then not created or left as it was) or the write fails.
bool ExtractVtzbResource(const std::string& name, const std::string& destination);

// Writes the resource's stored bytes (a resource of size 0 gives an empty file).
[[nodiscard]] bool WriteResourceToFile(const std::string& type, const std::string& name, const std::string& destination);
[[nodiscard]] bool WriteResourceIdToFile(const std::string& type, uint32_t id, const std::string& destination);

// New temporary files (extension "tmp"); `path` receives the file's path, or is emptied on failure.
// The raw bytes of the resource:
bool ExtractResourceToTempFile(const std::string& type, const std::string& name, std::string& path);
bool ExtractResourceIdToTempFile(const std::string& type, uint32_t id, std::string& path);
// The unpacked bytes of a resource that holds a VTZB block:
bool ExtractAniResourceToTempFile(const std::string& type, const std::string& name, std::string& path);
// The raw bytes of the "ANICURSORS" resource `id`:
bool ExtractAnicursorsResourceToTempFile(uint32_t id, std::string& path);

// Copies `count` bytes from the file's current position into a new temporary file ("tmp"); the
// path, or empty when the file holds fewer bytes or a write fails.
std::string CopyCFileToTempFile(CFile& file, uint64_t count);
// The first `count` bytes of a memory block of `blockSize` bytes; empty for a null block or a
// count beyond the block.
std::string CopyGlobalToTempFile(const uint8_t* block, size_t blockSize, size_t count);
// `count` bytes into a new temporary file with the extension `ext` (without the dot); empty for a
// null pointer.
std::string CopyBufferToTempFile(const void* data, size_t count, const std::string& ext);

// The "TXT" resource as text: its bytes up to the first zero byte; empty when it is missing.
std::string LoadTextResource(const std::string& name);

// The "PALETTE" resource `id` (256 red, green, blue triples) as 256 colours; false, and `colors`
// untouched, when it is missing or shorter than 768 bytes.
bool LoadPaletteResource(uint32_t id, std::vector<COLORREF>& colors);
