/*
 * Builds the bar's canvas, editor and buttons once in OnCreate and places them in Layout, which
 * runs again whenever an operate button joins or leaves the row. Send and quick-chat clicks,
 * submitted text and picked phrases are addressed to the object named kSubSystemName. The
 * quick-set menu's entries come back to OnEvent here, which passes the work to the side-panel
 * host. The six amounts are zero until LoadFixDeposit runs, and labels already in the menu change
 * only with ApplyFixDeposit. Parts that could not be made stay null, so the methods test each one
 * before use.
 */
#include "panels/input_bar.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/rect_scene.h"
#include "engine/widgets/button.h"
#include "engine/widgets/popup_menu.h"
#include "engine/widgets/rich_text_edit.h"
#include "frame/frame_events.h"
#include "panels/keypad_board.h"
#include "panels/panel_popup_menu.h"
#include "panels/safe_box_dlg.h"
#include "panels/side_panel_host.h"
#include "panels/sub_system.h"

namespace {

constexpr uint32_t kMagenta = 0xFF00FF;
constexpr const char* kBarPicture = "SystemInputBar";
constexpr const char* kQuickChatPicture = "btnQuickChat";
constexpr const char* kSendPicture = "btnSendChat";
constexpr const char* kQuickSetIcon = "快速设银图标";
constexpr const char* kSafeBoxIcon = "保险箱图标";
constexpr int kEditorWidth = 168;
constexpr int kQuickMenuItemHeight = 20, kMenuFont = 12;
constexpr uint32_t kQuickMenuKey = 0x2E7412, kQuickMenuFill = 0xA40755;
constexpr double kQuickMenuDepth = 10000;

// A picture that was not found counts as 0 pixels wide, so the layout sums still work without it.
int Width(const ImageInfo& i) { return i.frame ? i.width : 0; }
int Height(const ImageInfo& i) { return i.frame ? i.height : 0; }

std::string AmountLabel(int32_t amount) {
  char text[32];
  std::snprintf(text, sizeof text, "%d 两", amount);
  return text;
}

}  // namespace

// Returns 1 on each path, even when pictures are missing. Without the bar picture no child is
// made, and the null body_ then makes Layout return at once.
int SystemInputBar::OnCreate() {
  SetName(kInputBarName);
  ImageInfo bar, quick, send, box;
  FindImage(bar, kBarPicture, 0);
  FindImage(quick, kQuickChatPicture, 0);
  FindImage(send, kSendPicture, 0);
  FindImage(box, style_.boxPicture, 0);
  if (!bar.frame) {
    WriteRunLog("input bar: the picture %s is missing", kBarPicture);
    return 1;
  }
  body_ = CreateCanvas(bar.width, bar.height, kMagenta);
  if (!body_) return 1;
  body_->DrawImage(bar, 0, 0, bar.width, bar.height, 0.0, 1.0);
  body_->Show();
  SetBody(body_, LINK_PART);
  const double depth = GetDepth();

  // With no box picture the canvas is still made, 1 by 1 pixel and unpainted.
  inputBack_ = CreateCanvas(std::max(1, Width(box)), std::max(1, Height(box)), kMagenta);
  if (inputBack_) {
    if (box.frame) inputBack_->DrawImage(box, 0, 0, box.width, box.height, 0.0, 1.0);
    inputBack_->Show();
    // The parts are stacked in steps from the bar's own depth: background 0.1, editor 0.2, the two
    // buttons 0.3.
    inputBack_->SetDepth(depth + 0.1);
    body_->AddChild(inputBack_, LINK_PART);
  }

  auto* editor = new RichTextEdit();
  // The editor is deleted only when it was neither added nor attached. Once attached it must be
  // kept, even if AddObject returned zero. The buttons and menus below follow the same rule.
  if (AddObject(editor) || editor->IsAttached()) {
    editor_ = editor;
    editor_->Create(kEditorWidth, style_.editorHeight > 0 ? style_.editorHeight : std::max(1, Height(box) - 4),
                    kEditorFlags);
    editor_->SetBackgroundColour(kMagenta);
    editor_->SetTextColour(kEditorTextColour);
    editor_->SetDepth(depth + 0.2);
    editor_->Show();
    GameObject* sub = FindObjectByName(kSubSystemName);
    // The receiver's id is looked up once, here, so the object named kSubSystemName has to exist
    // before the bar is created. Otherwise the event is addressed to id 0.
    editor_->SetSubmitEvent(sub ? sub->GetId() : 0, SP_SUBMIT, 0);
    body_->AddChild(editor_, LINK_PART);
  } else {
    delete editor;
  }
  quickChat_ = MakeButton(kQuickChatPicture, SP_QUICK_CHAT_BUTTON, true);
  if (quickChat_) quickChat_->SetDepth(depth + 0.3);
  send_ = MakeButton(kSendPicture, SP_SEND_BUTTON, false);
  if (send_) send_->SetDepth(depth + 0.3);
  // Comes last because it measures and places the children made above.
  Layout();
  return 1;
}

