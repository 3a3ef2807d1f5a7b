/*
 * Checks sealing and opening with a key kept in a file: Seal makes the key when there is none,
 * Open works only with the key that sealed. The tests look at the file itself as well, for its
 * permissions, its bytes and its ".damaged" copy, since the key has to outlast the object using
 * it.
 */
#include "platform/os/KeyStore.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::io::File;
using platform::os::FileKeyStore;
using platform::os::MemoryKeyStore;

class KeyStoreTest : public engine::testing::EngineTest {
protected:
    std::string keyPath = FileKeyStore::DefaultKeyPath("account");
};

TEST_F(KeyStoreTest, TheKeyIsMadeOnceOwnerOnlyAndOpensWhatItSealedAcrossInstances) {
    // The store is a temporary, gone after this line, so opening later depends on the key file
    // alone.
    auto sealed = FileKeyStore(keyPath).Seal("secret text");
    ASSERT_TRUE(sealed);
    std::string bytes(sealed->begin(), sealed->end());
    EXPECT_EQ(bytes.find("secret"), std::string::npos);

    struct stat info {};
    ASSERT_EQ(::stat(keyPath.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(std::filesystem::path(keyPath).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const auto key = File::ReadAllBytes(keyPath);

    FileKeyStore again(keyPath);
    EXPECT_EQ(again.Open(*sealed), "secret text");
    EXPECT_EQ(File::ReadAllBytes(keyPath), key) << "the key is not replaced";
    EXPECT_NE(again.Seal("secret text"), sealed) << "a fresh nonce per seal";
}

TEST_F(KeyStoreTest, AlteredShortForeignOrKeylessBytesDoNotOpen) {
    FileKeyStore store(keyPath);
    auto sealed = *store.Seal("payload");
    auto flipped = sealed;
    // One changed bit in the middle must be enough to fail.
    flipped[flipped.size() / 2] ^= 1;
    auto cut = sealed;
    cut.resize(cut.size() - 1);
    MemoryKeyStore other;
    EXPECT_FALSE(store.Open(flipped));
    EXPECT_FALSE(store.Open(cut));
    EXPECT_FALSE(store.Open(std::vector<std::uint8_t>(10, 0)));
    EXPECT_FALSE(other.Open(sealed)) << "another key";
    EXPECT_FALSE(FileKeyStore(keyPath + ".none").Open(sealed))
        << "no key file: nothing opens and none is made";
    EXPECT_FALSE(File::Exists(keyPath + ".none"));
}

TEST_F(KeyStoreTest, ADamagedKeyIsSetAsideAndReplaced) {
    FileKeyStore store(keyPath);
    auto sealed = *store.Seal("payload");
    // Five bytes stand in for the key. The next Open finds the damage and sets the file aside, and
    // the Seal after it makes a new key.
    File::WriteAtomic(keyPath, std::string_view("short"));
    EXPECT_FALSE(store.Open(sealed));
    EXPECT_TRUE(File::Exists(keyPath + ".damaged"));
    auto resealed = store.Seal("payload");
    ASSERT_TRUE(resealed);
    EXPECT_EQ(store.Open(*resealed), "payload");
    EXPECT_TRUE(log.ContainsError("is damaged"));
}

}  // namespace
