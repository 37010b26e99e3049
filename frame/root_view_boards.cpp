// The root view's boards and dialogs: leaving during a game, the forced-exit
// request, another player's leave request, the quit board, the message
// boards, the system text board, the auto-play animation and the shop pages.
#include "frame/root_view_boards.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/canvas_object.h"
#include "engine/core/drop_log.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/markup_escape.h"
#include "frame/game_frame_view.h"
#include "frame/main_game_view.h"
#include "net/notify_codes.h"
#include "net/player_records.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kBoardKey = 0xFF00FF;
// Room option bit 1: no forced-exit request.
constexpr uint32_t kNoForcedExitOption = 1u << 1;
// Room flag bit 14: a room that may not be left during a game.
constexpr uint32_t kKeepPlayingFlag = 1u << 14;
constexpr uint32_t kWaitLineColour = 2906200;
// RequestExit prints the remaining time from a literal 30, which has to stay in step with this
// value.
constexpr uint32_t kExitWaitMs = 30000;
// Matches the 30 Chinese characters promised in the dialog's prompt, at two bytes each.
constexpr int kExitReasonBytes = 60;
constexpr int kLeaveAnswerSeconds = 30;

}  // namespace

// ---- Leaving ----

void RootViewBoards::RequestExit() {
  if (!frame_.host) return;
  // Onlookers, and players while no game is running, leave without a question. The call goes
  // through the view, so a screen's own LeaveTable is used.
  if (frame_.host->IsLookOn() || !frame_.host->QueryGameRunning()) {
    view_.LeaveTable();
    return;
  }
  const uint32_t last = frame_.host->GetLastExitRequestTick();
  // A tick of 0 stands for no request made yet.
  if (frame_.host->IsEntered() && last != 0) {
    const uint32_t elapsed = plat::Elapsed(plat::TickCount(), last);
    // While an earlier request is still waiting, only a chat line appears. After 12400 ms it says
    // 30 - 12 = 18 seconds; at 29999 ms it still says 1, so 0 is not shown.
    if (elapsed < kExitWaitMs) {
      char line[160];
      std::snprintf(line, sizeof line, " <c=%d>已经请求退出，请耐心等候其他玩家回应(%d秒)。\r\n", kWaitLineColour,
                    static_cast<int>(30 - elapsed / 1000));
      frame_.host->AppendChatLine(line);
      return;
    }
  }
  // Tested before the keep-playing flag, so a room that has the flag but allows a forced-exit
  // request gets the dialog.
  if (frame_.host->CanRequestForcedExit()) {
    ShowForcedExitDialog();
    return;
  }
  if (frame_.host->GetRoomFlags() & kKeepPlayingFlag) {
    // Neither button is given a record, so this board only informs and does not start an exit.
    view_.ShowConfirmBoard("生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)",
                           nullptr, nullptr, 5, 49, "cvf打牌");
    return;
  }
  // Nothing is left yet: FE_LEAVE_TABLE goes with the OK button, and Cancel has no record.
  const EventRecord ok = MakeEvent(view_.GetId(), FE_LEAVE_TABLE);
  view_.ShowConfirmBoard("游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？", &ok, nullptr, 5, 53,
                         "cvf疑问");
}

void RootViewBoards::LeaveTable() {
  if (!frame_.host) return;
  std::string text;
  // Success with a text means there is something to tell the player first: the text is shown and
  // the window stays open. Failure, or success without a text, goes on to the shutdown below.
  if (frame_.host->LeaveTable(text) && !text.empty()) {
    view_.ShowConfirmBoard(text, nullptr, nullptr, 5, 0, "");
    return;
  }
  // The order matters: the exit notice goes out before the communication thread is stopped, and
  // closing the window is requested last.
  frame_.host->SendExitNotice();
  frame_.host->StopCommThread();
  frame_.host->PostCloseWindow();
}

// The dialog is remembered by id and looked up on each call, so no pointer to it is kept between
// calls. Id 0 means none was shown.
GameObject* RootViewBoards::GetExitDialog() const {
  return frame_.exitDialogId ? view_.FindObject(frame_.exitDialogId) : nullptr;
}

