// The program's embedded sounds: ids 29010-29015 are complete WAVE files
// built into the program, and PlaySoundResource plays them through the
// music module.
#include "frame/embedded_sounds.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/audio.h"
#include "tests/frame/board_test_support.h"

namespace {

TEST(EmbeddedSounds, EveryIdIsACompleteWaveFile) {
  for (int id = kFirstEmbeddedSound; id <= kLastEmbeddedSound; ++id) {
    const EmbeddedSound* s = FindEmbeddedSound(id);
    ASSERT_NE(s, nullptr) << id;
    ASSERT_GT(s->size, 44u);
    EXPECT_EQ(std::memcmp(s->data, "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(s->data + 8, "WAVE", 4), 0);
    uint32_t riffLength;
    std::memcpy(&riffLength, s->data + 4, 4);
    EXPECT_EQ(riffLength + 8, s->size) << id;
    EXPECT_GT(plat::WavDurationMs(s->data, s->size), 0u) << id;
  }
  EXPECT_EQ(FindEmbeddedSound(kFirstEmbeddedSound - 1), nullptr);
  EXPECT_EQ(FindEmbeddedSound(kLastEmbeddedSound + 1), nullptr);
}

class PlaySoundResourceTest : public boardtest::BoardScreen {};

TEST_F(PlaySoundResourceTest, PlaysThroughTheMusicModuleOnce) {
  EXPECT_TRUE(PlaySoundResource(29011, kSoundAsync));
  EXPECT_EQ(audio_->SoundCount(), 1u);
  // Registered once under its own name; played again from the same sound.
  EXPECT_TRUE(PlaySoundResource(29011, kSoundAsync));
  EXPECT_EQ(audio_->SoundCount(), 1u);
  EXPECT_TRUE(PlaySoundResource(29014, kSoundAsync));
  EXPECT_EQ(audio_->SoundCount(), 2u);
  char name[16];
  EXPECT_STREQ(EmbeddedSoundName(29014, name), "SOUND29014");
  EXPECT_NE(resources_->Find(MakeResourceKey("SOUND29014.sound")), nullptr);
  EXPECT_FALSE(PlaySoundResource(12345, kSoundAsync));
}

}  // namespace
