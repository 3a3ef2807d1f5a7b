// orvix-videogen OUT_DIR: the lesson list's header clips, made from code: OUT_DIR/LessonHeaders/
// Devevuz.mp4, ten seconds of a moving pattern.
#include <cstdio>
#include <filesystem>

#include "platform/video/VideoClip.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvix-videogen OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "LessonHeaders";
    std::filesystem::create_directories(dir);
    std::string error;
    if (!platform::video::WriteTestPatternClip((dir / "Devevuz.mp4").string(), 640, 360, 30, 10.0, &error)) {
        std::fprintf(stderr, "orvix-videogen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
