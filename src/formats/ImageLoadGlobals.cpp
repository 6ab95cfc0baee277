/*
 * Defines the loader's globals with the values that hold until others are set.
 */
#include "formats/ImageLoadGlobals.h"

thread_local LastLoadedImage g_lastLoadedImage;
int g_nPhotoCdSize = 2;
int g_nScreenColorBits = 32;
