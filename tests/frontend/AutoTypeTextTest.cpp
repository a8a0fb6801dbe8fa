/*
 * Shows and hides a caption and steps frames to check how its text is typed out. Showing the
 * object takes the label's text as the source, leaves only the first character on the label and
 * appends one more after every pause. The label is thus both input and output, so what it holds at
 * the moment of showing decides what is typed. The default pause is 0.2 s, or 12 frames.
 */
#include "frontend/AutoTypeText.h"

#include "platform/components/Label.h"
#include "support/TestWorld.h"

#include <string>
#include <vector>

namespace patrol::test {
namespace {

class Typewriter : public ::testing::Test {
protected:
    void SetUp() override {
        // The caption is loaded inactive so that typing starts only when a test shows it, after
        // any change to the label, the pause or the time scale.
        tw.load({{"objects",
                  {{{"name", "Caption"},
                    {"active", false},
                    {"components",
                     {{{"type", "Label"}, {"text", "Patrol 911"}}, {{"type", "AutoTypeText"}}}}}}}});
        caption = &tw.object("Caption");
        label = caption->getComponent<Label>();
        typer = caption->getComponent<AutoTypeText>();
        tw.world.step();
    }
    // Frames of 1/60 s after the object was shown.
    void framesLater(int frames) { tw.world.stepFrames(static_cast<std::uint64_t>(frames)); }

    TestWorld tw;
    SceneObject* caption = nullptr;
    Label* label = nullptr;
    AutoTypeText* typer = nullptr;
};

TEST_F(Typewriter, TenCharactersAreCompleteAfterNinePausesAndTheSequenceEndsOnePauseLater) {
    caption->setActive(true);
    EXPECT_EQ(label->text, "P") << "the first character at once";
    framesLater(12);
    EXPECT_EQ(label->text, "Pa");
    // Character n appears 12 × (n − 1) frames after showing. This stops at frame 107, one before
    // the tenth is due at 108.
    framesLater(12 * 8 - 1);
    EXPECT_EQ(label->text, "Patrol 91");
    framesLater(1);
    EXPECT_EQ(label->text, "Patrol 911") << "complete 1.8 s after showing";
    EXPECT_EQ(typer->runningSequences(), 1u);
    framesLater(12);
    EXPECT_EQ(typer->runningSequences(), 0u) << "ends after the pause that follows the last character";
}

TEST_F(Typewriter, EmptyLabelTypesNothingAndEndsAtOnce) {
    label->text.clear();
    caption->setActive(true);
    EXPECT_EQ(label->text, "");
    EXPECT_EQ(typer->runningSequences(), 0u);
}

TEST_F(Typewriter, FrozenTimeStopsTypingAfterTheFirstCharacter) {
    // Pauses run on scaled time, but the first character waits for none. The 120 frozen frames
    // count for nothing, so a whole pause is still due after time resumes.
    tw.world.setTimeScale(0);
    caption->setActive(true);
    framesLater(120);
    EXPECT_EQ(label->text, "P");
    tw.world.setTimeScale(1);
    framesLater(12);
    EXPECT_EQ(label->text, "Pa");
}

TEST_F(Typewriter, HidingMidwayBlanksTheLabelAndShowingAgainTypesWhatTheLabelHoldsThen) {
    caption->setActive(true);
    // Three characters have been typed by now. Hiding drops them and does not put the full text
    // back, which is why the next showing finds nothing to type.
    framesLater(24);
    caption->setActive(false);
    EXPECT_EQ(label->text, "");
    caption->setActive(true);
    // Twenty pauses would be enough for all ten characters, so an abandoned sequence that carried
    // on would show up here.
    framesLater(240);
    EXPECT_EQ(label->text, "") << "the label was empty when shown again";
    caption->setActive(false);
    label->text = "Go";
    caption->setActive(true);
    framesLater(12);
    EXPECT_EQ(label->text, "Go");
}

TEST_F(Typewriter, TextPutOnTheLabelMeanwhileStaysAndTheRestIsAppended) {
    typer->letterPause = 0.5f;
    caption->setActive(true);
    // The typer adds to whatever the label holds and does not rewrite it from its own copy, so the
    // foreign character keeps its place.
    label->text += "!";
    framesLater(30);
    EXPECT_EQ(label->text, "P!a");
}

TEST_F(Typewriter, TypesWholeCharactersOfAnyLength) {
    // Two, three and four bytes, a stray continuation byte and a character cut off at the end.
    label->text = "\xC2\xA1"
                  "a\xE2\x82\xAC"
                  "\xF0\x9F\x9A\x93"
                  "\x80"
                  "\xE2\x82";
    caption->setActive(true);
    const std::vector<std::string> typed{"\xC2\xA1",         "a",    "\xE2\x82\xAC",
                                         "\xF0\x9F\x9A\x93", "\x80", "\xE2\x82"};
    std::string expected;
    for (const std::string& character : typed) {
        expected += character;
        EXPECT_EQ(label->text, expected);
        // Six characters make six pauses, the last being the one after the final character. The
        // text has 13 bytes, so a pause for each byte would leave the sequence running.
        framesLater(12);
    }
    EXPECT_EQ(typer->runningSequences(), 0u) << "one pause per character, not per byte";
}

} // namespace
} // namespace patrol::test
