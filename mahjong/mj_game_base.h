#pragma once
// The mahjong table "MainGame": one scene that owns every engine object of
// the table (the pool of tile sprites, the wall, the four hand rows, the
// thrown tiles and discards, the name boards, dice, clock, buttons and small
// panels), keeps the turn and claim state and routes the table's and the
// root view's events to its operations. The game's table view derives from
// it and is the only instance.
//
// Tiles move between the wall, the rows, the thrown places and the discard
// rows as plain pointers into the pool; a tile is in at most one place.
#include <array>
#include <cstdint>
#include <vector>

#include "frame/main_game_view.h"
#include "mahjong/mj_connection.h"
#include "mahjong/mj_metrics.h"
#include "mahjong/mj_player_board.h"
#include "mahjong/mj_table_view.h"
#include "mahjong/mj_tile.h"
#include "mahjong/mj_tiles.h"

class Button;
class CanvasObject;
class GameFrameApp;
class ImageNumber;
class MjAppBase;
class MjFrameApp;
class MjGameInfoBase;
struct MjTableLists;
class SpriteObject;
struct PLAYER_RECORD;

// Events the table view sends to itself (from its objects, actions and tile
// sprites); routed by range to the deal, tile, button and effect handlers.
enum MjTableEvent : int32_t {
  MJ_EV_DICE_FIRST_DONE = 80001107,
  MJ_EV_DICE_DONE = 80001108,       // param1: 1 two dice, 2 four dice
  MJ_EV_DEAL_SEAT = 80001109,       // param1: view position
  MJ_EV_DEAL_DONE = 80001110,
  MJ_EV_GANG_REPLACEMENT = 80001113,    // param1: index of a kept draw reply
  MJ_EV_FLOWER_REPLACEMENT = 80001114,  // param1: index of a kept draw reply
  MJ_EV_TILE_CLICK_IDLE = 80001121,
  MJ_EV_TILE_CLICK_GANG = 80001122,
  MJ_EV_TILE_CLICK_CHI = 80001123,
  MJ_EV_TILE_CLICK_TURN = 80001124,
  MJ_EV_TILE_CLICK_NONE = 80001128,
  MJ_EV_START = 80001129,
  MJ_EV_ASK_CARD_VIEW = 80001130,
  MJ_EV_CHI = 80001131,
  MJ_EV_PENG = 80001132,
  MJ_EV_GANG = 80001133,
  MJ_EV_HU = 80001134,
  MJ_EV_GUO = 80001135,
  MJ_EV_VOLUME = 80001136,
  MJ_EV_MUSIC_TOGGLE = 80001137,
  MJ_EV_EFFECTS_TOGGLE = 80001138,
  MJ_EV_SORT = 80001140,
  MJ_EV_AUTO_PLAY = 80001141,
  MJ_EV_HIDE_SKILL = 80001142,
  MJ_EV_SHOW_SKILL = 80001143,
  MJ_EV_RESULT_CLOSED = 80001145,
  MJ_EV_VOLUME_FOCUS_LOST = 80001151,
  MJ_EV_MUSIC_VOLUME = 80001152,
  MJ_EV_EFFECT_VOLUME = 80001153,
  MJ_EV_TURN_POINTER_STEP = 80001156,  // the steps are kept by the view
  MJ_EV_SKILL_IN_DONE = 80001158,
  MJ_EV_SKILL_OUT_DONE = 80001159,
  MJ_EV_DRAWN_TILE_ARRIVED = 80001160,
  MJ_EV_SORT_PARTICLES_DONE = 80001162,
  MJ_EV_SORT_SWEEP_DONE = 80001163,
  MJ_EV_WILD_BANNER_DONE = 80001165,
};

// Root view events the table view answers.
enum MjFrameEvent : int32_t {
  MJ_FE_FRAME_HOOK = 80000002,
  MJ_FE_LOOK_ON_ANSWERED = 80000007,
  MJ_FE_ENTERED_SEATED = 80000011,
  MJ_FE_ENTERED_SPECTATOR = 80000012,
  MJ_FE_PLAYER_SEATED = 80000014,
  MJ_FE_LOOKER_ENTERED = 80000015,
  MJ_FE_PLAYER_LEFT = 80000016,
  MJ_FE_PLAYER_UPDATED = 80000017,
  MJ_FE_TABLE_DATA = 80000018,
  MJ_FE_MATCH_RESULT = 80000053,
  MJ_FE_PANEL_TOGGLE = 80000084,
  MJ_FE_SETTINGS_APPLIED = 80000085,
  MJ_FE_CLOCK_TICK = 80000107,
  MJ_FE_MOUSE_DOWN = 80000110,
};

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

