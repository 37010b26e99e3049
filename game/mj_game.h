#pragma once
// The game's table view "MainGame": the mahjong table view with this game's
// 144-tile set and rule word, the seats taken from the application's seat
// table, the flower rows of the restored table and the idle-start
// countdown. In viewer mode its scene start opens the replay named on the
// command line.
#include <array>
#include <cstdint>
#include <string>

#include "game/auto_play_choice.h"
#include "game/lottery_panel.h"
#include "engine/widgets/button.h"
#include "game/result_board.h"
#include "mahjong/mj_game_base.h"

class CursorObject;
class GameResult;
class ToggleButton;
class GameSettingsBoard;
class MjAppBase;
class QrCodePanel;
class ReplayArchiveButton;
class SpriteObject;

// The idle-start countdown's tick, sent by the view to itself every second.
constexpr int32_t kMjGameIdleStartTick = 80000152;
// "充值" of the silver check board: the recharge page.
constexpr int32_t kMjGameRecharge = 80000139;
// "btn_ExchAct": the exchange activity.
constexpr int32_t kMjGameExchangeActivity = 80000151;
// The dialect toggle: param1 1 on (nFangyan 1), 0 off (nFangyan 0).
constexpr int32_t kMjGameDialectToggle = 80000137;
// "btn_低保": the relief allowance claimed.
constexpr int32_t kMjGameReliefClaim = 80000138;
// "保险箱" of the silver check board: the safe box's take-out, param1 the
// silver missing.
constexpr int32_t kMjGameTakeDeposit = 80000140;
// The server's records of the last round (request 240000); nothing in this
// program sends it.
constexpr int32_t kMjGameServerRecords = 80000142;
// The silver check board's name: one at a time.
constexpr const char* kMjSilverCheckBoard = "游戏银两检查";

// A button that can stand in its alert face: while the alert flag is set
// the pointer leaving it keeps that face (the relief button's blink).
class GameButton : public Button {
 public:
  int GetType() const override { return 8; }
  void OnMouseLeave() override;
  void ShowNormal() override { ShowFrame(0); }
  int32_t alert = 0;
};

// The class holds more than a hundred members as the game's table replaces
// the mahjong table's operations one by one (each one of MjGameBase's) and
// adds this variant's flower rows, boards and countdown.
class MjGame : public MjGameBase, private ResultBoardHost {
 public:
  MjGame(MjAppBase* app, MjGameInfoBase* info, RootViewHost* host = nullptr);
  ~MjGame() override;

  // The file the viewer opens at the scene start.
  void SetReplayFile(std::string path) { replayFile_ = std::move(path); }

  // The base's parts, then the lottery panel and the QR-code panel.
  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;
  void OnSceneStart() override;
  // The replay viewer's control (only in the viewer): the game's player,
  // over the table's parts, waiting at most 5000 ms between two records.
  int CreateReplay() override;
  GameObject* MakeReplayPlayer(bool matchMode) override;

  // The game's own tiles (wild marks, set-aside flowers) and name boards.
  MjTile* MakeTile() override;
  MjPlayerBoard* MakePlayerBoard() override;

  // This game's tile set: 144 ids (the pool is still 168 sprites, only the
  // first 144 are laid), and its rule word.
  int32_t GetTileCount() override { return 144; }
  int32_t GetMaxTileSprites() override { return 144; }
  int32_t GetRuleFlags() override { return static_cast<int32_t>(0xB00C202Bu); }
  // No tile stands in for the wild tile's code.
  bool IsSubstituteTile(TileId) override { return false; }

  void RefreshPlayerBoards() override;
  // The own player's start and a refresh of the boards end the idle start.
  int OnPlayerStarted(int chair) override;
  int OnBoardsRefresh() override;
  void ResetTable() override;
  void ResetAll() override;
  // Table relays from the other seats. The server hands every relay to each
  // client at the table, another player's phone number too: that one is
  // dropped unread, never shown or logged.
  int OnRelay(const MjRelayNotice& relay) override;
  void EmptyPlaces() override;
  void RestoreFlowers() override;

