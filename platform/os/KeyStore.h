#pragma once
// The platform key store: seals and opens small secrets with a key that never leaves it.
//
// Sealed bytes are a random 24-byte nonce followed by the XChaCha20-Poly1305 ciphertext and its
// tag, so anything altered, cut short or sealed under another key fails to open.
//
// FileKeyStore keeps its 32-byte key in a file readable only by the user, created with a random
// key on first use (the folder 0700, the file 0600). A key file that is damaged is set aside and
// replaced, so what it sealed can no longer be opened: its owner treats that like missing data.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::os {

class KeyStore {
public:
    virtual ~KeyStore() = default;
    // Nullopt when no key can be had (logged).
    virtual std::optional<std::vector<std::uint8_t>> Seal(std::string_view plain) = 0;
    // Nullopt when the bytes were not sealed under this store's key, or were altered.
    virtual std::optional<std::string> Open(std::span<const std::uint8_t> sealed) = 0;
};

class FileKeyStore final : public KeyStore {
public:
    explicit FileKeyStore(std::string keyPath);
    // "<config folder>/keystore/<name>.key".
    static std::string DefaultKeyPath(std::string_view name);

    std::optional<std::vector<std::uint8_t>> Seal(std::string_view plain) override;
    std::optional<std::string> Open(std::span<const std::uint8_t> sealed) override;

private:
    // Reads the key, creating it when absent; nullopt when neither works.
    std::optional<std::vector<std::uint8_t>> Key(bool create);
    std::string _keyPath;
};

// A key held in memory for the life of the object (tests).
class MemoryKeyStore final : public KeyStore {
public:
    MemoryKeyStore();
    std::optional<std::vector<std::uint8_t>> Seal(std::string_view plain) override;
    std::optional<std::string> Open(std::span<const std::uint8_t> sealed) override;

private:
    std::vector<std::uint8_t> _key;
};

}  // namespace platform::os