// A meld as the placement operations take it: the fields of the 64-byte
// meld body (+12 owner chair, +16 giver chair, +20 the claimed or fourth
// tile, +24, +28, +32 the other tiles, -1 where a peng or chi has two).
struct MjMeldBody {
  int32_t ownerChair = -1;
  int32_t giverChair = -1;
  TileId claimed = kNoTile;
  TileId own[3] = {kNoTile, kNoTile, kNoTile};
};

class MjGameBase : public MainGameView, public MjTableView, public MjTileHost, public MjBoardHost {
 public:
  // Made over the mahjong application: the table reads its seats, room
  // options and connection.
  MjGameBase(MjAppBase* app, MjGameInfoBase* info, RootViewHost* host = nullptr);
  ~MjGameBase() override;

  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;
  void OnLayout() override;
  void OnSceneStart() override;
  void ClearTable() override;
  void ResetAll() override;

  // Creation, in the order OnCreate runs it.
  virtual void CreateClock();
  virtual void CreateClickLayer();
  virtual void CreatePlayerBoards(int32_t chairCount);
  virtual void CreateDice();
  virtual void CreateTileSprites();
  virtual void CreateActionButtons();
  virtual void CreateToolButtons();
  virtual void CreateSlogan();
  virtual void CreateExtraParts() {}
  // Made objects: the game makes its own kinds of tiles and boards.
  virtual MjTile* MakeTile() { return new MjTile(this); }
  virtual MjPlayerBoard* MakePlayerBoard() { return new MjPlayerBoard(this); }

  MjFrameApp* GetApp() const { return app_; }
  MjGameInfoBase* GetGameInfo() const { return info_; }
  virtual Button* CreateButton(const char* image, int32_t eventId);
  virtual void RefreshPlayerBoards();
  virtual void OnEnteredAsSpectator();
  virtual void OnPlayerSeated(const PLAYER_RECORD* record);
  virtual void OnPlayerLeft(const PLAYER_RECORD* record);
  // The watched player's answer to a spectator's look-on request (the
  // request board's buttons): request 229560, and the answer shown at once.
  virtual void AllowLookOn(int32_t spectator, int32_t allowed);
  virtual void OnLookerEntered() {}
  virtual void OnPlayerUpdated() {}
  virtual void OnTableData();

  // What the table reads of the platform application beyond MjFrameApp.
  virtual bool IsSeatOccupied(int chair);
  // Room option bit 1: the wait sign instead of the start button.
  virtual bool RoomOptionBit1();
  // Room option bit 3: a spectator gets no see-cards button.
  virtual bool RoomOptionBit3();
  // Room option bit 6: the idle-start countdown of the game's view.
  virtual bool RoomOptionBit6();
  // The hall's relaunch flag: the table was entered again by a relaunch.
  virtual int32_t GetReenterFlag();
  virtual bool IsViewerMode();
  // The player-state flags of a chair in the seat table (0x8 or 0x20 while
  // the chair plays automatically); the seat table keeps none yet: 0.
  virtual uint32_t GetPlayerStateFlags(int chair) { return 0; }
  virtual MjConnection* GetConnection();
  GameFrameApp* GetPlatformApp() const { return platform_; }
  // The table relay 229510; 10100 when there is no connection.
  virtual int32_t SendRelay(int32_t subId, int32_t length, const uint8_t* data, int wait);

  // Rule constants.
  virtual int32_t GetMaxTileSprites() { return 168; }
  virtual int32_t GetRuleFlags() { return 0; }
  virtual int32_t IsWildBannerOn() { return 1; }
  virtual int32_t GetTileCount() { return 152; }
  virtual int32_t GetRowSize() { return 18; }
  int32_t GetHandSize() override { return 14; }

  // Seat arithmetic on the view's player count and the own chair.
  virtual void GetNeighbourViews(int32_t view, int32_t& a, int32_t& b);
  virtual void GetSideViews(int32_t view, int32_t& a, int32_t& b);
  virtual int32_t ViewToChair(int32_t view);
  virtual int32_t PrevView(int32_t view);
  virtual int32_t NextView(int32_t view);
  virtual int32_t OppositeView(int32_t view) { return (view + 2) % 4; }
  virtual int32_t ChairToView(int32_t chair);
  virtual int32_t PrevChair(int32_t chair);
  virtual int32_t NextChair(int32_t chair);
  virtual int32_t OppositeChair(int32_t chair) { return (chair + 2) % 4; }