  // The idle start (room option bit 6, players only): 45 seconds to press
  // start, counted down on the table, then the player is asked to leave.
  virtual void StartIdleStartTimer();
  virtual void StopIdleStartTimer();
  virtual void OnIdleStartTick();
  bool IsIdleStartRunning() const { return idleAction_ != 0; }
  int32_t GetIdleStartSecondsLeft() const { return idleSecondsLeft_; }
  ImageNumber* GetIdleStartDigits() const { return idleDigits_; }

  // The dialect toggle follows the dialect setting (on while nFangyan > 0).
  virtual void SyncDialectToggle();
  // The claim options of a discard still open to claims, rebuilt after a
  // restore from the per-chair claim words: every option names the
  // discarder and the tile, whether another chair may hu on it and the own
  // candidates; each button is enabled by the own claim word, pass whenever
  // peng, gang or chi is.
  virtual void RebuildClaimOptions(int32_t discarderChair, TileId tile, const int32_t (&claimFlags)[4]);
  // The quick draw (the table record's word +108 on) when none of the
  // other three chairs may claim the discard of the view: the discard is no
  // longer pending, and when the own turn follows, the clock jumps to 1 so
  // that the draw comes at the next tick. True when it took the discard.
  virtual bool TryQuickCatch(int32_t discarderView, const int32_t (&claimFlags)[4]);

  MjTile*& FlowerPlace(int view, int i) { return flowers_[static_cast<size_t>(view)][static_cast<size_t>(i)]; }

  // ---- play (mj_game_play.cpp) ----
  // The own tile at a row place discarded (222080 with its id): nothing
  // when the place is empty or the own draw place is (not the own turn),
  // nor when the server refuses; else the tile lies thrown, the turn passes
  // to the next seat and the row closes up. 1 when discarded.
  int OPE_ThrowOneCard(int32_t place) override;
  int32_t SendThrow(TileId tile) override;
  // The flower played goes into the own flower row.
  int OPE_Flower(int32_t place) override;
  // The concealed gangs of the own row after a draw (wild tiles never make
  // one): the Gang button on while a candidate is still concealed.
  int32_t CheckSelfDrawOptions() override;
  // A chi with exactly two distinct candidate codes is sent at once;
  // otherwise the player picks the tiles and the button cancels.
  void OnChiClicked() override;
  // Whether the chi candidates hold exactly two distinct codes.
  bool IsChiChoiceUnique();
  // The chi candidates picked in the own row (at most two tiles of
  // different codes).
  void MarkChiTiles();
  // The own tiles' events, with the cursor: the hand over a tile of the
  // own hand, the arrow again when it leaves or drops.
  void OnTileEvent(const EventRecord& record) override;
  // In the viewer every drawn tile lies face up.
  MjTile* PlaceDrawnTile(int32_t view, int32_t wallIndex, TileId id) override;
  // The claimed tile's place in a meld by the seat that gave it: 0 from
  // the seat whose turn precedes the claimer's, 1 from the one opposite, 2
  // from the one that plays after it; any other giver (logged) the centre
  // place 1.
  int32_t ClaimedTilePlace(int32_t view, int32_t giverView) override;
  // The win effect, and the view's hu mark while its chair won the round.
  void ShowHuEffect(int32_t view) override;
  SpriteObject* GetHuMark(int32_t view) const;
  // The table cleared, and the hu marks hidden.
  void ClearTable() override;
  // The voice file of a view's seat: "male" or "female", the dialect number
  // while nFangyan > 0, "_", the part and ".wav"; empty while effects are
  // off or in silence, or when the view has no seat.
  std::string GetVoiceFile(int32_t view, const std::string& part) override;
  // The view whose turn follows a view's, and the one whose turn precedes
  // it: the turn passes from the own seat (3) to view 2, then 1, then 0.
  int32_t TurnAfter(int32_t view) const { return PrevView(view); }
  int32_t TurnBefore(int32_t view) const { return NextView(view); }
  // The first empty place of a view's flower row, -1 when it is full.
  int32_t FreeFlowerPlace(int32_t view);
  // A tile laid as a played flower of the view into its flower row; false
  // (logged) when the row is full.
  bool LayFlower(int32_t view, MjTile* tile, double depth);

