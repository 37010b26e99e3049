/*
 * Adds this variant's controls to the table view and answers their events: relief claim, silver
 * check, see-cards request, dialect toggle and idle-start countdown. Most clicks and ticks are
 * records addressed to the view's own id, so they come back through OnEvent, which tries its own
 * codes, then the lottery's, then the base's. A part that AddObject refuses is deleted at once and
 * leaves a null pointer, which later steps test for. Application services are reached by casting
 * table_.app, and a failed cast skips the step that needs them.
 */
#include "game/mj_game.h"

#include <cstdio>
#include <optional>

#include "engine/core/cursor_object.h"
#include "engine/core/engine_log.h"
#include "engine/core/event_record.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/markup_escape.h"
#include "engine/widgets/image_font.h"
#include "frame/game_frame_app.h"
#include "frame/replay_app_host.h"
#include "frame/replay_player.h"
#include "frame/system_message_box.h"
#include "game/game_app.h"
#include "game/game_player_board.h"
#include "game/game_settings.h"
#include "game/game_tile.h"
#include "game/game_views.h"
#include "game/qr_code_panel.h"
#include "game/replay_archive_button.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_restore.h"

namespace {

constexpr int32_t kIdleStartSeconds = 45;
constexpr uint32_t kIdleStartInterval = 1000;
// The board that says the exchange activity is over: the time-out counts as
// Cancel, with the icon, animated.
constexpr uint32_t kExchangeOverBoardFlags = 0x4 | 0x10 | 0x20;
// The cursor resources of the own tiles: the arrow and the hand.
constexpr int kArrowCursorResource = 288;
constexpr int kHandCursorResource = 291;
// The relief button and its blinking mark.
constexpr double kReliefButtonDepth = 10000;
constexpr double kReliefMarkDepth = 9999;
// The exchange button's layer (nothing shows it).
constexpr int32_t kExchangeButtonLayer = 4;
// The silver check board: OK and Cancel, the icon, a 15 s countdown.
constexpr uint32_t kSilverCheckFlags = 49;
constexpr int kSilverCheckSeconds = 15;
constexpr double kBoardDepth = 80000;
// The see-cards button waits this long before it can ask again.
constexpr uint32_t kSeeCardsPauseMs = 15000;
constexpr int kSeeCardsLineColour = 2906200;

}  // namespace

MjGame::MjGame(MjAppBase* app, MjGameInfoBase* info, RootViewHost* host)
    : MjGameBase(app, info, host) {
  // Both settings come from the game ini, whose path the application supplies; without an
  // application the trace stays off and the weights stay as constructed.
  trace_ = app && ViewEventTraceOn(app->GetGameIniPath());
  if (app) aiWeights_ = ReadAiWeights(app->GetGameIniPath());
}

MjGame::~MjGame() {
  // The idle start's repeating tick ends with the view.
  if (idleAction_ && IsAttached()) StopAction(idleAction_);
}

int MjGame::OnCreate() {
  MjGameBase::OnCreate();
  BuildLotteryPanel();
  layout_.SetTableStyle(0);
  // The exchange activity's tickets: decoration that nothing shows.
  const double exchangeDepth = extras_.exchange ? extras_.exchange->GetDepth() : kReliefButtonDepth;
  static constexpr const char* kTickets[] = {"aniGetTickets01", "aniGetTickets02", "aniGetTickets03"};
  // The depths hang on the exchange button's: at the fallback of 10000 the tickets get 9990 and
  // their digits 9991. A ticket whose sprite cannot be made leaves null in its slot and the loop
  // goes on.
  for (size_t i = 0; i < extras_.tickets.size(); ++i) {
    SpriteObject* ticket = extras_.tickets[i] = CreateSprite(kTickets[i]);
    if (!ticket) continue;
    ticket->SetTopLayer();
    ticket->SetDepth(exchangeDepth - 10);
    ticket->Hide();
  }
  auto* digits = new ImageNumber();
  if (AddObject(digits)) {
    digits->Create("digit_ticket", 0);
    digits->SetDepth(exchangeDepth - 9);
    digits->Hide();
    extras_.ticketDigits = digits;
  } else {
    delete digits;
  }
  // No member keeps this panel; FindQrPanel looks it up by name among the view's objects, so a
  // refused panel simply is not found later.
  auto* qr = new QrCodePanel(table_.app);
  if (!AddObject(qr)) delete qr;
  return 1;
}

// ---- parts --------------------------------------------------------------------

