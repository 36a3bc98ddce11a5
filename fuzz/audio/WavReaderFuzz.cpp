// The WAV reader takes files from the bundle and from whoever replaced them: any bytes must end in a sound
// of the promised layout or in a refusal.
#include "audio/VAAudioDecoder.h"
#include "platform/core/Log.h"

#include <cstdint>
#include <cstdlib>

// A refusal logs a line, which the search would print for nearly every input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::setLevel(platform::Log::Level::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<VAPcmData> pcm = VAAudioDecoder::readWav(std::span(data, size), "fuzz.wav");
    if (pcm) {
        const std::size_t frame = (pcm->format == VAPcmData::FormatStereo16) ? 4
                                  : (pcm->format == VAPcmData::FormatMono8)  ? 1
                                                                             : 2;
        if (pcm->bytes.empty() || pcm->bytes.size() % frame != 0 || pcm->bytes.size() > size ||
            pcm->frequency <= 0)
            std::abort();
    }
    return 0;
}
