#pragma once
// What the table view knows: one record shared by the view (MjGameBase) and
// the rooms it is made of. It holds the application and the game
// information the table reads, the round's counters and flags, the turn and
// the claim options, the metrics, every place a tile can be in (the pool,
// the wall, the four hand rows, the thrown tiles, the discard rows) and the
// engine objects of the table (boards, dice, clock, buttons, banners and
// panels, each null until made).
//
// Tiles move between the places as plain pointers into the pool; a tile is
// in at most one place. The engine owns every object; nothing here owns one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mahjong/mj_connection.h"
#include "mahjong/mj_metrics.h"
#include "mahjong/mj_tiles.h"

class Button;
class CanvasObject;
class DigitWidget;
class GameObject;
class ImageNumber;
class MjAppBase;
class MjGameInfoBase;
class MjPlayerBoard;
class MjTile;
class SpriteObject;
class VolumeSlider;

// The claim options the view offers, one per claim button: the index of the
// claim-option records and the pending claim kind (not the bit values of the
// server's claim flag words, MjClaimFlags).
enum MjClaimKind : int32_t {
  MJ_OPTION_NONE = 0,
  MJ_OPTION_PENG = 1,
  MJ_OPTION_GANG = 2,
  MJ_OPTION_CHI = 3,
  MJ_OPTION_HU = 4,
  MJ_OPTION_GUO = 5,  // pass
};

constexpr int kMjMaxCandidates = 32;

// What a claim button offers: filled by the notification handlers, read by
// the buttons and the operations.
struct MjClaimOption {
  int32_t giverChair = -1;
  TileId tile = kNoTile;
  int32_t candidateCount = 0;
  TileId candidates[kMjMaxCandidates];
  int32_t enabled = 0;
  int32_t otherMayHu = 0;
  int32_t robGangKind = 0;  // the Hu record only
  MjClaimOption() { Clear(); }
  void Clear();
};

// The words of a turn, cleared together.
struct MjTurnState {
  int32_t drewThisTurn = 0;
  int32_t pointerTarget = 0;  // 0-7
  int32_t pointerShown = 0;   // 0-7
  int32_t pendingClaim = 0;   // MjClaimKind
  int32_t discardPending = 0;
  int32_t spare[16] = {};
};
static_assert(sizeof(MjTurnState) == 21 * 4, "the turn-state block is 21 words");

constexpr int kMjPoolSize = 168;
constexpr int kMjRowPlaces = 32;
constexpr int kMjDiscardPlaces = 36;
constexpr int kMjWallPlaces = 168;
constexpr int kMjKeptDrawReplies = 8;
// Meld blocks of a row: the first meld starts at place 17, the next 4 lower.
constexpr int kMjMeldBlocks = 4;
// The own seat's view position.
constexpr int32_t kMjOwnView = 3;
// The last place of a hand row that the table uses, and of its concealed part.
constexpr int32_t kMjLastRowPlace = 17;
constexpr int32_t kMjLastHandPlace = 13;
// The turn pointer's position at the own seat.
constexpr int32_t kMjOwnTurnPosition = 6;

// A meld as the placement operations take it: the fields of the 64-byte
// meld body (+12 owner chair, +16 giver chair, +20 the claimed or fourth
// tile, +24, +28, +32 the other tiles, -1 where a peng or chi has two).
struct MjMeldBody {
  int32_t ownerChair = -1;
  int32_t giverChair = -1;
  TileId claimed = kNoTile;
  TileId own[3] = {kNoTile, kNoTile, kNoTile};
};

// A draw reply that travels with a delayed event: the view keeps the copy
// in a slot and the event points to it (GangReplacementDue).
struct MjKeptReply {
  bool used = false;
  MjDrawReply reply;
};

// A particle of the sort banner: its object, start height, rise speed
// (pixels per ms), birth (ms of the banner's action) and lifetime.
struct MjSortParticle {
  int32_t id = 0;
  double startY = 0;
  double speed = 0;
  uint32_t born = 0;
  uint32_t life = 0;
};

constexpr int kMjHuParticles = 50;

// The table's whole state in one record: it holds more than a hundred
// fields because every room of the view reads and writes the same table;
// the fields are grouped by what they belong to.
struct MjTableState {
  // ---- what the table reads: the application and the game information ----
  MjAppBase* app = nullptr;
  MjGameInfoBase* info = nullptr;

