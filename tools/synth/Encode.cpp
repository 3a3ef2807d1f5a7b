/*
 * Turns float audio into Ogg Opus or MP3 bytes, draws simple RGB art and encodes it as PNG, and
 * writes zip and plain files. Both audio encoders take their samples from Interleave, which clamps
 * and pairs the channels. The drawing functions change an Image in place, the gradient by
 * overwriting and the others through Blend, so the order of calls decides what lies on top.
 * Encoded results stay in memory as byte vectors until WriteBytes or WriteZip puts them on disk.
 */
#include "tools/synth/Encode.h"

#include <lame/lame.h>
#include <opus/opusenc.h>
#include <png.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace tools::synth {

namespace {

// The user pointer is the output vector that EncodeOpus hands over when it creates the encoder; 0
// tells the library that the write succeeded.
int WriteToBytes(void* user, const unsigned char* ptr, opus_int32 len) {
    auto* out = static_cast<Bytes*>(user);
    out->insert(out->end(), ptr, ptr + len);
    return 0;
}

int CloseBytes(void*) {
    return 0;
}

// Frames() counts the left channel, so the right one must be at least as long. Summed voices can
// pass full scale, hence the clamp: 1.3 becomes 1.0.
std::vector<float> Interleave(const Audio& audio) {
    std::vector<float> pcm(audio.Frames() * 2);
    for (std::size_t i = 0; i < audio.Frames(); ++i) {
        pcm[2 * i] = std::clamp(audio.left[i], -1.0f, 1.0f);
        pcm[2 * i + 1] = std::clamp(audio.right[i], -1.0f, 1.0f);
    }
    return pcm;
}

// Clamping comes first so that the cast stays in range; 0.5 gives 127.5, which rounds to 128.
std::uint8_t ToByte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// Pixels outside the image are dropped, so callers need not clip. An old value of 200 under a
// colour component of 0 with alpha 0.25 becomes 150.
void Blend(Image& img, int x, int y, const Color& c, double alpha) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height || alpha <= 0) return;
    std::uint8_t* p = &img.rgb[(static_cast<std::size_t>(y) * img.width + x) * 3];
    const double a = std::min(1.0, alpha);
    p[0] = ToByte(p[0] / 255.0 * (1 - a) + c.r * a);
    p[1] = ToByte(p[1] / 255.0 * (1 - a) + c.g * a);
    p[2] = ToByte(p[2] / 255.0 * (1 - a) + c.b * a);
}

}  // namespace

Bytes EncodeOpus(const Audio& audio, std::uint32_t serial, int bitrate) {
    Bytes out;
    OpusEncCallbacks callbacks{WriteToBytes, CloseBytes};
    // The comments and the output vector are declared before the encoder and so outlive it on
    // every way out, exceptions included.
    std::unique_ptr<OggOpusComments, decltype(&ope_comments_destroy)> comments(ope_comments_create(),
                                                                               ope_comments_destroy);
    if (!comments) throw std::runtime_error("opus: cannot create comments");
    int error = 0;
    std::unique_ptr<OggOpusEnc, decltype(&ope_encoder_destroy)> enc(
        ope_encoder_create_callbacks(&callbacks, &out, comments.get(), kRate, 2, 0, &error),
        ope_encoder_destroy);
    if (!enc || error != OPE_OK)
        throw std::runtime_error("opus: cannot create encoder: " + std::string(ope_strerror(error)));
    // The mask clears the top bit so that the signed argument cannot turn negative.
    ope_encoder_ctl(enc.get(), OPE_SET_SERIALNO(static_cast<opus_int32>(serial & 0x7fffffff)));
    ope_encoder_ctl(enc.get(), OPUS_SET_BITRATE(bitrate));
    ope_encoder_ctl(enc.get(), OPUS_SET_COMPLEXITY(5));
    std::vector<float> pcm = Interleave(audio);
    // Draining pushes out the audio still buffered in the encoder and ends the stream; without it
    // the tail would be missing.
    if (ope_encoder_write_float(enc.get(), pcm.data(), static_cast<int>(audio.Frames())) != OPE_OK ||
        ope_encoder_drain(enc.get()) != OPE_OK) {
        throw std::runtime_error("opus: encoding failed");
    }
    return out;
}