void MjGame::CreateClickLayer() {
  // The cursor object listens to every press on the table: a press ends
  // auto-play (the base's 80000110).
  cursor_ = new CursorObject();
  // The cursor object doubles as the click layer. If it is refused, cursor_ goes back to null
  // before the base makes its own layer, so GetCursorObject never returns a deleted object.
  if (!AddObject(cursor_)) {
    delete cursor_;
    cursor_ = nullptr;
    MjGameBase::CreateClickLayer();
    return;
  }
  cursor_->SetName("object_cursor");
  table_.clickLayer = cursor_;
  SetInputListener(cursor_->GetId());
  AddListenerHandler(EV_RBUTTON_DOWN, MakeEvent(GetId(), MJ_FE_MOUSE_DOWN));
  AddListenerHandler(EV_LBUTTON_DOWN, MakeEvent(GetId(), MJ_FE_MOUSE_DOWN));
  // The second argument is the id by which a cursor is chosen later: 0 for the arrow, set as
  // current below, and 1 for the hand.
  cursor_->AddCursorFromResource(kArrowCursorResource, 0);
  cursor_->AddCursorFromResource(kHandCursorResource, 1);
  cursor_->SetCurrentCursorById(0);
}

void MjGame::CreateActionButtons() {
  MjGameBase::CreateActionButtons();
  if (Button* exchange = CreateButton("btn_ExchAct", kMjGameExchangeActivity)) {
    exchange->SetLayer(kExchangeButtonLayer);
    extras_.exchange = exchange;
  }
  auto* relief = new GameButton();
  if (AddObject(relief)) {
    ImageInfo img;
    const EventRecord click = MakeEvent(GetId(), kMjGameReliefClaim);
    relief->Create(FindImage(img, "btn_低保", 0), &click, 0, 0);
    relief->SetSound(Button::kSoundHover, "SndTouchButton");
    relief->SetSound(Button::kSoundPress, "SndHitButton");
    relief->SetDepth(kReliefButtonDepth);
    relief->SetHandCursor(1);
    relief->Hide();
    // GetReliefButton casts this GameObject pointer back with static_cast, unchecked, so nothing
    // but a GameButton may be stored here. The same holds for the dialect toggle and the exchange
    // button with their own types.
    extras_.relief = relief;
  } else {
    delete relief;
  }
  if (SpriteObject* mark = extras_.reliefMark = CreateSprite("bit_低保")) {
    mark->SetDepth(kReliefMarkDepth);
    mark->Hide();
  }
}

void MjGame::CreateToolButtons() {
  MjGameBase::CreateToolButtons();
  CreateReplayArchive();
  auto* toggle = new ToggleButton();
  if (!AddObject(toggle)) {
    delete toggle;
    return;
  }
  extras_.dialectToggle = toggle;
  toggle->SetName("方言");
  ImageInfo img;
  toggle->Create(FindImage(img, "方言", 0), 1);
  // The state travels in param1: switching on sends 1 and off sends 0, and OnEvent writes that
  // value to nFangyan.
  toggle->SetOnEvent(MakeEvent(GetId(), kMjGameDialectToggle, 1, 0));
  toggle->SetOffEvent(MakeEvent(GetId(), kMjGameDialectToggle, 0, 0));
  if (CanvasObject* panel = table_.skillPanel) {
    toggle->SetDepth(panel->GetDepth() + 0.01);
    panel->AddChild(toggle, LINK_PART);
  }
  toggle->Hide();
}

void MjGame::SyncDialectToggle() {
  const GameSettings* settings = dynamic_cast<GameSettingsStore*>(table_.app)
                                     ? &dynamic_cast<GameSettingsStore*>(table_.app)->Settings()
                                     : nullptr;
  // A stored value of 2 shows the toggle as on, just as 1 does, while a click stores 1 or 0. With
  // no settings store or no toggle, nothing changes.
  if (ToggleButton* toggle = GetDialectToggle(); toggle && settings) toggle->SetState(settings->nFangyan > 0 ? 1 : 0);
}

// ---- relief -----------------------------------------------------------------------

void GameButton::OnMouseLeave() {
  Button::OnMouseLeave();
  // The base handles the leave first and may change the face, so the alert face, frame 1, is put
  // back after it. A disabled or checked button keeps what the base chose.
  if (alert && IsInputEnabled() && !IsChecked()) ShowFrame(1);
}

