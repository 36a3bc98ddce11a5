// Sound files that are not WAV (the music, and any effect under another extension) go through libsndfile:
// any bytes must end in sound of the promised layout or in a refusal, both for the effect decoder that
// reads a file whole and for the music player that opens it and streams it block by block.
#include "audio/VAAudioDecoder.h"
#include "audio/VAAudioPlayer.h"
#include "audio/VASoundEngine.h"
#include "audio/VASoundFile.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

RefPtr<VASoundEngine>& engine() {
    static RefPtr<VASoundEngine> shared;
    return shared;
}

} // namespace

// The player streams into an OpenAL source: a loopback device gives it one without a sound card.
//
// Bytes that look like MPEG audio go to libmpg123, which writes a few lines about each damaged stream
// straight to standard error, with no switch that libsndfile passes on. libFuzzer's -close_fd_mask=2 sends
// the target's standard error nowhere and keeps its own reports and the sanitizers' on a copy; it goes
// first, so that the same flag given on the command line still wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static char closeStderr[] = "-close_fd_mask=2";
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + std::min<std::ptrdiff_t>(1, *argc), closeStderr);
    args.push_back(nullptr);
    *argv = args.data();
    ++*argc;
    platform::Log::setLevel(platform::Log::Level::Off);
    VASoundEngine::setOutput(VASoundEngine::Output::Loopback);
    engine() = RefPtr<VASoundEngine>::make();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AutoreleasePool pool;
    const std::span<const std::uint8_t> bytes(data, size);
    if (const std::optional<VAPcmData> pcm = VAAudioDecoder::readConverted(bytes, "fuzz.ogg")) {
        const std::size_t frame = pcm->format == VAPcmData::FormatStereo16 ? 4 : 2;
        if ((pcm->format != VAPcmData::FormatStereo16 && pcm->format != VAPcmData::FormatMono16) ||
            pcm->bytes.empty() || pcm->bytes.size() % frame != 0 ||
            pcm->bytes.size() > VAAudioDecoder::MaxDecodedBytes || pcm->frequency <= 0)
            std::abort();
    }

    auto file = RefPtr<VASoundFile>::make();
    if (!file->initWithData(bytes, "fuzz-music"))
        return 0;
    VAAudioPlayer* player = VAAudioPlayer::playerWithSoundFile(file.get());
    if (!player)
        return 0;
    player->setNumberOfLoops(1);
    if (player->play()) {
        std::vector<std::int16_t> mix(2 * 2048);
        for (int i = 0; i < 3; ++i) {
            if (engine())
                engine()->renderSamples(mix.data(), 2048);
            player->pump();
        }
        player->setCurrentTime(player->duration() / 2);
        player->pump();
        const double at = player->currentTime();
        if (!(at >= 0 && at <= player->duration() + 1e-9))
            std::abort();
    }
    player->stop();
    return 0;
}