  // ---- notifications (mj_game_notices.cpp) ----
  // 222170: a tile was discarded; the claims it allows are offered.
  virtual int OnDiscardNotice(const MjDiscardNotice& discard);
  int OnFlowerDone(const MjFlowerDone& flower) override;
  int OnGangDone(int32_t code, const MjGangDone& gang) override;
  // The see-cards answer: once allowed, the button stays disabled.
  int OnLookOnAnswer(const MjLookOnAnswer& answer) override;

  // ---- events, relief, see-cards (mj_game.cpp) ----
  void CreateClickLayer() override;
  void CreateActionButtons() override;
  void CreateToolButtons() override;
  CursorObject* GetCursorObject() const { return cursor_; }
  // The extra controls as the view made them.
  GameButton* GetReliefButton() const { return static_cast<GameButton*>(extras_.relief); }
  SpriteObject* GetReliefMark() const { return extras_.reliefMark; }
  ToggleButton* GetDialectToggle() const { return static_cast<ToggleButton*>(extras_.dialectToggle); }
  Button* GetExchangeButton() const { return static_cast<Button*>(extras_.exchange); }
  // The relief button: shown (blinking outside a round) while both flags
  // are set, else hidden with its mark.
  virtual void ShowReliefButton(bool show, bool offered);
  virtual void BlinkReliefButton(bool steady);
  // The relief claim (80000138): the query's result.
  virtual int OnReliefClicked();
  // The start button: a player below the room's minimum silver gets the
  // silver check board instead of the start.
  void OnStartClicked() override;
  virtual void ShowSilverCheck(int32_t minimum, int32_t silver);
  // The spectators' see-cards request, at most once per 15 seconds.
  void AskLookOn() override;
  int64_t GetLookOnAction() const { return lookOnAction_; }

  // ---- the game's boards (mj_game_boards.cpp) ----
  // The settings board and the result board, hidden, the table's music and
  // effect volumes from the settings (BKVolume, SoundVolume per cent), then
  // the base's slogan.
  void CreateSlogan() override;
  // At creation and when the settings were applied (80000085): the music
  // module muted exactly while KeepSilence is on; with BKMusic on the
  // background music "SndBKMusic" started unless it plays already (even in
  // silence, at the music volume), with BKMusic off unloaded.
  void PlayBackgroundMusic() override;
  // The sliders: the table's volume, kept as BKVolume or SoundVolume (per
  // cent) in the settings.
  void OnMusicVolume(int value) override;
  void OnEffectVolume(int value) override;
  // The settings button (80000084 from the root view): the settings board
  // hidden when shown, else shown over the table.
  virtual void OnPanelToggle();
  GameSettingsBoard* GetSettingsBoard() const { return settingsBoard_; }
  // The result board "GameResult": the round's end shows it with the result
  // of 211080 (GameResult::ShowResult); its close button and countdown send
  // 80001145 to the view.
  GameResult* GetResultBoard() const { return resultBoard_; }
  // The round's end: the result board filled with the round result and shown.
  virtual void ShowResultBoard(const RoundResult& result);