  // Metrics and the table's rectangles.
  virtual void SetupMetrics(int32_t width, int32_t height);
  void SetupMetricsScaled(double scale) override;
  const MjMetrics& GetLayoutMetrics() const override { return metrics_; }
  void GetWallRect(int32_t view, MjRect& out) override;
  void GetDiscardRect(int32_t view, MjRect& out) override;
  virtual bool GetCentreRect(MjRect& out);
  // Stacks per wall side for the tile count, and the side in front of a
  // view position: (view + own chair) mod 4.
  virtual void GetWallStackCounts(int32_t out[4]);
  virtual int32_t GetWallStacksOfView(int32_t view);
  virtual int32_t GetWallStartOfView(int32_t view);
  virtual void GetViewAnchor(int32_t view, MjPoint& out);
  virtual void LayoutClock();
  virtual void LayoutClaimButtons();
  virtual void LayoutGameInfoPanel();
  virtual void ShowWaitSign();
  virtual void PlaceWaitSign();
  virtual void HideWaitSign();
  virtual void SetTableStyle(int32_t flag);
  virtual void ApplyTableStyleToTiles();
  virtual void RefreshBoardsForStyle();
  virtual void OnTableStyleChanged() {}

  // Table state.
  virtual void ResetTable();
  virtual void SetUpWall();
  virtual void BuildWall();
  virtual void ShowWall(int32_t flag);
  // Brings the wall in line with the table record: the turned-up tile face
  // up, the tiles drawn at the tail and at the head taken away.
  virtual void SyncWall();
  virtual void ResetTurnState() { turn_ = MjTurnState{}; }
  // Whether the table offers chi claims (the round's start data, +112).
  bool IsChiAllowed() const;
  virtual void ShowClaimButtons(int32_t on);
  virtual void EnableClaimButtons(int32_t on);
  virtual void EnableClaimButton(int32_t kind, int32_t on);
  virtual int32_t IsClaimButtonEnabled(int32_t kind);
  virtual void StartClock();
  virtual void StopClock();
  virtual int32_t GetClockValue();
  virtual void SetClockValue(int32_t n);
  virtual void CountDownClock();
  // Every second while the clock runs: the countdown, auto-play's step, and
  // at 0 the default action once and the waiting relay every ten ticks.
  virtual void OnClockTick();
  virtual void OnClockExpired();
  // Auto-play's automatic action, due every second tick (comes with the
  // player operations).
  virtual void AutoPlayStep() {}
  // Stores the own auto-play flag; the root view loops or stops its
  // auto-play animation to match.
  virtual void SetAutoPlayFlag(int32_t flag);
  virtual int32_t GetTurnPointer() { return turn_.pointerTarget; }
  virtual void SetTurnPointer(int32_t p);
  virtual void BeginTurnState();
  // Start of play and rebuild: claim buttons laid out, disabled and shown;
  // on the own turn the flower check and the self-draw offers.
  virtual void PrepareFirstTurn();
  virtual void OnMustDiscard() {}
  // The gang and hu offers after the own draw (filled by the player
  // operations); nothing yet.
  virtual void CheckSelfDrawOptions() {}
  virtual void CheckSelfDrawHu(int32_t flags) {}
  virtual void ShowGameInfoPanel(int32_t flag);
  virtual void ShowSkillPanel();
  virtual void SlideSkillPanel(int32_t flag);
  virtual void ShowSkillButtons(int32_t flag);
  virtual void ShowBankerDice();
  virtual void HideArrow();
  virtual void PlayBackgroundMusic() {}
  virtual void ToggleAutoPlay();
  virtual void SetPhasePlaying() { phase_ = 1; }
  virtual void SetPhaseOver() { phase_ = 0; }
  virtual void SetPhaseWaiting() { phase_ = 2; }
  MjTile* FindFreeTile();

  // Rebuilding a running table from the table record (ResetAll).
  virtual void RestoreDiscards();
  virtual void RestoreThrownTile();
  virtual void RestoreFlowers();
  virtual void BuildHandRows();
  virtual void PlaceInitialHands();
  virtual void RestoreMelds();
  // The lists of the table record, checked; false (logged) when they
  // cannot be used.
  bool ReadTableLists(MjTableLists& out, const char* who);
  // Empties every place of the table (wall, rows, thrown tiles, discards)
  // without touching the tiles.
  virtual void EmptyPlaces();

