// Decodes arbitrary bytes as a profile's story record, as the save file or the cloud copy hands it to the
// game, then uses it the way the game does. A record that decodes holds exactly the table's 52 keys, answers
// every id, and comes back the same from its own archive.
#include "platform/core/AutoreleasePool.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "story/StoryCoders.h"
#include "story/StoryCoordinator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        registerStoryCoders();
        return true;
    }();
    (void)ready;
    AutoreleasePool pool;
    const RefPtr<StoryCoordinator> story =
        platform::KeyedUnarchiver::unarchiveObject<StoryCoordinator>(std::span(data, size));
    if (!story)
        return 0;
    if (story->flags().size() != 52)
        std::abort();
    for (int id = -2; id <= 54; ++id)
        (void)story->hasDoneConvo(id);
    const auto bytes = platform::KeyedArchiver::archive(platform::PropertyValue(story.get()));
    if (!bytes)
        std::abort();
    const RefPtr<StoryCoordinator> again =
        platform::KeyedUnarchiver::unarchiveObject<StoryCoordinator>(*bytes);
    if (!again || again->flags() != story->flags())
        std::abort();
    story->unlockUntilConvo(21);
    return 0;
}