void MjGame::ShowReliefButton(bool show, bool offered) {
  GameButton* button = GetReliefButton();
  SpriteObject* mark = GetReliefMark();
  if (show && offered) {
    MjShowPart(button, true);
    // The button must be visible before this call, because BlinkReliefButton returns at once for a
    // hidden one. Without an application the argument is false and the button blinks.
    BlinkReliefButton(table_.app && table_.app->IsEntered());
    return;
  }
  MjShowPart(button, false);
  if (mark) {
    // The mark's animation is stopped before the mark is hidden, so no action keeps running on a
    // part that is out of sight.
    StopActionsOf(mark->GetId());
    MjShowPart(mark, false);
  }
}

void MjGame::BlinkReliefButton(bool steady) {
  GameButton* button = GetReliefButton();
  SpriteObject* mark = GetReliefMark();
  if (!button || !button->IsVisible()) return;
  if (steady) {
    // Clearing the flag matters as much as the face: with it still set, the next time the pointer
    // left, OnMouseLeave would bring frame 1 back.
    button->alert = 0;
    button->ShowNormal();
    if (mark) {
      StopActionsOf(mark->GetId());
      MjShowPart(mark, false);
    }
    return;
  }
  button->alert = 1;
  button->ShowFrame(1);
  if (mark) {
    MjShowPart(mark, true);
    StartFrameAnimation(mark, 0, -1, 0, 0);
  }
}

int MjGame::OnReliefClicked() {
  auto* game = dynamic_cast<CGameApp*>(table_.app);
  if (!game) return 0;
  ReliefConfig config;
  const int result = game->QueryReliefConfig(config);
  bool autoClaim = false;
  // A query result of 0, or relief that is not due, ends here without a claim. After a claim the
  // caller still gets the query's result, whether or not the claim succeeded.
  if (!result || !game->IsReliefDue(config, autoClaim)) return result;
  // A claim that succeeded hides the button; one that failed leaves it offered.
  game->ShowReliefOption(true, game->ClaimRelief() < 1);
  return result;
}

// ---- the start's silver check ---------------------------------------------------------

void MjGame::OnStartClicked() {
  auto* game = dynamic_cast<CGameApp*>(table_.app);
  if (game && !IsSpectator()) {
    const int32_t minimum = game->RoomMinimumSilver();
    const int32_t silver = game->OwnSilver();
    // Silver equal to the minimum is enough: with a minimum of 1000, 1000 goes on to the base's
    // start, while 999 opens the board and returns, so the base never sees that click.
    if (silver < minimum) {
      ShowSilverCheck(minimum, silver);
      return;
    }
  }
  MjGameBase::OnStartClicked();
}

void MjGame::ShowSilverCheck(int32_t minimum, int32_t silver) {
  // The board is found by the name given to it at the end of this method, so repeated clicks on
  // start do not stack a second one.
  if (FindObjectByName(kMjSilverCheckBoard)) return;
  auto* box = OpenBoard<SystemMessageBox>(*this);
  if (!box) return;
  // Positive because the caller comes here only when silver is below the minimum: 1000 against 400
  // gives 600. The amount is shown in the text and carried as param1 of the OK event, from which
  // OnEvent opens the take-out for 600.
  const int32_t missing = minimum - silver;
  const EventRecord ok = MakeEvent(GetId(), kMjGameTakeDeposit, missing);
  const EventRecord cancel = MakeEvent(GetId(), kMjGameRecharge);
  box->Setup(plat::FormatText("您的游戏银两不足%d两(房间设定)，至少需要补银%d两", minimum, missing), &ok, &cancel,
             kSilverCheckSeconds, kSilverCheckFlags, "cvf财神", "保险箱", "充值");
  box->SetDepth(kBoardDepth);
  box->SetDraggable(1);
  box->SetPosition(GetScreenWidth() / 2, GetScreenHeight() / 2);
  box->SetName(kMjSilverCheckBoard);
  MjShowPart(box, true);
}

// ---- see cards ---------------------------------------------------------------------------

void MjGame::AskLookOn() {
  // Asking makes sense just for a spectator in phase 1 who cannot yet see the own-view row; room
  // option bit 3 rules it out altogether.
  if (!IsSpectator() || RoomOptionBit3() || table_.phase != 1 || rows_.IsRowFaceKnown(kMjOwnView)) return;
  if (MjConnection* c = GetConnection()) {
    std::string answer;
    c->AskLookOn(answer);
  }
  rows_.PlayEffect("SndHitButton");
  if (Button* b = table_.askCardViewButton) {
    b->SetEnabled(0);
    // Earlier actions of the button go first, or an older delay could enable it before the new 15
    // seconds are over. The delayed event is addressed to the button itself, not to the view, so
    // OnEvent has no case for it.
    StopActionsOf(b->GetId());
    const EventRecord back = MakeEvent(b->GetId(), EV_ENABLED);
    lookOnAction_ = StartDelay(kSeeCardsPauseMs, &back);
  }
  if (MjAppBase* app = table_.app) {
    // The chat line is markup, as its colour tag shows, so the player's name is escaped to keep
    // characters in it from being read as tags.
    const std::string name = EscapeMarkup(app->GetSeatDisplayName(app->GetChairNo()));
    app->AppendChatLine(plat::FormatText(" <c=%d>请求%s给我看牌\r\n", kSeeCardsLineColour, name.c_str()));
  }
}

