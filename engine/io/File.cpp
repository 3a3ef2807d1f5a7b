/*
 * Reads, writes, lists and removes files while keeping the results consistent with writes still
 * queued in the background. Operations that read, replace, list or remove first wait in
 * BackgroundWriter for the path, or for everything under the folder. The writer's thread performs
 * its jobs through the same WriteAtomic functions, where that wait returns at once. Filesystem
 * errors come back as false, nullopt or empty results, through error codes instead of exceptions.
 */
#include "engine/io/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "engine/core/Log.h"
#include "engine/io/BackgroundWriter.h"

namespace engine::io {
namespace fs = std::filesystem;

bool File::Exists(const std::string& path) {
    BackgroundWriter::WaitFor(path);
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool File::DirectoryExists(const std::string& path) {
    // A pending write may be what creates this folder, since WriteAtomic makes missing parents, so
    // the answer has to wait for it.
    BackgroundWriter::WaitForUnder(path);
    std::error_code ec;
    return fs::is_directory(path, ec);
}

namespace {
// Reads a whole file; nullopt when it cannot be opened or read.
template <class Buffer>
std::optional<Buffer> ReadWhole(const std::string& path, int* failure = nullptr) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (failure) *failure = errno;
        return std::nullopt;
    }
    Buffer out;
    char chunk[65536];
    while (true) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // A signal interrupted the call before any data came; nothing is lost, so the read is
            // simply tried again.
            if (errno == EINTR) continue;
            if (failure) *failure = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    ::close(fd);
    return out;
}
}  // namespace

std::optional<Bytes> File::ReadAllBytes(const std::string& path) {
    BackgroundWriter::WaitFor(path);
    return ReadWhole<Bytes>(path);
}

std::optional<std::string> File::ReadAllText(const std::string& path) {
    BackgroundWriter::WaitFor(path);
    return ReadWhole<std::string>(path);
}

std::optional<Bytes> File::ReadAllBytes(const std::string& path, std::string& error) {
    BackgroundWriter::WaitFor(path);
    int failure = 0;
    auto bytes = ReadWhole<Bytes>(path, &failure);
    // ENOTDIR counts as absent too: a parent in the path is a plain file, so nothing can be stored
    // below it. Another failure, such as EACCES, gives its system text.
    error = bytes || failure == ENOENT || failure == ENOTDIR ? std::string()
                                                             : std::string(std::strerror(failure));
    return bytes;
}

namespace {
std::string TempName(const fs::path& target) {
    // One generator per thread, so the main and writer threads can make names at the same time
    // without a lock.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    char suffix[24];
    // Four characters, 16 padded digits and the terminator take 21 of the 24 bytes.
    // IsWriteLeftover recognises exactly this shape, so change both together.
    std::snprintf(suffix, sizeof suffix, ".tmp%016llx", static_cast<unsigned long long>(rng()));
    return target.string() + suffix;
}
}  // namespace

bool File::WriteAtomic(const std::string& path, const void* data, std::size_t size) {
    BackgroundWriter::WaitFor(path);
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const std::string tmp = TempName(target);
    // O_EXCL makes the open fail if the name is already taken, instead of writing into another
    // write's temporary file.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("[File] cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    const auto* p = static_cast<const char*>(data);
    std::size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        // A write may take only part of the data: if 60 of 100 bytes are accepted, the next round
        // starts at byte 60 with 40 left.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The flush comes before the rename; otherwise a crash could leave the target's name on data
    // that had not reached the disk.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Kept now because close and unlink may change errno before the log line is built.
    int err = errno;
    if (::close(fd) != 0) ok = false;
    // The target is untouched up to here, and the rename replaces it in one step because both
    // names are in the same folder.
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        Log::Error("[File] cannot write " + path + ": " + std::strerror(err));
    }
    return ok;
}

bool File::WriteAtomicIfChanged(const std::string& path, const void* data, std::size_t size) {
    BackgroundWriter::WaitFor(path);
    std::error_code ec;
    // Comparing sizes first spares reading a file that must differ.
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == size && !ec) {
        const auto stored = ReadWhole<std::string>(path);
        // With size 0 the data pointer may be null, which memcmp must not be given.
        if (stored && stored->size() == size && (size == 0 || std::memcmp(stored->data(), data, size) == 0))
            return true;
    }
    // Reached also when the stored file could not be read: when equality cannot be shown, the
    // bytes are written.
    return WriteAtomic(path, data, size);
}

void File::WriteAtomicInBackground(const std::string& path, std::string bytes, bool onlyIfChanged,
                                   std::function<void()> failed) {
    BackgroundWriter::Queue({path, std::move(bytes), onlyIfChanged, std::move(failed)});
}

void File::FinishBackgroundWrites() {
    BackgroundWriter::WaitForAll();
}

