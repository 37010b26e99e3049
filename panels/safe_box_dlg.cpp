#include "panels/safe_box_dlg.h"

#include <memory>

#include "engine/core/engine_log.h"
#include "engine/widgets/button.h"
#include "frame/game_frame_app.h"
#include "panels/keypad_board.h"
#include "panels/panel_widgets.h"
#include "platform/text.h"

namespace {
constexpr const char* kFace = "宋体";
constexpr uint32_t kSeparator = 0x64A08C;   // (140, 160, 100)
constexpr uint32_t kEdgeLine = 0x96AFA5;    // (165, 175, 150)
}  // namespace

bool SafeBoxDlg::Setup(int32_t balance, bool canUseBank, const std::string& payUrl) {
  balance_ = balance;
  payUrl_ = payUrl;
  if (!BuildBoard(kSafeBoxBoardName, 366, 235, "保险箱", 89900, 0, EV_SAFEBOX_CLOSE)) return false;
  Redraw();
  IntRect r;
  GetClientRect(r);
  ImageInfo advert;
  FindImage(advert, "保险箱广告", 0);
  const double rowY = advert.height + 15 + 60 + 30 + 15 + (r.Height() - (advert.height + 15 + 60 + 45 + 15)) / 2.0;
  ImageInfo button;
  FindImage(button, "保险箱按钮", 0);
  const double bw = button.frame ? button.width : 90;
  const double cx = r.Width() / 2.0;
  take_ = MakeButton("保险箱按钮", "划拨到游戏", EV_SAFEBOX_TAKE_BOARD, cx - bw - 24, rowY);
  save_ = MakeButton("保险箱按钮", "存入保险箱", EV_SAFEBOX_SAVE_BOARD, cx, rowY);
  MakeButton("系统通知框_按钮", "关闭", EV_SAFEBOX_CLOSE, cx + bw + 24, rowY);
  if (!canUseBank) {
    for (Button* b : {take_, save_})
      if (b) b->SetInputEnabled(0);
  }
  return true;
}

void SafeBoxDlg::Redraw() {
  CanvasObject* c = Content();
  if (!c) return;
  const int w = static_cast<int>(c->GetWidth());
  c->Clear();
  ImageInfo advert, frame;
  FindImage(advert, "保险箱广告", 0);
  FindImage(frame, "保险箱框线", 0);
  if (advert.frame) c->DrawImage(advert, (w - advert.width) / 2, 1, advert.width, advert.height, 0, 1.0);
  c->SetTextColour(kEdgeLine, 1.0);
  c->DrawLine(0, 0, w - 1, 0);
  c->DrawLine(0, 0, 0, advert.height + 1);
  c->DrawLine(w - 1, 0, w - 1, advert.height + 1);
  c->DrawLine(0, advert.height + 1, w - 1, advert.height + 1);
  const int y0 = advert.height + 15;
  if (frame.frame) c->DrawImage(frame, 5, y0, frame.width, frame.height, 0, 1.0);
  c->SetFont(12, 400, kFace);
  c->SetTextColour(0, 1.0);
  c->DrawText(13, y0, "您在保险箱存有现银：");
  const std::string amount = plat::FormatText("%d 两", static_cast<int>(balance_));
  c->SetFont(25, 1200, kFace);
  c->DrawText((w - 13 * static_cast<int>(amount.size())) / 2, y0 + 18, amount.c_str());
  c->SetFont(12, 400, kFace);
  const int stripY = y0 + (frame.frame ? frame.height : 60) + 30;
  c->SetTextMargins(20, 20);
  c->DrawTextWrapped("您可以在游戏开始之前取出银子划拨到某个游戏，或者从游戏中划出银子存入到保险箱中，确保安全。", stripY - 15);
  c->SetTextMargins(0, 0);
  c->Invalidate();
}

void SafeBoxDlg::SetBalance(int32_t balance) {
  if (balance == balance_) return;
  balance_ = balance;
  Redraw();
}

