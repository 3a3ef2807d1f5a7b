#pragma once
// Zip archives on libzip: list the entries and extract a whole archive into a folder. libzip is
// opened at the first use (Libzip.h): a library failing to open is a ZipError like any other.
//
// Extraction is all or nothing. Every entry is checked before anything is written: an absolute
// name, a ".." component, a symbolic link or another special file, too many entries or too many
// bytes refuse the archive. The archive is then unpacked into a fresh hidden folder next to the
// destination and renamed into place, so a refused or broken archive (bad CRC, truncated data,
// two entries for one path) leaves the destination as it was and nothing behind.
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::zip {

class ZipError : public std::runtime_error {
public:
    explicit ZipError(const std::string& message) : std::runtime_error(message) {}
};

struct ZipEntry {
    std::string name;        // as stored in the archive
    std::uint64_t size = 0;  // uncompressed
    std::uint64_t compressedSize = 0;
    bool isDirectory = false;
    bool isSymlink = false;
};

// The defaults fit sample packs and screen packages: a few hundred files of tens of megabytes
// at most. An entry that would inflate past `maxEntryBytes`, or that is larger than
// `ratioCheckedFromBytes` and more than `maxRatio` times its compressed size (a zip bomb), refuses
// the archive; so do files adding up to more than `maxTotalBytes`, or to more than
// `ratioCheckedFromBytes` and `maxRatio` times their compressed sizes. Sizes are checked as
// declared and again as the bytes are inflated.
struct ExtractLimits {
    std::size_t maxEntries = 4096;
    std::uint64_t maxTotalBytes = std::uint64_t{512} << 20;
    std::uint64_t maxEntryBytes = std::uint64_t{128} << 20;
    std::uint64_t ratioCheckedFromBytes = std::uint64_t{1} << 20;
    std::uint64_t maxRatio = 100;
};

// Throws ZipError when the archive cannot be opened or read.
std::vector<ZipEntry> ListEntries(const std::filesystem::path& archive);
std::vector<ZipEntry> ListEntries(std::span<const std::uint8_t> bytes);

// Replaces `destination` (a folder, created with its parents when missing) by the contents of
// the archive. Returns the relative paths of the files written, in archive order. Throws ZipError,
// leaving `destination` unchanged.
std::vector<std::string> Extract(const std::filesystem::path& archive,
                                 const std::filesystem::path& destination, const ExtractLimits& limits = {});
std::vector<std::string> Extract(std::span<const std::uint8_t> bytes,
                                 const std::filesystem::path& destination, const ExtractLimits& limits = {});

// Removes what an interrupted extraction left directly inside `folder` (its hidden staging and
// set-aside folders). Returns how many were removed; errors are ignored.
std::size_t RemoveLeftovers(const std::filesystem::path& folder);

// The relative path an entry name stands for, or a ZipError saying why it is refused.
std::filesystem::path SafeRelativePath(const std::string& entryName);

// libzip is opened at the first archive; this opens it now, for a thread that opens it ahead of
// the first archive. Safe to call more than once, and beside any other call.
void Open();

}  // namespace platform::zip