  // ---- layout (mj_game_layout.cpp) ----
  // The boards centred on the table, the tiles and name boards placed again
  // (a winner's hu mark at its view's anchor), the base's layout, then the
  // game's dice, the skill panel's extra buttons, the replay control in the
  // lower right corner, the archive button, the exchange button with its
  // tickets, the idle-start digits, the relief button, the lottery and the
  // QR-code panel; a part not made is skipped.
  void OnLayout() override;
  // The clock's digits and hand side by side right of the table's centre.
  void LayoutClock() override;
  // The game's extra controls the layout places, each set by the part of
  // the view that makes it (null until then).
  struct ExtraControls {
    std::array<SpriteObject*, 4> huMarks{};  // by view
    GameObject* dialectToggle = nullptr;     // on the skill panel
    GameObject* archive = nullptr;           // the replay archive button
    double archiveLift = 0;  // its clock hand's and its button's heights apart
    GameObject* exchange = nullptr;          // "btn_ExchAct"
    std::array<SpriteObject*, 3> tickets{};
    ImageNumber* ticketDigits = nullptr;
    GameObject* relief = nullptr;            // "btn_低保"
    SpriteObject* reliefMark = nullptr;      // "bit_低保"
  };
  ExtraControls& Extras() { return extras_; }

  // ---- auto-play (mj_game_auto_play.cpp) ----
  // Reads the auto-play weights again ([AI] of the game ini; the view reads
  // them when it is made, too).
  void CreateExtraParts() override;
  const AiWeights& GetAiWeights() const { return aiWeights_; }
  // The own row's place auto-play discards (position -1 when no concealed
  // tile is there): the row's codes and the tiles face up on the table
  // (every discard row's, every row's exposed melds) chosen from with the
  // weights.
  virtual DiscardChoice ChooseAutoDiscard();
  // What auto-play's step does on this tick (the step counter moves on):
  // nothing for a spectator, nor while no claim is offered (the pass
  // button is off) and the turn is another player's; else it acts every
  // second tick: hu when offered, else pass on any other offer, else (the
  // own draw place holding a tile) the chosen tile discarded, or played as
  // a flower when it is one.
  struct AutoPlayDecision {
    enum Action { kNone, kHu, kPass, kDiscard, kFlower } action = kNone;
    int32_t position = -1;  // the own row's place of a discard or flower
  };
  virtual AutoPlayDecision DecideAutoPlayStep();
  // The clock's auto-play step: the decision carried out with the player's
  // own handlers (the Hu and Guo buttons', the discard and the flower).
  void AutoPlayStep() override;

  // ---- the draw lottery (lottery_panel.cpp) ----
  virtual void BuildLotteryPanel();
  // The entry button beside the boards, the panel at the view's centre.
  virtual void LayoutLottery();
  virtual void ShowLotteryPanel();
  virtual void HideLotteryPanel();
  // The entry shows; its animation runs while drawsDue is above 0.
  virtual void ShowLotteryEntry(int32_t drawsDue);
  // 214100, 214101 and 214102 as the application hands them on, with the
  // rounds counted toward draws.
  virtual void OnLotteryState(const LotteryNotice& notice, int32_t progress);
  virtual void OnLotteryStateUpdate(const LotteryNotice& notice, int32_t progress);
  virtual void OnLotteryResult(const LotteryNotice& notice, int32_t progress);
  // The phone edit's callback: OK is enabled exactly for a phone number.
  int OnPhoneTextChanged(const std::string& text);
  // The application's lottery record (draws due when the panel opens).
  void SetLotteryRecord(const LotteryRecord* record) { lotteryRecord_ = record; }
  const LotteryParts& GetLotteryParts() const { return lottery_; }

  // ---- rounds (mj_game_round.cpp) ----
  // The round start 211040 as the application hands it on: the parts of the
  // wait hidden, the table cleared when clearFlag is set (a spectator's
  // start) or the last result is still shown (always in the viewer), then
  // the dice and the deal from the wall; the advert page's ranking
  // refreshed, and the own nickname told to the server at the first round
  // of a seated player (the view lives as long as the program).
  virtual void OnRoundStart(const MjStartMessage& start, int32_t clearFlag);
  // The round result 211080: the result board, the end of play, the
  // winners' voices (self-drawn: "zimo" at the winner's view; on a discard
  // the win voice at every winner's view), the relief check; with the test
  // switch nextReady of [AI] the next round starts by itself.
  virtual void OnRoundResult(const RoundResult& result);
  // 80001145 (the result board closed) and the test switch: the board
  // hidden; outside a round the table cleared for the next one, the start
  // button for a seated player, the ready marks, the idle start.
  void ShowStartAfterRound() override;
  // 80001110, the end of the deal: the flowers laid before the first turn.
  void StartPlay() override;
  // The test switch nextReady of [AI] in the game ini (0: off).
  bool NextReadyOn();
  bool HasSentNickname() const { return nicknameSent_; }

