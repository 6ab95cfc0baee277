/*
 * Builds in memory the cursor files that AppSandbox hands to tests, animated or static.
 */
#include "AppTestSupport.h"

#include "cursor/CursorFixtures.h"

namespace apptest {

QByteArray AppSandbox::CursorBytes(bool animated) {
    using namespace cursortest;
    std::vector<uint8_t> bytes;
    if (animated) {
        std::vector<uint8_t> chunks, frames;
        // Chunks are nested from the inside out: the icon frames are gathered first, wrapped in
        // one LIST after the anih header, and the RIFF wrapper goes on last.
        PutChunk(chunks, "anih", AnihData(2, 2, 6));
        for (int i = 0; i < 2; ++i) PutChunk(frames, "icon", IconChunkData(*MakeImage(32, 32, 32, i + 1)));
        PutChunk(chunks, "LIST", ListChunkData("fram", frames));
        bytes = Riff(chunks);
    } else {
        const auto big = MakeImage(32, 32, 32, 1, 3, 4);
        const auto small = MakeImage(16, 16, 4, 2);
        // Borrowed pointers; big and small own the images.
        const CIconImage* images[] = {big.get(), small.get()};
        if (!WriteCurToMemory(bytes, images)) bytes.clear();  // the caller then sees an empty file
    }
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace apptest
