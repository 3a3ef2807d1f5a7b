/*
 * Decodes the video stream of a clip into RGBA frames and encodes painted RGBA frames into an
 * MPEG-4 clip, both through libav. For reading, Open builds the decoder state, Next is called
 * until it returns false, and Rewind makes the same state usable again from the start. For
 * writing, WriteClip opens the encoder and the container, then paints, converts and encodes one
 * frame at a time and flushes at the end. The two colour converters at the top work on planar
 * 4:2:0 frames, which is why Open turns other pixel formats away.
 */
#include "platform/video/VideoClip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/libav/Libav.h"

namespace platform::video {

namespace {
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    LIBAV(av_strerror)(code, text, sizeof text);
    return text;
}

std::uint8_t Clamp8(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// BT.601 limited range, the MPEG-4 encoder's default. Each chroma sample serves two pixels.
void YuvToRgba(const AVFrame& f, std::vector<std::uint8_t>& out) {
    const int w = f.width, h = f.height;
    // Resizing a buffer that already has the right size allocates nothing, so a caller that passes
    // the same frame again reuses its memory.
    out.resize(static_cast<std::size_t>(w) * h * 4);
    // The colour factors are scaled by 256, hence the shift by 8, and the 128 in each chroma term
    // rounds to nearest. With neutral chroma, luma 235 gives (219 * 298 + 128) >> 8 = 255 and luma
    // 16 gives 0. Values outside the limited range can leave 0 to 255, so each channel is clamped.
    auto put = [](std::uint8_t* o, int c, int red, int green, int blue) {
        o[0] = Clamp8((c + red) >> 8);
        o[1] = Clamp8((c + green) >> 8);
        o[2] = Clamp8((c + blue) >> 8);
        o[3] = 255;
    };
    for (int y = 0; y < h; ++y) {
        // Rows are found through linesize, not width, because libav may pad them. Two luma rows
        // share one chroma row, hence y / 2.
        const std::uint8_t* Y = f.data[0] + y * f.linesize[0];
        const std::uint8_t* U = f.data[1] + (y / 2) * f.linesize[1];
        const std::uint8_t* V = f.data[2] + (y / 2) * f.linesize[2];
        std::uint8_t* o = out.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; x += 2) {
            const int d = U[x / 2] - 128, e = V[x / 2] - 128;
            const int red = 409 * e + 128, green = -100 * d - 208 * e + 128, blue = 516 * d + 128;
            put(o, (Y[x] - 16) * 298, red, green, blue);
            // With an odd width the last chroma sample serves a single pixel; writing a second one
            // would run into the next row or past the buffer.
            if (x + 1 < w) put(o + 4, (Y[x + 1] - 16) * 298, red, green, blue);
            o += 8;
        }
    }
}

// The inverse conversion, ignoring alpha. White gives luma ((220 * 255 + 128) >> 8) + 16 = 235 and
// black gives 16, while any grey gives 128 for both chroma values because their factors add up to
// zero.
void RgbaToYuv(const std::vector<std::uint8_t>& in, AVFrame& f) {
    const int w = f.width, h = f.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = in.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            const int r = p[0], g = p[1], b = p[2];
            f.data[0][y * f.linesize[0] + x] = Clamp8(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
            // Chroma is taken from the top-left pixel of each 2x2 block, not averaged, so colour
            // detail in the other three pixels is lost.
            if (y % 2 == 0 && x % 2 == 0) {
                f.data[1][(y / 2) * f.linesize[1] + x / 2] =
                    Clamp8(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
                f.data[2][(y / 2) * f.linesize[2] + x / 2] =
                    Clamp8(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
            }
        }
}
}  // namespace

// Owns the libav objects of one open clip. Open fills it step by step and may stop halfway, so the
// destructor has to cope with pointers that are still null.
struct VideoDecoder::State {
    AVFormatContext* input = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    double timeBase = 0;
    // Set once the null packet has been sent: the file has no more input, though the decoder may
    // still hand out delayed frames.
    bool drained = false;
    ~State() {
        LIBAV(av_frame_free)(&frame);
        LIBAV(av_packet_free)(&packet);
        LIBAV(avcodec_free_context)(&codec);
        if (input) LIBAV(avformat_close_input)(&input);
    }
};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::width() const {
    return _state && _state->codec ? _state->codec->width : 0;
}
int VideoDecoder::height() const {
    return _state && _state->codec ? _state->codec->height : 0;
}

bool VideoDecoder::Open(const std::string& path) {
    // A fresh state drops a clip that was open before. On failure it is reset to null, which makes
    // Next and Rewind return false and the size read as 0.
    _state = std::make_unique<State>();
    _error.clear();
    if (!std::filesystem::is_regular_file(path)) {
        _error = "no clip at " + path;
        _state.reset();
        return false;
    }
    LIBAV(av_log_set_level)(AV_LOG_ERROR);
    State& s = *_state;
    // The message is built before the reset, so it can still use the state. After this call the
    // reference s is dangling, so callers must return at once.
    auto fail = [this](std::string why) {
        _error = std::move(why);
        _state.reset();
        return false;
    };
    if (int r = LIBAV(avformat_open_input)(&s.input, path.c_str(), nullptr, nullptr); r < 0)
        return fail("cannot open " + path + ": " + AvError(r));
    if (int r = LIBAV(avformat_find_stream_info)(s.input, nullptr); r < 0)
        return fail("no stream info: " + AvError(r));
    const AVCodec* decoder = nullptr;
    s.stream = LIBAV(av_find_best_stream)(s.input, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (s.stream < 0 || !decoder) return fail("no video stream in " + path);
    AVStream* stream = s.input->streams[s.stream];
    s.codec = LIBAV(avcodec_alloc_context3)(decoder);
    if (!s.codec || LIBAV(avcodec_parameters_to_context)(s.codec, stream->codecpar) < 0)
        return fail("no decoder context");
    if (int r = LIBAV(avcodec_open2)(s.codec, decoder, nullptr); r < 0)
        return fail("cannot open the decoder: " + AvError(r));
    if (s.codec->pix_fmt != AV_PIX_FMT_YUV420P && s.codec->pix_fmt != AV_PIX_FMT_YUVJ420P)
        return fail("unsupported pixel format in " + path);
    s.packet = LIBAV(av_packet_alloc)();
    s.frame = LIBAV(av_frame_alloc)();
    s.timeBase = av_q2d(stream->time_base);
    // The stream's duration counts in its own time base, the container's in microseconds: 25600
    // units of 1/12800 s and 2000000 both mean 2 seconds. 0 means the length is unknown.
    _duration = stream->duration > 0 ? stream->duration * s.timeBase
                                     : (s.input->duration > 0 ? s.input->duration / double(AV_TIME_BASE) : 0);
    return true;
}

// Asks the decoder for a frame first and reads a packet only when it wants input, since one packet
// may yield no frame or several. At the end of the clip error() stays as it was; a decoding error
// sets it.
bool VideoDecoder::Next(VideoFrame& out) {
    if (!_state) return false;
    State& s = *_state;
    while (true) {
        const int got = LIBAV(avcodec_receive_frame)(s.codec, s.frame);
        if (got == 0) {
            // A frame without a timestamp is given time 0. Otherwise the stamp is scaled to
            // seconds: 5 in a time base of 1/25 gives 0.2.
            const std::int64_t pts =
                s.frame->best_effort_timestamp != AV_NOPTS_VALUE ? s.frame->best_effort_timestamp : 0;
            out.time = pts * s.timeBase;
            out.width = s.frame->width;
            out.height = s.frame->height;
            YuvToRgba(*s.frame, out.rgba);
            return true;
        }
        if (got == AVERROR_EOF) return false;
        if (got != AVERROR(EAGAIN)) {
            _error = "decoding failed: " + AvError(got);
            return false;
        }
        if (s.drained) return false;
        const int read = LIBAV(av_read_frame)(s.input, s.packet);
        if (read < 0) {
            s.drained = true;
            // A null packet starts the flush: the decoder now returns the frames it held back for
            // reordering, then AVERROR_EOF. A read error is treated like the end of the file.
            LIBAV(avcodec_send_packet)(s.codec, nullptr);
            continue;
        }
        if (s.packet->stream_index == s.stream) LIBAV(avcodec_send_packet)(s.codec, s.packet);
        // Each packet read must be released, including those of other streams that are skipped;
        // the decoder keeps its own reference to what it was sent.
        LIBAV(av_packet_unref)(s.packet);
    }
}

bool VideoDecoder::Rewind() {
    if (!_state) return false;
    State& s = *_state;
    if (LIBAV(av_seek_frame)(s.input, s.stream, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // The decoder still holds frames from the old position, and after a flush it accepts no
    // packets until its buffers are cleared. Clearing drained lets Next read the file again.
    LIBAV(avcodec_flush_buffers)(s.codec);
    s.drained = false;
    return true;
}

bool WriteClip(const std::string& path, int width, int height, int fps, double seconds,
               const std::function<void(int, std::vector<std::uint8_t>&)>& paint, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    AVFormatContext* output = nullptr;
    if (LIBAV(avformat_alloc_output_context2)(&output, nullptr, nullptr, path.c_str()) < 0 || !output)
        return fail("no container for " + path);
    // The guards free the libav objects on every return, in reverse order of creation, and this
    // one also closes the file if it was opened.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> outputGuard(output, [](AVFormatContext* c) {
        if (c->pb) LIBAV(avio_closep)(&c->pb);
        LIBAV(avformat_free_context)(c);
    });
    const AVCodec* encoder = LIBAV(avcodec_find_encoder)(AV_CODEC_ID_MPEG4);
    if (!encoder) return fail("no MPEG-4 encoder");
    AVStream* stream = LIBAV(avformat_new_stream)(output, nullptr);
    AVCodecContext* codec = LIBAV(avcodec_alloc_context3)(encoder);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> codecGuard(codec, [](AVCodecContext* c) {
        LIBAV(avcodec_free_context)(&c);
    });
    codec->width = width;
    codec->height = height;
    // One tick is one frame, so the frame index serves directly as the timestamp. The gop_size
    // below allows at most one second between keyframes.
    codec->time_base = {1, fps};
    codec->framerate = {fps, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->gop_size = fps;
    codec->bit_rate = 800000;
    // Containers with this flag keep the codec headers in the file header instead of in the
    // packets. The encoder must know before it is opened, and its parameters are copied to the
    // stream only after that.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int r = LIBAV(avcodec_open2)(codec, encoder, nullptr); r < 0)
        return fail("cannot open the encoder: " + AvError(r));
    LIBAV(avcodec_parameters_from_context)(stream->codecpar, codec);
    stream->time_base = codec->time_base;
    if (!(output->oformat->flags & AVFMT_NOFILE) &&
        LIBAV(avio_open)(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return fail("cannot write " + path);
    if (LIBAV(avformat_write_header)(output, nullptr) < 0) return fail("cannot write the header of " + path);
    AVFrame* frame = LIBAV(av_frame_alloc)();
    AVPacket* packet = LIBAV(av_packet_alloc)();
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frameGuard(frame, [](AVFrame* f) {
        LIBAV(av_frame_free)(&f);
    });
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packetGuard(packet, [](AVPacket* p) {
        LIBAV(av_packet_free)(&p);
    });
    frame->format = codec->pix_fmt;
    frame->width = width;
    frame->height = height;
    LIBAV(av_frame_get_buffer)(frame, 0);
    // Writes out the packets that are ready now, possibly none, as the encoder may hold frames
    // back. Writing the header may have changed the stream's time base, hence the rescale: at 25
    // fps with a stream base of 1/12800, frame 3 becomes 1536.
    auto drain = [&]() {
        while (LIBAV(avcodec_receive_packet)(codec, packet) == 0) {
            // Each frame lasts one frame time, the last one too (the muxer would cut it otherwise).
            packet->duration = 1;
            LIBAV(av_packet_rescale_ts)(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            LIBAV(av_interleaved_write_frame)(output, packet);
        }
    };
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    // Rounds to the nearest whole frame: 2.5 seconds at 25 fps is 62.5 and gives 63 frames.
    const int frames = static_cast<int>(std::lround(seconds * fps));
    for (int i = 0; i < frames; ++i) {
        // The encoder may still refer to the previous picture's buffer, so the frame gets a new
        // one if needed before it is overwritten.
        LIBAV(av_frame_make_writable)(frame);
        // The buffer is reused and still holds the previous picture. The callback must keep its
        // size, because the conversion reads width * height * 4 bytes from it.
        paint(i, rgba);
        RgbaToYuv(rgba, *frame);
        frame->pts = i;
        if (LIBAV(avcodec_send_frame)(codec, frame) < 0) return fail("encoding failed");
        drain();
    }
    // A null frame flushes the encoder; the delayed packets must be written before the trailer
    // closes the clip.
    LIBAV(avcodec_send_frame)(codec, nullptr);
    drain();
    LIBAV(av_write_trailer)(output);
    return true;
}

bool WriteTestPatternClip(const std::string& path, int width, int height, int fps, double seconds,
                          std::string* error) {
    const int frames = static_cast<int>(std::lround(seconds * fps));
    return WriteClip(
        path, width, height, fps, seconds,
        [width, height, frames](int frame, std::vector<std::uint8_t>& rgba) {
            // Runs from 0 to just under 1: frame 50 of 100 gives 0.5, which fills the left half of
            // the bar. Frame 0 has no bar, since u is never below 0.
            const float t = frames > 0 ? static_cast<float>(frame) / frames : 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
                    const float u = static_cast<float>(x) / width, v = static_cast<float>(y) / height;
                    const float wave = 0.5f + 0.5f * std::sin(6.2832f * (u * 2 + t * 3));
                    // The ranges stay within a byte: red 60 to 180, green 40 to 120, blue 150 to
                    // 250.
                    p[0] = static_cast<std::uint8_t>(60 + 120 * wave);
                    p[1] = static_cast<std::uint8_t>(40 + 80 * v);
                    p[2] = static_cast<std::uint8_t>(150 + 100 * (1 - wave));
                    p[3] = 255;
                    // A bar along the bottom grows with the clip.
                    if (v > 0.92f && u < t) p[0] = p[1] = p[2] = 240;
                }
        },
        error);
}

}  // namespace platform::video