// Returns null when the picture is missing or the button cannot be attached. The caller sets the
// depth, and Layout the position.
Button* SystemInputBar::MakeButton(const char* picture, int32_t eventId, bool fireOnPress) {
  ImageInfo image;
  FindImage(image, picture, 0);
  if (!image.frame) {
    WriteRunLog("input bar: the picture %s is missing", picture);
    return nullptr;
  }
  auto* button = new Button();
  if (!AddObject(button) && !button->IsAttached()) {
    delete button;
    return nullptr;
  }
  GameObject* sub = FindObjectByName(kSubSystemName);
  const EventRecord click = MakeEvent(sub ? sub->GetId() : 0, eventId);
  button->Create(image, &click, 0, 4);
  button->SetSound(1, "SndTouchButton");
  button->SetSound(2, "SndHitButton");
  if (fireOnPress) button->SetFireOnPress();
  button->Show();
  if (body_) body_->AddChild(button, LINK_PART);
  return button;
}

// For a picture 101 wide and w = 300, half is 50: the left part covers 0-50, two source columns
// from x = 50 are stretched over 50-250, and the last 50 columns cover 250-300. The ends keep
// their width; only the middle stretches.
void SystemInputBar::DrawAcross(CanvasObject* canvas, const char* picture, int w, int h) {
  ImageInfo image;
  FindImage(image, picture, 0);
  if (!canvas || !image.frame || w < 1 || h < 1) return;
  if (w > image.width) {
    const int half = image.width / 2;
    auto part = [&](int sx, int sw) {
      ImageInfo p = image;
      p.sourceX = image.sourceX + sx;
      p.width = sw;
      return p;
    };
    // A picture one pixel wide has half = 0. The end parts are then skipped and its single column
    // fills the whole width.
    if (half > 0) canvas->DrawImage(part(0, half), 0, 0, half, h, 0.0, 1.0);
    canvas->DrawImage(part(half, std::min(2, image.width - half)), half, 0, w - 2 * half, h, 0.0, 1.0);
    if (half > 0) canvas->DrawImage(part(image.width - half, half), w - half, 0, half, h, 0.0, 1.0);
  } else {
    canvas->DrawImage(image, 0, 0, image.width, image.height, 0.0, 1.0);
  }
}

