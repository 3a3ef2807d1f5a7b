/*
 * Checks the stored user's file through writing, reading back, an older plain format and damage.
 * Each test either writes through a storage or puts raw bytes at the storage's path, then judges
 * both what ReadStoredUser returns and what is left on disk. A sealed file is the magic followed
 * by the sealed JSON, and the key store given to the storage decides whether it opens. All
 * storages here share one path, so each write replaces the file before it.
 */
#include "foundation/account/OrvixAccountStorage.h"

#include <gtest/gtest.h>

#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace Orvix::Kit::AccountKit;
using engine::io::File;

class AccountStorageTest : public engine::testing::EngineTest {
protected:
    // Shared by the storages of one test, so a new storage can open what an earlier one wrote.
    platform::os::MemoryKeyStore keys;
    const std::string path = OrvixAccountStorageImpl::FilePath();

    // The file's JSON, opened with the test's key.
    std::string Opened() {
        // Call this after a successful write: the file must exist and hold at least the magic.
        auto bytes = *File::ReadAllBytes(path);
        const std::size_t n = std::string(OrvixAccountStorageImpl::Magic).size();
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + n), OrvixAccountStorageImpl::Magic);
        // The magic stays outside the sealed part, so opening starts at byte n. A failed open
        // turns into a text that equals no expected JSON, and the comparison then reports it.
        return keys.Open(std::span<const std::uint8_t>(bytes.data() + n, bytes.size() - n))
            .value_or("(not opened)");
    }
    // A missing file reads as empty text, so a search for secrets in it finds nothing.
    std::string FileText() {
        auto bytes = File::ReadAllBytes(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
};

Token SomeToken() {
    return Token{"refresh-secret", "access-secret", 1700000000};
}

TEST_F(AccountStorageTest, EachKindIsSealedWithItsMembersInOrderAndReadBack) {
    AnonymousUser anonymous;
    anonymous.UserInstanceId = "u1";
    anonymous.token = SomeToken();
    anonymous.anonymousUsername = "anon-1";
    anonymous.anonymousPassword = "pw-secret";
    EmailUser email;
    email.UserInstanceId = "u2";
    email.token = SomeToken();
    email.email = "a@b.c";
    ProviderUser provider;
    provider.UserInstanceId = "u3";
    provider.token = SomeToken();
    provider.Provider = ProviderEnum::Facebook;
    const std::string token = R"("Token":{"RefreshToken":"refresh-secret","AccessToken":"access-secret",)"
                              R"("UnixAccessTokenExpirationTime":1700000000})";
    struct Case {
        // A reference to the base lets one table hold the three derived kinds without slicing
        // them; the users above outlive the table.
        const OrvixUser& user;
        std::string json;
    };
    // The texts are compared whole, so member order counts. Members that a kind lacks are written
    // as null rather than left out, and AuthType is 2 for anonymous, 1 for email and 0 for
    // provider.
    const Case cases[] = {
        {anonymous,
         R"({"orvixUserRaw":{)" + token +
             R"(,"UserInstanceId":"u1","Email":null,"AnonymousUsername":"anon-1","AnonymousPassword":"pw-secret","AuthType":2,"Provider":null}})"},
        {email,
         R"({"orvixUserRaw":{)" + token +
             R"(,"UserInstanceId":"u2","Email":"a@b.c","AnonymousUsername":null,"AnonymousPassword":null,"AuthType":1,"Provider":null}})"},
        {provider,
         R"({"orvixUserRaw":{)" + token +
             R"(,"UserInstanceId":"u3","Email":null,"AnonymousUsername":null,"AnonymousPassword":null,"AuthType":0,"Provider":1}})"},
    };
    for (const auto& c : cases) {
        // Writing and reading use separate storage objects, so the user read back is not one
        // remembered by the writer.
        ASSERT_TRUE(OrvixAccountStorageImpl(&keys).WriteUser(c.user));
        EXPECT_EQ(Opened(), c.json);
        // One list serves the three kinds; a secret that the current kind does not hold passes
        // trivially.
        for (const char* secret : {"refresh-secret", "access-secret", "pw-secret", "a@b.c"})
            EXPECT_EQ(FileText().find(secret), std::string::npos) << secret << " in clear";
        auto read = OrvixAccountStorageImpl(&keys).ReadStoredUser();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->authType(), c.user.authType());
        EXPECT_EQ(read->UserInstanceId, c.user.UserInstanceId);
        EXPECT_EQ(read->token, c.user.token);
    }
    // The last case wrote the provider user and reading leaves a good file in place, so it can be
    // read again for the member that only this kind has. A wrong kind makes the cast throw and
    // fails the test.
    auto read = OrvixAccountStorageImpl(&keys).ReadStoredUser();
    EXPECT_EQ(dynamic_cast<ProviderUser&>(*read).Provider, ProviderEnum::Facebook);
}

