#pragma once
// Encoders and writers of the generated files: Ogg Opus, MP3, PNG, zip and plain files.
// Each is deterministic: fixed stream serials, fixed archive times, no wall-clock stamps.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/synth/Synth.h"

namespace tools::synth {

using Bytes = std::vector<std::uint8_t>;

// 48 kHz stereo Ogg Opus. Throws std::runtime_error when the encoder fails.
Bytes EncodeOpus(const Audio& audio, std::uint32_t serial, int bitrate = 96000);
// 48 kHz stereo MP3 (constant bit rate, no tag).
Bytes EncodeMp3(const Audio& audio, int kbps = 128);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3

    Image(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3, 0) {}
};

struct Color {
    double r = 0, g = 0, b = 0;  // 0..1
};

Color Lerp(const Color& a, const Color& b, double k);
Color Hsv(double hue, double sat, double val);

// Simple generated art: a diagonal gradient, soft circles and stripes.
void FillGradient(Image& img, const Color& from, const Color& to, double angle);
void BlendCircle(Image& img, double cx, double cy, double radius, const Color& c, double alpha);
void BlendStripes(Image& img, double angle, double period, double duty, const Color& c, double alpha);
void BlendRect(Image& img, double x0, double y0, double x1, double y1, const Color& c, double alpha);
Bytes EncodePng(const Image& img);

struct ZipEntry {
    std::string name;
    Bytes data;
    bool directory = false;  // a folder entry ("name/"), data unused
    bool symlink = false;    // stored with the Unix link mode; data is the link target
};

// Writes a stored (uncompressed: Opus is compressed already) zip with fixed entry times.
// Entry names are written as given, hostile ones included: the fixture generator needs them.
void WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

void WriteBytes(const std::filesystem::path& path, const Bytes& data);
void WriteText(const std::filesystem::path& path, const std::string& text);
Bytes ReadBytes(const std::filesystem::path& path);

}  // namespace tools::synth