  // Rows.
  virtual int32_t GetLastHandIndex(int32_t view);
  virtual int32_t FindTileInRow(int32_t view, TileId id);
  virtual void PlaceHandRow(int32_t view);
  virtual bool HasDrawSlotTile(int32_t view);
  virtual bool IsRowFaceKnown(int32_t view);
  // The concealed tiles of a row lose their faces (id 200).
  virtual void HideRowFaces(int32_t view);
  virtual MjTile* TakeTileFromRow(int32_t view, TileId id);
  virtual MjTile* TakeLastDiscard(int32_t chair);
  virtual void ShiftRowAfterTake(int32_t view);
  virtual void ShiftHandIntoDrawSlot(int32_t view);
  virtual MjTile* PopLastDiscard(int32_t view);
  virtual void PlaceDiscardRow(int32_t view);
  virtual int32_t LockNonFlowerTiles();
  virtual void UnlockAllTiles();
  virtual void SortHand(int32_t view, int32_t first, int32_t last);
  virtual void SetTileClickEvent(MjTile* tile);
  virtual void RefreshHandClickEvents();

  // Tiles by the view's rules.
  virtual int32_t GetTileSuit(TileId id);
  virtual int32_t GetTileRank(TileId id);
  virtual int32_t GetTileCode(TileId id);
  bool IsWildTile(TileId id) override;
  virtual bool IsFlowerTile(TileId id);
  virtual bool IsSubstituteTile(TileId id);

  // Melds in the rows (restoring: rebuilt from the table record).
  virtual void PlaceMeld(int32_t view, int32_t kind, const MjMeldBody& body, int32_t restoring);
  virtual void PlaceMeldNext(int32_t kind, const MjMeldBody& body, int32_t restoring);
  virtual void PlaceMeldOpposite(int32_t kind, const MjMeldBody& body, int32_t restoring);
  virtual void PlaceMeldPrevious(int32_t kind, const MjMeldBody& body, int32_t restoring);
  virtual void PlaceMeldOwn(int32_t kind, const MjMeldBody& body, int32_t restoring);
  virtual void PlaceGang(int32_t view, const MjMeldBody& body, int32_t restoring);
  virtual void PlaceGangNext(const MjMeldBody& body, int32_t restoring);
  virtual void PlaceGangOpposite(const MjMeldBody& body, int32_t restoring);
  virtual void PlaceGangPrevious(const MjMeldBody& body, int32_t restoring);
  virtual void PlaceGangOwn(const MjMeldBody& body, int32_t restoring);
  virtual void PlaceBuGang(int32_t view, const MjMeldBody& body, int32_t restoring);
  virtual void PlaceAnGang(int32_t view, const MjMeldBody& body, int32_t restoring);
  virtual void PlaceAnGangOther(int32_t view, const MjMeldBody& body, int32_t restoring);
  virtual void PlaceAnGangOwn(const MjMeldBody& body, int32_t restoring);

  // Handlers of the routed ranges (the base accepts and ignores the ids it
  // has no operation for yet).
  virtual void OnDealEvent(const EventRecord& record);
  virtual void OnTileEvent(const EventRecord& record);
  virtual void OnButtonEvent(const EventRecord& record);
  virtual void OnEffectEvent(const EventRecord& record);
  virtual void OnStartClicked();
  virtual void ShowStartAfterRound();

  // A draw reply that travels with a delayed event: the view keeps the copy
  // and the event carries its index, so a dropped event loses nothing and
  // leaks nothing. -1 when every slot is taken.
  int32_t KeepDrawReply(const uint8_t* reply, size_t length);
  // Hands the kept reply out (false for an index that holds none) and frees
  // its slot.
  bool TakeDrawReply(intptr_t index, uint8_t out[kMjDrawReplySize]);

