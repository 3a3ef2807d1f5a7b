/*
 * Encodes stereo float PCM into an audio file with the codec, container and bit rate of the
 * settings. EncodeBuffer and EncodePcmFile wrap their input as a pull source and hand it to
 * EncodeStream. That runs Encode on a temporary name beside the target and renames the file only
 * after success, so a failed or cancelled run does not replace an existing file. Inside Encode,
 * blocks go from the source through a reused frame into the encoder, and its packets go on to the
 * muxer.
 */
#include "platform/audio/Encoder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/audio/LibavUtil.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace platform::audio {

namespace {

namespace fs = std::filesystem;

// The file handle hangs off the context, so it is closed before the context is freed. It is null
// when the file was never opened or has already been closed with avio_closep.
struct OutputCloser {
    void operator()(AVFormatContext* c) const {
        if (c->pb != nullptr) LIBAV(avio_closep)(&c->pb);
        LIBAV(avformat_free_context)(c);
    }
};

EncodeOutcome Failure(EncodeError error, std::string message) {
    EncodeOutcome outcome;
    outcome.error = error;
    outcome.message = std::move(message);
    return outcome;
}

// Our order of preference wins over the encoder's: float before 16-bit, planar before interleaved.
// The encoder's list ends with AV_SAMPLE_FMT_NONE, and a null list means it states no formats, in
// which case planar float is tried.
AVSampleFormat PickFormat(const AVCodec* codec) {
    const AVSampleFormat preferred[] = {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16P,
                                        AV_SAMPLE_FMT_S16};
    if (codec->sample_fmts == nullptr) return AV_SAMPLE_FMT_FLTP;
    for (AVSampleFormat want : preferred)
        for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == want) return want;
    return AV_SAMPLE_FMT_NONE;
}

int16_t ToS16(float v) {
    // Without the clamp, a sample above full scale would not fit in 16 bits. 1.5 becomes 32767,
    // -1.0 becomes -32767 and 0.5 becomes 16383, as the cast cuts off the fraction.
    v = std::clamp(v, -1.0f, 1.0f);
    return static_cast<int16_t>(v * 32767.0f);
}

// Writes `capacity` frames from interleaved input, with silence after the first `frames`. Planar
// formats keep each channel in its own data plane, interleaved ones put both in plane 0. The
// default case is interleaved 16-bit, the one format PickFormat can return that has no case of its
// own.
void Fill(AVFrame* frame, const float* in, int frames, int capacity) {
    const auto format = static_cast<AVSampleFormat>(frame->format);
    for (int i = 0; i < capacity; ++i) {
        const float l = i < frames ? in[2 * i] : 0.0f;
        const float r = i < frames ? in[2 * i + 1] : 0.0f;
        switch (format) {
            case AV_SAMPLE_FMT_FLTP:
                reinterpret_cast<float*>(frame->data[0])[i] = l;
                reinterpret_cast<float*>(frame->data[1])[i] = r;
                break;
            case AV_SAMPLE_FMT_FLT:
                reinterpret_cast<float*>(frame->data[0])[2 * i] = l;
                reinterpret_cast<float*>(frame->data[0])[2 * i + 1] = r;
                break;
            case AV_SAMPLE_FMT_S16P:
                reinterpret_cast<int16_t*>(frame->data[0])[i] = ToS16(l);
                reinterpret_cast<int16_t*>(frame->data[1])[i] = ToS16(r);
                break;
            default:
                reinterpret_cast<int16_t*>(frame->data[0])[2 * i] = ToS16(l);
                reinterpret_cast<int16_t*>(frame->data[0])[2 * i + 1] = ToS16(r);
                break;
        }
    }
}

