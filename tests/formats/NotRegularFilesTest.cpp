// Names that look like pictures but are a fifo, a socket, a device or a folder: every reader
// refuses them at once. A fifo is the dangerous one: opening it for reading waits for a writer,
// so a reader that opens it blocks its thread for good.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "formats/GifRead.h"
#include "formats/ImageLoading.h"
#include "formats/Jpeg2000File.h"
#include "formats/JpegFile.h"
#include "formats/PngFile.h"
#include "formats/TiffFile.h"
#include "image/BmpFile.h"
#include "image/Cdib.h"
#include "platform/core/Archive.h"
#include "platform/core/RegularFile.h"
#include "util/BinaryIo.h"
#include "util/CFile.h"
#include "util/FileBytes.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { fifo, socket, device, folder };

struct SpecialFile {
    Kind kind;
    const char* label;
};

const SpecialFile kSpecialFiles[] = {
    {Kind::fifo, "fifo"}, {Kind::socket, "socket"}, {Kind::device, "link to /dev/zero"}, {Kind::folder, "folder"}};

// Makes `path` the special file; the socket stays bound while `socketFd` is open.
bool MakeSpecial(Kind kind, const fs::path& path, int& socketFd) {
    switch (kind) {
    case Kind::fifo:
        return ::mkfifo(path.c_str(), 0644) == 0;
    case Kind::socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.native().size() >= sizeof address.sun_path) return false;
        path.native().copy(address.sun_path, path.native().size());
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        return socketFd >= 0 && ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    case Kind::device:
        return ::symlink("/dev/zero", path.c_str()) == 0;
    case Kind::folder:
        return fs::create_directory(path);
    }
    return false;
}

struct ReadPath {
    std::string label;
    std::string extension;
    std::function<bool(const std::string&)> read;  // true when something was read
};

bool NotEmpty(const PackedDib& dib) { return !dib.IsNull(); }

bool ReadThumbnail(const std::string& p) { return NotEmpty(LoadImageFileScaled(p, 96, 96, 24)); }

const ReadPath kOtherReadPaths[] = {
    {"open of a picture", ".png",
     [](const std::string& p) {
         CDIB dib;
         dib.LoadFromFile(p);
         return !dib.IsEmpty();
     }},
    {"PNG reader", ".png", [](const std::string& p) { return NotEmpty(ReadPngFile(p)); }},
    {"JPEG reader", ".jpg", [](const std::string& p) { return NotEmpty(ReadJpegFile(p)); }},
    {"GIF reader", ".gif", [](const std::string& p) { return NotEmpty(ReadGifFile(p, nullptr, nullptr)); }},
    {"TIFF reader", ".tif", [](const std::string& p) { return NotEmpty(ReadTiffFile(p)); }},
    {"JPEG 2000 reader", ".jp2", [](const std::string& p) { return NotEmpty(ReadJpeg2000File(p)); }},
    {"BMP reader", ".bmp", [](const std::string& p) { return NotEmpty(ReadDibFile(p)); }},
    {"whole file", ".cur",
     [](const std::string& p) {
         std::vector<uint8_t> bytes;
         return orv::ReadFileBytes(p, bytes);
     }},
    {"part of a file", ".ani",
     [](const std::string& p) {
         std::vector<uint8_t> bytes;
         return orv::ReadFileRange(p, 0, 4, bytes);
     }},
    {"stored archive", ".vio", [](const std::string& p) { return CArchive::LoadFile(p).has_value(); }},
    {"binary reader", ".cul",
     [](const std::string& p) {
         const FileHandle h = OpenFileForRead(p);
         CloseFileHandle(h);
         return h != kInvalidFileHandle;
     }},
    {"file object", ".tga",
     [](const std::string& p) {
         CFile file;
         return file.Open(p, CFile::modeRead);
     }},
    {"stream", ".cur",
     [](const std::string& p) {
         std::FILE* f = orv::OpenRegularFileStream(p);
         if (f) std::fclose(f);
         return f != nullptr;
     }},
};

// The thumbnail of every kind the File Browser shows, then the other ways in.
std::vector<ReadPath> ReadPaths() {
    std::vector<ReadPath> paths;
    for (const char* extension : {".png", ".jpg", ".gif", ".tif", ".bmp", ".pcx", ".tga", ".psd", ".jp2", ".pcd",
                                  ".wmf", ".iff", ".fli"})
        paths.push_back({std::string("thumbnail of a ") + extension, extension, ReadThumbnail});
    paths.insert(paths.end(), std::begin(kOtherReadPaths), std::end(kOtherReadPaths));
    return paths;
}

class NotRegularFiles : public ::testing::Test {
protected:
    void SetUp() override { RegisterImageFormatReaders(); }
    orvtest::TempDir dir;
};

TEST_F(NotRegularFiles, EveryReaderRefusesWithoutWaiting) {
    int made = 0;
    for (const SpecialFile& special : kSpecialFiles) {
        for (const ReadPath& reader : ReadPaths()) {
            SCOPED_TRACE(reader.label + " of a " + special.label);
            const fs::path path = dir / ("s" + std::to_string(made++) + reader.extension);
            int socketFd = -1;
            ASSERT_TRUE(MakeSpecial(special.kind, path, socketFd)) << path;
            auto result = std::async(std::launch::async, reader.read, path.string());
            // A reader that waits on the fifo is released by a writer, so that the test fails
            // instead of hanging; the wait is only that guard, not a measure of speed.
            if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready && special.kind == Kind::fifo) {
                ADD_FAILURE() << "the reader waited on the fifo";
                const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) ::close(writer);
            }
            EXPECT_FALSE(result.get());
            if (socketFd >= 0) ::close(socketFd);
        }
    }
}

TEST_F(NotRegularFiles, RegularFilesAndLinksToThemStillRead) {
    const fs::path file = dir / "plain.cur";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("cursor bytes", f);
        std::fclose(f);
    }
    const fs::path link = dir / "link.cur";
    fs::create_symlink(file, link);
    for (const fs::path& path : {file, link}) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(orv::ReadFileBytes(path, bytes)) << path;
        EXPECT_EQ(bytes.size(), 12u);
        EXPECT_TRUE(orv::ReadFileRange(path, 7, 5, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bytes");
        const int fd = orv::OpenRegularFileForRead(path);
        EXPECT_GE(fd, 0);
        // The descriptor blocks again as any other: the no-wait flag was only for the open.
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        ::close(fd);
    }
    std::vector<uint8_t> past;
    EXPECT_FALSE(orv::ReadFileRange(file, 8, 5, past));
}

}  // namespace
