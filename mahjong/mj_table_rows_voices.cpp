// The table's sounds: effects, the tile and action voices of each seat by
// its gender, and the win effect.
#include <cstddef>
#include <string>

#include "engine/core/engine_log.h"
#include "engine/core/sprite_object.h"
#include "engine/media/music_module.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_table_rows.h"
#include "net/player_records.h"
#include "platform/text.h"

namespace {

// The longest file name the engine's sound loader takes.
constexpr size_t kMaxVoiceName = 259;
// The win picture and its particles' strip (five waves of 20 frames).
constexpr const char* kHuPicture = "bit_hu";
constexpr const char* kParticlePicture = "bit_particular";
constexpr const char* kWinSound = "SndWin";
constexpr int kHuWaves = 5;
constexpr int kWaveFrames = 20;
// Waves times particles must not exceed the 50 slots of huParticles, because the loop in
// ShowHuEffect indexes that array with wave * 10 + j, up to 4 * 10 + 9 = 49.
constexpr int kParticlesPerWave = 10;
constexpr double kHuDepth = 5000;

}  // namespace

void MjTableRows::PlayEffect(const char* name) {
  if (!name || (table_.app && table_.app->IsSoundOff())) return;
  view_.PlaySound(name, 1, nullptr);
}

std::string MjTableRows::VoiceFileName(int32_t view, const std::string& part) {
  const PLAYER_RECORD* seat = view_.GetSeatRecord(view_.ViewToChair(view));
  // The seat record's word at +68 is the gender: non-zero for female.
  const bool female = seat && seat->value68 != 0;
  std::string name = plat::FormatText("%s_%s.wav", female ? "female" : "male", part.c_str());
  // The empty string tells PlayVoice to play nothing, so an overlong name costs only the sound.
  if (name.size() > kMaxVoiceName) {
    WriteRunLog("MjGameBase: a voice name of %zu bytes is too long; not played", name.size());
    return {};
  }
  return name;
}

namespace {

void PlayVoice(MjGameBase& view, MjTableState& table, const std::string& name) {
  if (name.empty()) return;
  const intptr_t channel = view.PlaySound(name.c_str(), 1, nullptr);
  // The volume belongs to a channel, which exists only once PlaySound has returned it, so it is
  // set after the start. PlayEffect skips this step.
  if (auto* music = dynamic_cast<MusicModule*>(view.GetMusicModule()))
    music->SetChannelAttribute(channel, MusicModule::kVolumeAttribute, table.effectVolume);
}

}  // namespace

// The sound switch is tested here and not in VoiceFileName; both tile and action voices pass
// through this method, and its empty result silences them.
std::string MjGameBase::GetVoiceFile(int32_t view, const std::string& part) {
  if (table_.app && table_.app->IsSoundOff()) return {};
  return rows_.VoiceFileName(view, part);
}

void MjGameBase::ShowHuEffect(int32_t view) { rows_.ShowHuEffect(view); }

void MjTableRows::PlayTileVoice(int32_t view, TileId id) {
  PlayVoice(view_, table_, view_.GetVoiceFile(view, plat::FormatText("%d", GetTileCode(id))));
}

void MjTableRows::PlayActionVoice(int32_t view, const char* action) {
  if (!action || !*action) return;
  PlayVoice(view_, table_, view_.GetVoiceFile(view, action));
}

void MjTableRows::ShowHuEffect(int32_t view) {
  if (!table_.huBanner) {
    table_.huBanner = view_.CreateSprite(kHuPicture);
    if (table_.huBanner) table_.huBanner->SetDepth(kHuDepth);
  }
  SpriteObject* hu = table_.huBanner;
  // Without the banner the whole effect ends here, the win sound included; the next call tries to
  // create it again.
  if (!hu) return;
  MjPoint at;
  view_.TableLayout().GetViewAnchor(view, at);
  hu->SetPosition(at.x, at.y);
  hu->Show();
  hu->Invalidate();
  ImageInfo picture;
  hu->GetImageRef(picture);
  const int w = picture.frame ? picture.width : 0, h = picture.frame ? picture.height : 0;
  if (w <= 0 || h <= 0) {
    // The particles' spread is the picture's size.
    WriteRunLog("MjGameBase: no picture \"%s\"; the win effect shows no particles", kHuPicture);
  } else {
    for (int wave = 0; wave < kHuWaves; ++wave)
      for (int j = 0; j < kParticlesPerWave; ++j) {
        // Slots persist between wins: wave 2, j 3 is always slot 23, and an empty one is filled on
        // first use.
        SpriteObject*& p = table_.huParticles[static_cast<size_t>(wave * kParticlesPerWave + j)];
        if (!p) p = view_.CreateSprite(kParticlePicture);
        if (!p) continue;
        // A reused particle may still be running the last win's actions, which would fight the new
        // ones.
        view_.StopActionsOf(p->GetId());
        p->SetDepth(kHuDepth + 1);
        const double x = at.x + RandomInRange(0, w - 1) - w / 2;
        const double y = at.y + RandomInRange(0, h - 1) - h / 2;
        // The added 1 keeps s above zero, as it divides in the alpha and fade below.
        const int s = RandomInRange(0, 29) + 1, d = RandomInRange(0, 3) + 1;
        p->SetFrame(wave * kWaveFrames);
        p->SetPosition(x, y);
        view_.StartShowHide(p, 1);
        // Staggers the wave: j shifts the start by about 3.33 * j steps of d, and the alpha below
        // gains as many steps of 1 / s. With d = 2 and j = 5 the integer shift is 1000 / 30 = 33.
        p->MoveBy(0, d * j * 100 / 30);
        p->SetAlpha(1 + (3.3333333333333335 * j - 1) / s);
        // The target is read from the already shifted position, so the travel is d * s whatever j
        // is; moving the particle later would change it.
        view_.StartMoveTo(p, static_cast<int>(p->GetX()), static_cast<int>(p->GetY() - d * s), d, 0.0, 0.0);
        view_.StartFadeTo(p, -1.0 / s, 0.0);
        // Each wave has its own 20 frames of the strip, wave 2 starting at frame 40 as in SetFrame
        // above.
        view_.StartFrameAnimation(p, 1, kWaveFrames, wave * kWaveFrames, 0);
      }
  }
  PlayEffect(kWinSound);
}