bool File::Writable(const std::string& path) {
    std::error_code ec;
    const fs::path target(path);
    if (fs::is_directory(target, ec)) return false;
    // Climbs to the nearest existing parent: for "a/b/c.txt" with only "a" present, it tries
    // "a/b", then stops at "a".
    fs::path folder = target.parent_path();
    while (!folder.empty() && !fs::exists(folder, ec)) folder = folder.parent_path();
    // A relative path with no existing parent runs out of components, which means the current
    // directory.
    if (folder.empty()) folder = ".";
    return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0;
}

bool File::Delete(const std::string& path) {
    // Without this wait, a queued write could bring the file back after it was deleted.
    BackgroundWriter::WaitFor(path);
    std::error_code ec;
    return fs::remove(path, ec);
}

bool File::CreateDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // Asks for the end state because create_directories returns false for a folder that was
    // already there, which counts as success here.
    return fs::is_directory(path, ec);
}

bool File::DeleteDirectory(const std::string& path) {
    BackgroundWriter::WaitForUnder(path);
    std::error_code ec;
    fs::remove_all(path, ec);
    // An absent folder is no error to remove_all, so deleting one returns true.
    return !ec;
}

std::vector<std::string> File::ListFiles(const std::string& folder) {
    BackgroundWriter::WaitForUnder(folder);
    std::vector<std::string> out;
    std::error_code ec;
    // An error ends the loop, and the names gathered so far are still returned; TryListFiles is
    // the variant that reports it.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::vector<std::string>> File::TryListFiles(const std::string& folder) {
    BackgroundWriter::WaitForUnder(folder);
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    // Tested before ec, since an absent path may set ec as well and would otherwise be taken for a
    // failure.
    if (status.type() == fs::file_type::not_found) return std::vector<std::string>{};
    if (ec || status.type() != fs::file_type::directory) return std::nullopt;
    // readdir's entry types spare a stat per entry, and a path built for each: a folder of
    // thousands of files lists several times faster than through std::filesystem.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> out;
    bool failed = false;
    while (true) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it must be zero before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            failed = errno != 0;
            break;
        }
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // What the entry is, links followed; one that cannot be told fails the listing.
            struct stat st {};
            // Flags of 0 follow links, so a link to a regular file is listed under its own name,
            // and a dangling link fails the whole listing.
            if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0) {
                failed = true;
                break;
            }
            regular = S_ISREG(st.st_mode);
        }
        if (regular) out.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    if (failed) return std::nullopt;
    std::sort(out.begin(), out.end());
    return out;
}

std::string File::FileName(const std::string& path) {
    return fs::path(path).filename().string();
}

bool File::IsPlainName(std::string_view name) {
    // Refusing a leading dot also rules out "." and ".."; separators fail the character test
    // below.
    if (name.empty() || name.size() > 255 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

namespace {
// "<name>.tmp" and 16 hexadecimal digits, as TempName makes them.
bool IsWriteLeftover(const std::string& name) {
    // For "a.json.tmp0123456789abcdef" the mark is at 6 and the length is 26, leaving the required
    // 20 characters. A mark at 0 is refused, as there would be no target name before it.
    const std::size_t at = name.rfind(".tmp");
    if (at == std::string::npos || at == 0 || name.size() - at != 4 + 16) return false;
    return name.find_first_not_of("0123456789abcdef", at + 4) == std::string::npos;
}
}  // namespace

std::size_t File::RemoveWriteLeftovers(const std::string& folder) {
    BackgroundWriter::WaitForUnder(folder);  // a write in progress has its temporary file there
    std::error_code ec;
    // Paths are collected first and removed afterwards, so the folders do not change under the
    // iterator.
    std::vector<fs::path> found;
    for (auto it =
             fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Kept apart from ec, which the loop tests: one entry whose type cannot be read is skipped
        // without ending the walk.
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsWriteLeftover(it->path().filename().string()))
            found.push_back(it->path());
    }
    std::size_t removed = 0;
    for (const auto& path : found)
        if (fs::remove(path, ec)) ++removed;
    return removed;
}

std::string File::SetAside(const std::string& path) {
    BackgroundWriter::WaitFor(path);
    std::error_code ec;
    if (!fs::exists(path, ec)) return {};
    for (int n = 0; n < 1000; ++n) {
        std::string aside = path + ".damaged" + (n == 0 ? std::string() : "." + std::to_string(n));
        // Renaming onto an existing file would replace it, so a taken name is passed over, as is
        // one that cannot be checked. The names run from ".damaged" through ".damaged.1" to
        // ".damaged.999", after which the result is empty.
        if (fs::exists(aside, ec) || ec) continue;
        fs::rename(path, aside, ec);
        return ec ? std::string() : aside;
    }
    return {};
}

std::string File::SetAsideForLog(const std::string& path, bool& setAside) {
    const std::string aside = SetAside(path);
    // Tells the caller the outcome as a flag, so it need not parse the returned text.
    setAside = !aside.empty();
    return setAside ? "kept as " + aside : "it could not be set aside";
}

}  // namespace engine::io