void RootViewBoards::ShowForcedExitDialog() {
  // A second request while the dialog is visible changes nothing, which keeps a half-typed reason.
  // A hidden dialog does not count, and a new one takes over its id below.
  if (GameObject* d = GetExitDialog(); d && d->IsVisible()) return;
  char text[256];
  // Names what the player would lose: silver in a silver room, points otherwise, also when there
  // is no host.
  std::snprintf(text, sizeof text,
                "游戏还没结束，强退操作将扣除大量%s。输入理由请求其他玩家同意。（最多30个汉字，最多请求2次）",
                frame_.host && frame_.host->IsSilverRoom() ? "银两" : "积分");
  const EventRecord ok = ExitReasonGiven::Make(view_.GetId());
  const EventRecord cancel = MakeEvent(view_.GetId(), FE_EXIT_DIALOG_CANCEL);
  GameObject* box = view_.MakeListChoiceBox(text, ok, cancel, 3, kExitReasonBytes, "请求强退");
  if (!box) return;
  box->SetDraggable(1);
  box->SetDepth(kDialogDepth);
  view_.PlaySound("SndHi");
  const IntRect t = view_.TableViewRect();
  box->SetPosition(t.left + t.Width() / 2, t.top + t.Height() / 2);
  box->Show();
  box->Invalidate();
  frame_.exitDialogId = box->GetId();
}

// The maker returns the board unshown; it is registered under the requester's id, and only then
// does SlideInBoard show and move it. When no board could be made the request is dropped here.
void GameFrameView::OnLeaveRequest(const table_layout::LeaveRequest& request) {
  GameObject* board = MakeLeaveRequestBoard(request);
  if (!board) return;
  // A player's newer request replaces their shown one.
  frame_.requestBoards.Place(*this, std::to_string(request.userId), board);
  SlideInBoard(board);
}

// Returns null without a host, for a user who has no record, or when the box cannot be made. The
// caller has to place and show the result.
GameObject* RootViewBoards::MakeLeaveRequestBoard(const table_layout::LeaveRequest& request) {
  if (!frame_.host) return nullptr;
  const int32_t requester = request.userId;
  const PLAYER_RECORD* r = frame_.host->FindUserRecord(requester);
  if (!r) return nullptr;
  const std::string& reason = request.reason;
  const std::string avatar = view_.GetCharacterImage(r->characterId, 1);
  // Both answers carry the requester's id, so they still name the right player when several
  // requests are open; only the last value differs, 1 for agree and 0 for refuse.
  const EventRecord agree = LeaveRequestAnswer::Make(view_.GetId(), requester, 1);
  const EventRecord refuse = LeaveRequestAnswer::Make(view_.GetId(), requester, 0);
  // Name and reason are passed as received. The request boards escape them, and escaping here as
  // well would show up in the text.
  GameObject* box = view_.MakeLeaveRequestBox(r->Nickname(), reason, avatar, agree, refuse, kLeaveAnswerSeconds);
  if (!box) return nullptr;
  box->SetDraggable(1);
  box->SetDepth(kDialogDepth);
  box->Invalidate();
  view_.PlaySound("SndHi");
  return box;
}

// The counter lives in a variable of the view and is shared by sliding boards and message boards.
// It moves on even when the board then cannot be made, which only leaves a gap in the order.
int RootViewBoards::NextBoardZ() {
  const int z = view_.GetIntVar(FP_BOARD_Z) + 1;
  view_.SetIntVar(FP_BOARD_Z, z);
  return z;
}

void RootViewBoards::SlideInBoard(GameObject* board) { SlideBoardIn(board, 4); }

// Starts just below the bottom right corner and moves straight up. On a 1024 x 768 screen a 300 x
// 200 board starts at (870, 868), its top edge on the screen's bottom, and with a gap of 4 ends at
// (870, 664).
void RootViewBoards::SlideBoardIn(GameObject* board, int bottomGap) {
  if (!board) return;
  const int z = NextBoardZ();
  // Replaces the depth set by the maker. The step of 10 against PresentBoard's 2 keeps requests
  // above later message boards for a while: z = 3 gives 30 here, while a message board with z = 4
  // gets 8.
  board->SetDepth(10.0 * z + kDialogDepth);
  const int W = view_.ScreenW(), H = view_.ScreenH();
  const int w = static_cast<int>(board->GetWidth()), h = static_cast<int>(board->GetHeight());
  board->SetPosition(W - w / 2 - 4, H + h / 2);
  board->Show();
  board->Invalidate();
  view_.StartMoveTo(board, W - w / 2 - 4, H - h / 2 - bottomGap, 15, 0, 15);
  // Flashes the main window so that a request is noticed while the player is looking elsewhere.
  if (frame_.host) frame_.host->FlashMainWindow();
}

