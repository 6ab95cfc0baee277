#include "formats/ImageLoadGlobals.h"

LastLoadedImage g_lastLoadedImage;
bool g_bThumbnailMode = false;
int g_nJpegImageWidth = 0;
int g_nJpegImageHeight = 0;
int g_nPhotoCdSize = 2;
