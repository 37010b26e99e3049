/*
 * Shows the stored balance and lets the user move amounts between it and a game, leaving the
 * transfers themselves to flow_. SafeBoxDlg draws the overview and makes each TransferBoard when
 * it is first opened, handing on its own flow_ pointer. Clicks arrive in OnEvent as event ids: the
 * overview opens a board, closes itself or refreshes the balance, while a TransferBoard passes the
 * text of its field to the flow. Both handlers end in SafeBoxBoard::OnEvent, so the base class
 * sees the same record as well.
 */
#include "panels/safe_box_dlg.h"

#include <memory>

#include "engine/core/engine_log.h"
#include "engine/widgets/button.h"
#include "panels/keypad_board.h"
#include "panels/panel_widgets.h"
#include "panels/side_panel_host.h"
#include "platform/text.h"

namespace {
constexpr const char* kFace = "宋体";
constexpr uint32_t kSeparator = 0x64A08C;   // (140, 160, 100)
constexpr uint32_t kEdgeLine = 0x96AFA5;    // (165, 175, 150)
}  // namespace

bool SafeBoxDlg::Setup(int32_t balance, bool canUseBank, const std::string& payUrl) {
  // Stored before Redraw, which prints balance_. Redraw in turn needs the canvas that BuildBoard
  // makes, so this order has to stay.
  balance_ = balance;
  payUrl_ = payUrl;
  if (!BuildBoard(kSafeBoxBoardName, 366, 235, "保险箱", 89900, 0, EV_SAFEBOX_CLOSE)) return false;
  Redraw();
  IntRect r;
  GetClientRect(r);
  ImageInfo advert;
  FindImage(advert, "保险箱广告", 0);
  // The row starts 120 below the advert and moves down by half of the height left over. With an
  // advert 65 high and a client height of 235 that is 185 + (235 - 200) / 2 = 202.5.
  const double rowY = advert.height + 15 + 60 + 30 + 15 + (r.Height() - (advert.height + 15 + 60 + 45 + 15)) / 2.0;
  ImageInfo button;
  FindImage(button, "保险箱按钮", 0);
  // 90 stands in for a missing picture. At a client width of 366 the three centres are then 69,
  // 183 and 297.
  const double bw = button.frame ? button.width : 90;
  const double cx = r.Width() / 2.0;
  take_ = MakeButton("保险箱按钮", "划拨到游戏", EV_SAFEBOX_TAKE_BOARD, cx - bw - 24, rowY);
  save_ = MakeButton("保险箱按钮", "存入保险箱", EV_SAFEBOX_SAVE_BOARD, cx, rowY);
  MakeButton("系统通知框_按钮", "关闭", EV_SAFEBOX_CLOSE, cx + bw + 24, rowY);
  // The two transfer buttons stay on the board but take no input; the close button keeps working.
  // The null check covers a button that MakeButton could not add.
  if (!canUseBank) {
    for (Button* b : {take_, save_})
      if (b) b->SetInputEnabled(0);
  }
  return true;
}

// Repaints the whole canvas from balance_, because the old amount has to be cleared before a new
// one is drawn. Without a canvas it does nothing.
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
  // Centres the amount by estimate: 13 pixels for each byte of the string, not for each character.
  // "1000 " alone counts as 65 pixels. A change of the font size above needs a new factor here.
  c->DrawText((w - 13 * static_cast<int>(amount.size())) / 2, y0 + 18, amount.c_str());
  c->SetFont(12, 400, kFace);
  // Without the frame picture its height is taken as 60, so the text below keeps its place: with
  // an advert 65 high, y0 is 80, stripY 170 and the text starts at 155.
  const int stripY = y0 + (frame.frame ? frame.height : 60) + 30;
  c->SetTextMargins(20, 20);
  c->DrawTextWrapped("您可以在游戏开始之前取出银子划拨到某个游戏，或者从游戏中划出银子存入到保险箱中，确保安全。", stripY - 15);
  // Margins stay set on the canvas, so they are put back to 0 for whatever is drawn next.
  c->SetTextMargins(0, 0);
  c->Invalidate();
}

void SafeBoxDlg::SetBalance(int32_t balance) {
  // An unchanged balance costs no repaint.
  if (balance == balance_) return;
  balance_ = balance;
  Redraw();
}