void SafeBoxDlg::OpenSaveDepositDlg() {
  if (!saveBoard_) {
    saveBoard_ = new SaveDepositDlg(flow_);
    if (!AddObject(saveBoard_) || !saveBoard_->Setup(flow_->GameName())) return;
    AddChild(saveBoard_, 0x1);
  }
  saveBoard_->CentreOnScreen();
  saveBoard_->Show();
  saveBoard_->Invalidate();
  if (saveBoard_->Field()) saveBoard_->Field()->Focus();
}

void SafeBoxDlg::OpenTakeDepositDlg() {
  if (!takeBoard_) {
    takeBoard_ = new TakeDepositDlg(flow_);
    if (!AddObject(takeBoard_) || !takeBoard_->Setup(flow_->GameName())) return;
    AddChild(takeBoard_, 0x1);
  }
  takeBoard_->CentreOnScreen();
  takeBoard_->Show();
  takeBoard_->Invalidate();
  if (takeBoard_->Field()) takeBoard_->Field()->Focus();
}

void SafeBoxDlg::AddRecentAmount(const std::string& board, int32_t amount) {
  TransferBoard* transfer = board == kSaveBoardName ? static_cast<TransferBoard*>(saveBoard_)
                            : board == kTakeBoardName ? static_cast<TransferBoard*>(takeBoard_)
                                                      : nullptr;
  if (transfer && transfer->Field()) transfer->Field()->AddHistoryEntry(std::to_string(amount));
}

void SafeBoxDlg::RecentreDialogs() {
  for (SafeBoxBoard* b : {static_cast<SafeBoxBoard*>(saveBoard_), static_cast<SafeBoxBoard*>(takeBoard_)})
    if (b && b->IsVisible()) b->CentreOnScreen();
}

int SafeBoxDlg::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case EV_SAFEBOX_TAKE_BOARD: OpenTakeDepositDlg(); break;
    case EV_SAFEBOX_SAVE_BOARD: OpenSaveDepositDlg(); break;
    case EV_SAFEBOX_CLOSE: Close(); break;
    case EV_SAFEBOX_REFRESH:
      if (flow_ && flow_->Refresh()) SetBalance(flow_->Balance());
      break;
    case EV_CLICK:
      if (!payUrl_.empty())
        if (GameFrameApp* app = GameFrameApp::Current()) app->AskHallOpenUrl(payUrl_, 1);
      break;
    default: break;
  }
  return SafeBoxBoard::OnEvent(record);
}

bool TransferBoard::Setup(const std::string& gameName) {
  const char* name = take_ ? kTakeBoardName : kSaveBoardName;
  if (!BuildBoard(name, 260, 190, take_ ? "划拨到游戏" : "存入保险箱", take_ ? 89960 : 89970, 15,
                  take_ ? EV_TAKE_CANCEL : EV_SAVE_CANCEL))
    return false;
  CanvasObject* c = Content();
  // The content area lies 15 pixels inside the client area on every side.
  const int o = 15;
  const int W = c ? static_cast<int>(c->GetWidth()) - 2 * o : 230, H = c ? static_cast<int>(c->GetHeight()) - 2 * o : 160;
  if (c) {
    c->Clear();
    c->SetTextColour(0, 1.0);
    c->SetFont(12, 400, kFace);
    if (take_) {
      c->DrawText(o, o + H / 7, "从保险箱中取出");
      c->DrawText(o + W - 26, o + H / 7, "两");
      c->DrawText(o, o + static_cast<int>(0.4 * H + 5), "到");
      c->SetFont(20, 800, kFace);
      c->DrawText(o + 30, o + static_cast<int>(0.4 * H - 1), gameName.c_str());
    } else {
      c->DrawText(o, o + H / 7, "从");
      c->DrawText(o, o + static_cast<int>(0.4 * H + 5), "划出");
      c->DrawText(o + 135, o + static_cast<int>(0.4 * H + 5), "两存入保险箱");
      c->SetFont(20, 800, kFace);
      c->DrawText(o + 25, o + H / 7 - 6, gameName.c_str());
    }
    c->SetTextColour(kSeparator, 1.0);
    c->DrawLine(o, o + 2 * H / 3 + 15, o + W, o + 2 * H / 3 + 15);
    c->Invalidate();
  }
  field_ = new HistoryInputBox();
  if (AddObject(field_)) {
    field_->SetWidth(100);
    field_->SetMaxLength(8);
    const double fx = take_ ? 145 : 80, fy = take_ ? W / 7.0 - 5 : W / 3.0 - 3;
    field_->SetPosition(ClientX() + 15 + fx, ClientY() + 15 + fy);
    field_->SetDepth(BoardDepth() + 0.02);
    AddChild(field_, LINK_PART);
    if (flow_) {
      RecentAmounts& list = take_ ? flow_->TakeList() : flow_->SaveList();
      for (int32_t v : list.Values()) field_->AddHistoryEntry(std::to_string(v));
    }
  } else {
    delete field_;
    field_ = nullptr;
  }
  PlaceOkCancel(take_ ? EV_TAKE_CONFIRM : EV_SAVE_CONFIRM, take_ ? EV_TAKE_CANCEL : EV_SAVE_CANCEL);
  return true;
}

