// The account file either gives the user it holds, member for member, or is set aside with its
// bytes as they were and read as no account. Sealed bytes that were altered never open; a user
// that was read is written sealed and reads back the same; no log line carries a token or a
// password of the file.
//
// The first byte picks what the rest is: 'S' the account data's text, sealed here as the kit
// seals it; 'T' changes (position, xor pairs) made to a sealed account; anything else the file's
// bytes as they stand (plain JSON of an earlier version, or sealed bytes that are not ours).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "engine/testing/fuzz/FuzzCheck.h"
#include "engine/testing/fuzz/FuzzScratch.h"
#include "foundation/account/OrvixAccountStorage.h"
#include "platform/os/KeyStore.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace Orvix::Kit::AccountKit;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Host {
    fs::path work;
    platform::os::MemoryKeyStore keys;
    std::mutex logMutex;
    std::vector<std::string> logged;

    Host() {
        engine::Log::SetPrintLevel(engine::LogSeverity::Breadcrumb);
        engine::Log::AddSink([this](const engine::LogEntry& entry) {
            std::lock_guard lock(logMutex);
            logged.push_back(entry.message);
        });
        work = engine::testing::FuzzScratch("account");
        engine::io::Paths::Override({work / "data", work / "cache", work / "config", {}});
    }
};

Host& TheHost() {
    static Host* host = [] {
        auto* h = new Host();
        std::atexit([] { delete &TheHost(); });
        return h;
    }();
    return *host;
}

std::string Sealed(platform::os::KeyStore& keys, std::string_view plain) {
    auto sealed = keys.Seal(plain);
    ORVIX_FUZZ_CHECK(sealed.has_value(), "the key store could not seal");
    return OrvixAccountStorageImpl::Magic + std::string(sealed->begin(), sealed->end());
}

const std::string kSealedPlain =
    R"({"orvixUserRaw":{"Token":{"RefreshToken":"r-secret","AccessToken":"a-secret",)"
    R"("UnixAccessTokenExpirationTime":1728000000},"UserInstanceId":"u1","Email":null,)"
    R"("AnonymousUsername":"anon-1","AnonymousPassword":"p-secret","AuthType":2,"Provider":null}})";

// A sealed account with the changes made to it; `changed` is false when they cancel out.
std::string Tampered(platform::os::KeyStore& keys, const std::uint8_t* changes, std::size_t size,
                     bool& changed) {
    const std::string original = Sealed(keys, kSealedPlain);
    std::string bytes = original;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        bytes[changes[i] % bytes.size()] =
            static_cast<char>(bytes[changes[i] % bytes.size()] ^ changes[i + 1]);
    if (size % 2 == 1) bytes.resize(bytes.size() - 1 - changes[size - 1] % bytes.size());
    changed = bytes != original;
    return bytes;
}