TEST_F(AccountStorageTest, APlainFileOfAnEarlierVersionIsReadAndWrittenBackSealed) {
    // The text starts with blanks, carries an unknown "Extra" member and lacks the anonymous and
    // provider members; reading must accept all of this.
    File::WriteAtomic(path,
                      std::string_view(R"(  {"orvixUserRaw":{"Token":{"RefreshToken":"r","AccessToken":"a",)"
                                       R"("UnixAccessTokenExpirationTime":5},"UserInstanceId":"u9",)"
                                       R"("Email":"old@x.y","AuthType":1,"Extra":true}})"));
    OrvixAccountStorageImpl storage(&keys);
    auto user = storage.ReadStoredUser();
    ASSERT_TRUE(user);
    ASSERT_EQ(user->authType(), AuthType::Email);
    EXPECT_EQ(dynamic_cast<EmailUser&>(*user).email, "old@x.y");
    EXPECT_EQ(FileText().front(), ' ') << "left as it is until the next write";

    // Only the access token and its expiry change, and the refresh token "r" stays. The expected
    // text also shows the rewrite dropping "Extra" and adding the absent members as null.
    user->token.RefreshAccessToken({"a2", 6});
    ASSERT_TRUE(storage.WriteUser(*user));
    EXPECT_EQ(Opened(),
              R"({"orvixUserRaw":{"Token":{"RefreshToken":"r","AccessToken":"a2",)"
              R"("UnixAccessTokenExpirationTime":6},"UserInstanceId":"u9","Email":"old@x.y",)"
              R"("AnonymousUsername":null,"AnonymousPassword":null,"AuthType":1,"Provider":null}})");
}

TEST_F(AccountStorageTest, BadFilesAreSetAsideAndReadAsNoUser) {
    EmailUser user;
    user.UserInstanceId = "u1";
    user.token = SomeToken();
    user.email = "a@b.c";
    OrvixAccountStorageImpl(&keys).WriteUser(user);
    // Copied before the next write replaces the file; the tampered and truncated cases are made
    // from these bytes.
    const auto good = *File::ReadAllBytes(path);
    platform::os::MemoryKeyStore otherKeys;
    auto foreign = good;
    {
        // The same user sealed under another key store: well formed, yet the fixture's keys must
        // not open it.
        OrvixAccountStorageImpl(&otherKeys).WriteUser(user);
        foreign = *File::ReadAllBytes(path);
    }
    auto tampered = good;
    // Flips a single bit near the end, inside the sealed part, so the magic still matches and only
    // the opening can notice the change.
    tampered[tampered.size() - 5] ^= 0x40;
    auto truncated = good;
    truncated.resize(truncated.size() / 2);
    auto text = [](std::string_view t) { return engine::io::Bytes(t.begin(), t.end()); };
    struct Case {
        const char* name;
        engine::io::Bytes bytes;
    };
    // The cases fall into sealed files that do not open, contents that are neither format, and
    // plain JSON that is cut short, has an unknown AuthType of 7 or has members of the wrong type.
    const Case cases[] = {
        {"foreign key", foreign},
        {"tampered", tampered},
        {"truncated", truncated},
        {"magic only", text(OrvixAccountStorageImpl::Magic)},
        {"garbage", text("\x01\x02garbage")},
        {"empty", {}},
        {"plain, broken", text(R"({"orvixUserRaw":{"Token":)")},
        {"plain, unknown kind",
         text(
             R"({"orvixUserRaw":{"Token":{"RefreshToken":"r","AccessToken":"a","UnixAccessTokenExpirationTime":1},)"
             R"("UserInstanceId":"u","AuthType":7}})")},
        {"plain, wrong types", text(R"({"orvixUserRaw":{"Token":"x","AuthType":"1"}})")},
    };
    bool decryptionNamed = false;
    for (const auto& c : cases) {
        File::WriteAtomic(path, c.bytes);
        // Emptied for each case, so the count of exactly one error below belongs to this file
        // alone.
        log.Clear();
        OrvixAccountStorageImpl storage(&keys);
        EXPECT_FALSE(storage.ReadStoredUser()) << c.name;
        EXPECT_FALSE(File::Exists(path)) << c.name << ": set aside";
        EXPECT_EQ(log.Errors().size(), 1u) << c.name;
        for (const auto& line : log.Errors()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        // Gathered over the whole table, since only some of the cases get as far as decryption;
        // one such message is enough.
        decryptionNamed |= log.Contains("cannot be decrypted");
        EXPECT_TRUE(storage.WriteUser(user)) << c.name << ": a new account can be stored";
    }
    EXPECT_TRUE(decryptionNamed);
    // Checked once after the loop, so it proves that a set-aside copy exists, not which case left
    // it.
    EXPECT_TRUE(File::Exists(path + ".damaged"));
}

}  // namespace
