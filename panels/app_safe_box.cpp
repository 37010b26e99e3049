/*
 * Joins the safe box and quick-set flows to the application. An opening or a quick-set goes to its
 * flow, the flow works through the bank over the application's connection, and results come back
 * through AppSafeBoxUi, which looks up the boards and updates them. Both flows use the same bank
 * and UI object, kept in a function static and made anew when another application is passed.
 * Boards are made on first use under the input bar or the root view and are reused while a lookup
 * by name still finds them.
 */
#include "panels/app_safe_box.h"

#include <memory>

#include "engine/core/engine_log.h"
#include "frame/game_frame_app.h"
#include "frame/game_frame_view.h"
#include "panels/keypad_board.h"
#include "panels/sub_system.h"

namespace {

// Remembered pointers only, not owners. They may outlive the boards, so they go through Alive
// before use.
struct OpenBoards {
  SafeBoxDlg* overview = nullptr;
  NumKeyPadDlg* keypad = nullptr;
};

OpenBoards& Boards() {
  static OpenBoards b;
  return b;
}

// Null without an application or a root view. Callers take that as "no board can be shown".
SceneObject* BoardParent(GameFrameApp* app) {
  SceneObject* root = app ? app->GetRootView() : nullptr;
  if (!root) return nullptr;
  if (auto* bar = static_cast<SceneObject*>(root->FindObjectByName(kInputBarName))) return bar;
  return root;
}

// The boards are found again by name, so a board destroyed with its parent
// is made anew instead of being used after it is gone.
template <typename T>
T* Alive(SceneObject* parent, const char* name, T* known) {
  // The remembered pointer is only compared with what the parent finds under that name, never
  // followed, so a stale one gives null. A null known pointer gives null before the lookup.
  return known && parent && parent->FindObjectByName(name) == known ? known : nullptr;
}

SafeBoxDlg* AliveOverview(GameFrameApp* app) { return Alive(BoardParent(app), kSafeBoxBoardName, Boards().overview); }

// The flows' UI over the application: the platform's message boards and
// wait text, and these boards; events go to the named object when it exists.
class AppSafeBoxUi : public SafeBoxUi {
 public:
  explicit AppSafeBoxUi(GameFrameApp* app) : app_(app) {}
  void ShowWaitText(const std::string& text, bool on) override { app_->ShowWaitText(text, on); }
  void ShowInfoBoard(const std::string& text, int32_t okEvent, const std::string& okTarget) override {
    Board(text, okEvent, okTarget, 0x30);
  }
  void ShowConfirmBoard(const std::string& text, int32_t okEvent, const std::string& okTarget) override {
    Board(text, okEvent, okTarget, 0x35);
  }
  void ShowKeypad(int32_t challenge, int32_t mode) override {
    if (!ShowSafeBoxKeypad(app_, challenge, mode)) WriteRunLog("safe box: the keypad could not be shown");
  }
  void OnBalance(int32_t balance) override {
    // A balance that arrives while no overview exists is dropped here; OpenSafeBoxBoards fills the
    // board from the flow's balance when it is next opened.
    if (SafeBoxDlg* box = AliveOverview(app_)) box->SetBalance(balance);
  }
  void HideBoard(const std::string& name) override {
    SceneObject* parent = BoardParent(app_);
    if (GameObject* board = parent ? parent->FindObjectByName(name.c_str()) : nullptr) {
      board->Hide();
      board->Invalidate();
    }
  }
  void SetSaveField(const std::string& text) override {
    SafeBoxDlg* box = AliveOverview(app_);
    if (box && box->SaveBoard()) box->SaveBoard()->SetFieldText(text);
  }
  void AddRecentAmount(const std::string& board, int32_t amount) override {
    if (SafeBoxDlg* box = AliveOverview(app_)) box->AddRecentAmount(board, amount);
  }

