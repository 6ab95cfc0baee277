/*
 * Passes still-image import on to an installed importer, through one state shared by all the
 * functions here. An import initialises the importer on demand, opens the movie, takes one picture
 * and disposes of the movie. Without an importer the open step fails and the result is a null
 * bitmap.
 */
#include "formats/QuickTime.h"

#include <atomic>

namespace {

struct QuickTimeState {
    std::shared_ptr<orv::MovieImporter> importer;
    // 0 not tested, 1 present, 2 absent. Thumbnail workers ask too (TIFF files), so the answer
    // is kept atomically; the importer itself is only set at start-up.
    std::atomic<int> presence{0};
    // True from a successful Initialize until the matching Terminate; movies open only in between.
    bool initialised = false;
};

QuickTimeState& State() {
    static QuickTimeState state;
    return state;
}

}  // namespace

namespace orv {
void SetMovieImporter(std::shared_ptr<MovieImporter> importer) {
    QuickTimeState& s = State();
    // Must come before the pointer is replaced, while the old importer can still be reached.
    if (s.initialised && s.importer) s.importer->Terminate();
    s.importer = std::move(importer);
    s.presence = 0;
    s.initialised = false;
}
}  // namespace orv

bool IsQuickTimeAvailable() {
    QuickTimeState& s = State();
    int presence = s.presence.load();
    if (presence == 0) {
        presence = (s.importer && s.importer->IsInstalled()) ? 1 : 2;
        s.presence.store(presence);
    }
    return presence == 1;
}

void InitQuickTime() {
    QuickTimeState& s = State();
    if (s.initialised || !s.importer) return;
    // A failed start leaves the flag clear, so the next import tries again.
    if (s.importer->Initialize() == 0) s.initialised = true;
}

void TerminateQuickTime() {
    QuickTimeState& s = State();
    if (!s.initialised) return;
    if (s.importer) s.importer->Terminate();
    s.initialised = false;
}

int OpenQTMovie(QTMovieRecord& record) {
    QuickTimeState& s = State();
    if (record.path.empty() || !s.initialised || !s.importer) return 0;
    void* movie = nullptr;
    if (s.importer->OpenMovie(record.path, &movie) != 0 || !movie) return 0;
    record.movie = movie;
    record.bOpen = 1;
    return 1;
}

void CloseQTMovie(QTMovieRecord& record) {
    if (record.bOpen != 1) return;
    // Cleared first, so closing the same record twice disposes of the movie once.
    record.bOpen = 0;
    if (State().importer && record.movie) State().importer->DisposeMovie(record.movie);
    record.movie = nullptr;
}

PackedDib ImportImageViaQuickTime(const std::string& path) {
    InitQuickTime();
    QTMovieRecord record;
    record.path = path;
    if (!OpenQTMovie(record)) return PackedDib();
    PackedDib dib = State().importer->PictureAtCurrentTime(record.movie);
    CloseQTMovie(record);
    return dib;
}