// The steps depend on each other: the editor and both buttons take their line from the box
// computed in step 3, and the quick-chat button also reads the background's right edge.
void SystemInputBar::Layout() {
  if (!body_) return;
  const int w = static_cast<int>(GetWidth()), h = static_cast<int>(GetHeight());
  const double left = GetLeft(), top = GetTop();
  // 1. The operate buttons, left to right: the first centred 20 pixels in.
  double cursor = 20;
  // Positions are centres, so each top edge lies 6 pixels below the bar's top. The next centre is
  // this one plus this button's width plus 10: widths of 30 give centres at 20, 60 and 100, which
  // leaves gaps of 10 between equal buttons.
  for (GameObject* b : buttons_) {
    if (!b) continue;
    b->SetPosition(left + cursor, top + 6 + b->GetHeight() / 2);
    b->Invalidate();
    cursor = static_cast<int>(cursor + b->GetWidth() + 10);
  }
  // 2. The body across the full width.
  if (w >= 1 && h >= 1) {
    body_->ResizeImage(w, h);
    body_->Clear();
    DrawAcross(body_, kBarPicture, w, h);
    body_->Invalidate();
  }
  ImageInfo send, quick, box;
  FindImage(send, kSendPicture, 0);
  FindImage(quick, kQuickChatPicture, 0);
  FindImage(box, style_.boxPicture, 0);
  // 3. The input-box background.
  const int b = w - Width(send) - style_.boxTrim, bh = Height(box);
  const double boxX = left + b / 2 + style_.boxShift, boxY = top + style_.boxQuarters * bh / 4 + style_.boxDrop;
  if (inputBack_ && b >= 1 && bh >= 1) {
    inputBack_->ResizeImage(b, bh);
    inputBack_->SetSize(b, bh);
    inputBack_->Clear();
    if (box.frame) {
      if (b > box.width) {
        DrawAcross(inputBack_, style_.boxPicture, b, bh);
      } else {
        // A box no wider than its picture is joined from the picture's two ends and loses the
        // middle, so both borders stay. For b = 101 and a picture 150 wide, the left 51 columns
        // are followed by the 50 that start at column 100.
        const int leftPart = (b + 1) / 2, rightPart = b - leftPart;
        ImageInfo l = box, r = box;
        l.width = leftPart;
        r.sourceX = box.sourceX + box.width - rightPart;
        r.width = rightPart;
        inputBack_->DrawImage(l, 0, 0, leftPart, bh, 0.0, 1.0);
        if (rightPart > 0) inputBack_->DrawImage(r, leftPart, 0, rightPart, bh, 0.0, 1.0);
      }
    }
    inputBack_->SetPosition(boxX, boxY);
    inputBack_->Invalidate();
  }
  // 4. The editor inside it.
  const double editorY = boxY;
  if (editor_) {
    // The editor leaves the box's right end to the quick-chat button: it is narrower by that
    // button's width and its centre moves left by half of it. If nothing is left, it keeps its old
    // width.
    const int ew = b - Width(quick) - style_.editorTrim;
    if (ew >= 1) editor_->SetSize(ew, static_cast<int>(editor_->GetHeight()));
    editor_->SetPosition(boxX - (quickChat_ ? quickChat_->GetWidth() : 0) / 2 + 3, editorY);
    editor_->Invalidate();
  }
  // 5, 6. The two buttons on the editor's line.
  if (quickChat_) {
    // Read after step 3 has moved the background. Without one, the edge is worked out from the box
    // centre and width.
    const double boxRight = inputBack_ ? inputBack_->GetRight() : boxX + b / 2.0;
    quickChat_->SetPosition(boxRight - quickChat_->GetWidth() / 2 + style_.quickShift, editorY);
    quickChat_->Invalidate();
  }
  if (send_) {
    send_->SetPosition(left + w - send_->GetWidth() / 2 + style_.sendShift, editorY);
    send_->Invalidate();
  }
  // 7. The boards that are open stay in the middle of the screen.
  if (auto* box = dynamic_cast<SafeBoxDlg*>(FindObjectByName(kSafeBoxBoardName)); box && box->IsVisible()) {
    box->CentreOnScreen();
    box->RecentreDialogs();
  }
  // A board that is absent, hidden or of another type is left alone.
  auto recentre = [this](const char* name) {
    if (auto* board = dynamic_cast<SafeBoxBoard*>(FindObjectByName(name)); board && board->IsVisible())
      board->CentreOnScreen();
  };
  recentre(kSetDepositBoardName);
  if (style_.recentreKeypad) recentre(kKeypadBoardName);
}

