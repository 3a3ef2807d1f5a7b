/*
 * Reads archives through libzip and unpacks them in two phases. A file or a byte buffer is first
 * opened into an owning handle, which List turns into plain entries and Plan checks against the
 * limits and the path rules. ExtractArchive then writes the planned entries into a staging folder
 * beside the destination and swaps it in by renaming. Errors travel as exceptions, so handles,
 * descriptors and the staging folder are released while unwinding or in the catch block. Each
 * libzip call goes through Z(), which throws when the library cannot be used.
 */
#include "platform/zip/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <system_error>

#include "platform/zip/Libzip.h"

namespace platform::zip {

namespace fs = std::filesystem;

namespace {

const libzip::Functions& Z() {
    return libzip::Get();
}

// Discarding closes the archive without writing anything back, and also frees the source it was
// opened from. An archive can only exist once the library has loaded, so Z() does not throw here.
struct ArchiveCloser {
    void operator()(zip_t* za) const { Z().zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// The message belongs to the error object, so it is copied before zip_error_fini releases it.
std::string LibzipError(int code) {
    zip_error_t error;
    Z().zip_error_init_with_code(&error, code);
    std::string text = Z().zip_error_strerror(&error);
    Z().zip_error_fini(&error);
    return text;
}

// libzip reads a zero-length file as an empty archive; here it is no archive at all.
Archive OpenFile(const fs::path& path) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec) {
        throw ZipError("cannot open zip archive " + path.string() + ": the file is empty");
    }
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the archive's headers with each other and refuse an
    // inconsistent one at opening.
    zip_t* za = Z().zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (za == nullptr) throw ZipError("cannot open zip archive " + path.string() + ": " + LibzipError(code));
    return Archive(za);
}

// The bytes must outlive the archive.
Archive OpenBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw ZipError("cannot open zip archive from memory: no bytes");
    zip_error_t error;
    Z().zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: it stays the caller's.
    zip_source_t* source = Z().zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        std::string text = Z().zip_error_strerror(&error);
        Z().zip_error_fini(&error);
        throw ZipError("cannot read zip archive from memory: " + text);
    }
    // On success the archive takes over the source. On failure the source still belongs to this
    // function, which is why only the branch below frees it.
    zip_t* za = Z().zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (za == nullptr) {
        std::string text = Z().zip_error_strerror(&error);
        Z().zip_error_fini(&error);
        Z().zip_source_free(source);
        throw ZipError("cannot open zip archive from memory: " + text);
    }
    Z().zip_error_fini(&error);
    return Archive(za);
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::vector<ZipEntry> List(zip_t* za) {
    zip_int64_t count = Z().zip_get_num_entries(za, 0);
    if (count < 0) throw ZipError("cannot count zip entries");
    std::vector<ZipEntry> entries;
    // The cast is sound because a negative count has already thrown.
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        Z().zip_stat_init(&st);
        if (Z().zip_stat_index(za, i, 0, &st) != 0 || (st.valid & ZIP_STAT_NAME) == 0 || st.name == nullptr) {
            throw ZipError("cannot read zip entry " + std::to_string(i) + ": " + Z().zip_strerror(za));
        }
        ZipEntry e;
        e.name = st.name;
        // A size the archive does not state counts as 0, so extracting such an entry fails as soon
        // as it yields a byte.
        e.size = (st.valid & ZIP_STAT_SIZE) != 0 ? st.size : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) != 0 ? st.comp_size : 0;
        // Both separators count, so "a/" and "a\" are folders even without Unix attributes.
        e.isDirectory = !e.name.empty() && IsSeparator(e.name.back());
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (Z().zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // The Unix mode sits in the upper 16 bits. For example 0xA1FF0000 gives 0120777 in
            // octal, whose type bits are S_IFLNK. A type of 0 means none was recorded, and the
            // entry passes as it is.
            auto type = (attributes >> 16) & S_IFMT;
            if (type == S_IFLNK) e.isSymlink = true;
            if (type == S_IFDIR) e.isDirectory = true;
            if (type != 0 && type != S_IFREG && type != S_IFDIR && type != S_IFLNK) {
                throw ZipError("zip entry \"" + e.name + "\" is a special file");
            }
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

// The index is the entry's position in the archive, kept because skipped root folders make
// positions in the plan differ from it.
struct Planned {
    zip_uint64_t index;
    fs::path path;
    ZipEntry entry;
};

void CheckEntrySize(const ZipEntry& e, const ExtractLimits& limits) {
    if (e.size > limits.maxEntryBytes)
        throw ZipError("zip entry \"" + e.name + "\" expands past its size limit");
    // Taking at least 1 as the divisor avoids dividing by zero. With the default limits, 2 MiB
    // packed into 20 KiB gives 102 and is refused; the division drops fractions, so refusal starts
    // at 101.
    if (e.size > limits.ratioCheckedFromBytes &&
        e.size / std::max<std::uint64_t>(e.compressedSize, 1) > limits.maxRatio)
        throw ZipError("zip entry \"" + e.name + "\" inflates " +
                       std::to_string(e.size / std::max<std::uint64_t>(e.compressedSize, 1)) +
                       " times its size");
}

// Works from the declared sizes alone and writes nothing, so a refusal here costs no disk work.
// ExtractFile later holds the real bytes to the same declarations.
std::vector<Planned> Plan(zip_t* za, const ExtractLimits& limits) {
    std::vector<ZipEntry> entries = List(za);
    if (entries.size() > limits.maxEntries)
        throw ZipError("zip archive has too many entries (" + std::to_string(entries.size()) + ")");
    std::vector<Planned> plan;
    std::uint64_t total = 0, compressed = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& e = entries[i];
        if (e.isSymlink) throw ZipError("zip entry \"" + e.name + "\" is a symbolic link");
        // A folder entry for the archive's own root ("./") adds nothing.
        if (e.isDirectory && e.name.front() == '.' && e.name.find_first_not_of("./\\") == std::string::npos &&
            e.name.find("..") == std::string::npos)
            continue;
        fs::path path = SafeRelativePath(e.name);
        if (!e.isDirectory) {
            CheckEntrySize(e, limits);
            // Subtracting keeps the test from overflowing, and total never exceeds the limit, so
            // the difference cannot wrap. With a limit of 512 MiB and 500 MiB planned, a 20 MiB
            // entry exceeds the 12 MiB left.
            if (e.size > limits.maxTotalBytes - total)
                throw ZipError("zip archive expands past its size limit");
            total += e.size;
            compressed += e.compressedSize;
        }
        plan.push_back({static_cast<zip_uint64_t>(i), std::move(path), e});
    }
    // Many entries each under the size where the ratio is checked add up to a bomb as well.
    if (total > limits.ratioCheckedFromBytes &&
        total / std::max<std::uint64_t>(compressed, 1) > limits.maxRatio)
        throw ZipError("zip archive inflates " +
                       std::to_string(total / std::max<std::uint64_t>(compressed, 1)) + " times its size");
    return plan;
}

// Closes the descriptor when an exception leaves ExtractFile. Release hands it back so that the
// normal path can close it itself and see the result.
class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

void WriteAll(int fd, const char* data, std::size_t size, const std::string& name) {
    // write may take only part of the data, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ZipError("cannot write \"" + name + "\": " + std::strerror(errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void ExtractFile(zip_t* za, const Planned& p, const fs::path& target, std::uint64_t& total,
                 const ExtractLimits& limits) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) throw ZipError("cannot create the folder of \"" + p.entry.name + "\": " + ec.message());
    // The staging folder starts out empty, so with O_EXCL an existing file means that two entries
    // lead to the same path, as "a/b" and "a//b" do.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) throw ZipError("zip archive holds \"" + p.entry.name + "\" twice");
        throw ZipError("cannot create \"" + p.entry.name + "\": " + std::strerror(errno));
    }
    FileCloser closer(fd);
    zip_file_t* zf = Z().zip_fopen_index(za, p.index, 0);
    if (zf == nullptr)
        throw ZipError("cannot read zip entry \"" + p.entry.name + "\": " + Z().zip_strerror(za));
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zf, Z().zip_fclose);
    std::uint64_t written = 0;
    char buffer[64 * 1024];
    for (;;) {
        zip_int64_t n = Z().zip_fread(zf, buffer, sizeof buffer);
        // A checksum mismatch also surfaces here, as a failed read once the entry's data has run
        // out.
        if (n < 0) throw ZipError("broken zip entry \"" + p.entry.name + "\": " + Z().zip_file_strerror(zf));
        if (n == 0) break;
        written += static_cast<std::uint64_t>(n);
        total += static_cast<std::uint64_t>(n);
        // Checked before writing, so the chunk that goes over never reaches the disk. total runs
        // across all files of the extraction.
        if (written > p.entry.size || total > limits.maxTotalBytes) {
            throw ZipError("zip entry \"" + p.entry.name + "\" is larger than it declares");
        }
        WriteAll(fd, buffer, static_cast<std::size_t>(n), p.entry.name);
    }
    if (written != p.entry.size)
        throw ZipError("zip entry \"" + p.entry.name + "\" is shorter than it declares");
    // Some write errors are only reported by close. Releasing first keeps the destructor from
    // closing the same descriptor again.
    if (::close(closer.Release()) != 0)
        throw ZipError("cannot write \"" + p.entry.name + "\": " + std::strerror(errno));
}