  // ---- the round ----
  // 0 until the boards are made, then the application's chair count.
  int32_t playerCount = 0;
  // The wall always has four sides, also with three players.
  int32_t wallSides = 4;
  // Clock ticks counted while the clock shows 0.
  int32_t zeroTicks = 0;
  // Copied into every tile sprite and used to place the wait sign.
  int32_t tableStyle = 1;
  float musicVolume = 0.5f;
  float effectVolume = 0.5f;
  // 1 while a round is played, 0 after game over, 2 waiting for the next start.
  int32_t phase = 0;
  int32_t autoPlaySteps = 0;
  // Clock ticks between two automatic actions.
  int32_t autoPlayInterval = 2;
  // The sound channel of the background music.
  intptr_t musicChannel = 0;
  int32_t sortRunning = 0;
  int32_t musicOn = 1;
  int32_t effectsOn = 1;
  int32_t autoPlay = 0;
  // 0 while that button offers a choice among several gangs or chis.
  int32_t gangNormal = 1;
  int32_t chiNormal = 1;
  // 1 while the server holds a claim (210050).
  int32_t claimPending = 0;
  // Engine clock (ms) when the own auto-play was last switched off, and
  // whether it has been switched off at all.
  uint32_t autoPlayOffTime = 0;
  bool autoPlayWentOff = false;
  // The engine action that sends the clock tick.
  int64_t clockAction = 0;
  MjTurnState turn;
  MjMetrics metrics;
  std::array<MjClaimOption, 5> claims;
  // Whether the last rebuild found a usable table record.
  bool restoredFromRecord = false;
  // The kept draw replies (MjPlayerActions::KeepDrawReply).
  std::array<MjKeptReply, kMjKeptDrawReplies> keptReplies{};
  // The steps of the turn pointer's repeating action (-1: taken) and the
  // action's id while it runs.
  std::vector<int32_t> pointerSteps;
  int64_t pointerAction = 0;
  // The sort banner's particles, the time its action last made one, and
  // the number of the sort the particles belong to (a new sort ends the
  // action of the one before).
  std::vector<MjSortParticle> sortParticles;
  uint32_t sortParticleClock = 0;
  uint32_t sortRun = 0;

  // ---- the places of the tiles ----
  std::array<MjTile*, kMjPoolSize> pool{};
  std::array<MjTile*, kMjWallPlaces> wall{};
  // By view position; place 0 holds the drawn tile, 1 and up the concealed
  // tiles and the melds.
  std::array<std::array<MjTile*, kMjRowPlaces>, 4> hands{};
  std::array<MjTile*, 4> thrown{};
  std::array<std::array<MjTile*, kMjDiscardPlaces>, 4> discards{};

  // ---- the engine objects of the table ----
  std::array<MjPlayerBoard*, 4> boards{};  // by view position
  ImageNumber* clockDigits = nullptr;
  SpriteObject* clockHand = nullptr;
  DigitWidget* stakeDigits = nullptr;  // the base stake, "%d两"
  std::array<SpriteObject*, 4> dice{};
  SpriteObject* wildBanner = nullptr;
  SpriteObject* huBanner = nullptr;
  // The win effect's particles, made once and used again.
  std::array<SpriteObject*, kMjHuParticles> huParticles{};
  SpriteObject* sortBanner = nullptr;
  SpriteObject* arrow = nullptr;
  SpriteObject* waitSign = nullptr;
  CanvasObject* slogan = nullptr;
  CanvasObject* gameInfoPanel = nullptr;
  CanvasObject* wildTileCanvas = nullptr;
  CanvasObject* skillPanel = nullptr;
  CanvasObject* volumePanel = nullptr;
  VolumeSlider* musicSlider = nullptr;
  VolumeSlider* effectSlider = nullptr;
  GameObject* clickLayer = nullptr;
  Button* startButton = nullptr;
  Button* autoPlayButton = nullptr;
  Button* volumeButton = nullptr;
  Button* sortButton = nullptr;
  Button* musicButton = nullptr;
  Button* effectsButton = nullptr;
  Button* hideSkillButton = nullptr;
  Button* showSkillButton = nullptr;
  Button* askCardViewButton = nullptr;
  Button* guoButton = nullptr;
  Button* huButton = nullptr;
  Button* gangButton = nullptr;
  Button* pengButton = nullptr;
  Button* chiButton = nullptr;

  static bool ValidView(int32_t view) { return view >= 0 && view < 4; }
  MjTile*& WallPlace(int i) { return wall[static_cast<size_t>(i)]; }
  MjTile*& HandPlace(int view, int i) { return hands[static_cast<size_t>(view)][static_cast<size_t>(i)]; }
  MjTile*& ThrownPlace(int view) { return thrown[static_cast<size_t>(view)]; }
  MjTile*& DiscardPlace(int view, int i) { return discards[static_cast<size_t>(view)][static_cast<size_t>(i)]; }
  MjPlayerBoard* Board(int view) const { return ValidView(view) ? boards[static_cast<size_t>(view)] : nullptr; }
  MjClaimOption& ClaimOption(int kind) { return claims[static_cast<size_t>(kind < 1 || kind > 5 ? 0 : kind - 1)]; }
  // The claim button of a claim kind (null for none).
  Button* ClaimButton(int kind) const;
  // Whether the round offers chi claims (its start data, +112).
  bool IsChiAllowed() const;
  // The first tile of the pool that is in no place, or null.
  MjTile* FindFreeTile() const;
  // Every place emptied (wall, rows, thrown tiles, discards); the tiles stay as they are.
  void ClearPlaces();
};

// Shows or hides a part of the table and redraws it: a part whose
// visibility changes without a redraw keeps its old picture on the screen.
void MjShowPart(GameObject* part, bool shown);
