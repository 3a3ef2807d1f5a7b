/*
 * Checks that an installation keeps one id, stored in a file, from one provider to the next. The
 * constructor does the work: it reads an existing file, or makes a new id and writes it when there
 * is none. A damaged file is set aside under a second name and replaced, while a file that cannot
 * be read stays where it is. IdFile builds the exact bytes to expect or to store, and the fixture
 * supplies a test data folder and a log capture.
 */
#include "foundation/base/InstallationIdProvider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/testing/TestFolders.h"

using Orvix::Kit::BaseKit::InstallationIdProvider;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The 4 that opens the third group and the 8, 9, a or b that opens the fourth mark a random
// (version 4) UUID. Upper-case digits do not match.
const std::regex kGuidV4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

// Header (root 1, header id -1, version 1.0), BinaryObjectString 1 of 36 bytes, MessageEnd.
Bytes IdFile(const std::string& id) {
    // The last byte listed is the text length, 36 for an id and 5 for "hello". One byte is enough
    // only below 128, because the format stores lengths in groups of seven bits.
    Bytes b = {0x00,
               0x01,
               0x00,
               0x00,
               0x00,
               0xFF,
               0xFF,
               0xFF,
               0xFF,
               0x01,
               0x00,
               0x00,
               0x00,
               0x00,
               0x00,
               0x00,
               0x00,
               0x06,
               0x01,
               0x00,
               0x00,
               0x00,
               static_cast<std::uint8_t>(id.size())};
    b.insert(b.end(), id.begin(), id.end());
    b.push_back(0x0B);
    return b;
}

// A missing or unreadable file gives empty bytes, so a comparison with an expected id file fails
// with a message instead of an exception.
Bytes ReadFile(const std::string& path) {
    return engine::io::File::ReadAllBytes(path).value_or(Bytes{});
}

class InstallationIdProviderTest : public ::testing::Test {
protected:
    // Declared before `path`, which is worked out from the data folder set up here; members are
    // initialized in this order.
    engine::testing::TestFolders folders;
    engine::LogCapture log;
    std::string path = InstallationIdProvider::InstallationIdFilePath();

    // A failed assertion returns only from this helper: it marks the test as failed, but the
    // caller goes on.
    void Store(const Bytes& bytes) { ASSERT_TRUE(engine::io::File::WriteAtomic(path, bytes)); }
};

TEST_F(InstallationIdProviderTest, FreshFolderGivesOneStableIdStoredByteExact) {
    EXPECT_EQ(path, folders.data() + "/game_event_iid.dat");
    // The first provider finds no file, makes the id and writes it; the second must read that one
    // back.
    InstallationIdProvider first;
    InstallationIdProvider second;
    const std::string& id = first.GetInstallationId();
    EXPECT_TRUE(std::regex_match(id, kGuidV4)) << id;
    EXPECT_EQ(second.GetInstallationId(), id);
    EXPECT_EQ(ReadFile(path), IdFile(id));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(InstallationIdProviderTest, StoredIdIsReadAndTheFileLeftAlone) {
    const std::string stored = "0f8fad5b-d9cb-469f-a165-70867728950e";
    Store(IdFile(stored));
    auto before = std::filesystem::last_write_time(path);
    EXPECT_EQ(InstallationIdProvider().GetInstallationId(), stored);
    EXPECT_EQ(ReadFile(path), IdFile(stored));
    // An unchanged time shows that the file was not written again, not even with the same bytes.
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(InstallationIdProviderTest, DamagedFilesAreLoggedAndReplacedByANewId) {
    const std::string stored = "0f8fad5b-d9cb-469f-a165-70867728950e";
    Bytes truncated = IdFile(stored);
    // Drops the end byte and the last four characters of the id, while the length byte still
    // announces 36.
    truncated.resize(truncated.size() - 5);
    // Well formed as a stream, so it can be refused only because its text is no id.
    Bytes notAnId = IdFile("hello");
    Bytes trailing = IdFile(stored);
    // One byte after a complete stream is enough to refuse the file, although the id before it is
    // whole.
    trailing.push_back(0x00);
    const std::string json = R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})";
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"truncated", truncated},
        {"foreign text", Bytes(json.begin(), json.end())},
        {"a string that is no id", notAnId},
        {"bytes after the stream", trailing},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        log.Clear();
        // Removes the copy left by the previous case, so that it cannot stand in for the one this
        // case should make.
        std::filesystem::remove(path + ".damaged");
        Store(bytes);
        std::string id = InstallationIdProvider().GetInstallationId();
        EXPECT_TRUE(std::regex_match(id, kGuidV4)) << id;
        EXPECT_NE(id, stored);
        // With exactly one entry in the log, both texts checked below must come from the same
        // message.
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(log.ContainsError("[InstallationIdProvider] Damaged installation id file " + path));
        EXPECT_TRUE(log.ContainsError("kept as " + path + ".damaged"));
        EXPECT_EQ(ReadFile(path + ".damaged"), bytes) << "kept for inspection";
        EXPECT_EQ(ReadFile(path), IdFile(id));
        // The replacement is itself a valid file: a further provider reads the same id and adds no
        // error.
        EXPECT_EQ(InstallationIdProvider().GetInstallationId(), id);
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

// A read that fails says nothing of the stored id: it is neither replaced nor set aside.
TEST_F(InstallationIdProviderTest, AFileThatCannotBeReadIsKept) {
    // Reading /proc/self/mem from its start fails with an I/O error, even for root.
    std::filesystem::create_directories(folders.data());
    std::filesystem::create_symlink("/proc/self/mem", path);
    // Makes sure the link counts as an existing file; otherwise the provider would take the path
    // of a fresh folder.
    ASSERT_TRUE(engine::io::File::Exists(path));
    const std::string id = InstallationIdProvider().GetInstallationId();
    EXPECT_TRUE(std::regex_match(id, kGuidV4)) << id;
    EXPECT_TRUE(log.ContainsError("[InstallationIdProvider] Cannot read the installation id file " + path));
    EXPECT_TRUE(std::filesystem::is_symlink(path)) << "the file is left as it is";
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));

    const std::string stored = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // Removes only the link, not what it points to.
    std::filesystem::remove(path);
    Store(IdFile(stored));
    EXPECT_EQ(InstallationIdProvider().GetInstallationId(), stored)
        << "readable again, the stored id is back";
}

TEST_F(InstallationIdProviderTest, UnwritableFolderIsPassedToTheCaller) {
    std::filesystem::remove_all(folders.data());
    // A plain file in place of the folder blocks the write even for root, which permission bits
    // would not.
    std::ofstream(folders.data()) << "a file where the data folder should be";
    ASSERT_TRUE(std::filesystem::is_regular_file(folders.data()));
    EXPECT_THROW(InstallationIdProvider(), engine::Exception);
}

}  // namespace
