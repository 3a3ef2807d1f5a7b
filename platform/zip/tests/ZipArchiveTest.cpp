/*
 * Runs ListEntries, Extract and RemoveLeftovers against real archives in a temporary folder. Tests
 * build an archive with MakeZip, unpack it over a destination that already holds old.opus, and
 * compare the whole folder tree afterwards. A successful unpack must replace the destination,
 * while a refused, broken or interrupted one must leave old.opus in place. Extract is called both
 * with a path and with bytes in memory, since both forms must keep these rules.
 */
#include "platform/zip/ZipArchive.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "engine/io/File.h"
#include "engine/testing/TestFolders.h"
#include "platform/zip/tests/ZipFixture.h"

namespace platform::zip {
namespace {

namespace fs = std::filesystem;
using testing::EntrySpec;
using testing::MakeZip;

std::string ReadText(const fs::path& p) {
    // The fallback text turns a missing file into a failed comparison with a readable message, so
    // callers need no check of their own.
    return engine::io::File::ReadAllText(p.string()).value_or("<unreadable>");
}

std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
    return engine::io::File::ReadAllBytes(p.string()).value_or(engine::io::Bytes{});
}

// Gives paths relative to the root with forward slashes, folders included. They are sorted because
// directory iteration has no fixed order, so the result can be compared with a literal list.
std::vector<std::string> Tree(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root))
        names.push_back(fs::relative(e.path(), root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, and each path below is built from
    // the one before, so this order must stay.
    engine::testing::TestFolders folders;
    fs::path work = folders.root() / "work";
    fs::path archive = work / "pack.zip";
    fs::path dest = work / "out" / "Samples";

    void SetUp() override {
        // Also creates work and out on the way, so MakeZip can write pack.zip straight afterwards.
        fs::create_directories(dest);
        std::ofstream(dest / "old.opus") << "previous";
    }
    // The destination holds only what it held before, and nothing else appeared around it.
    void ExpectUntouched() {
        // The tree starts at work, two levels above the destination, so a staging folder left in
        // out or a file that escaped upwards also breaks the match. pack.zip is in the list, so a
        // test must have written the archive, and removed other files from work, before calling
        // this.
        EXPECT_EQ(Tree(work),
                  (std::vector<std::string>{"out", "out/Samples", "out/Samples/old.opus", "pack.zip"}));
        EXPECT_EQ(ReadText(dest / "old.opus"), "previous");
    }
};

TEST_F(ZipArchiveTest, ExtractsFoldersAndFilesAndReplacesTheDestination) {
    MakeZip(archive, {{"kick.opus", "KICK", EntrySpec::Kind::File},
                      {"deck_b", "", EntrySpec::Kind::Directory},
                      {"deck_b/bass.opus", "BASS-BASS", EntrySpec::Kind::File},
                      {"./nested/deep/lead.opus", "", EntrySpec::Kind::File}});

    std::vector<ZipEntry> entries = ListEntries(archive);
    ASSERT_EQ(entries.size(), 4u);
    // The entry was added as "deck_b"; libzip appends the slash that marks a folder.
    EXPECT_EQ(entries[1].name, "deck_b/");
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_EQ(entries[2].size, 9u);
    EXPECT_FALSE(entries[2].isSymlink);

    // Four entries give three names: folders are not reported, "./" is dropped, and the order is
    // the archive's.
    EXPECT_EQ(Extract(archive, dest),
              (std::vector<std::string>{"kick.opus", "deck_b/bass.opus", "nested/deep/lead.opus"}));
    // old.opus is absent here: the destination is replaced by the archive's contents, not merged
    // with them.
    EXPECT_EQ(Tree(work), (std::vector<std::string>{"out", "out/Samples", "out/Samples/deck_b",
                                                    "out/Samples/deck_b/bass.opus", "out/Samples/kick.opus",
                                                    "out/Samples/nested", "out/Samples/nested/deep",
                                                    "out/Samples/nested/deep/lead.opus", "pack.zip"}));
    EXPECT_EQ(ReadText(dest / "deck_b" / "bass.opus"), "BASS-BASS");
    EXPECT_EQ(ReadText(dest / "nested/deep/lead.opus"), "");

    // From memory, into a folder that does not exist yet.
    std::vector<std::uint8_t> bytes = ReadBytes(archive);
    fs::path fresh = work / "a" / "b" / "fresh";
    EXPECT_EQ(Extract(bytes, fresh).size(), 3u);
    EXPECT_EQ(ReadText(fresh / "kick.opus"), "KICK");
    EXPECT_EQ(ListEntries(bytes).size(), 4u);
}

TEST_F(ZipArchiveTest, RefusedEntriesFailTheWholeArchive) {
    struct Case {
        EntrySpec bad;
        const char* message;
    };
    // Backslashes count as separators and a drive letter counts as absolute, even on a system
    // where both are legal in file names. The message ties each case to its own reason, so an
    // archive refused for something else still fails the test.
    const std::vector<Case> cases = {
        {{"../evil.opus", "x"}, "leaves its folder"},
        {{"deck/../../evil.opus", "x"}, "leaves its folder"},
        {{"..\\evil.opus", "x"}, "leaves its folder"},
        {{"/abs.opus", "x"}, "absolute path"},
        {{"\\abs.opus", "x"}, "absolute path"},
        {{"C:/abs.opus", "x"}, "absolute path"},
        {{"link.opus", "/etc/passwd", EntrySpec::Kind::Symlink}, "symbolic link"},
        {{".", "x", EntrySpec::Kind::File}, "names no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad.name);
        // The refused entry comes last, after good ones that would otherwise have been written.
        MakeZip(archive, {{"kick.opus", "KICK"}, {"deck/snare.opus", "SNARE"}, c.bad});
        try {
            Extract(archive, dest);
            ADD_FAILURE() << "extracted";
        } catch (const ZipError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // The same archive goes through the overload that takes bytes, which must refuse it as
        // well.
        EXPECT_THROW(Extract(ReadBytes(archive), dest), ZipError);
        ExpectUntouched();
        // Seen from out/Samples, "../evil.opus" would land in out, and so would
        // "deck/../../evil.opus", since its first ".." only cancels deck.
        EXPECT_FALSE(fs::exists(work / "out" / "evil.opus"));
        EXPECT_FALSE(fs::exists(work / "evil.opus"));
    }
}

TEST_F(ZipArchiveTest, BrokenArchivesFailAndLeaveNothingBehind) {
    const std::string payload = "UNIQUE-PAYLOAD-BYTES-0123456789";
    MakeZip(archive, {{"first.opus", "FIRST"}, {"second.opus", payload}});
    const std::vector<std::uint8_t> good = ReadBytes(archive);
    // The entries are stored uncompressed, so the payload appears byte for byte in the archive and
    // its position can be found.
    auto at = std::search(good.begin(), good.end(), payload.begin(), payload.end());
    ASSERT_NE(at, good.end());

    std::vector<std::uint8_t> badCrc = good;
    // Flips one bit in the fourth payload byte, turning 'Q' (0x51) into 'q' (0x71). The length and
    // structure stay valid, so the checksum is what gives the damage away.
    badCrc[static_cast<std::size_t>(at - good.begin()) + 3] ^= 0x20;
    // A zip's central directory sits at its end, so the first half has lost it.
    std::vector<std::uint8_t> truncated(good.begin(),
                                        good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    std::vector<std::uint8_t> garbage(200, 0x41);

    MakeZip(work / "dup.zip", {{"a.opus", "1"}, {"./a.opus", "2"}});
    // "a" is unpacked as a file first, and "a/b.opus" then needs a folder of the same name.
    MakeZip(work / "clash.zip", {{"a", "file"}, {"a/b.opus", "2"}});
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"bad CRC", badCrc},
        {"truncated", truncated},
        {"not a zip", garbage},
        {"empty", {}},
        {"one path twice", ReadBytes(work / "dup.zip")},
        {"file where a folder goes", ReadBytes(work / "clash.zip")},
    };
    // The bytes are already in memory; the files must go because ExpectUntouched accepts no
    // archive in work but pack.zip.
    fs::remove(work / "dup.zip");
    fs::remove(work / "clash.zip");
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Extract(bytes, dest), ZipError);
        ExpectUntouched();
    }
    EXPECT_THROW(Extract(work / "missing.zip", dest), ZipError);
    EXPECT_THROW(ListEntries(garbage), ZipError);
    ExpectUntouched();
}