Bytes EncodeMp3(const Audio& audio, int kbps) {
    std::unique_ptr<lame_global_flags, decltype(&lame_close)> lame(lame_init(), lame_close);
    if (!lame) throw std::runtime_error("mp3: cannot create encoder");
    lame_set_in_samplerate(lame.get(), kRate);
    lame_set_out_samplerate(lame.get(), kRate);
    lame_set_num_channels(lame.get(), 2);
    lame_set_brate(lame.get(), kbps);
    lame_set_quality(lame.get(), 7);
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) throw std::runtime_error("mp3: bad parameters");
    std::vector<float> pcm = Interleave(audio);
    const int frames = static_cast<int>(audio.Frames());
    // 1.25 bytes per frame plus 7200 is LAME's worst case for one encode call; the rest leaves
    // room for the flush, which appends after the first n bytes. 48000 frames reserve 83584 bytes.
    Bytes out(static_cast<std::size_t>(1.25 * frames + 7200 + 16384));
    int n = lame_encode_buffer_interleaved_ieee_float(lame.get(), pcm.data(), frames, out.data(),
                                                      static_cast<int>(out.size()));
    if (n < 0) throw std::runtime_error("mp3: encoding failed");
    int m = lame_encode_flush(lame.get(), out.data() + n, static_cast<int>(out.size()) - n);
    if (m < 0) throw std::runtime_error("mp3: flush failed");
    out.resize(static_cast<std::size_t>(n + m));
    return out;
}

Color Lerp(const Color& a, const Color& b, double k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k};
}

Color Hsv(double hue, double sat, double val) {
    // The double fmod wraps negative hues too: -0.25 becomes 0.75, so h is 4.5, the sector is 4
    // and f is 0.5. At full saturation and value that returns {0.5, 0, 1}.
    double h = std::fmod(std::fmod(hue, 1.0) + 1.0, 1.0) * 6.0;
    int i = static_cast<int>(h);
    double f = h - i;
    double p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    switch (i % 6) {
        case 0:
            return {val, t, p};
        case 1:
            return {q, val, p};
        case 2:
            return {p, val, t};
        case 3:
            return {p, q, val};
        case 4:
            return {t, p, val};
        default:
            return {val, p, q};
    }
}

void FillGradient(Image& img, const Color& from, const Color& to, double angle) {
    const double dx = std::cos(angle), dy = std::sin(angle);
    // The span is the image's extent along the gradient direction and the base its lowest
    // projection, which keeps k within 0..1 at any angle. For width 100, angle 0 runs k from 0 to
    // 0.99; angle pi has base -100 and runs from 1 down to 0.01.
    const double span = std::abs(dx) * img.width + std::abs(dy) * img.height;
    const double base = std::min(0.0, dx * img.width) + std::min(0.0, dy * img.height);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            double k = (dx * x + dy * y - base) / std::max(1.0, span);
            Color c = Lerp(from, to, k);
            std::uint8_t* p = &img.rgb[(static_cast<std::size_t>(y) * img.width + x) * 3];
            p[0] = ToByte(c.r);
            p[1] = ToByte(c.g);
            p[2] = ToByte(c.b);
        }
    }
}