// ---- Quit board ----

void RootViewBoards::ShowQuitBoard() {
  // Built on the first call and kept; later calls only centre and show it again.
  if (!frame_.quitBoard) {
    ImageInfo pic;
    view_.FindImage(pic, "bit_systemboard", 0);
    // A missing picture still gives a canvas of 1 x 1, since the size must not be 0.
    CanvasObject* b = view_.CreateCanvas(pic.width > 0 ? pic.width : 1, pic.height > 0 ? pic.height : 1, kBoardKey);
    if (!b) return;
    frame_.quitBoard = b;
    if (pic.frame) b->DrawImage(pic, 0, 0, 0, 0, 0, 1.0);
    ImageInfo sure;
    view_.FindImage(sure, "bit_SureQuit", 0);
    if (sure.frame) b->DrawImage(sure, 23, 67, -1, -1, 0, 1.0);
    b->SetTopLayer();
    b->SetDraggable(1);
    b->SetInputEnabled(1);
    // The two buttons' centres lie 55 pixels apart, the pair centred on the
    // board (145 and 200 from the left edge of a board 345 wide).
    const double y = b->GetTop() + 163;
    // The buttons are placed around the board's present centre and the board is moved afterwards,
    // so they rely on moving along with it.
    const double cx = b->GetX();
    // OK is addressed to the view and asks for the window to close. Rounding down keeps the button
    // on whole pixels when the centre is fractional.
    frame_.quitOk =
        view_.AddBoardButton(b, "btn_gameset_ok", MakeEvent(view_.GetId(), FE_CLOSE_WINDOW), std::floor(cx - 27.5), y);
    // Cancel is addressed to the board itself and only hides it, which is why frame_.quitBoard can
    // be reused.
    frame_.quitCancel =
        view_.AddBoardButton(b, "btn_gameset_cancel", MakeEvent(b->GetId(), EV_HIDE), std::floor(cx + 27.5), y);
  }
  const IntRect t = view_.TableViewRect();
  frame_.quitBoard->SetPosition(t.left + t.Width() / 2, t.top + t.Height() / 2);
  frame_.quitBoard->Show();
  frame_.quitBoard->Invalidate();
}

// ---- Message boards ----

void RootViewBoards::ShowBoard(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                               uint32_t flags, const std::string& picture, const std::string& okPicture,
                               const std::string& cancelPicture, const std::string* link, int signFlag) {
  // Taken before the box is made, so a box that raises boards of its own while being built would
  // lie above this one.
  const int z = NextBoardZ();
  GameObject* box =
      view_.MakeMessageBox(text, ok, cancel, seconds, flags, picture, okPicture, cancelPicture, link, signFlag);
  // The text is the key here, where leave requests use the user id.
  if (box) frame_.boards.Place(view_, text, box);
  PresentBoard(box, z);
}

void RootViewBoards::ShowPlainMessageBox(const std::string& text) {
  const int z = NextBoardZ();
  GameObject* box = view_.MakePlainMessageBox(text);
  if (box) frame_.boards.Place(view_, text, box);
  // Set to 0 when no box was made, so that GetPlainMessageBox does not go on reporting an earlier
  // one.
  frame_.plainBoxId = box ? box->GetId() : 0;
  PresentBoard(box, z);
}

GameObject* RootViewBoards::GetPlainMessageBox() const {
  GameObject* box = frame_.plainBoxId ? view_.FindObject(frame_.plainBoxId) : nullptr;
  // A box that still exists but is hidden counts as none.
  return box && box->IsVisible() ? box : nullptr;
}

