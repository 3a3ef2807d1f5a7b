/*
 * Holds the current user in memory and mirrors it to a sealed file. Construction loads the file
 * once; from then on reads are served from memory alone. A write replaces the user in memory,
 * seals the whole data and swaps the file in one step. Bytes that cannot become a user are moved
 * away during loading, before a later write could replace them.
 */
#include "foundation/account/OrvixAccountStorage.h"

#include <cstring>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "foundation/base/Precondition.h"

namespace Orvix::Kit::AccountKit {

namespace {

const engine::Logger kLog("OrvixAccountStorage");
using engine::io::File;

// The size test comes first so that memcmp never reads past a file shorter than the prefix.
bool StartsWithMagic(const engine::io::Bytes& bytes) {
    const std::size_t n = std::strlen(OrvixAccountStorageImpl::Magic);
    return bytes.size() >= n && std::memcmp(bytes.data(), OrvixAccountStorageImpl::Magic, n) == 0;
}

// Judges by the first byte that is not blank: "\n {" passes, while an empty or all-blank file does
// not and is set aside. The real check is the parse in ReadData.
bool LooksLikePlainJson(const engine::io::Bytes& bytes) {
    for (std::uint8_t b : bytes) {
        if (b == ' ' || b == '\t' || b == '\r' || b == '\n') continue;
        return b == '{';
    }
    return false;
}

}  // namespace

OrvixAccountStorageImpl::OrvixAccountStorageImpl(platform::os::KeyStore* keyStore) : _keyStore(keyStore) {
    BaseKit::Utils::Precondition::CheckNotNull(_keyStore, "OrvixAccountStorageImpl : key store is null");
    ReadData();
}

std::string OrvixAccountStorageImpl::FilePath() {
    return engine::io::Paths::persistentDataPath() + "/Kit/OrvixAccount/account";
}

void OrvixAccountStorageImpl::ReadData() {
    const std::string path = FilePath();
    // No file is the normal first start: nothing is logged and _data stays without a user.
    if (!File::Exists(path)) return;
    auto bytes = File::ReadAllBytes(path);
    std::optional<std::string> text;
    std::string problem;
    if (!bytes) {
        problem = "cannot be read";
    } else if (StartsWithMagic(*bytes)) {
        const std::size_t n = std::strlen(Magic);
        text = _keyStore->Open(std::span<const std::uint8_t>(bytes->data() + n, bytes->size() - n));
        if (!text) problem = "cannot be decrypted (altered, foreign or its key is lost)";
    } else if (LooksLikePlainJson(*bytes)) {
        text = std::string(bytes->begin(), bytes->end());
        kLog.Info("plain account file of an earlier version read; it is written protected at the next write");
    } else {
        problem = "is not an account file";
    }
    if (text) {
        try {
            auto data = StorageDataFromJson(nlohmann::json::parse(*text));
            // The result is dropped; the call is made for its exception. An unknown user must be
            // refused here, before _data takes it, or ReadStoredUser would throw later.
            if (data.orvixUserRaw) OrvixAccountDataParser::GetOrvixUser(*data.orvixUserRaw);
            _data = std::move(data);
            return;
        } catch (const nlohmann::json::exception&) {
            // The exception's own text stays out of the log, since nlohmann's parse errors quote
            // the input.
            problem = "does not hold account data";
        } catch (const engine::Exception& e) {
            problem = std::string("holds an unknown user: ") + e.what();
        }
    }
    const std::string aside = File::SetAside(path);
    kLog.Error("the account file " + problem + "; set aside as " + (aside.empty() ? "(not moved)" : aside) +
               ", a new account will be made");
}

bool OrvixAccountStorageImpl::WriteData() {
    auto sealed = _keyStore->Seal(Serialize(_data));
    if (!sealed) {
        kLog.Error("the account could not be sealed; the file is left as it was");
        return false;
    }
    engine::io::Bytes bytes(Magic, Magic + std::strlen(Magic));
    bytes.insert(bytes.end(), sealed->begin(), sealed->end());
    if (!File::WriteAtomic(FilePath(), bytes)) {
        kLog.Error("the account file could not be written; the account is kept in memory");
        return false;
    }
    return true;
}

bool OrvixAccountStorageImpl::Put(OrvixUserRaw raw) {
    // Memory changes before the file, so a failed write still leaves the new user for
    // ReadStoredUser and for the next write.
    _data.orvixUserRaw = std::move(raw);
    return WriteData();
}

bool OrvixAccountStorageImpl::WriteUser(const EmailUser& user) {
    return Put(OrvixAccountDataParser::GetUserRaw(user));
}
bool OrvixAccountStorageImpl::WriteUser(const ProviderUser& user) {
    return Put(OrvixAccountDataParser::GetUserRaw(user));
}
bool OrvixAccountStorageImpl::WriteUser(const AnonymousUser& user) {
    return Put(OrvixAccountDataParser::GetUserRaw(user));
}

std::unique_ptr<OrvixUser> OrvixAccountStorageImpl::ReadStoredUser() const {
    if (!_data.orvixUserRaw) return nullptr;
    return OrvixAccountDataParser::GetOrvixUser(*_data.orvixUserRaw);
}

// The casts also choose the overload; passing `user` as it is would call this method again without
// end. They rely on authType() matching the object's real class.
bool OrvixAccountStorageImpl::WriteUser(const OrvixUser& user) {
    switch (user.authType()) {
        case AuthType::Anonymous:
            return WriteUser(static_cast<const AnonymousUser&>(user));
        case AuthType::Email:
            return WriteUser(static_cast<const EmailUser&>(user));
        case AuthType::Provider:
            return WriteUser(static_cast<const ProviderUser&>(user));
    }
    throw engine::ArgumentOutOfRangeException("unknown AuthType", "AuthType");
}

}  // namespace Orvix::Kit::AccountKit
