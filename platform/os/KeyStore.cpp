/*
 * Encrypts and authenticates small pieces of data with libsodium, under a key kept in a file or in
 * memory. SealWith and OpenWith do the cryptography for both stores and take the key as an
 * argument. FileKeyStore holds just a path: its Key method reads the file anew for each Seal or
 * Open, and the caller wipes the copy it gets. Seal may bring a key file into being through
 * CreateKeyFile, while Open may not.
 */
#include "platform/os/KeyStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"

namespace platform::os {

namespace {

const engine::Logger kLog("KeyStore");
constexpr std::size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// The static runs sodium_init once per process. It returns 1 when the library was already started,
// so anything from 0 up counts as ready.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) kLog.Error("libsodium could not start");
    return ready;
}

std::vector<std::uint8_t> SealWith(const std::vector<std::uint8_t>& key, std::string_view plain) {
    // Room for nonce, ciphertext and tag: 5 bytes of text need 24 + 5 + 16 = 45.
    std::vector<std::uint8_t> out(kNonceBytes + plain.size() + kTagBytes);
    // A nonce must not repeat under one key, so each call draws a new one; sealing the same text
    // twice gives different bytes.
    randombytes_buf(out.data(), kNonceBytes);
    unsigned long long written = 0;
    // The nonce is read from the front of the same buffer that takes the ciphertext behind it. No
    // associated data is bound in, so OpenWith must pass none either.
    crypto_aead_xchacha20poly1305_ietf_encrypt(out.data() + kNonceBytes, &written,
                                               reinterpret_cast<const unsigned char*>(plain.data()),
                                               plain.size(), nullptr, 0, nullptr, out.data(), key.data());
    out.resize(kNonceBytes + written);
    return out;
}

std::optional<std::string> OpenWith(const std::vector<std::uint8_t>& key,
                                    std::span<const std::uint8_t> sealed) {
    // Anything under 40 bytes cannot hold a nonce and a tag, and the unsigned subtraction below
    // would wrap to a huge size.
    if (sealed.size() < kNonceBytes + kTagBytes) return std::nullopt;
    std::string plain(sealed.size() - kNonceBytes - kTagBytes, '\0');
    unsigned long long read = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &read, nullptr, sealed.data() + kNonceBytes,
            sealed.size() - kNonceBytes, nullptr, 0, sealed.data(), key.data()) != 0) {
        return std::nullopt;
    }
    plain.resize(read);
    return plain;
}

// Writes a new key next to the target with owner-only rights and links it into place; loses
// to a key another process linked first.
bool CreateKeyFile(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    std::vector<std::uint8_t> key(kKeyBytes);
    randombytes_buf(key.data(), key.size());
    // The process id keeps two processes that start together from writing into the same temporary
    // file.
    const std::string temp = path + ".new." + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The key must be whole and flushed before it gets its final name, or a crash could leave a
    // short key file there.
    const bool written =
        ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    sodium_memzero(key.data(), key.size());
    // link fails when the target exists, where a rename would replace it, so a key already in use
    // is not overwritten.
    const bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    ::unlink(temp.c_str());
    // Losing the race still counts as success: the caller reads the key from the path, whoever
    // made it.
    return linked || engine::io::File::Exists(path);
}

}  // namespace

FileKeyStore::FileKeyStore(std::string keyPath) : _keyPath(std::move(keyPath)) {}

std::string FileKeyStore::DefaultKeyPath(std::string_view name) {
    return engine::io::Paths::configPath() + "/keystore/" + std::string(name) + ".key";
}

std::optional<std::vector<std::uint8_t>> FileKeyStore::Key(bool create) {
    if (!SodiumReady()) return std::nullopt;
    if (!engine::io::File::Exists(_keyPath)) {
        if (!create) return std::nullopt;
        if (!CreateKeyFile(_keyPath)) {
            kLog.Error("cannot create the key file " + _keyPath);
            return std::nullopt;
        }
    }
    struct stat info {};
    // 077 masks the group and other bits: 0644 leaves 044 and is tightened, 0600 leaves 0 and is
    // left alone.
    if (::stat(_keyPath.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
        kLog.Warning("the key file " + _keyPath + " was readable by others; restricted to its owner");
        ::chmod(_keyPath.c_str(), 0600);
    }
    auto bytes = engine::io::File::ReadAllBytes(_keyPath);
    if (bytes && bytes->size() == kKeyBytes) return bytes;
    kLog.Error("the key file " + _keyPath + " is damaged; it is set aside");
    engine::io::File::SetAside(_keyPath);
    // The bad file has to be out of the way first, since CreateKeyFile does not replace an
    // existing one.
    if (!create || !CreateKeyFile(_keyPath)) return std::nullopt;
    bytes = engine::io::File::ReadAllBytes(_keyPath);
    // The size is checked again because CreateKeyFile also reports success for a file that was
    // already there, such as a damaged one that could not be moved.
    if (bytes && bytes->size() == kKeyBytes) return bytes;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> FileKeyStore::Seal(std::string_view plain) {
    auto key = Key(true);
    if (!key) return std::nullopt;
    auto sealed = SealWith(*key, plain);
    sodium_memzero(key->data(), key->size());
    return sealed;
}

std::optional<std::string> FileKeyStore::Open(std::span<const std::uint8_t> sealed) {
    // No key is created here: a new one could not open bytes sealed earlier.
    auto key = Key(false);
    if (!key) return std::nullopt;
    auto plain = OpenWith(*key, sealed);
    sodium_memzero(key->data(), key->size());
    return plain;
}

MemoryKeyStore::MemoryKeyStore() : _key(kKeyBytes) {
    if (SodiumReady()) randombytes_buf(_key.data(), _key.size());
}

// No file is involved, so there is no Key step; the layout matches FileKeyStore's because both go
// through SealWith.
std::optional<std::vector<std::uint8_t>> MemoryKeyStore::Seal(std::string_view plain) {
    return SealWith(_key, plain);
}

std::optional<std::string> MemoryKeyStore::Open(std::span<const std::uint8_t> sealed) {
    return OpenWith(_key, sealed);
}

}  // namespace platform::os
