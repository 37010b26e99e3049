#pragma once
// The mahjong table "MainGame": one scene that owns every engine object of
// the table (the pool of tile sprites, the wall, the four hand rows, the
// thrown tiles and discards, the name boards, dice, clock, buttons and small
// panels), keeps the turn and claim state and routes the table's and the
// root view's events to its operations. The game's table view derives from
// it and is the only instance.
//
// The view is the front of a table made of rooms. What the table knows is
// one record, MjTableState (mj_table_state.h), that the front and every
// room share; each room does one kind of work on it:
//
//   room             files                         what it holds
//   MjGameBase       mj_game_base.*                the parts made at creation,
//                                                  the seats and boards, the
//                                                  application's answers, the
//                                                  rule constants, the seats'
//                                                  arithmetic (mj_seats.*)
//   MjTableInput     mj_table_input.*              event routing, the
//                                                  buttons, the claim buttons,
//                                                  the tiles' clicks, hover
//                                                  and drag, the skill and
//                                                  volume panels, the arrow,
//                                                  the look-on answer
//   MjRoundFlow      mj_round_flow.*,              the start button, dice,
//                    mj_table_wall.cpp,            deal and start of play,
//                    mj_table_restore.cpp          the phase, the game-
//                                                  information panel; the
//                                                  wall; the rebuild of a
//                                                  running table
//   MjTableLayout    mj_table_layout.*             metrics, the table's
//                                                  rectangles and anchors,
//                                                  the places of the parts,
//                                                  the wait sign, table style
//   MjTableClock     mj_table_clock.*              the clock and its default
//                                                  action, the turn pointer
//                                                  and turn state, auto-play,
//                                                  music and volumes
//   MjPlayerActions  mj_player_actions.*           the request senders, the
//                                                  player operations (OPE_*),
//                                                  the kept draw replies
//   MjTableNotices   mj_table_notices.*            the handlers of the
//                                                  server's notifications
//   MjTableRows      mj_table_rows.*,              the view's tile rules, the
//                    mj_table_melds.cpp            hand and discard rows,
//                                                  sorting, click events, the
//                                                  meld placements
//
// The operations the game's view replaces one by one stay here, on the
// front, under their names: each is declared below in its room's section
// and defined in its room's file. Every other operation of a room is that
// room's own (view.TableRows().GetLastHandIndex(3) and the like). A room
// calls an operation of the front through the front, never its body
// directly, so that the game's version runs.
//
// The class has more than a hundred members because it is the one object
// the engine, the dispatcher, the tiles and the boards talk to: it keeps
// their interfaces (MjTableView, MjTileHost, MjBoardHost), the replaceable
// operations and the reads the screens and tests make; the work is in the
// rooms.
#include <cstdint>
#include <string>

#include "frame/main_game_view.h"
#include "mahjong/mj_connection.h"
#include "mahjong/mj_player_actions.h"
#include "mahjong/mj_player_board.h"
#include "mahjong/mj_round_flow.h"
#include "mahjong/mj_seats.h"
#include "mahjong/mj_table_clock.h"
#include "mahjong/mj_table_events.h"
#include "mahjong/mj_table_input.h"
#include "mahjong/mj_table_layout.h"
#include "mahjong/mj_table_notices.h"
#include "mahjong/mj_table_rows.h"
#include "mahjong/mj_table_state.h"
#include "mahjong/mj_table_view.h"
#include "mahjong/mj_tile.h"
#include "mahjong/mj_tiles.h"

class Button;
class CanvasObject;
class ImageNumber;
class MjAppBase;
class MjGameInfoBase;
class SpriteObject;
struct PLAYER_RECORD;

class MjGameBase : public MainGameView, public MjTableView, public MjTileHost, public MjBoardHost {
 public:
  // Made over the mahjong application: the table reads its seats, room
  // options and connection.
  MjGameBase(MjAppBase* app, MjGameInfoBase* info, RootViewHost* host = nullptr);
  ~MjGameBase() override;

  int OnCreate() override;
  // The routing of the table's and the root view's events (mj_table_input.cpp).
  int OnEvent(const EventRecord& record) override;
  // mj_table_layout.cpp.
  void OnLayout() override;
  void OnSceneStart() override;
  void ClearTable() override;
  // The rebuild of a running table (mj_table_restore.cpp).
  void ResetAll() override;

