// Writes seed archives for fuzz_zip into the folder given as the only argument.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/zip/tests/ZipFixture.h"

int main(int argc, char** argv) {
    using platform::zip::testing::EntrySpec;
    using platform::zip::testing::MakeZip;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir = argv[1];
    // Parent folders are created too, and a folder that already exists is no error, so the seeds
    // can be written again over an earlier set.
    std::filesystem::create_directories(dir);
    MakeZip(dir / "plain.zip",
            {{"kick.opus", "KICK"}, {"deck", "", EntrySpec::Kind::Directory}, {"deck/bass.opus", "BASS"}});
    // The good entry comes first, so a reader that writes as it goes has already handled a.opus
    // when it meets the path that climbs out.
    MakeZip(dir / "dotdot.zip", {{"a.opus", "A"}, {"../evil.opus", "E"}});
    MakeZip(dir / "link.zip", {{"link", "/etc/passwd", EntrySpec::Kind::Symlink}});
    // Both names come to the path "a" once the "./" is dropped.
    MakeZip(dir / "dup.zip", {{"a", "1"}, {"./a", "2"}});
    // Described archives (see FuzzZip.cpp).
    std::ofstream(dir / "described-plain") << "#fkick.opus\tKICK\ndnested/\nfnested/a.opus\tA\n";
    std::ofstream(dir / "described-hostile") << "#f../x\tX\nf/abs\tY\nlln\t/etc\nf..\\y\tZ\n";
    return 0;
}