void RootViewBoards::PresentBoard(GameObject* box, int z) {
  // Callers pass on the maker's result unchecked; null ends here without a sound.
  if (!box) return;
  box->Show();
  box->SetDraggable(1);
  box->SetPosition(view_.ScreenW() / 2, view_.ScreenH() / 2);
  // Each new board lies 2 above the one before: z = 7 gives 14 and z = 8 gives 16, both on top of
  // kDialogDepth.
  box->SetDepth(2.0 * z + kDialogDepth);
  box->Invalidate();
  view_.PlaySound("Snd_msg");
}

void RootViewBoards::ShowConfirmBoard(const std::string& text, const EventRecord* ok, const EventRecord* cancel,
                                      int seconds, uint32_t flags, const std::string& picture) {
  ShowBoard(text, ok, cancel, seconds, flags, picture, {}, {}, nullptr, 0);
}

// Both buttons act on the player's seat: OK leaves the table and Cancel closes the window. For a
// harmless Cancel use ShowConfirmBoard, which takes the records from its caller.
void RootViewBoards::ShowMessageBoard(const std::string& text, int seconds, uint32_t flags,
                                      const std::string& picture) {
  // These records live only until this method returns, so the box must have copied them by then.
  const EventRecord ok = MakeEvent(view_.GetId(), FE_LEAVE_TABLE);
  const EventRecord cancel = MakeEvent(view_.GetId(), FE_CLOSE_WINDOW);
  ShowBoard(text, &ok, &cancel, seconds, flags, picture, {}, {}, nullptr, 0);
}

void RootViewBoards::ShowMessageBoardEx(const std::string& text, const std::string& link, int signFlag, int seconds,
                                        uint32_t flags, const std::string& picture, const std::string& okPicture,
                                        const std::string& cancelPicture) {
  const EventRecord ok = MakeEvent(view_.GetId(), FE_LEAVE_TABLE);
  const EventRecord cancel = MakeEvent(view_.GetId(), FE_CLOSE_WINDOW);
  // The link is passed by address and follows the same rule as the records: it is valid only
  // during this call.
  ShowBoard(text, &ok, &cancel, seconds, flags, picture, okPicture, cancelPicture, &link, signFlag);
}

// ---- System board ----

void RootViewBoards::ShowSystemBoard(const std::string& text, uint32_t colour, int size) {
  ImageInfo pic;
  view_.FindImage(pic, "bit_systemboard", 0);
  // The picture is painted afresh on every call, so without it nothing is shown, even when the
  // board already exists.
  if (!pic.frame) return;
  if (!frame_.systemBoard) {
    CanvasObject* b = view_.CreateCanvas(pic.width, pic.height, kBoardKey);
    if (!b) return;
    frame_.systemBoard = b;
    b->SetTopLayer();
    b->SetDraggable(1);
    b->SetInputEnabled(1);
    b->SetTextMargins(20, 20);
    // The button hides the board instead of destroying it, so the next text reuses the same
    // canvas.
    view_.AddBoardButton(b, "btn_gameset_ok", MakeEvent(b->GetId(), EV_HIDE), b->GetLeft() + 135, b->GetTop() + 163);
  }
  CanvasObject* b = frame_.systemBoard;
  // Font, colour and spacing are set on every call because the canvas is shared by texts of
  // different size and colour. A size of 16 adds 16 / 4 = 4 pixels between lines.
  b->SetFont(size, 400, kWidgetFace);
  b->SetTextColour(colour, 1.0);
  b->SetTextSpacing(0, size / 4);
  b->SetTextMargins(20, 20);
  // Wipes the previous text; the picture has to follow before the new text, or it would cover it.
  b->Clear();
  b->DrawImage(pic, 0, 0, 0, 0, 0, 1.0);
  // The texts come from the server: shown as they are, never as tags.
  b->DrawTextWrapped(EscapeMarkup(text).c_str(), 50);
  const IntRect t = view_.TableViewRect();
  // A third of the way down, not the middle: a table view 600 high puts the centre at 200, where
  // the quit board sits at 300.
  b->SetPosition(t.left + t.Width() / 2, t.top + t.Height() / 3);
  b->Show();
  b->Invalidate();
  view_.PlaySound("snd_dang");
}

// ---- Auto-play ----