  // ---- construction, in the order OnCreate runs it ----
  virtual void CreateClock();
  virtual void CreateClickLayer();
  virtual void CreatePlayerBoards(int32_t chairCount);
  virtual void CreateDice();
  virtual void CreateTileSprites();
  virtual void CreateActionButtons();
  virtual void CreateToolButtons();
  // The music and effects sliders of the volume panel.
  void CreateVolumeSliders();
  virtual void CreateSlogan();
  virtual void CreateExtraParts() {}
  // Made objects: the game makes its own kinds of tiles and boards.
  virtual MjTile* MakeTile() { return new MjTile(this); }
  virtual MjPlayerBoard* MakePlayerBoard() { return new MjPlayerBoard(this); }
  virtual Button* CreateButton(const char* image, int32_t eventId);

  // ---- the application and the game information ----
  MjAppBase* GetApp() const { return table_.app; }
  MjGameInfoBase* GetGameInfo() const { return table_.info; }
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

  // ---- seats and boards ----
  virtual void RefreshPlayerBoards();
  virtual void OnEnteredAsSpectator();
  virtual void OnPlayerSeated(const PLAYER_RECORD* record);
  virtual void OnPlayerLeft(const PLAYER_RECORD* record);
  virtual void OnLookerEntered() {}
  virtual void OnPlayerUpdated() {}
  virtual void OnTableData();

  // ---- rule constants ----
  virtual int32_t GetMaxTileSprites() { return 168; }
  virtual int32_t GetRuleFlags() { return 0; }
  virtual int32_t IsWildBannerOn() { return 1; }
  int32_t GetTileCount() override { return kTileIdCount; }
  virtual int32_t GetRowSize() { return 18; }
  int32_t GetHandSize() override { return 14; }

  // ---- seat arithmetic on the view's player count and the own chair ----
  MjSeats Seats() const;
  void GetNeighbourViews(int32_t view, int32_t& a, int32_t& b) const { Seats().GetNeighbourViews(view, a, b); }
  void GetSideViews(int32_t view, int32_t& a, int32_t& b) const { Seats().GetSideViews(view, a, b); }
  int32_t ViewToChair(int32_t view) const { return Seats().ViewToChair(view); }
  int32_t PrevView(int32_t view) const { return Seats().PrevView(view); }
  int32_t NextView(int32_t view) const { return Seats().NextView(view); }
  int32_t OppositeView(int32_t view) const { return Seats().OppositeView(view); }
  int32_t ChairToView(int32_t chair) const { return Seats().ChairToView(chair); }
  int32_t PrevChair(int32_t chair) const { return Seats().PrevChair(chair); }
  int32_t NextChair(int32_t chair) const { return Seats().NextChair(chair); }
  int32_t OppositeChair(int32_t chair) const { return Seats().OppositeChair(chair); }

