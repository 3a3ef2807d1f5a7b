/*
 * Turns a whole audio file into one buffer of interleaved stereo float samples, or into an error
 * that names the file. DecodeFile picks the path by extension: opusfile for ".opus", the libav
 * libraries for the rest. Both paths first check that the file is there and not empty, then append
 * decoded blocks to a buffer that is handed out only at the very end, so an early return drops
 * what was decoded so far. Each also has its own test for a cut-off file, because the libraries
 * can end such a file without an error.
 */
#include "platform/audio/Decoder.h"

#include <opusfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/audio/LibavUtil.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

namespace platform::audio {

namespace libav {
// The log level is global to libavutil, so it is set once per process; call_once lets several
// decoding threads arrive here together.
void QuietLogs() {
    static std::once_flag once;
    std::call_once(once, [] { LIBAV(av_log_set_level)(AV_LOG_QUIET); });
}
}  // namespace libav

namespace {

namespace fs = std::filesystem;

DecodeResult Fail(const std::string& path, const std::string& why) {
    return DecodeResult{nullptr, "Cannot decode \"" + path + "\": " + why};
}

bool Cancelled(const std::atomic<bool>* cancel) {
    // Relaxed order is enough because the flag guards no other data; a decode that sees it a
    // little late just handles one more block.
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// Checks the missing and empty cases up front, so every decoder reports them the same way.
std::string CheckReadable(const std::string& path) {
    // The error_code overloads keep the file system calls from throwing, so a bad path ends as a
    // plain message.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return "no such file";
    const auto size = fs::file_size(path, ec);
    if (ec) return "cannot read its size";
    if (size == 0) return "the file is empty";
    return {};
}

// opusfile plays a cut-off stream up to its last whole page without complaint. A complete Ogg
// stream ends with a whole page flagged end-of-stream exactly at the end of the file, so that is
// what is checked here.
bool OggEndsCleanly(const std::string& path) {
    // Opened at the end, so that tellg gives the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    // The largest Ogg page is a 27-byte header, 255 segment sizes and 255 segments of 255 bytes,
    // 65307 bytes in all. Reading that much of the tail is sure to include the whole last page.
    constexpr std::streamoff kMaxPage = 27 + 255 + 255 * 255;
    const std::streamoff start = std::max<std::streamoff>(0, size - kMaxPage);
    std::vector<unsigned char> tail(static_cast<std::size_t>(size - start));
    in.seekg(start);
    in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
    if (!in) return false;
    const std::size_t end = tail.size();
    // Scans backwards from the last place where a 27-byte header still fits. A tail shorter than
    // that gives no pass at all and the answer is false.
    for (std::size_t i = end >= 27 ? end - 27 + 1 : 0; i-- > 0;) {
        if (tail[i] != 'O' || tail[i + 1] != 'g' || tail[i + 2] != 'g' || tail[i + 3] != 'S') continue;
        if (tail[i + 4] != 0) continue;
        const std::size_t segments = tail[i + 26];
        if (i + 27 + segments > end) continue;
        // Page length is the header, the segment table and the sum of the table. With two segments
        // of 255 and 10 bytes it is 27 + 2 + 265 = 294, so the page must start 294 bytes before
        // the end.
        std::size_t length = 27 + segments;
        for (std::size_t s = 0; s < segments; ++s) length += tail[i + 27 + s];
        // An "OggS" that occurs by chance inside packet data rarely gives a length that lands on
        // the end, so the scan goes on past a mismatch. Bit 0x04 of the header type marks the last
        // page of a stream.
        if (i + length == end) return (tail[i + 5] & 0x04) != 0;
    }
    return false;
}

}  // namespace

DecodeResult DecodeOpusFile(const std::string& path, const std::atomic<bool>* cancel) {
    if (auto why = CheckReadable(path); !why.empty()) return Fail(path, why);
    int error = 0;
    std::unique_ptr<OggOpusFile, void (*)(OggOpusFile*)> file(op_open_file(path.c_str(), &error), op_free);
    if (!file) return Fail(path, "not an Ogg Opus file (opusfile error " + std::to_string(error) + ")");
    if (!OggEndsCleanly(path)) return Fail(path, "the file is truncated");

    auto buffer = std::make_shared<AudioBuffer>();
    const ogg_int64_t total = op_pcm_total(file.get(), -1);
    // The total only saves reallocations. It is negative when opusfile cannot tell, and the loop
    // below works without it.
    if (total > 0) buffer->samples.reserve(static_cast<std::size_t>(total) * kChannels);
    // 5760 frames are 120 ms at 48 kHz, the longest an Opus packet can be, so one read can always
    // take a whole packet.
    std::array<float, 5760 * kChannels> chunk{};
    for (;;) {
        if (Cancelled(cancel)) return Fail(path, "cancelled");
        // The size passed in counts single floats, while the result counts frames; hence the
        // factor kChannels when copying.
        const int frames = op_read_float_stereo(file.get(), chunk.data(), static_cast<int>(chunk.size()));
        if (frames == OP_HOLE) continue;  // a gap in the page sequence: opusfile carries on after it
        if (frames < 0) return Fail(path, "corrupt data (opusfile error " + std::to_string(frames) + ")");
        if (frames == 0) break;
        buffer->samples.insert(buffer->samples.end(), chunk.begin(), chunk.begin() + frames * kChannels);
    }
    if (buffer->Frames() == 0) return Fail(path, "no audio in the file");
    return DecodeResult{std::move(buffer), {}};
}

DecodeResult DecodeMediaFile(const std::string& path, const std::atomic<bool>* cancel) {
    using namespace libav;
    QuietLogs();
    if (auto why = CheckReadable(path); !why.empty()) return Fail(path, why);

    // On failure avformat_open_input leaves this null and nothing is owned yet; after success
    // `input` takes it over.
    AVFormatContext* raw = nullptr;
    if (int rc = LIBAV(avformat_open_input)(&raw, path.c_str(), nullptr, nullptr); rc < 0)
        return Fail(path, "not a known media file (" + ErrorText(rc) + ")");
    Input input(raw);
    if (int rc = LIBAV(avformat_find_stream_info)(input.get(), nullptr); rc < 0)
        return Fail(path, "cannot read its streams (" + ErrorText(rc) + ")");
    const AVCodec* decoder = nullptr;
    const int stream = LIBAV(av_find_best_stream)(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || decoder == nullptr) return Fail(path, "no audio stream");

    Codec codec(LIBAV(avcodec_alloc_context3)(decoder));
    if (!codec) return Fail(path, "out of memory");
    if (LIBAV(avcodec_parameters_to_context)(codec.get(), input->streams[stream]->codecpar) < 0 ||
        LIBAV(avcodec_open2)(codec.get(), decoder, nullptr) < 0)
        return Fail(path, "cannot open its decoder");

    Packet packet(LIBAV(av_packet_alloc)());
    Frame frame(LIBAV(av_frame_alloc)());
    Resampler resampler;
    auto buffer = std::make_shared<AudioBuffer>();
    std::vector<float> converted;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    std::string failure;

    // Converts one decoded frame and appends it to the buffer. A null frame asks the resampler for
    // the samples it still holds, which is valid only once the resampler exists.
    auto convert = [&](const AVFrame* in) -> bool {
        // Set up from the first frame, since only then are the decoder's real sample format, rate
        // and layout known.
        if (!resampler) {
            AVChannelLayout layout{};
            // Some files give a channel count without saying which speakers they are. The default
            // layout for that count is used then, with at least one channel.
            if (in->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || in->ch_layout.nb_channels == 0)
                LIBAV(av_channel_layout_default)(&layout, std::max(1, in->ch_layout.nb_channels));
            else
                LIBAV(av_channel_layout_copy)(&layout, &in->ch_layout);
            SwrContext* swr = nullptr;
            const int rc = LIBAV(swr_alloc_set_opts2)(&swr, &stereo, AV_SAMPLE_FMT_FLT, kSampleRate, &layout,
                                                      static_cast<AVSampleFormat>(in->format),
                                                      in->sample_rate, 0, nullptr);
            LIBAV(av_channel_layout_uninit)(&layout);
            resampler.reset(swr);
            if (rc < 0 || LIBAV(swr_init)(resampler.get()) < 0) {
                failure = "cannot convert its sample format";
                return false;
            }
        }
        // This is an upper bound that includes samples held back from earlier calls. The scratch
        // vector is sized to it, and only the frames really written are appended.
        const int capacity = LIBAV(swr_get_out_samples)(resampler.get(), in ? in->nb_samples : 0);
        if (capacity <= 0) return true;
        converted.resize(static_cast<std::size_t>(capacity) * kChannels);
        auto* out = reinterpret_cast<uint8_t*>(converted.data());
        const int frames = LIBAV(swr_convert)(resampler.get(), &out, capacity,
                                              in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                                              in ? in->nb_samples : 0);
        if (frames < 0) {
            failure = "sample conversion failed";
            return false;
        }
        buffer->samples.insert(buffer->samples.end(), converted.begin(),
                               converted.begin() + frames * kChannels);
        return true;
    };

    // Takes out every frame the decoder has ready. EAGAIN means it wants another packet and EOF
    // that it is fully flushed, so both count as success.
    auto drain = [&]() -> bool {
        for (;;) {
            const int rc = LIBAV(avcodec_receive_frame)(codec.get(), frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) {
                failure = "corrupt audio data (" + ErrorText(rc) + ")";
                return false;
            }
            const bool ok = convert(frame.get());
            LIBAV(av_frame_unref)(frame.get());
            if (!ok) return false;
        }
    };

    for (;;) {
        if (Cancelled(cancel)) return Fail(path, "cancelled");
        const int rc = LIBAV(av_read_frame)(input.get(), packet.get());
        if (rc == AVERROR_EOF) break;
        if (rc < 0) return Fail(path, "read error (" + ErrorText(rc) + ")");
        // Cover art or video packets belong to other streams; they still have to be released
        // before the packet is reused.
        if (packet->stream_index != stream) {
            LIBAV(av_packet_unref)(packet.get());
            continue;
        }
        // libavformat sets this flag on a packet it could read only in part, as happens when the
        // file stops in the middle of one.
        if ((packet->flags & AV_PKT_FLAG_CORRUPT) != 0) return Fail(path, "the file is truncated");
        const int sent = LIBAV(avcodec_send_packet)(codec.get(), packet.get());
        LIBAV(av_packet_unref)(packet.get());
        if (sent < 0 && sent != AVERROR(EAGAIN))
            return Fail(path, "corrupt audio data (" + ErrorText(sent) + ")");
        if (!drain()) return Fail(path, failure);
    }
    // A null packet tells the decoder that the input is over, so that it gives up delayed frames.
    // The resampler is flushed after it, because those last frames still pass through it.
    LIBAV(avcodec_send_packet)(codec.get(), nullptr);
    if (!drain()) return Fail(path, failure);
    if (resampler && !convert(nullptr)) return Fail(path, failure);
    // Raw ADTS carries no encoder delay, and AAC encoders (libavcodec's among them) prime with
    // one frame of 1024 samples; dropping it lines the audio up with what was encoded.
    if (std::string_view(input->iformat->name) == "aac" && codec->sample_rate > 0) {
        // The 1024 samples are at the file's rate, but the buffer is already at 48 kHz. For a
        // 44100 Hz file, 1024 * 48000 / 44100 gives 1114 frames to drop.
        const auto priming = static_cast<std::size_t>(1024LL * kSampleRate / codec->sample_rate);
        if (buffer->Frames() > priming)
            buffer->samples.erase(buffer->samples.begin(),
                                  buffer->samples.begin() + static_cast<std::ptrdiff_t>(priming * kChannels));
    }
    if (buffer->Frames() == 0) return Fail(path, "no audio in the file");

    // A container that states its length (an MP3 with an Info header, for instance) shows a cut
    // by decoding to much less than it says.
    if (input->duration > 0 && input->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
        const double stated = static_cast<double>(input->duration) / AV_TIME_BASE;
        // Allows 2 percent plus 0.1 s for rounding and trimmed padding. A file stating 100 s fails
        // at 97.8 s decoded, while one stating 1 s fails only below about 0.88 s.
        if (buffer->Seconds() + 0.1 < stated * 0.98) return Fail(path, "the file is truncated");
    }
    return DecodeResult{std::move(buffer), {}};
}

DecodeResult DecodeFile(const std::string& path, const std::atomic<bool>* cancel) {
    const std::string ext = fs::path(path).extension().string();
    std::string lower(ext.size(), '\0');
    // Lower-casing makes ".OPUS" take the Opus path too. The lambda takes unsigned char because
    // tolower is undefined for negative values.
    std::transform(ext.begin(), ext.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == ".opus") return DecodeOpusFile(path, cancel);
    return DecodeMediaFile(path, cancel);
}

}  // namespace platform::audio
