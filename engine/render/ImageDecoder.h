#pragma once
// PNG and JPEG pictures decoded with SDL2_image into RGBA pixels. The header is read first, so
// a picture too large for the limits is refused before any pixel memory is taken; bytes that
// are not a PNG or a JPEG are an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderTypes.h"

namespace engine::render {

struct DecodeLimits {
    std::size_t maxBytes = 32u * 1024u * 1024u;
    int maxWidth = 4096;
    int maxHeight = 4096;
};

enum class ImageFormat : std::uint8_t { Unknown, Png, Jpeg };

struct ImageHeader {
    ImageFormat format = ImageFormat::Unknown;
    int width = 0;
    int height = 0;
};

struct DecodeResult {
    std::shared_ptr<Bitmap> bitmap;
    std::string error;  // empty on success
    bool ok() const { return bitmap != nullptr; }
};

// The format and size a PNG or JPEG header announces; Unknown for anything else.
ImageHeader ReadImageHeader(const std::uint8_t* data, std::size_t size);
DecodeResult DecodeImage(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits = {});
inline DecodeResult DecodeImage(const std::vector<std::uint8_t>& bytes, const DecodeLimits& limits = {}) {
    return DecodeImage(bytes.data(), bytes.size(), limits);
}
DecodeResult LoadImageFile(const std::string& path, const DecodeLimits& limits = {});

}  // namespace engine::render