  // ---- what the game's view replaces, by room ----
  // Events and buttons (mj_table_input.cpp): the own tiles' events, the
  // Chi button, the volume button and the spectator's see-cards button.
  virtual void OnTileEvent(const EventRecord& record);
  virtual void OnChiClicked();
  virtual void ToggleVolumePanel();
  // A volume slider moved to value (0-100): the table's music or effect
  // volume (the game keeps it in its settings too).
  virtual void OnMusicVolume(int value);
  virtual void OnEffectVolume(int value);
  virtual void AskLookOn();
  // Round flow (mj_round_flow.cpp, mj_table_restore.cpp).
  virtual void OnStartClicked();
  virtual void ShowStartAfterRound();
  virtual void LayoutGameInfoPanel();
  virtual void RestoreDiscards();
  virtual void RestoreFlowers();
  virtual void PlaceInitialHands();
  // 80001110: the sort effect, the first turn, the flowers, the clock and
  // turn, the skill and game-information panels, the banker's dice.
  virtual void StartPlay();
  // Empties every place of the table (wall, rows, thrown tiles, discards)
  // without touching the tiles.
  virtual void EmptyPlaces();
  // Layout (mj_table_layout.cpp).
  virtual void LayoutClock();
  // Clock (mj_table_clock.cpp): every second while the clock runs, the
  // countdown, auto-play's step, and at 0 the default action once and the
  // waiting relay every ten ticks.
  virtual void OnClockTick();
  // Auto-play's automatic action, due every second tick: the offered claim
  // passed, else the first tile that is not wild played.
  virtual void AutoPlayStep();
  // "SndBKMusic" over and over (at creation and on new settings).
  virtual void PlayBackgroundMusic();
  // Player operations (mj_player_actions.cpp), each 1 when the action took
  // place, else 0. The discard of one own tile: 222080, the reply code
  // (10100 when not sent).
  virtual int32_t SendThrow(TileId tile);
  // The own tile at a row index discarded: nothing here (the game's view
  // discards).
  virtual int OPE_ThrowOneCard(int32_t index) { return 1; }
  // The own draw, the claims of the last discard and a flower played.
  virtual int OPE_CatchCard();
  virtual int OPE_Peng();
  virtual int OPE_Chi();
  virtual int OPE_Flower(int32_t index);
  // The concealed and added gangs offered after the own draw, a replacement
  // tile or an own chi; 1 when a gang is offered.
  virtual int32_t CheckSelfDrawOptions();
  // Rows and melds (mj_table_rows.cpp, mj_table_melds.cpp). The boards'
  // marks, the clock's tick, the rows, thrown tiles and discards emptied,
  // their tiles back in the pool; the wall stays to deal from.
  virtual void ResetTable();
  virtual void SortHand(int32_t view, int32_t first, int32_t last);
  virtual MjTile* TakeTileFromRow(int32_t view, TileId id);
  virtual void ShiftRowAfterTake(int32_t view);
  // The wall tile at wallIndex becomes the view's drawn tile (place 0),
  // face up when the row's faces are known; null when the wall place is
  // empty or the row already holds a drawn tile.
  virtual MjTile* PlaceDrawnTile(int32_t view, int32_t wallIndex, TileId id);
  virtual bool IsSubstituteTile(TileId id);
  // Melds in the rows (restoring: rebuilt from the table record).
  virtual void PlaceMeld(int32_t view, int32_t kind, const MjMeldBody& body, int32_t restoring);
  virtual void PlaceGang(int32_t view, const MjMeldBody& body, int32_t restoring);
  virtual void PlaceAnGangOther(int32_t view, const MjMeldBody& body, int32_t restoring);
  // The place of a claimed tile inside its meld (0-2) by the claimer's and
  // the giver's views: here the first from the next seat, the second from
  // the opposite one, the third from the previous one.
  virtual int32_t ClaimedTilePlace(int32_t view, int32_t giverView);
  // The win picture at the view's anchor with its particles and "SndWin".
  virtual void ShowHuEffect(int32_t view);
  // The voice file of a view's seat for a tile code or an action name
  // ("male_11.wav"); empty when no voice is to play.
  virtual std::string GetVoiceFile(int32_t view, const std::string& part);

  // ---- MjTableView: the notification handlers (mj_table_notices.cpp) ----
  int OnPlayerStarted(int chair) override;
  int OnDiscard(const MjDiscardNotice& discard) override;
  int OnTileDrawn(const MjTileDrawnNotice& drawn) override;
  int OnOperationTimeout() override;
  int OnPengAnnounced(const MjClaimAnnounced& claim) override;
  int OnPengDone(const MjMeldDone& meld) override;
  int OnChiAnnounced(const MjClaimAnnounced& claim) override;
  int OnChiDone(const MjMeldDone& meld) override;
  int OnGangAnnounced(const MjGangAnnounced& gang) override;
  int OnGangDone(int32_t code, const MjGangDone& gang) override;
  int OnFlowerDone(const MjFlowerDone& flower) override;
  int OnRelay(const MjRelayNotice& relay) override;
  int OnPlayerOffline(int32_t userId) override;
  int OnLookOnRequest(int32_t spectator) override;
  int OnLookOnAnswer(const MjLookOnAnswer& answer) override;
  int OnHandsRevealed(const MjHandsRevealed& hand) override;
  int OnBoardsRefresh() override;
  // The relay's players' states (19840324-19840332) but auto-play, which
  // the clock takes: a player back, at the chair of its chair word (-1 for
  // the sub-ids whose relay names no chair).
  virtual void OnRelayPlayerState(const MjRelayHeader& relay, const RelayChairWord& word);
  // The relays 19840335-19840337, which carry no data: nothing at this table.
  virtual void OnRelayOther(const MjRelayHeader& relay) {}
  // The end of a round, called by the game's round result: the clock and
  // the claims stop, every hand is laid open (the winner's with the winning
  // tile), the advert page's ranking is refreshed and the round is over.
  virtual void OnGameOver(const GameEndRecord& end);