QrCodePanel* MjGame::FindQrPanel() { return dynamic_cast<QrCodePanel*>(FindObjectByName(QrCodePanel::kName)); }

void MjGame::OpenExchangeActivity() {
  // The activity's page needs an id, which nothing in this program gives.
  if (exchangeActivityId_ < 0 && table_.app)
    table_.app->ShowConfirmBoard("兑换活动已失效！", nullptr, nullptr, 10, kExchangeOverBoardFlags, "cvf抱歉");
}

int MjGame::OnEvent(const EventRecord& record) {
  if (trace_) TraceViewEvent("MainGame", record);
  switch (record.messageId) {
    case kMjGameIdleStartTick:
      OnIdleStartTick();
      return 0;
    case kMjGameRecharge:
      if (auto* app = dynamic_cast<CGameApp*>(table_.app)) app->ToggleRechargeDialog();
      return 0;
    case kMjGameExchangeActivity:
      OpenExchangeActivity();
      return 0;
    case kMjGameDialectToggle:
      if (auto* store = dynamic_cast<GameSettingsStore*>(table_.app))
        store->Settings().nFangyan = record.param1 == 1 ? 1 : 0;
      return 0;
    case kMjGameReliefClaim:
      return OnReliefClicked();
    case kMjGameTakeDeposit:
      if (auto* app = dynamic_cast<CGameApp*>(table_.app)) app->OpenTakeDeposit(static_cast<int32_t>(record.param1));
      return 0;
    case FE_SETTINGS_TO_TABLE:
      OnPanelToggle();
      return 1;
    case kMjGameServerRecords:
      SaveRecordsOfLastRound();
      return 1;
    case kMjGameOpenSavedReplay:
      OpenSavedReplay();
      return 1;
    default:
      // Codes without a case above are offered to the lottery first, and what it declines goes to
      // the base. Handling a new code in this switch therefore hides it from both.
      if (OnLotteryEvent(record)) return 0;
      return MjGameBase::OnEvent(record);
  }
}

void MjGame::OnSceneStart() {
  MjGameBase::OnSceneStart();
  WriteDailyLog("MainGame scene start");
  // Gives the four name boards their view and chair. It is a lambda because the two paths that
  // need it bind at different moments: standalone play at once, the viewer after its replay is
  // open.
  auto bindAll = [this] {
    for (int32_t view = 0; view < 4; ++view) {
      MjPlayerBoard* b = GetBoard(view);
      if (!b) continue;
      b->SetView(view);
      b->SetPlayer(ViewToChair(view));
    }
  };
  MjAppBase* app = table_.app;
  if (!app) return;
  if (!app->IsViewerMode()) {
    // Connected play leaves here with the boards unbound and the start button untouched by this
    // method.
    if (!app->IsStandalone()) return;
    bindAll();
    MjShowPart(table_.startButton, true);
    MjShowPart(table_.slogan, true);
    return;
  }
  // The viewer: the replay named on the command line plays in this view,
  // the table seen from the recording player's seat.
  if (replayFile_.empty()) return;
  if (!OpenReplayInViewer(*this, replayFile_)) return;
  WriteDailyLog("MainGame: the replay %s is open", replayFile_.c_str());
  auto* player = static_cast<ReplayPlayer*>(GetReplayPlayer());
  if (auto* game = dynamic_cast<CGameApp*>(app); game && player) {
    // A missing header or table block leaves its optional empty and is passed on as null. Both
    // optionals live in this block, so the pointers handed to SetStartRecord are valid during that
    // call.
    std::optional<replay::Header> header;
    std::optional<replay::GameTableBlock> table;
    if (const uint8_t* h = player->GetHeader())
      header = replay::DecodeHeader(replay::Layout::kGame, h, replay::kGameHeaderSize);
    if (const uint8_t* t = player->GetTableBlock())
      table = replay::DecodeGameTableBlock(t, replay::kGameTableBlockSize);
    game->SetStartRecord(header ? &*header : nullptr, table ? &*table : nullptr);
  }
  // Comes last so that ViewToChair is asked after the replay is open and its start record has been
  // handed to the application.
  bindAll();
}

