#pragma once
// The image loader's record and the interface thread's load setting.

#include "image/ImageFileReaders.h"

// Size and depth of the image that the last CDIB::LoadFromFile on this thread produced (for JPEG
// files the size the file stores). One record per thread: loads on worker threads never change
// what the interface thread reads here.
extern thread_local LastLoadedImage g_lastLoadedImage;

// The resolution index (0 to 3) of the Photo CD reader for the interface thread's loads, from the
// preferences; written on that thread only. Other loads name their own (ImageLoadOptions).
extern int g_nPhotoCdSize;

// Bits per pixel of the screen, read on the interface thread when the program starts; the loads
// that name no options of their own prepare their pictures for it.
extern int g_nScreenColorBits;
