#pragma once
// libav (FFmpeg) opened on first use: its libraries and the many they pull in are only loaded by
// the paths that decode AAC or MP3, read or write video, or encode a take, not at every start.
// Call a libav function as LIBAV(avcodec_open2)(context, codec, nullptr); its address is looked
// up once per call site.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

namespace platform::libav {

// The function of that name from libavutil, libswresample, libavcodec or libavformat, opening
// them the first time. A missing library or function ends the process with the reason logged:
// the installation is broken (scripts/install-deps.sh installs them).
void* Function(const char* name);

}  // namespace platform::libav

#define LIBAV(fn)                                                                                        \
    (*[]() {                                                                                             \
        static const auto address = reinterpret_cast<decltype(&::fn)>(::platform::libav::Function(#fn)); \
        return address;                                                                                  \
    }())