void RootViewBoards::ShowAutoPlay(int on) {
  // Created on the first call, even one that switches it off. The position is worked out only then
  // and does not follow a later change of the table view. If creation fails, the next call tries
  // again.
  if (!frame_.autoPlay) {
    frame_.autoPlay = view_.CreateSprite("animation_autoplaying");
    if (!frame_.autoPlay) return;
    frame_.autoPlay->SetDepth(kAutoPlayDepth);
    const IntRect t = view_.TableViewRect();
    frame_.autoPlay->SetPosition(t.left + t.Width() / 2, t.top + t.Height() / 2 - view_.AutoPlayLift());
  }
  if (on) {
    // Stops the running animation first, so that switching on twice does not leave two of them
    // driving the same sprite.
    view_.StopActionsOf(frame_.autoPlay->GetId());
    view_.StartFrameAnimation(frame_.autoPlay, 0, -1, 0, 0);
    frame_.autoPlay->Show();
  } else {
    // Hiding alone would leave the animation running unseen.
    view_.StopActionsOf(frame_.autoPlay->GetId());
    frame_.autoPlay->Hide();
  }
  frame_.autoPlay->Invalidate();
}

// ---- Shop pages ----

void RootViewBoards::OpenClothesShop(int characterId) {
  // Character 0 is valid; only negative ids are refused.
  if (characterId < 0 || !frame_.host) return;
  // Room to spare: 12 characters of path, at most 10 digits and the closing zero make 23 bytes.
  char path[48];
  std::snprintf(path, sizeof path, "/?clothesid=%d", characterId);
  const std::string url = frame_.host->GetShopHost() + path;
  // Standalone, the game opens the page itself; otherwise the address is handed to the hall to
  // open.
  if (frame_.host->IsStandalone()) {
    frame_.host->OpenUrl(url);
  } else {
    frame_.host->AskHallOpenUrl(url, 1);
  }
}

// ---- The root view's board operations ----

void GameFrameView::RequestExit() { boards_.RequestExit(); }
// RequestExit also comes through here when no game is running, so both ways of leaving share one
// path.
void GameFrameView::LeaveTable() { boards_.LeaveTable(); }
GameObject* GameFrameView::GetExitDialog() const { return boards_.GetExitDialog(); }
void GameFrameView::ShowForcedExitDialog() { boards_.ShowForcedExitDialog(); }
// Null is a normal result here; OnLeaveRequest then shows nothing.
GameObject* GameFrameView::MakeLeaveRequestBoard(const table_layout::LeaveRequest& request) {
  return boards_.MakeLeaveRequestBoard(request);
}
void GameFrameView::SlideInBoard(GameObject* board) { boards_.SlideInBoard(board); }
void GameFrameView::SlideBoardIn(GameObject* board, int bottomGap) { boards_.SlideBoardIn(board, bottomGap); }
void GameFrameView::ShowQuitBoard() { boards_.ShowQuitBoard(); }
void GameFrameView::ShowPlainMessageBox(const std::string& text) { boards_.ShowPlainMessageBox(text); }
GameObject* GameFrameView::GetPlainMessageBox() const { return boards_.GetPlainMessageBox(); }
void GameFrameView::ShowConfirmBoard(const std::string& text, const EventRecord* ok, const EventRecord* cancel,
                                     int seconds, uint32_t flags, const std::string& picture) {
  boards_.ShowConfirmBoard(text, ok, cancel, seconds, flags, picture);
}
void GameFrameView::ShowMessageBoard(const std::string& text, int seconds, uint32_t flags, const std::string& picture) {
  boards_.ShowMessageBoard(text, seconds, flags, picture);
}
void GameFrameView::ShowMessageBoardEx(const std::string& text, const std::string& link, int signFlag, int seconds,
                                       uint32_t flags, const std::string& picture, const std::string& okPicture,
                                       const std::string& cancelPicture) {
  boards_.ShowMessageBoardEx(text, link, signFlag, seconds, flags, picture, okPicture, cancelPicture);
}
void GameFrameView::ShowSystemBoard(const std::string& text, uint32_t colour, int size) {
  boards_.ShowSystemBoard(text, colour, size);
}
void GameFrameView::ShowAutoPlay(int on) { boards_.ShowAutoPlay(on); }
void GameFrameView::OpenClothesShop(int characterId) { boards_.OpenClothesShop(characterId); }
