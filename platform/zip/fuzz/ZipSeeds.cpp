// Writes seed archives for fuzz_zip into the folder given as the only argument.
#include <cstdio>
#include <filesystem>

#include "platform/zip/tests/ZipFixture.h"

int main(int argc, char** argv) {
    using platform::zip::testing::EntrySpec;
    using platform::zip::testing::MakeZip;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    MakeZip(dir / "plain.zip", {{"kick.opus", "KICK"}, {"deck", "", EntrySpec::Kind::Directory}, {"deck/bass.opus", "BASS"}});
    MakeZip(dir / "dotdot.zip", {{"a.opus", "A"}, {"../evil.opus", "E"}});
    MakeZip(dir / "link.zip", {{"link", "/etc/passwd", EntrySpec::Kind::Symlink}});
    MakeZip(dir / "dup.zip", {{"a", "1"}, {"./a", "2"}});
    return 0;
}
