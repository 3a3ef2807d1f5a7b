#pragma once
// Owning handles for the libav objects this module uses, and error texts.
#include <memory>
#include <string>

#include "platform/libav/Libav.h"

namespace platform::audio::libav {

struct InputCloser {
    void operator()(AVFormatContext* c) const { LIBAV(avformat_close_input)(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { LIBAV(avcodec_free_context)(&c); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { LIBAV(av_packet_free)(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { LIBAV(av_frame_free)(&f); }
};
struct SwrFreer {
    void operator()(SwrContext* s) const { LIBAV(swr_free)(&s); }
};

using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Resampler = std::unique_ptr<SwrContext, SwrFreer>;

inline std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    LIBAV(av_strerror)(code, text, sizeof text);
    return text;
}

// libav prints its own complaints about bad input to stderr; this module reports errors itself.
void QuietLogs();

}  // namespace platform::audio::libav
