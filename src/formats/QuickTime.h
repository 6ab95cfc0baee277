#pragma once
// Import of still images through a movie framework. No such framework exists on this platform,
// so the presence test answers false and the import gives no image, unless a test or a port
// installs an importer.

#include <cstdint>
#include <memory>
#include <string>

#include "image/PackedDib.h"

// One opened movie, on the caller's stack.
struct QTMovieRecord {
    std::string path;
    void* movie = nullptr;  // the importer's movie object
    uint8_t bOpen = 0;      // 1 while the movie is open
};

namespace orv {

// What a movie framework has to offer for the import; calls mirror the framework's own.
class MovieImporter {
public:
    virtual ~MovieImporter() = default;
    virtual bool IsInstalled() = 0;            // the framework is present, version 4 or later
    virtual int Initialize() = 0;              // 0 on success
    virtual void Terminate() = 0;
    virtual int OpenMovie(const std::string& path, void** movie) = 0;  // 0 on success
    virtual void DisposeMovie(void* movie) = 0;
    // The picture at the movie's current time as a packed bitmap, or null.
    virtual PackedDib PictureAtCurrentTime(void* movie) = 0;
};

// Installs the importer (null removes it) and forgets the cached presence answer.
void SetMovieImporter(std::shared_ptr<MovieImporter> importer);

}  // namespace orv

bool IsQuickTimeAvailable();
void InitQuickTime();
void TerminateQuickTime();
PackedDib ImportImageViaQuickTime(const std::string& path);
int OpenQTMovie(QTMovieRecord& record);
void CloseQTMovie(QTMovieRecord& record);