// The board is made at the first opening and reused afterwards, so its field keeps the entries it
// has gathered. flow_ must be set by then, as GameName() is called on it without a check. The
// game's name is drawn in Setup and not again on later openings.
void SafeBoxDlg::OpenSaveDepositDlg() {
  if (!saveBoard_) {
    saveBoard_ = new SaveDepositDlg(flow_);
    if (!AddObject(saveBoard_) || !saveBoard_->Setup(flow_->GameName())) return;
    AddChild(saveBoard_, 0x1);
  }
  saveBoard_->CentreOnScreen();
  saveBoard_->Show();
  saveBoard_->Invalidate();
  // The field is null when the board could not add it; the board then opens without a place to
  // type.
  if (saveBoard_->Field()) saveBoard_->Field()->Focus();
}

// Works as OpenSaveDepositDlg does, for the take-out board.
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

// An unknown board name, or a board not opened yet, leaves transfer null and the amount is dropped
// here. A board opened later fills its field from the flow's own list in TransferBoard::Setup.
void SafeBoxDlg::AddRecentAmount(const std::string& board, int32_t amount) {
  TransferBoard* transfer = board == kSaveBoardName ? static_cast<TransferBoard*>(saveBoard_)
                            : board == kTakeBoardName ? static_cast<TransferBoard*>(takeBoard_)
                                                      : nullptr;
  if (transfer && transfer->Field()) transfer->Field()->AddHistoryEntry(std::to_string(amount));
}

// Hidden boards are skipped because opening one centres it anyway.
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
      // The balance is redrawn when Refresh() reports success; otherwise the old figure stays on
      // show.
      if (flow_ && flow_->Refresh()) SetBalance(flow_->Balance());
      break;
    case EV_CLICK:
      // Opening the page needs both a URL and a side panel host; without either the click has no
      // effect here.
      if (!payUrl_.empty())
        if (SidePanelHost* host = GetSidePanelHost()) host->AskHallOpenUrl(payUrl_, 1);
      break;
    default: break;
  }
  return SafeBoxBoard::OnEvent(record);
}

bool TransferBoard::Setup(const std::string& gameName) {
  // take_ picks the name, title, depth, texts and events, so one Setup serves both directions.
  const char* name = take_ ? kTakeBoardName : kSaveBoardName;
  if (!BuildBoard(name, 260, 190, take_ ? "划拨到游戏" : "存入保险箱", take_ ? 89960 : 89970, 15,
                  take_ ? EV_TAKE_CANCEL : EV_SAVE_CANCEL))
    return false;
  CanvasObject* c = Content();
  // The content area lies 15 pixels inside the client area on every side.
  const int o = 15;
  // The inner size without the two margins: a canvas of 260 by 190 gives 230 by 160. The same
  // figures serve when there is no canvas, since the field's position below depends on W.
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
    // With H = 160 the line lies at 15 + 106 + 15 = 136; the division is whole-number.
    c->DrawLine(o, o + 2 * H / 3 + 15, o + W, o + 2 * H / 3 + 15);
    c->Invalidate();
  }
  field_ = new HistoryInputBox();
  if (AddObject(field_)) {
    field_->SetWidth(100);
    field_->SetMaxLength(8);
    const double fx = take_ ? 145 : 80, fy = take_ ? W / 7.0 - 5 : W / 3.0 - 3;
    // Here 15 is the content margin again, this time added to scene coordinates, because the field
    // is an object of its own and not part of the canvas.
    field_->SetPosition(ClientX() + 15 + fx, ClientY() + 15 + fy);
    field_->SetDepth(BoardDepth() + 0.02);
    AddChild(field_, LINK_PART);
    if (flow_) {
      // Deposits and take-outs keep separate lists; the entries are added in the order Values()
      // gives them.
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
  // AppendText adds to what is there, so the old text has to go first.
  field_->Clear();
  field_->AppendText(text);
}

int TransferBoard::OnEvent(const EventRecord& record) {
  // Without a field the text is empty, and the flow receives that empty string on a confirm.
  const std::string text = field_ ? field_->GetText() : std::string();
  switch (record.messageId) {
    // The take_ tests below make a board ignore the other direction's events, even if one reaches
    // it.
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
      // A take-out has two steps: EV_TAKE_CONFIRM passes the amount to QueryChallenge, and this
      // later event hands the keypad's response to Take.
      if (take_ && flow_) flow_->Take(flow_->Keypad().TakeResponse());
      break;
    case EV_SAVE_CANCEL:
    case EV_TAKE_CANCEL: Close(); break;
    case EV_SAFEBOX_CLOSE_ALL:
      // This board holds no pointer to the overview, so it looks it up by name and calls its
      // handler directly, with the overview's own id in the record.
      if (GameObject* box = FindObjectByName(kSafeBoxBoardName)) box->OnEvent(MakeEvent(box->GetId(), EV_SAFEBOX_CLOSE));
      break;
    default: break;
  }
  return SafeBoxBoard::OnEvent(record);
}