// Takes the first free place and returns 1. Null gives 0, and a full row hides the button and
// gives 0. The same button added twice would take two places; HasOperateButton tells beforehand.
int SystemInputBar::AddOperateButton(GameObject* button) {
  if (!button) return 0;
  for (GameObject*& place : buttons_) {
    if (!place) {
      place = button;
      Layout();
      return 1;
    }
  }
  WriteRunLog("input bar: no place for a 21st operate button");
  button->Hide();
  return 0;
}

bool SystemInputBar::RemoveOperateButton(GameObject* button) {
  auto it = std::find(buttons_.begin(), buttons_.end(), button);
  // Null has to be refused, because the search would match an empty place.
  if (!button || it == buttons_.end()) return false;
  // Closing the gap keeps the used places at the front in their order. The button is only hidden,
  // not deleted.
  std::move(it + 1, buttons_.end(), it);
  buttons_.back() = nullptr;
  button->Hide();
  button->Invalidate();
  Layout();
  return true;
}

bool SystemInputBar::HasOperateButton(const GameObject* button) const {
  return button && std::find(buttons_.begin(), buttons_.end(), button) != buttons_.end();
}

void SystemInputBar::InsertText(const std::string& text) {
  if (!editor_) return;
  editor_->AppendText(text);
  editor_->Focus();
}

void SystemInputBar::ClearInput() {
  if (editor_) editor_->Clear();
}

void SystemInputBar::Submit() {
  if (editor_) editor_->Submit();
}

// Counts the editor's nodes, not the bytes of its text.
int SystemInputBar::GetInputLength() const { return editor_ ? editor_->GetNodeCount() : 0; }

// The menu is made with the first phrase. If that fails, the phrase is not stored either.
void SystemInputBar::AddQuickChatPhrase(const std::string& text) {
  if (!quickMenu_) {
    auto* menu = new PopupMenu();
    if (!AddObject(menu) && !menu->IsAttached()) {
      delete menu;
      return;
    }
    quickMenu_ = menu;
    quickMenu_->Create(style_.quickMenuItemWidth, kQuickMenuItemHeight, kMenuFont, kQuickMenuKey);
    quickMenu_->SetTopLayer();
    quickMenu_->SetFocusable(1);
    quickMenu_->SetDepth(kQuickMenuDepth);
    quickMenu_->Hide();
  }
  // Stored before the event is made, because the event and the item take the text pointer of this
  // copy and not of the argument, which may be gone by the time of a click.
  phrases_.push_back(text);
  GameObject* sub = FindObjectByName(kSubSystemName);
  const EventRecord click = QuickPhrasePick::Make(sub ? sub->GetId() : 0, phrases_.back().c_str(), quickMenu_);
  quickMenu_->AddItem(phrases_.back().c_str(), &click, kQuickMenuFill, 0);
  quickMenu_->Hide();
}

void SystemInputBar::ToggleQuickChatMenu() {
  if (!quickMenu_) return;
  if (quickMenu_->IsVisible()) {
    quickMenu_->Hide();
    quickMenu_->Invalidate();
    return;
  }
  SetFocus(quickMenu_->GetId());
  // The menu's right edge lines up with the button's, and its bottom sits quickMenuLift above the
  // button's top. It is worked out at each opening, since phrases and the bar's place can change
  // in between.
  if (quickChat_)
    quickMenu_->SetPosition(quickChat_->GetRight() - quickMenu_->GetWidth() / 2,
                            quickChat_->GetTop() - style_.quickMenuLift - quickMenu_->GetHeight() / 2);
  quickMenu_->Show();
  quickMenu_->Invalidate();
}