TEST_F(ZipArchiveTest, LimitsAndDestinationChecks) {
    MakeZip(archive, {{"a.opus", std::string(1000, 'a')}, {"b.opus", std::string(1000, 'b')}});
    // Two entries of 1000 bytes make 2000, above 1500 although each one alone would fit. The next
    // call allows the bytes but just one entry.
    EXPECT_THROW(Extract(archive, dest, ExtractLimits{100, 1500}), ZipError);
    EXPECT_THROW(Extract(archive, dest, ExtractLimits{1, 1u << 20}), ZipError);
    ExpectUntouched();
    // Exactly two entries and 2000 bytes pass, so the limits are inclusive. This call replaces the
    // destination, so ExpectUntouched can't be used after it.
    EXPECT_EQ(Extract(archive, dest, ExtractLimits{2, 2000}).size(), 2u);
    ExtractLimits perEntry;
    // One byte less than each entry's 1000, with the other limits at their defaults.
    perEntry.maxEntryBytes = 999;
    EXPECT_THROW(Extract(archive, dest, perEntry), ZipError);

    std::ofstream(work / "plain") << "x";
    // A destination that is a regular file is refused, and its content must survive.
    EXPECT_THROW(Extract(archive, work / "plain"), ZipError);
    EXPECT_EQ(ReadText(work / "plain"), "x");
}

