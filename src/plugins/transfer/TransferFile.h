#pragma once
// The transfer file that hands an image to the main program: "OVPS", width, height and bytes per
// pixel (32-bit little-endian), then the rows from the top, each pixel R, G, B (and A with 4 bytes
// per pixel). It is written as "ovps00001.ov" in the folder "ovpstmp" of the user's private
// temporary folder (mode 0700, created exclusively, never through a link) and renamed to
// "ovps00001.ovp" once complete.

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr const char* kTransferFolderName = "ovpstmp";
inline constexpr const char* kTransferPartialName = "ovps00001.ov";
inline constexpr const char* kTransferFileName = "ovps00001.ovp";

// The largest side the main program takes from a transfer file (its reader refuses more).
inline constexpr uint32_t kTransferMaxSide = 4096;
// Shown when the picture, padding included, is larger.
inline constexpr const char* kTransferTooLargeMessage =
    "The picture is too large to transfer: at most 4096 x 4096 pixels, the padding included.\nTransfer Aborted.";
inline constexpr const char* kTransferFolderMessage = "Unable to create Temporary File Folder.\nTransfer Aborted.";
inline constexpr const char* kTransferCreateMessage = "Unable to create Temporary File.\nTransfer Aborted.";

// The private transfer folder (with a final '/'), created when missing; empty when it cannot be
// made or is not a private folder of this user.
std::string GetTransferFolder();

// One transfer file being written: created new (replacing an unfinished one), filled, then made
// complete. An unfinished file is removed when the writer goes.
class TransferFileWriter {
public:
    enum class Failure { none, folder, file, write };

    TransferFileWriter() = default;
    ~TransferFileWriter();
    TransferFileWriter(const TransferFileWriter&) = delete;
    TransferFileWriter& operator=(const TransferFileWriter&) = delete;

    [[nodiscard]] bool Create();
    // The header: "OVPS", width, height, bytes per pixel.
    [[nodiscard]] bool WriteHeader(uint32_t width, uint32_t height, uint32_t bytesPerPixel);
    [[nodiscard]] bool Write(const void* data, size_t size);
    // Flushes and closes the file and gives it its complete name; `path` is then its path.
    bool Commit(std::string& path);
    // Removes the unfinished file.
    void Discard();

    Failure failure() const { return m_failure; }
    // The system's error of the failure (0: none known).
    int error() const { return m_error; }
    // The words for the failure: the folder, the file, or its write and why.
    std::string FailureMessage() const;

private:
    bool Fail(Failure failure);

    int m_folder = -1;
    int m_file = -1;
    std::string m_folderPath;
    Failure m_failure = Failure::none;
    int m_error = 0;
};

// Writes `width` x `height` pixels given as A, R, G, B bytes (rows of width x 4 bytes), framed by
// `padding` transparent pixels on every side. On success `path` is the complete file's path. On
// failure `message` is the text to show and no partial file is left; a picture of more than
// kTransferMaxSide pixels a side is refused before anything is written.
[[nodiscard]] bool WriteTransferFile(const uint8_t* argb, uint32_t width, uint32_t height, uint32_t padding, std::string& path,
                       std::string& message);