  // ---- MjTileHost and MjBoardHost ----
  void GetTileScreen(MjTileScreen& out) override;
  void SetupMetricsScaled(double scale) override;
  const MjMetrics& GetLayoutMetrics() const override { return table_.metrics; }
  void GetWallRect(int32_t view, MjRect& out) override;
  void GetDiscardRect(int32_t view, MjRect& out) override;
  bool IsSpectator() override;
  bool IsWildTile(TileId id) override;
  int32_t GetTableViewId() override { return GetId(); }
  void GetBoardViewRect(MjRect& out) override;
  // The seat of a chair while someone sits on it, from the seat table.
  const PLAYER_RECORD* GetSeatRecord(int chair) override;
  int32_t GetSeatUserId(int chair) override;
  int32_t GetMatchPlayerValue(int chair) override;
  int32_t GetFrameViewId() override;
  bool IsMatchMode() override;

  // A timed action of the table's own (the sort banner's particles): the
  // tick runs every interval ms (the shortest for 0) until it answers
  // non-zero, then `end` is delivered; the action's id, 0 when refused.
  int64_t StartCustomAction(GameObject* target, uint32_t interval, ActionTick tick, const EventRecord* end);

  // ---- the rooms and the state they share ----
  MjTableState& State() { return table_; }
  const MjTableState& State() const { return table_; }
  MjTableInput& TableInput() { return input_; }
  MjRoundFlow& RoundFlow() { return flow_; }
  MjTableLayout& TableLayout() { return layout_; }
  MjTableClock& TableClock() { return clock_; }
  MjPlayerActions& PlayerActions() { return actions_; }
  MjTableNotices& TableNotices() { return notices_; }
  MjTableRows& TableRows() { return rows_; }

  // ---- read access for the game's view, the tests and the screens ----
  MjTile* FindFreeTile() { return table_.FindFreeTile(); }
  MjTile* GetPoolTile(int i) const { return i >= 0 && i < kMjPoolSize ? table_.pool[static_cast<size_t>(i)] : nullptr; }
  MjTile*& WallPlace(int i) { return table_.WallPlace(i); }
  MjTile*& HandPlace(int view, int i) { return table_.HandPlace(view, i); }
  MjTile*& ThrownPlace(int view) { return table_.ThrownPlace(view); }
  MjTile*& DiscardPlace(int view, int i) { return table_.DiscardPlace(view, i); }
  MjPlayerBoard* GetBoard(int view) const { return table_.Board(view); }
  MjClaimOption& ClaimOption(int kind) { return table_.ClaimOption(kind); }
  Button* GetClaimButton(int kind) const { return table_.ClaimButton(kind); }
  MjTurnState& TurnState() { return table_.turn; }
  int32_t GetPlayerCount() const { return table_.playerCount; }
  int32_t GetWallSides() const { return table_.wallSides; }
  int32_t GetPhase() const { return table_.phase; }
  int32_t GetTableStyle() const { return table_.tableStyle; }
  int32_t IsAutoPlayOn() const { return table_.autoPlay; }
  float GetMusicVolume() const { return table_.musicVolume; }
  float GetEffectVolume() const { return table_.effectVolume; }
  int32_t GetAutoPlayInterval() const { return table_.autoPlayInterval; }
  int64_t GetClockAction() const { return table_.clockAction; }
  Button* GetStartButton() const { return table_.startButton; }
  Button* GetAskCardViewButton() const { return table_.askCardViewButton; }
  CanvasObject* GetSlogan() const { return table_.slogan; }
  SpriteObject* GetDie(int i) const { return i >= 0 && i < 4 ? table_.dice[static_cast<size_t>(i)] : nullptr; }
  CanvasObject* GetSkillPanel() const { return table_.skillPanel; }
  CanvasObject* GetGameInfoPanel() const { return table_.gameInfoPanel; }
  SpriteObject* GetClockHand() const { return table_.clockHand; }
  ImageNumber* GetClockDigits() const { return table_.clockDigits; }
  SpriteObject* GetWaitSign() const { return table_.waitSign; }

 protected:
  MjTableState table_;
  MjTableInput input_{*this, table_};
  MjRoundFlow flow_{*this, table_};
  MjTableLayout layout_{*this, table_};
  MjTableClock clock_{*this, table_};
  MjPlayerActions actions_{*this, table_};
  MjTableNotices notices_{*this, table_};
  MjTableRows rows_{*this, table_};
};