 private:
  // The board gets an OK event only when okEvent is not zero and the root view finds okTarget by
  // name. Otherwise okp stays null and the text is still shown, without an event behind it.
  void Board(const std::string& text, int32_t okEvent, const std::string& okTarget, uint32_t flags) {
    EventRecord ok;
    const EventRecord* okp = nullptr;
    if (okEvent && app_->GetRootView()) {
      if (GameObject* target = app_->GetRootView()->FindObjectByName(okTarget.c_str())) {
        MakeEvent(ok, target->GetId(), okEvent);
        okp = &ok;
      }
    }
    app_->ShowConfirmBoard(text, okp, nullptr, 10, flags, "cvf打牌");
  }
  GameFrameApp* app_;
};

// The flow holds plain pointers to bank and ui, so it is declared last: members are destroyed in
// reverse order and the flow goes first.
struct AppSafeBox {
  GameFrameApp* app = nullptr;
  std::unique_ptr<ConnectionBank> bank;
  std::unique_ptr<AppSafeBoxUi> ui;
  std::unique_ptr<SafeBoxFlow> flow;
};

// The app must not be null here, since its connection and settings are read at once;
// AppSafeBoxFlow checks that for its callers. The same app gets the same flow back, which keeps
// the keypad's state between calls.
AppSafeBox& AppBox(GameFrameApp* app) {
  static AppSafeBox box;
  if (box.app != app || !box.flow) {
    box.app = app;
    box.bank = std::make_unique<ConnectionBank>(app->GetConnection());
    box.ui = std::make_unique<AppSafeBoxUi>(app);
    box.flow = std::make_unique<SafeBoxFlow>(box.bank.get(), box.ui.get(), app->GetGameName(), app->GetGameIniPath());
  }
  return box;
}

}  // namespace

SafeBoxBank* AppSafeBoxBank(GameFrameApp* app) { return AppBox(app).bank.get(); }
SafeBoxUi* AppSafeBoxUiFor(GameFrameApp* app) { return AppBox(app).ui.get(); }
SafeBoxFlow* AppSafeBoxFlow(GameFrameApp* app) { return app ? AppBox(app).flow.get() : nullptr; }
int32_t TakeKeypadResponse(GameFrameApp* app) {
  SafeBoxFlow* flow = AppSafeBoxFlow(app);
  return flow ? flow->Keypad().TakeResponse() : 0;
}

NumKeyPadDlg* ShowSafeBoxKeypad(GameFrameApp* app, int32_t challenge, int32_t mode) {
  SceneObject* parent = BoardParent(app);
  SafeBoxFlow* flow = AppSafeBoxFlow(app);
  if (!parent || !flow) return nullptr;
  OpenBoards& b = Boards();
  NumKeyPadDlg* pad = Alive(parent, kKeypadBoardName, b.keypad);
  if (!pad) {
    pad = new NumKeyPadDlg();
    if (!parent->AddObject(pad)) {
      delete pad;
      return nullptr;
    }
    // The pad works on the flow's own keypad entry, the one TakeKeypadResponse reads. That is how
    // a response typed on the board reaches the input bar.
    pad->UseEntry(&flow->Keypad());
    pad->Setup(challenge, flow->Keypad().Settings(), [app](const std::string& text) {
      app->ShowConfirmBoard(text, nullptr, nullptr, 10, 0x30, "cvf打牌");
    });
    parent->AddChild(pad, 0x1);
    b.keypad = pad;
  }
  // Runs for a new and a reused pad alike, so an earlier challenge and mode are replaced on each
  // showing.
  pad->Open(challenge, mode);
  return pad;
}