std::string TextOr(const json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The user the kit gave against the data's own members.
void CheckUser(const json& data, const OrvixUser* user) {
    const json raw = data.is_object() ? data.value("orvixUserRaw", json()) : json();
    if (raw.is_null()) {
        ORVIX_FUZZ_CHECK(user == nullptr, "a file without a user gave one");
        return;
    }
    ORVIX_FUZZ_CHECK(user != nullptr, "a file with a user gave none");
    const json& token = raw.at("Token");
    ORVIX_FUZZ_CHECK(user->UserInstanceId == TextOr(raw, "UserInstanceId"),
                     "the user's instance id differs from the file's");
    ORVIX_FUZZ_CHECK(
        token.at("RefreshToken") == user->token.RefreshToken &&
            token.at("AccessToken") == user->token.AccessToken &&
            token.at("UnixAccessTokenExpirationTime") == user->token.UnixAccessTokenExpirationTime,
        "the user's token differs from the file's");
    ORVIX_FUZZ_CHECK(raw.at("AuthType") == static_cast<int>(user->authType()),
                     "the user's kind differs from the file's");
    if (const auto* email = dynamic_cast<const EmailUser*>(user))
        ORVIX_FUZZ_CHECK(email->email == TextOr(raw, "Email"),
                         "the e-mail user's address differs from the file's");
    if (const auto* anonymous = dynamic_cast<const AnonymousUser*>(user))
        ORVIX_FUZZ_CHECK(anonymous->anonymousUsername == TextOr(raw, "AnonymousUsername") &&
                             anonymous->anonymousPassword == TextOr(raw, "AnonymousPassword"),
                         "the anonymous user's name or password differs from the file's");
    if (const auto* provider = dynamic_cast<const ProviderUser*>(user)) {
        const json given = raw.value("Provider", json());
        ORVIX_FUZZ_CHECK(static_cast<int>(provider->Provider) == (given.is_null() || given == 0 ? 0 : 1),
                         "the provider differs from the file's");
    }
}

// Writes `bytes` as the account file of an empty data folder and reads it as the app starts.
struct Reading {
    std::unique_ptr<OrvixUser> user;
    std::vector<std::string> logged;
};

Reading ReadAccount(Host& host, const std::string& bytes) {
    std::error_code ec;
    fs::remove_all(host.work / "data", ec);
    const fs::path path = OrvixAccountStorageImpl::FilePath();
    fs::create_directories(path.parent_path(), ec);
    {
        std::lock_guard lock(host.logMutex);
        host.logged.clear();
    }
    std::ofstream(path, std::ios::binary) << bytes;
    Reading reading;
    reading.user = OrvixAccountStorageImpl(&host.keys).ReadStoredUser();
    std::lock_guard lock(host.logMutex);
    reading.logged = host.logged;
    return reading;
}

std::size_t Occurrences(const std::vector<std::string>& lines, const std::string& text) {
    std::size_t count = 0;
    for (const std::string& line : lines)
        for (auto at = line.find(text); at != std::string::npos; at = line.find(text, at + 1)) ++count;
    return count;
}

// Where the account data keeps what must never reach the log: a member of the user (`under`
// empty) or of its token.
struct SecretMember {
    const char* under;
    const char* name;
};
constexpr SecretMember kSecretMembers[] = {
    {"Token", "RefreshToken"}, {"Token", "AccessToken"}, {nullptr, "AnonymousPassword"}};

// The secret's text in the user's data, or nullptr when it holds none there.
template <class Json>
Json* SecretText(Json& raw, SecretMember member) {
    Json* object = &raw;
    if (member.under) {
        auto it = raw.find(member.under);
        if (it == raw.end()) return nullptr;
        object = &*it;
    }
    if (!object->is_object()) return nullptr;
    auto it = object->find(member.name);
    return it != object->end() && it->is_string() ? &*it : nullptr;
}

// Every secret of the file's user long enough to be told apart in a line.
std::vector<std::string> Secrets(const json& raw) {
    std::vector<std::string> secrets;
    for (SecretMember member : kSecretMembers)
        if (const json* text = SecretText(raw, member);
            text && text->get_ref<const std::string&>().size() >= 8)
            secrets.push_back(text->get<std::string>());
    return secrets;
}

// The data with each secret replaced by as many bytes of another text, so that it reads the same
// way; a secret the log still shows as often is spelled by the app's own words (a path, a
// message), not taken from the file.
json WithSecretsReplaced(json data) {
    for (SecretMember member : kSecretMembers) {
        json* text = SecretText(data["orvixUserRaw"], member);
        if (!text) continue;
        const std::string& secret = text->get_ref<const std::string&>();
        *text = std::string(secret.size(), secret.find_first_not_of('Q') == std::string::npos ? 'Z' : 'Q');
    }
    return data;
}

// `bytesOf` seals (or not) a text as the file under test was made from its own.
void CheckSecretsNotLogged(Host& host, const json& data, const std::vector<std::string>& logged,
                           const std::function<std::string(const std::string&)>& bytesOf) {
    if (!data.is_object() || !data.contains("orvixUserRaw") || !data["orvixUserRaw"].is_object()) return;
    std::vector<std::string> shown;
    for (const std::string& secret : Secrets(data["orvixUserRaw"]))
        if (Occurrences(logged, secret) > 0) shown.push_back(secret);
    if (shown.empty()) return;
    const std::vector<std::string> again =
        ReadAccount(host, bytesOf(WithSecretsReplaced(data).dump())).logged;
    for (const std::string& secret : shown)
        ORVIX_FUZZ_CHECK(Occurrences(logged, secret) <= Occurrences(again, secret),
                         "a log line carries a secret of the account file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Host& host = TheHost();
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string bytes;
    std::string plain;  // what the kit should read, when it may read anything
    bool mayOpen = true;
    std::function<std::string(const std::string&)> bytesOf = [](const std::string& text) { return text; };
    if (data[0] == 'S') {
        plain = rest;
        bytesOf = [&host](const std::string& text) { return Sealed(host.keys, text); };
        bytes = bytesOf(rest);
    } else if (data[0] == 'T') {
        bool changed = false;
        bytes = Tampered(host.keys, data + 1, size - 1, changed);
        plain = kSealedPlain;
        mayOpen = !changed;
    } else {
        bytes = std::string(reinterpret_cast<const char*>(data), size);
        plain = bytes;
        // Sealed bytes this key store never sealed.
        mayOpen = !bytes.starts_with(OrvixAccountStorageImpl::Magic);
    }

    const fs::path path = OrvixAccountStorageImpl::FilePath();
    const Reading reading = ReadAccount(host, bytes);
    const auto& user = reading.user;
    const json parsed = json::parse(plain, nullptr, false);
    std::error_code ec;
    if (fs::exists(path.string() + ".damaged", ec)) {
        ORVIX_FUZZ_CHECK(user == nullptr && !fs::exists(path, ec), "a refused file gave a user");
        ORVIX_FUZZ_CHECK(ReadFile(path.string() + ".damaged") == bytes,
                         "the set-aside file is not the file as it was");
        CheckSecretsNotLogged(host, parsed, reading.logged, bytesOf);
        return 0;
    }
    ORVIX_FUZZ_CHECK(mayOpen, "altered or foreign sealed bytes were opened");
    CheckUser(parsed, user.get());
    ORVIX_FUZZ_CHECK(ReadFile(path) == bytes, "reading the account rewrote the file");  // read, not rewritten
    if (!user) {
        CheckSecretsNotLogged(host, parsed, reading.logged, bytesOf);
        return 0;
    }

    OrvixAccountStorageImpl storage(&host.keys);
    ORVIX_FUZZ_CHECK(storage.WriteUser(*user), "the user read could not be written");
    ORVIX_FUZZ_CHECK(ReadFile(path).starts_with(OrvixAccountStorageImpl::Magic),
                     "the account was written unsealed");
    OrvixAccountStorageImpl again(&host.keys);
    const auto back = again.ReadStoredUser();
    ORVIX_FUZZ_CHECK(back != nullptr && !fs::exists(path.string() + ".damaged", ec),
                     "the account written was refused");
    CheckUser(parsed, back.get());
    CheckSecretsNotLogged(host, parsed, reading.logged, bytesOf);
    return 0;
}
