/*
 * Turns PNG or JPEG bytes into an RGBA bitmap, refusing oversized input before any pixels are
 * decoded. LoadImageFile reads a file and passes its bytes to DecodeImage, which takes format and
 * dimensions from ReadImageHeader, checks them against the limits, and only then lets SDL_image
 * decode. Failures come back as an error text in the result, not as exceptions of their own.
 */
#include "engine/render/ImageDecoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <fstream>
#include <iterator>

namespace engine::render {

namespace {

int Be16(const std::uint8_t* p) {
    return (p[0] << 8) | p[1];
}
std::uint32_t Be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

bool StartImage() {
    static const bool started = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & (IMG_INIT_PNG | IMG_INIT_JPG)) != 0;
    return started;
}

}  // namespace

// Reads only the header, without decoding. Callers must test format first: it stays Unknown for
// anything unrecognised, truncated or with a zero dimension, even when a JPEG frame has already
// filled in one of the sizes.
ImageHeader ReadImageHeader(const std::uint8_t* data, std::size_t size) {
    ImageHeader h;
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The 24 bytes cover the signature (0-7), chunk length (8-11), the IHDR name (12-15), width
    // (16-19) and height (20-23).
    if (size >= 24 && std::equal(kPng, kPng + 8, data) && std::equal(data + 12, data + 16, "IHDR")) {
        const std::uint32_t w = Be32(data + 16), ht = Be32(data + 20);
        // Sizes from 2^31 up would not fit the int fields.
        if (w > 0 && ht > 0 && w < (1u << 31) && ht < (1u << 31)) {
            h.format = ImageFormat::Png;
            h.width = static_cast<int>(w);
            h.height = static_cast<int>(ht);
        }
        return h;
    }
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
        std::size_t i = 2;
        while (i + 4 <= size) {
            if (data[i] != 0xFF) return h;
            const std::uint8_t marker = data[i + 1];
            if (marker == 0xFF) {  // fill byte
                ++i;
                continue;
            }
            // These markers stand alone with no length field, so only their two bytes are skipped.
            if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                i += 2;
                continue;
            }
            // The length counts its own two bytes but not the marker. A segment at 2 with length
            // 16 puts the next marker at 2 + 2 + 16 = 20; a length below 2 is malformed.
            const int length = Be16(data + i + 2);
            if (length < 2) return h;
            // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC
            // (arithmetic coding conditions), whose bytes must not be read as dimensions.
            const bool frame =
                marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                // After marker, length and one precision byte come height at i+5 and width at i+7,
                // so the frame must reach i+9.
                if (i + 9 > size) return h;
                h.height = Be16(data + i + 5);
                h.width = Be16(data + i + 7);
                if (h.width > 0 && h.height > 0) h.format = ImageFormat::Jpeg;
                return h;
            }
            if (marker == 0xD9 || marker == 0xDA) return h;  // no frame header before the data
            i += 2 + static_cast<std::size_t>(length);
        }
    }
    return h;
}

DecodeResult DecodeImage(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits) {
    DecodeResult result;
    if (!data || size == 0) {
        result.error = "no image data";
        return result;
    }
    // The INT32_MAX bound keeps the cast to int for SDL_RWFromConstMem from overflowing, whatever
    // limit the caller sets.
    if (size > limits.maxBytes || size > static_cast<std::size_t>(INT32_MAX)) {
        result.error = "image of " + std::to_string(size) + " bytes is over the limit";
        return result;
    }
    const ImageHeader header = ReadImageHeader(data, size);
    if (header.format == ImageFormat::Unknown) {
        result.error = "not a PNG or JPEG image";
        return result;
    }
    if (header.width > limits.maxWidth || header.height > limits.maxHeight) {
        result.error = "image of " + std::to_string(header.width) + "x" + std::to_string(header.height) +
                       " pixels is over the limit";
        return result;
    }
    StartImage();
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) {
        result.error = SDL_GetError();
        return result;
    }
    // The 1 hands rw over to SDL_image, which closes it on failure too, so it must not be freed
    // here.
    SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 1, header.format == ImageFormat::Png ? "PNG" : "JPG");
    if (!decoded) {
        result.error = std::string("cannot decode image: ") + IMG_GetError();
        return result;
    }
    // The limits were checked against the header's numbers, so a surface of another size is
    // refused.
    if (decoded->w != header.width || decoded->h != header.height) {
        SDL_FreeSurface(decoded);
        result.error = "image size differs from its header";
        return result;
    }
    // RGBA32 means bytes in the order R, G, B, A on either endianness, which the plain copy below
    // relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) {
        result.error = std::string("cannot convert image: ") + SDL_GetError();
        return result;
    }
    auto bitmap = std::make_shared<Bitmap>(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Copied row by row because pitch may include padding: a 3-pixel row copies 12 bytes, however
    // far apart the rows start.
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row =
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        std::copy(row, row + static_cast<std::ptrdiff_t>(rgba->w) * 4, bitmap->At(0, y));
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    result.bitmap = std::move(bitmap);
    return result;
}

DecodeResult LoadImageFile(const std::string& path, const DecodeLimits& limits) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {nullptr, "cannot open " + path};
    // The stream was opened at its end, so tellg gives the file size, and the limit is applied
    // before the buffer is allocated.
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uintmax_t>(size) > limits.maxBytes)
        return {nullptr, path + ": file is over the size limit"};
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read and gets its error from DecodeImage.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        return {nullptr, "cannot read " + path};
    DecodeResult r = DecodeImage(bytes, limits);
    if (!r.ok()) r.error = path + ": " + r.error;
    return r;
}

}  // namespace engine::render