// The caller builds sibling names from the last component, so there must be one. "/data/packs/"
// ends in an empty filename and becomes "/data/packs"; the root folder is refused.
fs::path NormalisedDestination(const fs::path& destination) {
    std::error_code ec;
    fs::path dest = fs::absolute(destination, ec).lexically_normal();
    if (ec) throw ZipError("bad destination " + destination.string() + ": " + ec.message());
    if (dest.filename().empty()) dest = dest.parent_path();
    if (dest.filename().empty() || dest == dest.root_path())
        throw ZipError("bad destination " + destination.string());
    return dest;
}

std::vector<std::string> ExtractArchive(zip_t* za, const fs::path& destination, const ExtractLimits& limits) {
    const fs::path dest = NormalisedDestination(destination);
    std::error_code ec;
    // symlink_status does not follow links, so a destination that is itself a link is refused,
    // even one leading to a folder.
    auto status = fs::symlink_status(dest, ec);
    bool exists = !ec && fs::exists(status);
    if (exists && !fs::is_directory(status))
        throw ZipError("destination " + dest.string() + " is not a folder");

    // Planning comes before the first folder is created, so a refused archive leaves no trace.
    std::vector<Planned> plan = Plan(za, limits);

    fs::create_directories(dest.parent_path(), ec);
    if (ec) throw ZipError("cannot create " + dest.parent_path().string() + ": " + ec.message());
    // Staging next to the destination keeps both in one parent folder, so the final step can be a
    // rename instead of a copy. mkdtemp replaces the X's in the string itself, which is why the
    // path is taken from it afterwards.
    std::string pattern =
        (dest.parent_path() / ("." + dest.filename().string() + ".extract-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw ZipError("cannot create a folder next to " + dest.string() + ": " + std::strerror(errno));
    const fs::path staging = pattern;

    std::vector<std::string> files;
    try {
        std::uint64_t total = 0;
        for (const Planned& p : plan) {
            fs::path target = staging / p.path;
            if (p.entry.isDirectory) {
                fs::create_directories(target, ec);
                if (ec) throw ZipError("cannot create folder \"" + p.entry.name + "\": " + ec.message());
                continue;
            }
            ExtractFile(za, p, target, total, limits);
            files.push_back(p.path.generic_string());
        }
        fs::path old;
        if (exists) {
            // Reuses the six characters mkdtemp chose: staging in ".out.extract-Ab12Cd" sets the
            // old folder aside as ".out.old-Ab12Cd".
            old = dest.parent_path() /
                  ("." + dest.filename().string() + ".old-" +
                   staging.filename().string().substr(staging.filename().string().size() - 6));
            // A rename cannot replace a folder that has contents, so the existing one has to move
            // away first.
            fs::rename(dest, old, ec);
            if (ec) throw ZipError("cannot move " + dest.string() + " aside: " + ec.message());
        }
        fs::rename(staging, dest, ec);
        if (ec) {
            std::error_code back;
            // Puts the previous folder back before reporting the failure.
            if (exists) fs::rename(old, dest, back);
            throw ZipError("cannot move the extracted files to " + dest.string() + ": " + ec.message());
        }
        // The new files are already in place, so failing to delete the old folder is not an error;
        // RemoveLeftovers recognises its name.
        if (exists) fs::remove_all(old, ec);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        throw;
    }
    return files;
}

}  // namespace

fs::path SafeRelativePath(const std::string& entryName) {
    if (entryName.empty()) throw ZipError("zip entry with an empty name");
    // The second test catches drive letters, with or without a separator after them: "C:x" is
    // refused as well as "C:\x".
    if (IsSeparator(entryName.front()) || (entryName.size() >= 2 && entryName[1] == ':' &&
                                           std::isalpha(static_cast<unsigned char>(entryName[0])))) {
        throw ZipError("zip entry \"" + entryName + "\" has an absolute path");
    }
    fs::path path;
    std::size_t start = 0;
    // Splits at both separators and drops empty and "." parts, so "a//./b\c" becomes "a/b/c". The
    // bound includes the size itself: after a trailing separator, start equals the size and substr
    // yields an empty part.
    while (start <= entryName.size()) {
        std::size_t end = start;
        while (end < entryName.size() && !IsSeparator(entryName[end])) ++end;
        std::string part = entryName.substr(start, end - start);
        // Refused even where the result would stay inside, as in "a/../b".
        if (part == "..") throw ZipError("zip entry \"" + entryName + "\" leaves its folder");
        if (!part.empty() && part != ".") path /= part;
        start = end + 1;
    }
    // Reached by names made only of dots and separators, such as "./"; Plan skips those for
    // folders before calling this.
    if (path.empty()) throw ZipError("zip entry \"" + entryName + "\" names no file");
    return path;
}

namespace {
// ".<name>.extract-XXXXXX" and ".<name>.old-XXXXXX", as made above.
bool IsLeftoverName(const std::string& name) {
    if (name.size() < 2 || name.front() != '.') return false;
    for (const char* marker : {".extract-", ".old-"}) {
        const std::size_t at = name.rfind(marker);
        // at > 1 asks for at least one character between the leading dot and the marker, and
        // exactly six must follow it. ".a.old-x1Y2z3" has the marker at 2 and 13 characters: 13 -
        // 2 - 5 = 6.
        if (at != std::string::npos && at > 1 && name.size() - at - std::strlen(marker) == 6) return true;
    }
    return false;
}
}  // namespace

std::size_t RemoveLeftovers(const fs::path& folder) {
    std::error_code ec;
    // Paths are collected first, so that nothing is deleted from the folder while it is being
    // iterated.
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code typeError;
        if (entry.is_directory(typeError) && !entry.is_symlink(typeError) &&
            IsLeftoverName(entry.path().filename().string()))
            found.push_back(entry.path());
    }
    std::size_t removed = 0;
    for (const auto& path : found)
        if (fs::remove_all(path, ec) != static_cast<std::uintmax_t>(-1) && !ec) ++removed;
    return removed;
}

// Lists whatever the archive declares: neither the limits nor the path rules are applied, so names
// may be ones that Extract refuses.
std::vector<ZipEntry> ListEntries(const fs::path& archive) {
    Archive za = OpenFile(archive);
    return List(za.get());
}

// The entries own their strings, so the bytes need to last only until this returns.
std::vector<ZipEntry> ListEntries(std::span<const std::uint8_t> bytes) {
    Archive za = OpenBytes(bytes);
    return List(za.get());
}

std::vector<std::string> Extract(const fs::path& archive, const fs::path& destination,
                                 const ExtractLimits& limits) {
    Archive za = OpenFile(archive);
    return ExtractArchive(za.get(), destination, limits);
}

std::vector<std::string> Extract(std::span<const std::uint8_t> bytes, const fs::path& destination,
                                 const ExtractLimits& limits) {
    Archive za = OpenBytes(bytes);
    return ExtractArchive(za.get(), destination, limits);
}

// Does not throw when the library fails to load; the kept error comes up at the first call that
// needs a function.
void Open() {
    libzip::Open();
}

}  // namespace platform::zip