TEST_F(ZipArchiveTest, ZipBombsAreRefusedByTheDefaultLimits) {
    const std::string zeros(8u << 20, '\0');
    MakeZip(archive, {{"bomb.opus", zeros, EntrySpec::Kind::File, true}});
    // Guards the test itself: below 1 MiB for 8 MiB of zeros, the archive expands more than
    // eightfold.
    ASSERT_LT(fs::file_size(archive), 1u << 20) << "a small archive that inflates to 8 MiB";
    EXPECT_THROW(Extract(archive, dest), ZipError);
    ExpectUntouched();

    // The same bomb cut into entries each below the size where an entry's ratio is checked.
    std::vector<EntrySpec> pieces;
    // 64 pieces of 128 KiB again make 8 MiB, so the archive has to be judged as a whole.
    for (int i = 0; i < 64; ++i)
        pieces.push_back(
            {"s" + std::to_string(i) + ".opus", std::string(128u << 10, '\0'), EntrySpec::Kind::File, true});
    MakeZip(archive, pieces);
    EXPECT_THROW(Extract(archive, dest), ZipError);
    ExpectUntouched();

    // Text compresses well and stays accepted below the size where the ratio is checked.
    MakeZip(archive, {{"layout.json", std::string(512u << 10, ' '), EntrySpec::Kind::File, true}});
    EXPECT_EQ(Extract(archive, dest), (std::vector<std::string>{"layout.json"}));
}

TEST_F(ZipArchiveTest, AnUnpackKilledHalfwayLeavesTheDestinationAndItsLeftoversGoNextTime) {
    std::vector<EntrySpec> entries;
    // 32 MiB in 32 files keeps the child busy long enough for the parent to catch it halfway.
    for (int i = 0; i < 32; ++i)
        entries.push_back(
            {"s" + std::to_string(i) + ".opus", std::string(1u << 20, static_cast<char>('a' + i % 26))});
    MakeZip(archive, entries);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must never return into the test: exceptions are swallowed, and _exit skips
    // destructors, so the child doesn't clean up folders the parent still uses.
    if (child == 0) {
        try {
            Extract(archive, dest);
        } catch (...) {
        }
        ::_exit(0);
    }
    // True once a staging folder next to the destination has something in it, which shows that
    // unpacking has begun but not yet been moved into place.
    auto staging = [&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(work / "out", ec))
            if (e.path().filename().string().starts_with(".Samples.extract-") && !fs::is_empty(e.path(), ec))
                return true;
        return false;
    };
    // Polls about once a millisecond, for 5000 rounds at most, so a child that never starts can't
    // hang the test.
    for (int i = 0; i < 5000 && !staging(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that reached _exit before the kill was not ended by a signal, and the checks below
    // would then prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the unpack ended before it could be interrupted";
    EXPECT_EQ(ReadText(dest / "old.opus"), "previous");

    // Adds a second kind of leftover by hand, with a folder inside to show that it is removed
    // recursively yet counted once. ".kept" also starts with a dot but must stay. The count of 2
    // is this folder and the killed child's staging folder.
    fs::create_directories(work / "out" / ".Samples.old-abcdef" / "x");
    fs::create_directories(work / "out" / ".kept");
    EXPECT_EQ(RemoveLeftovers(work / "out"), 2u);
    EXPECT_EQ(Tree(work), (std::vector<std::string>{"out", "out/.kept", "out/Samples", "out/Samples/old.opus",
                                                    "pack.zip"}));
}

}  // namespace
}  // namespace platform::zip
