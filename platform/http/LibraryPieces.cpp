/*
 * Works out which libraries a shared library depends on by reading the ELF files directly, then
 * opens them one at a time, dependencies first. OpenPieceByPiece takes the order from NeededFirst,
 * which walks the dependency graph with Visit; that finds each file through FileOf and its direct
 * needs through NeededOf. A file that cannot be found or parsed gives an empty result instead of
 * an error, so the walk goes on and the last dlopen decides the outcome.
 */
#include "platform/http/LibraryPieces.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <set>

namespace platform::http {

namespace {

// Bounds on what a library file may declare, so that a damaged one reads as having no needs.
constexpr std::size_t kMaxProgramHeaders = 256;
constexpr std::size_t kMaxDynamicEntries = 4096;
constexpr std::size_t kMaxStringTable = 1 << 20;
// A library reached 16 levels below the first is still listed, but its own needs are not read.
constexpr int kMaxDepth = 16;

// The folders the loader searches for a library of this process (LD_LIBRARY_PATH, the system's).
std::vector<std::string> SearchPath() {
    void* self = ::dlopen(nullptr, RTLD_NOW);
    if (!self) return {};
    Dl_serinfo size{};
    std::vector<std::string> dirs;
    if (::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        // The reported size is in bytes and covers the header, the path entries and their strings,
        // so it is rounded up to whole Dl_serinfo units, which also keeps the buffer aligned.
        std::vector<Dl_serinfo> buffer(size.dls_size / sizeof(Dl_serinfo) + 1);
        Dl_serinfo* info = buffer.data();
        // RTLD_DI_SERINFO expects dls_size and dls_cnt to be filled in already in the buffer it
        // writes to, hence the second size query, on info itself.
        if (::dlinfo(self, RTLD_DI_SERINFOSIZE, info) == 0 && ::dlinfo(self, RTLD_DI_SERINFO, info) == 0)
            for (unsigned i = 0; i < info->dls_cnt; ++i) dirs.emplace_back(info->dls_serpath[i].dls_name);
    }
    ::dlclose(self);
    return dirs;
}

// A name with a slash is taken as a path, as dlopen does. Otherwise the first folder holding a
// readable file of that name wins, so the order of dirs matters.
std::optional<std::string> FileOf(const std::string& soname, const std::vector<std::string>& dirs) {
    if (soname.find('/') != std::string::npos) return soname;
    for (const std::string& dir : dirs) {
        std::string path = dir + "/" + soname;
        if (::access(path.c_str(), R_OK) == 0) return path;
    }
    return std::nullopt;
}

class File {
public:
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File() {
        if (fd_ >= 0) ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // A short read counts as a failure, and so does a file that did not open, so callers need only
    // this one check.
    bool Read(void* into, std::size_t bytes, std::uint64_t at) const {
        return fd_ >= 0 && ::pread(fd_, into, bytes, static_cast<off_t>(at)) == static_cast<ssize_t>(bytes);
    }

private:
    int fd_;
};

// The DT_NEEDED names of an ELF library of this process's class; none when it is not one.
std::vector<std::string> NeededOf(const std::string& path) {
    const File file(path);
    ElfW(Ehdr) header{};
    if (!file.Read(&header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum > kMaxProgramHeaders)
        return {};
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!file.Read(segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff)) return {};
    const ElfW(Phdr)* dynamic = nullptr;
    for (const auto& s : segments)
        if (s.p_type == PT_DYNAMIC) dynamic = &s;
    if (!dynamic) return {};
    std::vector<ElfW(Dyn)> entries(
        std::min<std::size_t>(dynamic->p_filesz / sizeof(ElfW(Dyn)), kMaxDynamicEntries));
    if (!file.Read(entries.data(), entries.size() * sizeof(ElfW(Dyn)), dynamic->p_offset)) return {};
    std::uint64_t strtab = 0, strsz = 0;
    // Names are held as string table offsets until the loop ends, because DT_STRTAB may come after
    // the DT_NEEDED entries.
    std::vector<std::uint64_t> needed;
    for (const auto& e : entries) {
        if (e.d_tag == DT_NULL) break;
        if (e.d_tag == DT_STRTAB) strtab = e.d_un.d_ptr;
        if (e.d_tag == DT_STRSZ) strsz = e.d_un.d_val;
        if (e.d_tag == DT_NEEDED) needed.push_back(e.d_un.d_val);
    }
    if (strsz == 0 || strsz > kMaxStringTable) return {};
    // The string table is named by its address once loaded: the file offset is the load
    // segment's that holds it.
    std::optional<std::uint64_t> offset;
    // The whole table must lie in the part of the segment backed by the file. With p_vaddr 0x5000
    // and p_offset 0x4000, a table at 0x5200 is read from 0x4200.
    for (const auto& s : segments)
        if (s.p_type == PT_LOAD && strtab >= s.p_vaddr && strtab - s.p_vaddr + strsz <= s.p_filesz)
            offset = strtab - s.p_vaddr + s.p_offset;
    if (!offset) return {};
    std::string strings(strsz, '\0');
    if (!file.Read(strings.data(), strsz, *offset)) return {};
    std::vector<std::string> names;
    // An offset past the table, an unterminated name or an empty one is skipped alone; the other
    // names still count.
    for (const std::uint64_t at : needed) {
        if (at >= strsz) continue;
        const std::size_t end = strings.find('\0', at);
        if (end != std::string::npos && end > at) names.push_back(strings.substr(at, end - at));
    }
    return names;
}

// Appends a name after its needs: if A needs B and C, and B needs C, the order is C, B, A. Marking
// the name as seen before descending keeps it single and ends cycles.
void Visit(const std::string& name, const std::vector<std::string>& dirs, int depth,
           std::set<std::string>& seen, std::vector<std::string>& order) {
    if (!seen.insert(name).second) return;
    if (depth < kMaxDepth)
        if (const auto path = FileOf(name, dirs))
            for (const std::string& need : NeededOf(*path)) Visit(need, dirs, depth + 1, seen, order);
    order.push_back(name);
}

}  // namespace

std::vector<std::string> NeededFirst(const std::string& soname) {
    std::set<std::string> seen;
    std::vector<std::string> order;
    Visit(soname, SearchPath(), 0, seen, order);
    return order;
}

// Visit appends even a name whose file it cannot find, so the list holds at least soname and
// pop_back has something to remove.
void* OpenPieceByPiece(const std::string& soname, int flags) {
    std::vector<std::string> pieces = NeededFirst(soname);
    pieces.pop_back();  // soname itself
    // Kept open for the life of the process, as the library's own open would keep them.
    for (const std::string& piece : pieces) ::dlopen(piece.c_str(), RTLD_NOW | RTLD_LOCAL);
    return ::dlopen(soname.c_str(), flags);
}

}  // namespace platform::http