EncodeOutcome Encode(const PcmSource& source, long totalFrames, const std::string& tempPath,
                     const EncodeSettings& settings, const EncodeProgress& progress,
                     const std::atomic<bool>* cancel) {
    using namespace libav;
    const AVCodec* encoder = LIBAV(avcodec_find_encoder_by_name)(settings.codec.c_str());
    if (encoder == nullptr) return Failure(EncodeError::Codec, "no encoder \"" + settings.codec + "\"");
    AVFormatContext* rawOut = nullptr;
    if (LIBAV(avformat_alloc_output_context2)(&rawOut, nullptr, settings.container.c_str(),
                                              tempPath.c_str()) < 0 ||
        rawOut == nullptr)
        return Failure(EncodeError::Codec, "no muxer \"" + settings.container + "\"");
    std::unique_ptr<AVFormatContext, OutputCloser> output(rawOut);

    Codec codec(LIBAV(avcodec_alloc_context3)(encoder));
    if (!codec) return Failure(EncodeError::Unknown, "out of memory");
    codec->sample_fmt = PickFormat(encoder);
    if (codec->sample_fmt == AV_SAMPLE_FMT_NONE)
        return Failure(EncodeError::Codec,
                       "encoder \"" + settings.codec + "\" takes no float or 16-bit input");
    codec->sample_rate = kSampleRate;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    LIBAV(av_channel_layout_copy)(&codec->ch_layout, &stereo);
    codec->bit_rate = settings.bitRate;
    // One tick is one sample frame, so a running frame count can serve directly as the timestamp.
    codec->time_base = AVRational{1, kSampleRate};
    // Containers with this flag keep the codec's setup data in their own header. The encoder has
    // to know before it is opened, because it produces that data while opening.
    if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int rc = LIBAV(avcodec_open2)(codec.get(), encoder, nullptr); rc < 0)
        return Failure(EncodeError::Codec, "cannot open the encoder (" + ErrorText(rc) + ")");

    AVStream* stream = LIBAV(avformat_new_stream)(output.get(), nullptr);
    // Copied after the encoder is open, so that the setup data it has just made reaches the
    // stream.
    if (stream == nullptr || LIBAV(avcodec_parameters_from_context)(stream->codecpar, codec.get()) < 0)
        return Failure(EncodeError::Codec, "cannot add the audio stream");
    // Only a request: avformat_write_header may choose another time base, which is why packets are
    // rescaled later.
    stream->time_base = codec->time_base;

    if (int rc = LIBAV(avio_open)(&output->pb, tempPath.c_str(), AVIO_FLAG_WRITE); rc < 0)
        return Failure(EncodeError::CreateOutputFile,
                       "cannot create \"" + tempPath + "\" (" + ErrorText(rc) + ")");
    if (int rc = LIBAV(avformat_write_header)(output.get(), nullptr); rc < 0)
        return Failure(EncodeError::Codec, "cannot write the header (" + ErrorText(rc) + ")");

    const bool variable = (encoder->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    const bool shortLast = variable || (encoder->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    // Encoders that accept blocks of any length report a frame size of 0; 1024 is then used as the
    // block size.
    const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;

    Frame frame(LIBAV(av_frame_alloc)());
    Packet packet(LIBAV(av_packet_alloc)());
    frame->format = codec->sample_fmt;
    frame->sample_rate = kSampleRate;
    frame->nb_samples = frameSize;
    LIBAV(av_channel_layout_copy)(&frame->ch_layout, &stereo);
    // The buffer is sized from the format, sample count and layout, so those are set first.
    if (LIBAV(av_frame_get_buffer)(frame.get(), 0) < 0) return Failure(EncodeError::Unknown, "out of memory");

    // Moves every finished packet to the file and returns 0 once the encoder wants more input or
    // is flushed, or else the negative libav error. The muxer takes over the packet's data, which
    // leaves the packet empty for the next round.
    auto writePackets = [&]() -> int {
        for (;;) {
            const int rc = LIBAV(avcodec_receive_packet)(codec.get(), packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
            if (rc < 0) return rc;
            LIBAV(av_packet_rescale_ts)(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = LIBAV(av_interleaved_write_frame)(output.get(), packet.get());
            if (written < 0) return written;
        }
    };

    std::vector<float> chunk(static_cast<std::size_t>(frameSize) * kChannels);
    long encoded = 0;
    for (;;) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
            return Failure(EncodeError::Unknown, "cancelled");
        long got = 0;
        while (got < frameSize) {  // a source may hand over fewer frames than asked before its end
            const long n = source(chunk.data() + got * kChannels, static_cast<int>(frameSize - got));
            if (n < 0) return Failure(EncodeError::ReadInputFile, "cannot read the recorded audio");
            if (n == 0) break;
            got += n;
        }
        if (got == 0) break;
        // The encoder may still hold a reference to the previous block's data. This gives the
        // frame a fresh buffer in that case, so the block is not overwritten under it.
        if (LIBAV(av_frame_make_writable)(frame.get()) < 0)
            return Failure(EncodeError::Unknown, "out of memory");
        // With 2500 frames and a frame size of 1024, the last block has 452. An encoder that takes
        // a short last block gets 452; others get 1024, of which 572 are silence.
        frame->nb_samples = shortLast ? static_cast<int>(got) : frameSize;
        Fill(frame.get(), chunk.data(), static_cast<int>(got), frame->nb_samples);
        frame->pts = encoded;
        if (int rc = LIBAV(avcodec_send_frame)(codec.get(), frame.get()); rc < 0)
            return Failure(EncodeError::Codec, "the encoder failed (" + ErrorText(rc) + ")");
        if (int rc = writePackets(); rc < 0)
            return Failure(EncodeError::Codec, "writing failed (" + ErrorText(rc) + ")");
        // Counts source frames without the padding, so `frames` in the outcome is the length of
        // the real audio.
        encoded += got;
        // Capped because the source may deliver more than the stated total; a total of zero or
        // less gives no progress until the final 1.0.
        if (progress && totalFrames > 0) progress(std::min(1.0, static_cast<double>(encoded) / totalFrames));
        // The inner loop stops short only when the source has ended, so there is no need to ask it
        // again.
        if (got < frameSize) break;
    }
    // A null frame makes the encoder release the packets it was holding back. They must be written
    // before the trailer closes the stream.
    LIBAV(avcodec_send_frame)(codec.get(), nullptr);
    if (int rc = writePackets(); rc < 0)
        return Failure(EncodeError::Codec, "writing failed (" + ErrorText(rc) + ")");
    if (int rc = LIBAV(av_write_trailer)(output.get()); rc < 0)
        return Failure(EncodeError::Codec, "cannot finish the file (" + ErrorText(rc) + ")");
    // Closed here and not left to OutputCloser, because buffered data may reach the disk only now
    // and the result of that has to be checked.
    if (int rc = LIBAV(avio_closep)(&output->pb); rc < 0)
        return Failure(EncodeError::CreateOutputFile,
                       "cannot write \"" + tempPath + "\" (" + ErrorText(rc) + ")");
    if (progress) progress(1.0);
    EncodeOutcome outcome;
    outcome.frames = encoded;
    return outcome;
}

}  // namespace

EncodeOutcome EncodeStream(const PcmSource& source, long totalFrames, const std::string& outPath,
                           const EncodeSettings& settings, const EncodeProgress& progress,
                           const std::atomic<bool>* cancel) {
    libav::QuietLogs();
    // The same folder as the target, so the rename stays within one file system.
    const std::string temp = outPath + ".part";
    EncodeOutcome outcome;
    try {
        outcome = Encode(source, totalFrames, temp, settings, progress, cancel);
    } catch (const std::exception& e) {
        outcome = Failure(EncodeError::Unknown, e.what());
    }
    std::error_code ec;
    if (outcome.Ok()) {
        fs::rename(temp, outPath, ec);
        if (ec)
            outcome = Failure(EncodeError::CreateOutputFile,
                              "cannot move the result to \"" + outPath + "\" (" + ec.message() + ")");
    }
    // Also covers a failed rename. The error code is ignored, since the temporary file may never
    // have been created.
    if (!outcome.Ok()) fs::remove(temp, ec);
    return outcome;
}

EncodeOutcome EncodeBuffer(const AudioBuffer& buffer, const std::string& outPath,
                           const EncodeSettings& settings) {
    std::size_t next = 0;
    const long total = static_cast<long>(buffer.Frames());
    // Captures locals by reference, which works because EncodeStream finishes before this function
    // returns. A buffer of 1500 frames asked for 1024 gives 1024, then 476, then 0 as the end
    // mark.
    PcmSource source = [&](float* out, int maxFrames) -> long {
        const long n = std::min<long>(maxFrames, total - static_cast<long>(next));
        std::copy_n(buffer.samples.data() + next * kChannels, n * kChannels, out);
        next += static_cast<std::size_t>(n);
        return n;
    };
    return EncodeStream(source, total, outPath, settings);
}

EncodeOutcome EncodePcmFile(const std::string& pcmPath, const std::string& outPath,
                            const EncodeSettings& settings, const EncodeProgress& progress,
                            const std::atomic<bool>* cancel) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(pcmPath.c_str(), "rb"), std::fclose);
    if (!in) return Failure(EncodeError::ReadInputFile, "cannot open the recorded audio \"" + pcmPath + "\"");
    std::error_code ec;
    const auto bytes = fs::file_size(pcmPath, ec);
    if (ec) return Failure(EncodeError::ReadInputFile, "cannot read the size of \"" + pcmPath + "\"");
    // Assumes raw floats without a header, 8 bytes per stereo frame. A tail shorter than a frame
    // does not count: 20 bytes give 2 frames, and fread likewise returns only whole ones.
    const long total = static_cast<long>(bytes / (sizeof(float) * kChannels));
    PcmSource source = [&](float* out, int maxFrames) -> long {
        const std::size_t n =
            std::fread(out, sizeof(float) * kChannels, static_cast<std::size_t>(maxFrames), in.get());
        // Frames read before an error are still delivered; the error is reported by the next call
        // that gets none.
        if (n == 0 && std::ferror(in.get()) != 0) return -1;
        return static_cast<long>(n);
    };
    return EncodeStream(source, total, outPath, settings, progress, cancel);
}

}  // namespace platform::audio
