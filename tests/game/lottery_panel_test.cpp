// The draw lottery of the game's table view on the headless screen with the
// generated skin: the panel from the bodies of 214100-214102 (no draw at N
// of 0 or less, the activity closed when no draws are allowed, the result
// kinds, the draw button back 3 s after a result), the draw request and the
// phone relay through a real connection to the table server, the phone
// entry's characters, and screenshots of the panel at 1366x768.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "game/game_connection.h"
#include "game/game_scene.h"
#include "game/lottery_panel.h"
#include "game/mj_game.h"
#include "mahjong/mj_requests.h"
#include "tests/mahjong/mj_table_fixture.h"
#include "tests/support/loopback_wire.h"

namespace {

using Words = std::vector<std::pair<size_t, int32_t>>;

std::vector<uint8_t> Body(size_t size, const Words& words) {
  std::vector<uint8_t> b(size, 0);
  for (auto [at, v] : words) std::memcpy(b.data() + at, &v, 4);
  return b;
}

constexpr int32_t kUser = 5;

// 214100: the whole record (N +12, D +16, U +20).
std::vector<uint8_t> StateBody(int32_t n, int32_t d, int32_t u) {
  return Body(104, {{0, kUser}, {12, n}, {16, d}, {20, u}});
}
// 214101: D +4, N +8, U +20, an empty text after them.
std::vector<uint8_t> UpdateBody(int32_t n, int32_t d, int32_t u) {
  return Body(25, {{0, kUser}, {4, d}, {8, n}, {20, u}});
}
// 214102: kind +4, amount +8, U +16, N +24, D +28, the prize text at 32,
// an empty code after it.
std::vector<uint8_t> ResultBody(int32_t kind, int32_t amount, int32_t n, int32_t d, int32_t u) {
  return Body(49, {{0, kUser}, {4, kind}, {8, amount}, {16, u}, {24, n}, {28, d}});
}

// The notices as the application hands them on: the bodies read through
// their layouts.
template <class L>
LotteryNotice Notice(const L& description, const std::vector<uint8_t>& body) {
  LotteryNotice n;
  EXPECT_TRUE(description.Read(body, n));
  return n;
}
LotteryNotice State(int32_t n, int32_t d, int32_t u) { return Notice(notify_layout::kLotteryState, StateBody(n, d, u)); }
LotteryNotice Update(int32_t n, int32_t d, int32_t u) {
  return Notice(notify_layout::kLotteryUpdate, UpdateBody(n, d, u));
}
LotteryNotice Result(int32_t kind, int32_t amount, int32_t n, int32_t d, int32_t u) {
  return Notice(notify_layout::kLotteryResult, ResultBody(kind, amount, n, d, u));
}

// The mahjong application of the test with the game's real connection.
class LotteryApp : public mjtest::FakeMjApp {
 public:
  GameServerConnection* GetConnection() override { return connection; }
  MjConnection* connection = nullptr;
};

class LotteryTest : public mjtest::EngineFixture {
 protected:
  // The game's root view at 1366 x 768 with the table view and the side
  // panel, the seats taken.
  void Open(int width = 1366, int height = 768) {
    StartEngine(width, height);
    game.Records().SetOwnIdentity(kUser, 1, 7, 0);
    const char* names[4] = {"east", "own", "west", "north"};
    for (int c = 0; c < 4; ++c) {
      PLAYER_RECORD* seat = game.Records().MutableSeat(c);
      seat->userId = game.seatUsers[c];
      std::strncpy(seat->nickname, names[c], sizeof seat->nickname - 1);
    }
    root = new GameScene();
    root->SetTableMaker([this] { return &view; });
    scene->AddObject(root);
    root->SetRect(IntRect{0, 0, width, height});
    view.SetLotteryRecord(&record);
    for (int v = 0; v < 4; ++v) {
      view.GetBoard(v)->SetPlayer(view.ViewToChair(v));
      view.GetBoard(v)->Layout();
    }
    view.OnLayout();
    Step();
  }
  const LotteryParts& L() const { return view.GetLotteryParts(); }
  bool Shown(const GameObject* o) const { return o && o->IsVisible(); }
  bool Enabled(const Button* b) const { return b && b->IsInputEnabled(); }
  void Click(int32_t eventId) { view.OnEvent(MakeEvent(view.GetId(), eventId)); }
  void Type(char c) {
    InputData in;
    in.chars[0] = c;
    in.keyDown = c >= 'a' && c <= 'i' ? 0x61 + (c - 'a') : c;
    LotteryPhoneEdit* edit = L().phoneBox->GetEdit();
    edit->OnEvent(MakeEvent(edit->GetId(), EV_CHAR, 0, reinterpret_cast<intptr_t>(&in)));
  }
  void Backspace() {
    InputData in;
    in.keyDown = 0x08;
    LotteryPhoneEdit* edit = L().phoneBox->GetEdit();
    edit->OnEvent(MakeEvent(edit->GetId(), EV_KEY_DOWN, 0, reinterpret_cast<intptr_t>(&in)));
  }
  void TypeText(const std::string& text) {
    for (char c : text) Type(c);
  }
  // A credit result with the panel open shows the phone part.
  void OpenPhonePart() {
    view.OnLotteryState(State(15, 5, 1), 15);
    Click(LOTTERY_EV_ENTRY);
    const auto r = Result(LOTTERY_PRIZE_CREDIT, 50, 15, 5, 2);
    view.OnLotteryResult(r, 15);
    ASSERT_TRUE(Shown(L().phoneBack));
  }