void BlendCircle(Image& img, double cx, double cy, double radius, const Color& c, double alpha) {
    // The box reaches a pixel beyond the radius to take in the soft edge.
    int x0 = static_cast<int>(std::floor(cx - radius - 1)), x1 = static_cast<int>(std::ceil(cx + radius + 1));
    int y0 = static_cast<int>(std::floor(cy - radius - 1)), y1 = static_cast<int>(std::ceil(cy + radius + 1));
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // Coverage falls from 1 to 0 over one pixel: a pixel centre exactly on the radius gets
            // 0.5, one half a pixel further in gets 1.
            double cover = std::clamp(radius - d + 0.5, 0.0, 1.0);
            Blend(img, x, y, c, alpha * cover);
        }
    }
}

void BlendStripes(Image& img, double angle, double period, double duty, const Color& c, double alpha) {
    const double dx = std::cos(angle), dy = std::sin(angle);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // u is the position within a period, from 0 up to 1, so the period must not be zero.
            // With period 10 and duty 0.3, distances from 0 to just below 3 are painted.
            double u = std::fmod(std::abs(dx * x + dy * y), period) / period;
            if (u < duty) Blend(img, x, y, c, alpha);
        }
    }
}

void BlendRect(Image& img, double x0, double y0, double x1, double y1, const Color& c, double alpha) {
    // Fractions are cut off and the far edge is exclusive: x0 = 1.9 and x1 = 4.2 paint columns 1
    // to 3.
    for (int y = std::max(0, static_cast<int>(y0)); y < std::min(img.height, static_cast<int>(y1)); ++y) {
        for (int x = std::max(0, static_cast<int>(x0)); x < std::min(img.width, static_cast<int>(x1)); ++x) {
            Blend(img, x, y, c, alpha);
        }
    }
}

Bytes EncodePng(const Image& img) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(img.width);
    image.height = static_cast<png_uint_32>(img.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer this call only works out the size; the second call writes. A row stride
    // of 0 means tightly packed rows, as Image stores them.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, img.rgb.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("png: ") + image.message);
    }
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, img.rgb.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("png: ") + image.message);
    }
    out.resize(size);
    png_image_free(&image);
    return out;
}

void WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) throw std::runtime_error("zip: cannot create " + path.string());
    auto fail = [&](const std::string& what) {
        // The error text belongs to the archive, so it is copied before zip_discard frees it.
        std::string msg = "zip: " + what + ": " + zip_strerror(za);
        zip_discard(za);
        throw std::runtime_error(msg);
    };
    // 2020-01-01 00:00, DOS format.
    const zip_uint16_t dosTime = 0;
    // Years count from 1980: 40 << 9 plus month and day gives 20513.
    const zip_uint16_t dosDate = static_cast<zip_uint16_t>(((2020 - 1980) << 9) | (1 << 5) | 1);
    for (const ZipEntry& e : entries) {
        zip_int64_t idx;
        if (e.directory) {
            idx = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The source points at the entry's bytes without copying them, and libzip reads them
            // only in zip_close, so the entries must stay alive and unchanged until then.
            zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
            if (!src) fail("source for " + e.name);
            // With the overwrite flag, a later file entry of the same name replaces the earlier
            // one.
            idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (idx < 0) {
                // The archive takes over the source only when the add succeeds, so a failed add
                // leaves it to be freed here.
                zip_source_free(src);
                fail("add " + e.name);
            }
            zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
        }
        if (idx < 0) fail("add " + e.name);
        const auto i = static_cast<zip_uint64_t>(idx);
        zip_file_set_dostime(za, i, dosTime, dosDate, 0);
        // The Unix mode sits in the upper 16 bits of the external attributes. The directory flag
        // wins if both flags are set.
        zip_uint32_t mode = e.directory ? (S_IFDIR | 0755) : e.symlink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    // A failed close leaves the archive open, so fail can still read its error and discard it.
    if (zip_close(za) != 0) fail("close " + path.string());
}

void WriteBytes(const std::filesystem::path& path, const Bytes& data) {
    // A bare file name has no parent folder to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    WriteBytes(path, Bytes(text.begin(), text.end()));
}

Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened throws, while an empty one gives an empty vector.
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace tools::synth