MjTile* MjGame::MakeTile() { return new GameTile(this); }

MjPlayerBoard* MjGame::MakePlayerBoard() { return new GamePlayerBoard(this); }

void MjGame::RefreshPlayerBoards() {
  MjGameBase::RefreshPlayerBoards();
  if (table_.app) table_.app->RefreshAdvertBar();
  SyncDialectToggle();
  // A refresh while the countdown runs starts it again from 45. StartIdleStartTimer makes its own
  // checks as well, so clearing bit 1 alone does not start it.
  if (!RoomOptionBit1()) StartIdleStartTimer();
}

int MjGame::OnPlayerStarted(int chair) {
  // Another player's start leaves the countdown running; it is the own seat that has to press
  // start.
  if (table_.app && chair == table_.app->GetChairNo()) StopIdleStartTimer();
  return MjGameBase::OnPlayerStarted(chair);
}

int MjGame::OnBoardsRefresh() {
  StopIdleStartTimer();
  return MjGameBase::OnBoardsRefresh();
}

int MjGame::OnRelay(const MjRelayNotice& relay) {
  // Decided from the header's subId alone, ahead of the base, so the relay's contents reach no
  // handler.
  if (relay.header.subId == MJ_RELAY_PHONE_NUMBER) return 1;
  return MjGameBase::OnRelay(relay);
}

// ---- idle start ---------------------------------------------------------------

void MjGame::StartIdleStartTimer() {
  if (!RoomOptionBit6() || IsSpectator()) return;
  // The old tick has to stop before its id is overwritten: otherwise two ticks would run, the
  // seconds would drop twice as fast and the first could no longer be stopped.
  if (idleAction_) StopAction(idleAction_);
  idleAction_ = 0;
  idleSecondsLeft_ = kIdleStartSeconds;
  // The digits are made once and reused by later countdowns. If they are refused, the countdown
  // runs without them and the next start tries again.
  if (!idleDigits_) {
    idleDigits_ = new ImageNumber();
    if (AddObject(idleDigits_)) {
      idleDigits_->Create("digit_获奖数字", 0);
      idleDigits_->SetDepth(10500);
    } else {
      delete idleDigits_;
      idleDigits_ = nullptr;
    }
  }
  if (idleDigits_) {
    idleDigits_->SetValue(idleSecondsLeft_);
    MjShowPart(idleDigits_, true);
  }
  const EventRecord tick = MakeEvent(GetId(), kMjGameIdleStartTick);
  idleAction_ = StartRepeatEvent(kIdleStartInterval, 0, &tick);
  if (table_.app) {
    char line[160];
    std::snprintf(line, sizeof line, " <z=qz系统通知> 如果您未在 <c=255,e=b>%d<> 秒内未点击开始，游戏将自动关闭。\r\n",
                  kIdleStartSeconds);
    table_.app->AppendChatLine(line);
  }
}

void MjGame::StopIdleStartTimer() {
  if (!RoomOptionBit6()) return;
  if (idleAction_) StopAction(idleAction_);
  idleAction_ = 0;
  MjShowPart(idleDigits_, false);
}

void MjGame::OnIdleStartTick() {
  // A zero id means the countdown was stopped, so a tick that still arrives afterwards is ignored
  // instead of ending the wait a second time.
  if (!idleAction_) return;
  // The value before the decrement is shown and tested. Starting from 45, the first tick shows 45
  // and leaves 44; the forty-sixth shows 0, stops the action, hides the start button and puts up
  // the message.
  const int32_t shown = idleSecondsLeft_;
  if (idleDigits_) idleDigits_->SetValue(shown);
  --idleSecondsLeft_;
  if (shown > 0) return;
  StopAction(idleAction_);
  idleAction_ = 0;
  MjShowPart(idleDigits_, false);
  MjShowPart(table_.startButton, false);
  if (table_.app) table_.app->ShowMessageBoard("由于您长时间没有开始游戏，系统请您离开游戏", 5, 48, "cvf抱歉");
}

MainGameView* MakeGameTableView(MjAppBase* app, MjGameInfoBase* info, RootViewHost* host,
                                const std::string& replayFile) {
  auto* view = new MjGame(app, info, host);
  // The path must be set before the scene starts, since OnSceneStart reads it then; in viewer mode
  // an empty path opens no replay.
  view->SetReplayFile(replayFile);
  return view;
}