SafeBoxDlg* OpenSafeBoxBoards(GameFrameApp* app) {
  SceneObject* parent = BoardParent(app);
  if (!parent) return nullptr;
  SafeBoxFlow* flow = AppSafeBoxFlow(app);
  // The flow opens before a board is looked up or made, so a refusal returns null with nothing new
  // on the screen. A new board gets the balance through Setup, an existing one through SetBalance.
  if (!flow || !flow->Open()) return nullptr;
  OpenBoards& b = Boards();
  SafeBoxDlg* box = Alive(parent, kSafeBoxBoardName, b.overview);
  if (!box) {
    box = new SafeBoxDlg(flow);
    if (!parent->AddObject(box) || !box->Setup(flow->Balance(), app->CanUseBank(), app->GetPayUrl())) return nullptr;
    parent->AddChild(box, 0x1);
    b.overview = box;
  } else {
    box->SetBalance(flow->Balance());
  }
  box->CentreOnScreen();
  box->Show();
  box->Invalidate();
  box->StartPlaySound("snd_msg", 1);
  return box;
}

void RefreshSafeBoxIfShown(GameFrameApp* app) {
  SafeBoxDlg* box = AliveOverview(app);
  SafeBoxFlow* flow = AppSafeBoxFlow(app);
  // The order of the tests matters: the flow is asked to refresh only when the overview exists and
  // is visible, and the board changes only when that succeeds.
  if (box && flow && box->IsVisible() && flow->Refresh()) box->SetBalance(flow->Balance());
}

namespace {

// The silver of the own seat's record.
int32_t OwnSilver(GameFrameApp* app) {
  const PLAYER_RECORD* own = app->SeatRecord(app->GetChairNo());
  return own ? own->silver : 0;
}

struct AppQuickSet {
  GameFrameApp* app = nullptr;
  SafeBoxFlow* box = nullptr;
  std::unique_ptr<QuickSetFlow> flow;
};

AppQuickSet& TheQuickSet() {
  static AppQuickSet q;
  return q;
}

}  // namespace

FixDepositAmounts LoadFixDeposit(GameFrameApp* app) {
  if (!app) return {};
  return FixDepositAmounts::Load(app->GetUserSettingsPath());
}

namespace {
// The silver is passed as a function, so the flow can read the seat's current value whenever it
// needs it instead of one fixed at creation.
QuickSetFlow* FlowFor(GameFrameApp* app) {
  AppQuickSet& q = TheQuickSet();
  if (q.app != app || !q.flow) {
    q.app = app;
    q.flow = std::make_unique<QuickSetFlow>(AppSafeBoxBank(app), AppSafeBoxUiFor(app), app->GetGameName(),
                                            [app] { return OwnSilver(app); });
  }
  return q.flow.get();
}
}  // namespace

void QuickSetSilver(GameFrameApp* app, int32_t target) {
  if (!app) return;
  FlowFor(app)->QuickSetSilver(target);
  RefreshSafeBoxIfShown(app);
}

// Second half of a quick-set that needed the keypad. The target is not passed again but taken from
// the flow, which kept it from QuickSetSilver, so both calls must reach the same flow.
void QuickSetKeypadDone(GameFrameApp* app, int32_t response) {
  if (!app) return;
  QuickSetFlow* flow = FlowFor(app);
  flow->TakeToTarget(flow->PendingTarget(), response);
  RefreshSafeBoxIfShown(app);
}

SetDepositDlg* OpenSetDepositDlg(GameFrameApp* app) {
  SceneObject* root = app ? app->GetRootView() : nullptr;
  if (!root) return nullptr;
  SceneObject* parent = root;
  if (auto* bar = static_cast<SceneObject*>(root->FindObjectByName(kInputBarName))) parent = bar;
  auto* board = static_cast<SetDepositDlg*>(parent->FindObjectByName(kSetDepositBoardName));
  if (!board) {
    board = new SetDepositDlg(app->GetUserSettingsPath());
    if (!parent->AddObject(board) || !board->Setup()) return nullptr;
    parent->AddChild(board, 0x1);
  }
  // The amounts are loaded from the user's file on each opening, also for a board that already
  // exists, so it shows the stored values.
  board->SetValues(LoadFixDeposit(app));
  board->CentreOnScreen();
  board->Show();
  board->Invalidate();
  return board;
}
