// A source's one-shots are kept while they play, for the window to hear: a source that speaks all
// day holds no more than those still sounding.
#include "platform/components/AudioSource.h"

#include "support/TestWorld.h"

#include <gmock/gmock.h>

namespace patrol::test {
namespace {

TEST(AudioSource, OneShotsThatHavePlayedAreDroppedAndAtMostSixteenPlayAtOnce) {
    TestWorld tw;
    tw.load({{"objects", {{{"name", "Range"}, {"components", {{{"type", "AudioSource"}}}}}}}});
    AudioSource& source = *tw.object("Range").getComponent<AudioSource>();
    const AudioClip shot{"Shot", 0.25f};
    // A shot every half second for an hour: each has played before the next.
    for (int i = 0; i < 7200; ++i) {
        source.playOneShot(shot);
        tw.world.advance(0.5);
    }
    EXPECT_EQ(source.oneShots().size(), 1u);
    EXPECT_EQ(source.oneShotsBegun(), 7200u);

    // Forty long lines at once: the newest sixteen sound, in the order they began.
    for (int i = 0; i < 40; ++i)
        source.playOneShot({"Speech" + std::to_string(i), 10.0f});
    ASSERT_EQ(source.oneShots().size(), AudioSource::mostOneShots);
    EXPECT_EQ(source.oneShots().front().clip, "Speech24");
    EXPECT_EQ(source.oneShots().back().serial, 7240u);
    tw.world.advance(10.0);
    source.playOneShot(shot);
    EXPECT_EQ(source.oneShots().size(), 1u) << "the lines have ended";

    // A short line between two long ones ends first: the others keep their order, the next comes last.
    source.playOneShot({"Long1", 5.0f});
    source.playOneShot({"Short", 0.1f});
    source.playOneShot({"Long2", 5.0f});
    tw.world.advance(1.0);
    source.playOneShot({"Next", 1.0f});
    std::vector<std::string> playing;
    for (const AudioSource::OneShot& line : source.oneShots())
        playing.push_back(line.clip);
    EXPECT_THAT(playing, testing::ElementsAre("Long1", "Long2", "Next"));
}

} // namespace
} // namespace patrol::test
