#pragma once
// File helpers. Every stored file is written through WriteAtomic: the bytes go to a temporary
// file in the same folder, are flushed, and the temporary file is renamed over the target, so a
// crash never leaves a half-written file behind. Reads return nothing for a missing or
// unreadable file.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::io {

using Bytes = std::vector<std::uint8_t>;

class File {
public:
    static bool Exists(const std::string& path);
    static bool DirectoryExists(const std::string& path);
    static std::optional<Bytes> ReadAllBytes(const std::string& path);
    static std::optional<std::string> ReadAllText(const std::string& path);
    // As ReadAllBytes, telling why nothing came back: `error` is left empty when the file is
    // absent, and names the failure when it may be there but could not be read (an I/O or
    // permission error, which says nothing of its contents: such a file is never replaced).
    static std::optional<Bytes> ReadAllBytes(const std::string& path, std::string& error);

    // Creates missing parent folders. Returns false (and logs) on failure; the previous file,
    // if any, is then left as it was.
    static bool WriteAtomic(const std::string& path, const void* data, std::size_t size);
    static bool WriteAtomic(const std::string& path, std::string_view text) {
        return WriteAtomic(path, text.data(), text.size());
    }
    static bool WriteAtomic(const std::string& path, const Bytes& bytes) {
        return WriteAtomic(path, bytes.data(), bytes.size());
    }
    // As WriteAtomic, but a file that already holds exactly these bytes is left as it is (no
    // write, no sync) and counts as written: for stores saved at every start with what they read.
    static bool WriteAtomicIfChanged(const std::string& path, const void* data, std::size_t size);
    static bool WriteAtomicIfChanged(const std::string& path, std::string_view text) {
        return WriteAtomicIfChanged(path, text.data(), text.size());
    }
    static bool WriteAtomicIfChanged(const std::string& path, const Bytes& bytes) {
        return WriteAtomicIfChanged(path, bytes.data(), bytes.size());
    }

    // As WriteAtomic (or WriteAtomicIfChanged), made on the background writer's thread: returns
    // at once, for stores saved on the main thread. Writes are made in the order asked, and only
    // the latest bytes asked for a path that waits are written. Every read, write, delete or
    // listing through File waits for the pending writes it could see, so it finds them made.
    // `failed`, if any, runs on the writer's thread when the write fails (File logs why); it
    // must not wait for anything the main thread may hold while it reads through File.
    static void WriteAtomicInBackground(const std::string& path, std::string bytes,
                                        bool onlyIfChanged = false, std::function<void()> failed = {});
    // Returns once every background write asked so far is made. The process's exit does this
    // too; the app also does it when it pauses or quits.
    static void FinishBackgroundWrites();

    // Whether a write of the path could be made, as far as can be told without writing: no
    // folder is in its place, and its folder (or the nearest one there of its parents) can be
    // written. For stores that write in the background and must refuse a change at once.
    static bool Writable(const std::string& path);

    static bool Delete(const std::string& path);
    static bool CreateDirectory(const std::string& path);
    static bool DeleteDirectory(const std::string& path);  // recursive
    // Names (not paths) of the regular files directly inside a folder, sorted.
    static std::vector<std::string> ListFiles(const std::string& folder);
    // As ListFiles, but nullopt when the folder may be there and cannot be listed in full (an
    // I/O or permission error, or a path that is not a folder); an absent folder lists empty.
    // A caller that deletes what a listing leaves out must use this one.
    static std::optional<std::vector<std::string>> TryListFiles(const std::string& folder);
    static std::string FileName(const std::string& path);

    // One path component of letters, digits, '.', '_' and '-', not starting with '.': the only
    // form in which outside text (ids from a server, a catalogue, a payload) may become part of
    // a path.
    static bool IsPlainName(std::string_view name);

    // Removes, in the folder and below, the temporary files of atomic writes that never finished
    // (the process ended between the write and the rename). Run at start, before anything
    // writes there. Returns how many were removed.
    static std::size_t RemoveWriteLeftovers(const std::string& folder);

    // Moves a damaged stored file aside (path + ".damaged", or ".damaged.N" when earlier ones are
    // there: none is replaced) so it is kept for inspection but no longer read. Returns the new
    // path, or empty when it could not be moved.
    static std::string SetAside(const std::string& path);
    // SetAside for the log line that reports the damage: "kept as <aside path>", or "it could
    // not be set aside" (then the caller writes its defaults over it, so the damage is reported
    // once).
    static std::string SetAsideForLog(const std::string& path, bool& setAside);
};

}  // namespace engine::io