// A second call does nothing. The order of the AddItem calls matters: items 0-5 are the amounts, 6
// the quick-set entry and 7 the safe box, and the icons below and ApplyFixDeposit find them by
// these indices.
void SystemInputBar::CreateQuickSetMenu(int itemWidth, int itemHeight) {
  if (quickSetMenu_) return;
  auto* menu = new PanelPopupMenu();
  if (!AddObject(menu) && !menu->IsAttached()) {
    delete menu;
    return;
  }
  quickSetMenu_ = menu;
  quickSetMenu_->Create(itemWidth + 2, itemHeight, kMenuFont, style_.quickSetBack);
  quickSetMenu_->SetFocusable(1);
  quickSetMenu_->SetDepth(GetDepth() + 100);
  for (int i = 0; i < 6; ++i) {
    // The event carries the index, not the amount, so a click uses the value amounts_ holds at
    // that moment.
    const EventRecord click = MakeEvent(GetId(), kQuickAmount, i);
    quickSetMenu_->AddItem(AmountLabel(amounts_[static_cast<size_t>(i)]).c_str(), &click, 0, 0, 0);
    quickSetMenu_->AddSeparator();
  }
  const EventRecord quickSet = MakeEvent(GetId(), kOpenQuickSet);
  quickSetMenu_->AddItem("快速设银", &quickSet, 0, 0, 0);
  quickSetMenu_->AddSeparator();
  const EventRecord safeBox = MakeEvent(GetId(), kOpenSafeBox);
  quickSetMenu_->AddItem("保 险 箱", &safeBox, 0, 0, 0);
  quickSetMenu_->SetFrameColour(style_.quickSetFrame);
  quickSetMenu_->SetItemBackColours(style_.quickSetItem, style_.quickSetHover, style_.quickSetPressed);
  quickSetMenu_->CentreLabels();
  quickSetMenu_->SetItemSeparatorColours(style_.quickSetSeparatorDark, style_.quickSetSeparatorLight);
  quickSetMenu_->SetItemSeparatorInset(1);
  quickSetMenu_->AddHandler(EV_FOCUS_LOST, GetId(), kQuickSetFocusLost, 0, 0);
  const std::pair<int, const char*> icons[] = {{6, kQuickSetIcon}, {7, kSafeBoxIcon}};
  for (const auto& [index, name] : icons) {
    if (MenuItem* item = quickSetMenu_->GetItem(index)) {
      ImageInfo icon;
      FindImage(icon, name, 0);
      item->SetIcon(icon);
      item->DrawState(0);
      item->Invalidate();
    }
  }
  quickSetMenu_->Hide();
}

// The safe-box button's check, not the menu's visibility, decides what flag 1 does: unchecked
// opens the menu, checked closes it and drops the focus. Other flags only hide the menu and leave
// check and focus as they are.
void SystemInputBar::ToggleQuickSetMenu(int flag) {
  if (!quickSetMenu_) return;
  auto* button = dynamic_cast<Button*>(FindObjectByName(kSafeBoxButtonName));
  const bool checked = button && button->IsChecked();
  if (flag == 1 && !checked) {
    if (button) button->SetChecked(1);
    SetFocus(quickSetMenu_->GetId());
    IntRect r;
    if (auto* sub = dynamic_cast<SubSystem*>(FindObjectByName(kSubSystemName))) {
      sub->GetRect(r);
      // Puts the menu's right edge 50 pixels inside the panel's and its bottom on the input bar's
      // top. With the panel's right at 1024 and a menu 100 wide, the centre is 924 and the edge
      // 974.
      quickSetMenu_->SetPosition(static_cast<int>(r.right - quickSetMenu_->GetWidth() / 2 - 50),
                                 static_cast<int>(r.bottom - sub->GetInputBarHeight() -
                                                  quickSetMenu_->GetHeight() / 2));
    }
    quickSetMenu_->Show();
    quickSetMenu_->Invalidate();
  } else if (flag == 1) {
    if (button) button->SetChecked(0);
    SetFocus(0);
    quickSetMenu_->Hide();
    quickSetMenu_->Invalidate();
  } else {
    quickSetMenu_->Hide();
    quickSetMenu_->Invalidate();
  }
}