void TransferBoard::SetFieldText(const std::string& text) {
  if (!field_) return;
  field_->Clear();
  field_->AppendText(text);
}

int TransferBoard::OnEvent(const EventRecord& record) {
  const std::string text = field_ ? field_->GetText() : std::string();
  switch (record.messageId) {
    case EV_SAVE_CONFIRM:
      if (!take_ && flow_) flow_->ConfirmDeposit(text);
      break;
    case EV_SAVE_DEPOSIT:
      if (!take_ && flow_) flow_->Deposit();
      break;
    case EV_TAKE_CONFIRM:
      if (take_ && flow_) flow_->QueryChallenge(text);
      break;
    case EV_TAKE_FROM_KEYPAD:
      if (take_ && flow_) flow_->Take(flow_->Keypad().TakeResponse());
      break;
    case EV_SAVE_CANCEL:
    case EV_TAKE_CANCEL: Close(); break;
    case EV_SAFEBOX_CLOSE_ALL:
      if (GameObject* box = FindObjectByName(kSafeBoxBoardName)) box->OnEvent(MakeEvent(box->GetId(), EV_SAFEBOX_CLOSE));
      break;
    default: break;
  }
  return SafeBoxBoard::OnEvent(record);
}

namespace {

struct OpenBoards {
  SafeBoxDlg* overview = nullptr;
  NumKeyPadDlg* keypad = nullptr;
};

OpenBoards& Boards() {
  static OpenBoards b;
  return b;
}

SceneObject* BoardParent(GameFrameApp* app) {
  SceneObject* root = app ? app->GetRootView() : nullptr;
  if (!root) return nullptr;
  if (auto* bar = static_cast<SceneObject*>(root->FindObjectByName("InputBar"))) return bar;
  return root;
}

// The boards are found again by name, so a board destroyed with its parent
// is made anew instead of being used after it is gone.
template <typename T>
T* Alive(SceneObject* parent, const char* name, T* known) {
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

struct AppSafeBox {
  GameFrameApp* app = nullptr;
  std::unique_ptr<ConnectionBank> bank;
  std::unique_ptr<AppSafeBoxUi> ui;
  std::unique_ptr<SafeBoxFlow> flow;
};

AppSafeBox& AppBox(GameFrameApp* app) {
  static AppSafeBox box;
  if (box.app != app || !box.flow) {
    box.app = app;
    box.bank = std::make_unique<ConnectionBank>(app->GetConnection(), app->GetUserId());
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
    pad->UseEntry(&flow->Keypad());
    pad->Setup(challenge, flow->Keypad().Settings(), [app](const std::string& text) {
      app->ShowConfirmBoard(text, nullptr, nullptr, 10, 0x30, "cvf打牌");
    });
    parent->AddChild(pad, 0x1);
    b.keypad = pad;
  }
  pad->Open(challenge, mode);
  return pad;
}

SafeBoxDlg* OpenSafeBoxBoards(GameFrameApp* app) {
  SceneObject* parent = BoardParent(app);
  if (!parent) return nullptr;
  SafeBoxFlow* flow = AppSafeBoxFlow(app);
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
  if (box && flow && box->IsVisible() && flow->Refresh()) box->SetBalance(flow->Balance());
}