  LotteryApp game;
  mjtest::RecordInfo gameInfo{&game};
  MjGame& view = *new MjGame(&game, &gameInfo);
  GameScene* root = nullptr;
  LotteryRecord record;
};

TEST_F(LotteryTest, BuiltHiddenWithTheEntryBesideTheBoardsAndThePanelInTheMiddle) {
  Open();
  for (const GameObject* o : std::initializer_list<const GameObject*>{
           L().entry, L().entryAnimation, L().back, L().phoneBack, L().silverTitle, L().draw, L().prompt,
           L().drawingText, L().rulesText, L().title, L().rounds})
    EXPECT_FALSE(Shown(o));
  IntRect r;
  view.GetRect(r);
  EXPECT_DOUBLE_EQ(L().back->GetX(), r.left + r.Width() / 2);
  EXPECT_DOUBLE_EQ(L().back->GetY(), r.top + r.Height() / 2);
  EXPECT_DOUBLE_EQ(L().entry->GetX(), view.GetBoard(2)->GetX() - L().entry->GetWidth() / 2);
  EXPECT_DOUBLE_EQ(L().entry->GetY(), view.GetBoard(1)->GetY() + L().entry->GetHeight() / 2);
  // The parts keep their places on the panel when it moves.
  EXPECT_DOUBLE_EQ(L().close->GetX(), L().back->GetX() + 167);
  EXPECT_DOUBLE_EQ(L().close->GetY(), L().back->GetY() - 205);
  EXPECT_DOUBLE_EQ(L().rounds->GetX(), L().back->GetLeft() + 260);
  EXPECT_DOUBLE_EQ(L().drawsLeft->GetY(), L().back->GetBottom() - 130);
  EXPECT_GT(L().phoneBox->GetDepth(), L().phoneBack->GetDepth());
  EXPECT_GT(L().phoneBack->GetDepth(), L().back->GetDepth());
  EXPECT_DOUBLE_EQ(L().back->GetDepth(), 70001);
  EXPECT_TRUE(watch->Complete());
}

struct StateCase {
  const char* name;
  int32_t n, d, u, progress;
  bool drawEnabled, entryShown, animated, panelClosed;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class LotteryStateTest : public LotteryTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(LotteryStateTest, TheDigitsTheDrawAndTheEntryFollowTheState) {
  const StateCase& c = GetParam();
  Open();
  Click(LOTTERY_EV_ENTRY);  // the panel open
  ASSERT_TRUE(Shown(L().back));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "214100" : "214101");
    const auto body = pass == 0 ? State(c.n, c.d, c.u) : Update(c.n, c.d, c.u);
    if (pass == 0)
      view.OnLotteryState(body, c.progress);
    else
      view.OnLotteryStateUpdate(body, c.progress);
    EXPECT_EQ(L().rounds->GetValue(), c.progress);
    EXPECT_EQ(L().perDraw->GetValue(), c.n);
    EXPECT_EQ(L().drawsLeft->GetValue(), c.d - c.u);
    EXPECT_EQ(Enabled(L().draw), c.drawEnabled);
    EXPECT_EQ(Shown(L().entry), c.entryShown);
    EXPECT_EQ(Shown(L().entryAnimation), c.animated);
    EXPECT_EQ(Shown(L().back), !c.panelClosed);
    if (!c.panelClosed) {
      EXPECT_EQ(Shown(L().prompt), c.drawEnabled);
    }
    EXPECT_FALSE(Shown(L().boxAnimation));
    if (c.panelClosed) Click(LOTTERY_EV_ENTRY);  // open again for the second pass
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LotteryStateTest,
    ::testing::Values(StateCase{"one round short", 15, 5, 1, 14, false, true, false, false},
                      StateCase{"a draw due", 15, 5, 1, 15, true, true, true, false},
                      StateCase{"two draws due", 15, 5, 1, 30, true, true, true, false},
                      // N of 0 divides nothing: no draw, and no entry shown by it.
                      StateCase{"no rounds per draw", 0, 5, 1, 0, false, false, false, false},
                      StateCase{"rounds per draw below 0", -4, 5, 1, 3, false, true, false, false},
                      StateCase{"draws left below 0", 15, 2, 5, 15, true, true, true, false},
                      // No draws allowed: the activity is over.
                      StateCase{"no draws allowed", 15, 0, 0, 15, true, false, false, true},
                      StateCase{"draws allowed below 0", 15, -1, 0, 30, true, false, false, true}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(LotteryTest, OpeningThePanelOffersADrawOnlyWhenTheRecordHasOneDue) {
  Open();
  struct Case {
    const char* name;
    int32_t remaining, played, perDraw, today;
    bool due;
  } cases[] = {
      {"a draw earned", 3, 30, 15, 1, true},
      {"all earned draws used", 3, 30, 15, 2, false},
      {"none remaining", 0, 30, 15, 0, false},
      {"no rounds per draw", 3, 30, 0, 0, false},
      {"rounds per draw below 0", 3, 30, -15, -5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record.drawsRemaining = c.remaining;
    record.roundsPlayed = c.played;
    record.roundsPerDraw = c.perDraw;
    record.drawsToday = c.today;
    Click(LOTTERY_EV_ENTRY);
    EXPECT_TRUE(Shown(L().back));
    EXPECT_TRUE(Shown(L().draw));
    EXPECT_TRUE(Shown(L().rulesText));
    EXPECT_TRUE(Shown(L().prompt));
    EXPECT_FALSE(Shown(L().phoneBack));
    EXPECT_EQ(Enabled(L().draw), c.due);
    Click(LOTTERY_EV_ENTRY);  // the entry closes it again
    for (const GameObject* o : std::initializer_list<const GameObject*>{L().back, L().draw, L().rulesText,
                                                                        L().prompt, L().rounds})
      EXPECT_FALSE(Shown(o));
  }
  // The close button too.
  Click(LOTTERY_EV_ENTRY);
  Click(LOTTERY_EV_CLOSE);
  EXPECT_FALSE(Shown(L().back));
}

struct ResultCase {
  const char* name;
  int32_t kind;
  bool panelOpen;
  int32_t n, progress;
  bool silverShown, phoneShown, drawBack;
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class LotteryResultTest : public LotteryTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(LotteryResultTest, TheResultShowsItsKindAndTheDrawComesBackThreeSecondsLater) {
  const ResultCase& c = GetParam();
  Open();
  view.OnLotteryState(State(15, 5, 1), 15);
  if (c.panelOpen) Click(LOTTERY_EV_ENTRY);
  const auto r = Result(c.kind, 1200, c.n, 5, 2);
  view.OnLotteryResult(r, c.progress);
  EXPECT_EQ(Shown(L().silverTitle), c.silverShown);
  EXPECT_EQ(Shown(L().phoneBack), c.phoneShown);
  if (c.kind == LOTTERY_PRIZE_SILVER) {
    EXPECT_EQ(L().silverWon->GetValue(), 1200);
  }
  if (c.kind == LOTTERY_PRIZE_CREDIT) {
    EXPECT_EQ(L().creditWon->GetValue(), 1200);
  }
  if (c.phoneShown) {
    EXPECT_EQ(L().phoneBox->GetText(), "");
    EXPECT_FALSE(Enabled(L().phoneOk));
  }
  EXPECT_FALSE(Shown(L().drawingText));
  EXPECT_FALSE(Shown(L().prompt));
  EXPECT_FALSE(Enabled(L().draw));
  EXPECT_EQ(L().drawsLeft->GetValue(), 3);
  EXPECT_EQ(L().rounds->GetValue(), c.progress);
  screen->Wait(2800);
  EXPECT_FALSE(Enabled(L().draw)) << "not before 3 seconds";
  screen->Wait(400);
  EXPECT_EQ(Enabled(L().draw), c.drawBack);
  EXPECT_EQ(Shown(L().draw), c.panelOpen);
  EXPECT_EQ(Shown(L().prompt), c.panelOpen && c.drawBack);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LotteryResultTest,
    ::testing::Values(ResultCase{"silver, open, another draw due", LOTTERY_PRIZE_SILVER, true, 15, 15, true, false, true},
                      ResultCase{"silver, open, none due", LOTTERY_PRIZE_SILVER, true, 15, 14, true, false, false},
                      ResultCase{"credit, open", LOTTERY_PRIZE_CREDIT, true, 15, 15, false, true, true},
                      // The phone part opens only on an open panel.
                      ResultCase{"credit, closed", LOTTERY_PRIZE_CREDIT, false, 15, 15, false, false, true},
                      ResultCase{"silver, closed", LOTTERY_PRIZE_SILVER, false, 15, 15, false, false, true},
                      ResultCase{"no rounds per draw", LOTTERY_PRIZE_SILVER, true, 0, 15, true, false, false},
                      ResultCase{"another kind", 7, true, 15, 15, false, false, true}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(LotteryTest, AStateOfNoRoundsPerDrawBeforeTheDrawComesBackKeepsItDisabled) {
  Open();
  view.OnLotteryState(State(15, 5, 1), 15);
  Click(LOTTERY_EV_ENTRY);
  const auto r = Result(LOTTERY_PRIZE_SILVER, 10, 15, 5, 2);
  view.OnLotteryResult(r, 15);
  view.OnLotteryState(State(0, 5, 2), 15);
  screen->Wait(3200);
  EXPECT_FALSE(Enabled(L().draw));
}

// Each notice's words at their offsets; a short body is refused whole.
TEST(LotteryNotices, ReadAtTheirOffsetsAndRefusedShort) {
  const auto state = StateBody(15, 5, 1), update = UpdateBody(15, 5, 1), result = ResultBody(1, 9, 15, 5, 2);
  LotteryNotice n;
  EXPECT_FALSE(notify_layout::kLotteryState.Read(state.data(), 39, n));
  EXPECT_FALSE(notify_layout::kLotteryUpdate.Read(update.data(), 23, n));
  EXPECT_FALSE(notify_layout::kLotteryResult.Read(result.data(), 47, n));
  ASSERT_TRUE(notify_layout::kLotteryResult.Read(result, n));
  EXPECT_EQ(n.userId, kUser);
  EXPECT_EQ(n.kind, 1);
  EXPECT_EQ(n.amount, 9);
  EXPECT_EQ(n.roundsPerDraw, 15);
  EXPECT_EQ(n.drawsPerDay, 5);
  EXPECT_EQ(n.drawsToday, 2);
  ASSERT_TRUE(notify_layout::kLotteryUpdate.Read(update, n));
  EXPECT_EQ(n.roundsPerDraw, 15);
  EXPECT_EQ(n.drawsPerDay, 5);
  EXPECT_EQ(n.drawsToday, 1);
  // Written back, each notice gives its own body's words.
  EXPECT_EQ(notify_layout::kLotteryResult.Write(Result(1, 9, 15, 5, 2)), result);
  EXPECT_EQ(notify_layout::kLotteryUpdate.Write(Update(15, 5, 1)), update);
}

TEST(LotteryRules, DrawsEarnedAndPhoneNumbers) {
  EXPECT_EQ(LotteryDrawsEarned(30, 15), 2);
  EXPECT_EQ(LotteryDrawsEarned(14, 15), 0);
  EXPECT_EQ(LotteryDrawsEarned(5, 0), 0);
  EXPECT_EQ(LotteryDrawsEarned(INT32_MIN, -1), INT32_MAX);
  const std::pair<const char*, bool> numbers[] = {
      {"13800138000", true}, {"1380013800", false}, {"138001380001", false}, {"1380013800a", false},
      {"1380013800 ", false}, {"", false}, {"\xA3\xB1" "380013800", false},
  };
  for (auto [text, valid] : numbers) EXPECT_EQ(IsPhoneNumber(text), valid) << text;
}

TEST_F(LotteryTest, ThePhoneEntryTakesDigitsOnlyAndEnablesOkAtElevenOfThem) {
  Open();
  ASSERT_NO_FATAL_FAILURE(OpenPhonePart());
  TypeText("1380013800");
  EXPECT_EQ(L().phoneBox->GetText(), "1380013800");
  EXPECT_FALSE(Enabled(L().phoneOk)) << "ten digits";
  // Letters and what the keypad's key codes would read as characters.
  TypeText("`abcdefghiz!+- ");
  EXPECT_EQ(L().phoneBox->GetText(), "1380013800");
  EXPECT_FALSE(Enabled(L().phoneOk));
  Type('0');
  EXPECT_TRUE(Enabled(L().phoneOk)) << "eleven digits";
  Type('1');
  EXPECT_EQ(L().phoneBox->GetText(), "13800138000") << "no twelfth";
  EXPECT_TRUE(Enabled(L().phoneOk));
  Backspace();
  EXPECT_FALSE(Enabled(L().phoneOk));
  // A pasted text goes in as it is; with letters it is no phone number.
  L().phoneBox->Clear();
  std::string clipboard = "138a0013800";
  RichTextView::SetClipboard({[](const std::string&) { return true; }, [&] { return clipboard; }});
  L().phoneBox->GetEdit()->Paste();
  RichTextView::SetClipboard({});
  EXPECT_EQ(L().phoneBox->GetText(), "138a0013800");
  EXPECT_FALSE(Enabled(L().phoneOk));
  EXPECT_TRUE(watch->Complete());
}

// The draw and the phone number go to the table server as the protocol
// asks: 214104 without a reply, the relay with the number and its zero.
TEST_F(LotteryTest, TheDrawAndThePhoneNumberReachTheServer) {
  wiretest::LoopbackWire wire;
  ASSERT_NO_FATAL_FAILURE(wire.MakeServer("lottery-wire"));
  CGameConnection real(&game, &wire.keys);
  ASSERT_NO_FATAL_FAILURE(wire.Connect(real));
  game.connection = &real;
  Open();
  record.drawsRemaining = 1;   // a draw remains
  record.roundsPlayed = 15;  // 15 rounds played at 15 a draw
  record.roundsPerDraw = 15;
  view.OnLotteryState(State(15, 5, 1), 15);
  Click(LOTTERY_EV_ENTRY);
  ASSERT_TRUE(Enabled(L().draw));
  Click(LOTTERY_EV_DRAW);
  EXPECT_TRUE(Shown(L().boxAnimation));
  EXPECT_TRUE(Shown(L().drawingText));
  EXPECT_FALSE(Shown(L().draw));
  EXPECT_FALSE(Enabled(L().draw));
  ASSERT_TRUE(wire.server->WaitRequests(1, 10000));
  tsv::Request draw = wire.server->Requests().back();
  EXPECT_EQ(draw.id, 214104);
  EXPECT_FALSE(draw.replyWanted);
  EXPECT_EQ(draw.body.size(), 428u);

  const auto r = Result(LOTTERY_PRIZE_CREDIT, 30, 15, 5, 2);
  view.OnLotteryResult(r, 15);
  ASSERT_TRUE(Shown(L().phoneBack));
  TypeText("1380013800");
  Click(LOTTERY_EV_PHONE_OK);  // ten digits: nothing goes out
  EXPECT_TRUE(Shown(L().back));
  Type('0');
  Click(LOTTERY_EV_PHONE_OK);
  ASSERT_TRUE(wire.server->WaitRequests(2, 10000));
  tsv::Request relay = wire.server->Requests().back();
  EXPECT_EQ(relay.id, MJ_REQ_RELAY);
  MjRelayHeader h;
  const std::vector<uint8_t> body(relay.body.begin(), relay.body.end());
  ASSERT_TRUE(mj_layout::kRelayHeader.Read(body, h));
  EXPECT_EQ(h.subId, MJ_RELAY_PHONE_NUMBER);
  EXPECT_EQ(h.length, 12);
  ASSERT_EQ(body.size(), 20u + 12u);
  EXPECT_EQ(std::string(body.begin() + 20, body.end()), std::string("13800138000\0", 12));
  EXPECT_EQ(wire.server->Requests().size(), 2u);
  // The panel is done.
  EXPECT_FALSE(Shown(L().back));
  EXPECT_FALSE(Shown(L().phoneBack));
  game.connection = nullptr;
  wire.Finish(real);
}

// Screenshots: the panel with its entry and a draw due, the phone box with
// a number typed after a credit result, and a silver result.
class LotteryScreens : public LotteryTest {
 protected:
  // The panel's picture shows at a place of the panel away from its parts.
  void ExpectPanelDrawn() {
    ImageInfo back;
    view.FindImage(back, "bit_LotteryBack", 0);
    ASSERT_NE(back.frame, nullptr);
    const int ix = 20, iy = back.height / 2;
    EXPECT_TRUE(Near(ScreenPixel(L().back->GetLeft() + ix, L().back->GetTop() + iy), ImagePixel(back, ix, iy)));
  }
};

TEST_F(LotteryScreens, ThePanelWithItsEntryAndADrawDue) {
  Open();
  record.drawsRemaining = 2;
  record.roundsPlayed = 17;
  record.roundsPerDraw = 15;
  view.OnLotteryState(State(15, 5, 1), 17);
  Click(LOTTERY_EV_ENTRY);
  Step();
  ASSERT_TRUE(screen->SaveScreen("lottery_panel_1366x768.png"));
  ExpectPanelDrawn();
  // The entry button where the layout put it.
  ImageInfo entry;
  view.FindImage(entry, "choujiang", 0);
  ASSERT_NE(entry.frame, nullptr);
  EXPECT_TRUE(Near(ScreenPixel(L().entry->GetX(), L().entry->GetY() - entry.height / 4),
                   ImagePixel(entry, entry.width / 2, entry.height / 4), 40));
  EXPECT_TRUE(watch->Complete());
}

TEST_F(LotteryScreens, ThePhoneBoxAfterACreditResult) {
  Open();
  ASSERT_NO_FATAL_FAILURE(OpenPhonePart());
  TypeText("13800138000");
  Step();
  ASSERT_TRUE(screen->SaveScreen("lottery_phone_1366x768.png"));
  ImageInfo phone;
  view.FindImage(phone, "bit_phoneTextBack", 0);
  ASSERT_NE(phone.frame, nullptr);
  EXPECT_TRUE(Near(ScreenPixel(L().phoneBack->GetLeft() + 12, L().phoneBack->GetBottom() - 12),
                   ImagePixel(phone, 12, phone.height - 12)));
  // The phone box's line lies over the middle of the phone part.
  EXPECT_DOUBLE_EQ(L().phoneBox->GetX(), L().phoneBack->GetX());
  EXPECT_TRUE(Enabled(L().phoneOk));
  EXPECT_TRUE(watch->Complete());
}

TEST_F(LotteryScreens, ASilverResult) {
  Open();
  view.OnLotteryState(State(15, 5, 1), 15);
  Click(LOTTERY_EV_ENTRY);
  const auto r = Result(LOTTERY_PRIZE_SILVER, 2000, 15, 5, 2);
  view.OnLotteryResult(r, 15);
  Step();
  ASSERT_TRUE(screen->SaveScreen("lottery_silver_1366x768.png"));
  ExpectPanelDrawn();
  ImageInfo title;
  view.FindImage(title, "bit_silverTitle", 0);
  ASSERT_NE(title.frame, nullptr);
  EXPECT_TRUE(Near(ScreenPixel(L().silverTitle->GetLeft() + 4, L().silverTitle->GetTop() + 40),
                   ImagePixel(title, 4, 40)));
  EXPECT_TRUE(watch->Complete());
}

}  // namespace