  // MjTableView: the notification handlers (filled in by later work).
  int OnPlayerStarted(int chair) override { return 1; }
  int OnDiscard(const uint8_t*, size_t) override { return 1; }
  int OnTileDrawn(const uint8_t*, size_t) override { return 1; }
  int OnOperationTimeout(const uint8_t*, size_t) override { return 1; }
  int OnPengAnnounced(const uint8_t*, size_t) override { return 1; }
  int OnPengDone(const uint8_t*, size_t) override { return 1; }
  int OnChiAnnounced(const uint8_t*, size_t) override { return 1; }
  int OnChiDone(const uint8_t*, size_t) override { return 1; }
  int OnGangAnnounced(const uint8_t*, size_t) override { return 1; }
  int OnGangDone(int32_t, const uint8_t*, size_t) override { return 1; }
  int OnFlowerDone(const uint8_t*, size_t) override { return 1; }
  int OnRelay(const uint8_t*, size_t) override { return 1; }
  int OnPlayerOffline(int32_t) override { return 1; }
  // A spectator asks to see the own hand: a request board to answer.
  int OnLookOnRequest(const uint8_t* body, size_t length) override;
  // An answer to a look-on request: a chat line; a refused spectator's
  // watched hand turns face down.
  int OnLookOnAnswer(const uint8_t* body, size_t length) override;
  int OnHandsRevealed(const uint8_t*, size_t) override { return 1; }
  int OnBoardsRefresh(const uint8_t*, size_t) override { return 1; }

  // The main view rectangle (the table's own without a root view).
  virtual void GetMainRect(MjRect& out);
  // MjTileHost and MjBoardHost.
  void GetTileScreen(MjTileScreen& out) override;
  bool IsSpectator() override;
  int32_t GetTableViewId() override { return GetId(); }
  void GetBoardViewRect(MjRect& out) override;
  // The seat of a chair while someone sits on it, from the seat table.
  const PLAYER_RECORD* GetSeatRecord(int chair) override;
  int32_t GetSeatUserId(int chair) override;
  int32_t GetMatchPlayerValue(int chair) override;
  int32_t GetFrameViewId() override;
  bool IsMatchMode() override;

  // Read access for the later handlers, the tests and the screens.
  MjTile* GetPoolTile(int i) const { return i >= 0 && i < kMjPoolSize ? pool_[i] : nullptr; }
  MjTile*& WallPlace(int i) { return wall_[static_cast<size_t>(i)]; }
  MjTile*& HandPlace(int view, int i) { return hands_[static_cast<size_t>(view)][static_cast<size_t>(i)]; }
  MjTile*& ThrownPlace(int view) { return thrown_[static_cast<size_t>(view)]; }
  MjTile*& DiscardPlace(int view, int i) { return discards_[static_cast<size_t>(view)][static_cast<size_t>(i)]; }
  MjPlayerBoard* GetBoard(int view) const { return view >= 0 && view < 4 ? boards_[view] : nullptr; }
  MjClaimOption& ClaimOption(int kind) { return claims_[static_cast<size_t>(kind < 1 || kind > 5 ? 0 : kind - 1)]; }
  MjTurnState& TurnState() { return turn_; }
  int32_t GetPlayerCount() const { return playerCount_; }
  int32_t GetWallSides() const { return wallSides_; }
  int32_t GetPhase() const { return phase_; }
  int32_t GetTableStyle() const { return tableStyle_; }
  int32_t IsAutoPlayOn() const { return autoPlay_; }
  float GetMusicVolume() const { return musicVolume_; }
  float GetEffectVolume() const { return effectVolume_; }
  int32_t GetAutoPlayInterval() const { return autoPlayInterval_; }
  Button* GetStartButton() const { return startButton_; }
  Button* GetClaimButton(int kind) const;
  CanvasObject* GetSlogan() const { return slogan_; }
  SpriteObject* GetDie(int i) const { return i >= 0 && i < 4 ? dice_[i] : nullptr; }
  CanvasObject* GetSkillPanel() const { return skillPanel_; }
  CanvasObject* GetGameInfoPanel() const { return gameInfoPanel_; }
  SpriteObject* GetClockHand() const { return clockHand_; }
  ImageNumber* GetClockDigits() const { return clockDigits_; }
  SpriteObject* GetWaitSign() const { return waitSign_; }
  Button* GetAskCardViewButton() const { return askCardViewButton_; }
  int64_t GetClockAction() const { return clockAction_; }

