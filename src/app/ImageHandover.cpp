#include "app/ImageHandover.h"

CDIB g_dibNewProjectSource;
CDIB g_dibNewProjectSourceCopy;
PackedDib g_hNewImageDib;
bool g_bNewImageTitle = false;
QString g_strNewImageTitle;
