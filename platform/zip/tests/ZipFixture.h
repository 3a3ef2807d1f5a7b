#pragma once
// Builds small archives with libzip's writer for the tests and the fuzz seeds. Entries are
// stored uncompressed so their bytes can be found and damaged on purpose, unless deflated.
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::zip::testing {

struct EntrySpec {
    enum class Kind { File, Directory, Symlink };
    std::string name;
    std::string data;  // a link's target for Symlink
    Kind kind = Kind::File;
    bool deflate = false;
};

inline void MakeZip(const std::filesystem::path& path, const std::vector<EntrySpec>& entries) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (za == nullptr) throw std::runtime_error("zip_open failed");
    for (const EntrySpec& e : entries) {
        zip_int64_t index;
        if (e.kind == EntrySpec::Kind::Directory) {
            index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
            index = source == nullptr ? -1 : zip_file_add(za, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0)
                zip_source_free(source);
            else
                zip_set_file_compression(za, static_cast<zip_uint64_t>(index),
                                         e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        }
        if (index < 0) {
            zip_discard(za);
            throw std::runtime_error("cannot add " + e.name);
        }
        if (e.kind == EntrySpec::Kind::Symlink) {
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        }
    }
    if (zip_close(za) != 0) {
        zip_discard(za);
        throw std::runtime_error("zip_close failed");
    }
}

}  // namespace platform::zip::testing