void SystemInputBar::OpenSafeBox() { GetSidePanelHost()->OpenSafeBox(); }
void SystemInputBar::OpenSetDepositDlg() { GetSidePanelHost()->OpenQuickSetDialog(); }
void SystemInputBar::ShowKeypad(int show, int32_t challenge, int mode) {
  if (show) {
    GetSidePanelHost()->ShowKeypad(challenge, mode);
  } else if (auto* keypad = dynamic_cast<NumKeyPadDlg*>(FindObjectByName(kKeypadBoardName))) {
    keypad->CloseKeypad();
  }
}
// The quick-set flow keeps its own pending target; the take-out after the
// keypad goes through it (a new quick-set here would ask for the keypad again).
void SystemInputBar::TakeToTarget(int32_t, int response) { GetSidePanelHost()->QuickSetKeypadDone(response); }
int SystemInputBar::GetKeypadResponse() { return GetSidePanelHost()->TakeKeypadResponse(); }

void SystemInputBar::LoadFixDeposit() {
  const std::vector<int32_t> loaded = GetSidePanelHost()->LoadFixDeposit();
  // A shorter list leaves zeros in the remaining places; extra values are ignored.
  for (size_t i = 0; i < amounts_.size(); ++i) amounts_[i] = i < loaded.size() ? loaded[i] : 0;
}

void SystemInputBar::ApplyFixDeposit() {
  if (!quickSetMenu_) return;
  for (int i = 0; i < 6; ++i)
    if (MenuItem* item = quickSetMenu_->GetItem(i)) item->SetLabel(AmountLabel(amounts_[static_cast<size_t>(i)]).c_str());
  // The new labels can differ in width, so they are centred again.
  quickSetMenu_->CentreLabels();
  // Without bank access only the six amounts are disabled; the quick-set and safe-box entries stay
  // usable.
  if (!GetSidePanelHost()->CanUseBank()) {
    for (int i = 0; i < 6; ++i) {
      if (MenuItem* item = quickSetMenu_->GetItem(i)) {
        item->SetBold(1);
        item->DrawState(0);
        item->SetEnabled(0);
      }
    }
  }
}

void SystemInputBar::QuickSetSilver(int32_t amount) { GetSidePanelHost()->QuickSetSilver(amount); }

int SystemInputBar::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case kTakeToTarget:
      TakeToTarget(pendingTarget_, GetKeypadResponse());
      return 1;
    case kOpenSafeBox:
      OpenSafeBox();
      ToggleQuickSetMenu(0);
      return 1;
    case kOpenQuickSet:
      OpenSetDepositDlg();
      ToggleQuickSetMenu(0);
      return 1;
    case kQuickAmount:
      // Guards the array access below; an index outside 0-5 is consumed without effect.
      if (record.param1 < 0 || record.param1 >= 6) return 1;
      selected_ = static_cast<int>(record.param1);
      QuickSetSilver(amounts_[static_cast<size_t>(selected_)]);
      ToggleQuickSetMenu(0);
      return 1;
    // This event brings the amount itself, so selected_ and the menu are not touched.
    case InputBarSafeBox::kId:
      QuickSetSilver(InputBarSafeBox::Param1(record));
      return 1;
    case kQuickSetFocusLost: {
      auto* button = dynamic_cast<Button*>(FindObjectByName(kSafeBoxButtonName));
      const auto* in = reinterpret_cast<const InputData*>(record.param2);
      // If the click that took the focus hit the safe-box button, its check stays, so that a
      // following ToggleQuickSetMenu(1) closes the menu. Unchecking here would make the same click
      // open it again.
      if (button && (!in || !button->HitTest(in->x, in->y))) button->SetChecked(0);
      return 1;
    }
    default:
      return Control::OnEvent(record);
  }
}