 protected:
  // The meld placements' shared steps: the first free block of four places
  // from the row's end (its start, or -1) and its number.
  int32_t FindFreeMeldBlock(int32_t view, int32_t places, int32_t& count);
  // The block for a meld of n taken tiles; -1 (logged, the tiles back in
  // the pool) when a tile is missing or no block is free.
  int32_t BlockForTiles(int32_t view, MjTile* const* taken, int32_t n, int32_t& count, const char* what);
  // The hand tiles at the last concealed places, taken out of the row (null
  // entries when missing).
  void TakeHandEnd(int32_t view, MjTile** out, int32_t n);
  void LayClaimedMeld(int32_t view, int32_t kind, int32_t start, int32_t count, MjTile* claimed,
                      const MjMeldBody& body, MjTile* const* own, int32_t places);
  void PlaceMeldInRow(int32_t view, int32_t kind, const MjMeldBody& body, int32_t restoring);
  void PlaceGangInRow(int32_t view, const MjMeldBody& body, int32_t restoring);
  void PlaceAnGangInRow(int32_t view, const MjMeldBody& body, int32_t restoring);
  void LayMeld(int32_t view, int32_t kind, int32_t start, int32_t count, int32_t claimedAt, MjTile* claimed,
               int32_t giverView, MjTile* const* own, int32_t places);
  bool ValidView(int32_t view) const { return view >= 0 && view < 4; }
  // Shows or hides a part of the table and redraws it: a part whose
  // visibility changes without a redraw keeps its old picture on the screen.
  static void ShowPart(GameObject* part, bool shown);

  MjFrameApp* app_ = nullptr;
  GameFrameApp* platform_ = nullptr;
  // Whether the last ResetAll found a usable table record and rebuilt the table.
  bool restoredFromRecord_ = false;
  MjGameInfoBase* info_ = nullptr;

  int32_t playerCount_ = 0;
  int32_t wallSides_ = 4;
  int32_t zeroTicks_ = 0;
  int32_t tableStyle_ = 1;
  float musicVolume_ = 0.5f;
  float effectVolume_ = 0.5f;
  int32_t phase_ = 0;
  int32_t autoPlaySteps_ = 0;
  int32_t autoPlayInterval_ = 2;
  intptr_t musicChannel_ = 0;
  int32_t sortRunning_ = 0;
  int32_t musicOn_ = 1;
  int32_t effectsOn_ = 1;
  int32_t autoPlay_ = 0;
  int32_t gangNormal_ = 1;
  int32_t chiNormal_ = 1;
  int32_t claimPending_ = 0;
  uint32_t autoPlayOffTime_ = 0;
  int64_t clockAction_ = 0;
  MjTurnState turn_;
  MjMetrics metrics_;
  std::array<MjClaimOption, 5> claims_;

  ImageNumber* clockDigits_ = nullptr;
  SpriteObject* clockHand_ = nullptr;
  ImageNumber* stakeDigits_ = nullptr;
  std::array<SpriteObject*, 4> dice_{};
  SpriteObject* wildBanner_ = nullptr;
  SpriteObject* huBanner_ = nullptr;
  SpriteObject* sortBanner_ = nullptr;
  SpriteObject* arrow_ = nullptr;
  SpriteObject* waitSign_ = nullptr;
  CanvasObject* slogan_ = nullptr;
  CanvasObject* gameInfoPanel_ = nullptr;
  CanvasObject* wildTileCanvas_ = nullptr;
  CanvasObject* skillPanel_ = nullptr;
  CanvasObject* volumePanel_ = nullptr;
  GameObject* clickLayer_ = nullptr;

  std::array<MjTile*, kMjPoolSize> pool_{};
  std::array<MjTile*, kMjWallPlaces> wall_{};
  std::array<std::array<MjTile*, kMjRowPlaces>, 4> hands_{};
  std::array<MjTile*, 4> thrown_{};
  std::array<std::array<MjTile*, kMjDiscardPlaces>, 4> discards_{};
  std::array<MjPlayerBoard*, 4> boards_{};

  Button* startButton_ = nullptr;
  Button* autoPlayButton_ = nullptr;
  Button* volumeButton_ = nullptr;
  Button* sortButton_ = nullptr;
  Button* musicButton_ = nullptr;
  Button* effectsButton_ = nullptr;
  Button* hideSkillButton_ = nullptr;
  Button* showSkillButton_ = nullptr;
  Button* askCardViewButton_ = nullptr;
  Button* guoButton_ = nullptr;
  Button* huButton_ = nullptr;
  Button* gangButton_ = nullptr;
  Button* pengButton_ = nullptr;
  Button* chiButton_ = nullptr;

  // The kept draw replies (see KeepDrawReply).
  struct KeptReply {
    bool used = false;
    uint8_t bytes[kMjDrawReplySize] = {};
  };
  std::array<KeptReply, kMjKeptDrawReplies> keptReplies_{};
  // The steps of the turn pointer's repeating action.
  std::vector<int32_t> pointerSteps_;
};
