#include "app/ImageHandover.h"

CDIB g_dibNewProjectSource;
CDIB g_dibNewProjectSourceCopy;
PackedDib g_hNewImageDib;