  // ---- restore (mj_game_restore.cpp) ----
  // The base's hands; in the viewer every hand from the round's all-hands
  // record, face up, the other views' rows sorted.
  void PlaceInitialHands() override;

  // ---- the server's records of a round (mj_game_records.cpp) ----
  // The record stream of reply 240000 written as a replay file through the
  // replay player (only the viewer has one): each record a head {time,
  // code, length} and its body; the own chair's round start sets the start
  // time, the all-hands record becomes the snapshot. A record whose head or
  // body does not fit before the end, or a round start too short for its
  // chair, stops the stream there (logged); the records before it are
  // kept. 1 when a file was saved.
  virtual int32_t SaveServerRecords(const uint8_t* begin, const uint8_t* end);
  // 80000142: where a replay player exists, the records asked of the server
  // (request 240000) and saved; a failed request's text becomes a system
  // notice.
  virtual void SaveRecordsOfLastRound();
  // The saved file announced and kept by the application; the replay
  // archive button, its countdown stopped, becomes "录像回放", whose click
  // opens the file in a viewer.
  virtual void ArmReplayArchive(const std::string& path);
  // 80000143 from the armed button: the saved replay opens in a second
  // program, its viewer.
  virtual void OpenSavedReplay();
  // The replay archive button, hidden (made with the tools' buttons).
  virtual void CreateReplayArchive();
  ReplayArchiveButton* GetReplayArchive() const { return replayArchive_; }

  // ---- exchange activity and QR-code panel ----
  // No activity id is ever given in this program: a board says the activity
  // is over.
  virtual void OpenExchangeActivity();
  int32_t GetExchangeActivityId() const { return exchangeActivityId_; }
  // The child "module_erweima", or null.
  QrCodePanel* FindQrPanel();

 private:
  // The shared steps of a state (214100 / 214101) and a result.
  void ApplyLotteryState(const LotteryNotice& f, int32_t progress);
  void ShowLotteryFigures(const LotteryNotice& f, int32_t progress);
  void OnLotteryDraw();
  void OnLotteryDrawBack(bool due);
  void OnLotteryPhoneOk();
  bool OnLotteryEvent(const EventRecord& record);

  // ---- ResultBoardHost ----
  const PLAYER_RECORD* GetResultSeat(int chair) override { return GetSeatRecord(chair); }
  std::string GetResultSeatName(int chair) override;
  int32_t GetResultOwnChair() override;
  std::string GetResultCharacterImage(int32_t characterId) override;

  ExtraControls extras_;
  GameSettingsBoard* settingsBoard_ = nullptr;
  GameResult* resultBoard_ = nullptr;
  AiWeights aiWeights_;
  std::string replayFile_;
  bool trace_ = false;
  std::array<std::array<MjTile*, kMjDiscardPlaces>, 4> flowers_{};
  ImageNumber* idleDigits_ = nullptr;
  int64_t idleAction_ = 0;
  int32_t idleSecondsLeft_ = 0;
  LotteryParts lottery_;
  const LotteryRecord* lotteryRecord_ = nullptr;
  // The exchange activity: none in this program.
  int32_t exchangeActivityId_ = -1;

  // ---- play and events (the extra controls are in extras_) ----
  CursorObject* cursor_ = nullptr;
  // The see-cards button's re-enable action, -1 while none.
  int64_t lookOnAction_ = -1;
  // Rounds: the own nickname was told to the server (request 400003).
  bool nicknameSent_ = false;
  ReplayArchiveButton* replayArchive_ = nullptr;
};
