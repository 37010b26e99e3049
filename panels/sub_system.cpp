/*
 * Builds the side panel's bars as child objects, stacks them by height and passes incoming events
 * to them or to the host. The bars are not kept as members: each use finds them again by name, so
 * a bar that was not built is simply skipped. Match mode has the ranking list where other rooms
 * have the advert bar and user list. A host must be installed before creation, or no bar is built;
 * Layout, OnEnterTable and OnEvent test for it again, while the smaller helpers rely on their
 * callers having done so.
 */
#include "panels/sub_system.h"

#include <algorithm>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/widgets/button.h"
#include "engine/widgets/markup_escape.h"
#include "engine/widgets/popup_menu.h"
#include "engine/widgets/tooltip.h"
#include "frame/frame_events.h"
#include "net/server_notify_sink.h"
#include "panels/advert_bar.h"
#include "panels/chat_box.h"
#include "panels/input_bar.h"
#include "panels/match_list.h"
#include "panels/side_panel_host.h"
#include "panels/user_list.h"
#include "platform/text.h"

// Also the search key by which UpdateSafeBoxButton finds the button again, so no other object
// under the panel may carry this name.
const char* const kSafeBoxButtonName = "系统栏划银按钮";

namespace {

constexpr uint32_t kMagenta = 0xFF00FF;
constexpr int kTooltipWidth = 120;

// A null name leaves the button unnamed, which suits buttons that are not looked up again after
// creation.
struct OperateButton {
  const char* picture;
  int32_t event;
  const char* tip;
  const char* name;
};
// The order here is the order in which SetUpInputBar hands the buttons to the input bar's row.
constexpr OperateButton kOperateButtons[] = {
    {"btnFace", SP_EMOTICONS, " 表情 ", "系统栏表情按钮"},
    {"qz清屏按钮", SP_CLEAR_CHAT, "清除聊天", nullptr},
    {"qz截屏按钮", SP_SCREENSHOT, " 截图 ", nullptr},
    {"qz投诉按钮", SP_COMPLAINT, " 投诉 ", nullptr},
};
// Kept out of the table above because this button comes and goes with CanUseBank, while the others
// are added once with the bar.
const OperateButton kSafeBoxButton = {"qz保险箱按钮", SP_SAFE_BOX, " 保险箱 ", kSafeBoxButtonName};

// A picked phrase is sent as chat exactly as written here, through the same SendChat as typed
// text.
constexpr const char* kQuickPhrases[] = {
    "快点吧，我等到花儿也谢了!", "我是菜鸟，大侠手下留情!", "小意思，这些赏你的。", "晕，打错牌啦!",
    "不要走，再战三百回合!",     "555~~~你们都欺负我!",      "这牌打的也太给力了吧!",
    "神马都是浮云，打好牌才是关键。", "真不好意思，我要离开一会。", "下次再玩，我要走了。",
};

}  // namespace

SidePanelHost* SubSystem::Host() const { return GetSidePanelHost(); }

// A spectator in a random-seat room counts as being in an ordinary room: the welcome line then
// names the table and the user list gets its full height. Needs an installed host.
bool SubSystem::IsRandomSeatRoom() const { return Host()->RoomOptionBit3() && !Host()->IsLookOn(); }

// The cast gives null both for a missing object and for one of another type under that name, so
// callers of these finders test the result.
ChatBox* SubSystem::FindChatBox() const { return dynamic_cast<ChatBox*>(FindObjectByName(kChatBoxName)); }
SystemInputBar* SubSystem::FindInputBar() const {
  return dynamic_cast<SystemInputBar*>(FindObjectByName(kInputBarName));
}
UserListBar* SubSystem::FindUserListBar() const {
  return dynamic_cast<UserListBar*>(FindObjectByName(kUserListBarName));
}
SystemMatchListBar* SubSystem::FindMatchListBar() const {
  return dynamic_cast<SystemMatchListBar*>(FindObjectByName(kMatchListBarName));
}
AdvertBar* SubSystem::FindAdvertBar() const { return dynamic_cast<AdvertBar*>(FindObjectByName(kAdvertBarName)); }

// A missing picture counts as height 0, so the bar measured by it collapses in the layout instead
// of using an unset height.
int SubSystem::ImageHeight(const char* name) {
  ImageInfo i;
  FindImage(i, name, 0);
  return i.frame ? i.height : 0;
}

// ---------------------------------------------------------------- creation

int SubSystem::OnCreate() {
  // Named before the host test, so the panel can be found by name even when it stays empty.
  SetName(kSubSystemName);
  if (!Host()) {
    WriteRunLog("side panel: no application to serve it; no bars are built");
    return 1;
  }
  if (Host()->IsMatchMode()) {
    CreateMatchListBar();
  } else {
    // The size is only a start; Layout resizes this background to the area behind the advert bar
    // and user list. In match mode it is not made, hence the null test there.
    systemBar_ = CreateCanvas(100, 100, kMagenta);
    CreateAdvertBar();
    CreateUserListBar();
  }
  CreateChatBox();
  CreateInputBar();
  return 1;
}

void SubSystem::CreateAdvertBar() {
  auto* bar = new AdvertBar();
  // A zero from AddObject is not enough to delete the bar: one that is attached all the same still
  // belongs to the object tree, and deleting it here would leave a dangling child. The other
  // creators follow the same rule.
  if (!AddObject(bar) && !bar->IsAttached()) delete bar;
}

void SubSystem::CreateOperateBar() {}

void SubSystem::CreateMatchListBar() {
  auto* bar = new SystemMatchListBar();
  if (!AddObject(bar) && !bar->IsAttached()) delete bar;
}

void SubSystem::CreateChatBox() {
  auto* box = new ChatBox();
  if (!AddObject(box) && !box->IsAttached()) delete box;
}

void SubSystem::CreateUserListBar() { SetUpUserListBar(new UserListBar()); }

// Takes over bar: it is either attached to the panel or deleted here, so the caller must not use
// the pointer afterwards without looking it up.
void SubSystem::SetUpUserListBar(UserListBar* bar) {
  if (!AddObject(bar) && !bar->IsAttached()) {
    delete bar;
    return;
  }
  struct Column {
    int32_t id, width;
    const char* title;
  };
  // The ids keep their meaning in both tables and only the order differs: id 2 is silver, second
  // here but fourth in the points table. The wealth title, id 4, appears in silver rooms only.
  static constexpr Column kSilver[] = {
      {0, 138, "用户名"}, {2, 60, "银子"}, {1, 60, "积分"}, {4, 80, "财富等级"}, {3, 80, "级别"}, {5, 80, "旁观对象"}};
  static constexpr Column kPoints[] = {
      {0, 138, "用户名"}, {1, 60, "积分"}, {3, 80, "级别"}, {2, 60, "银子"}, {5, 80, "旁观对象"}};
  if (Host()->IsSilverRoom()) {
    for (const Column& c : kSilver) bar->AddColumn(c.id, c.width, c.title, 0, 0, 0);
  } else {
    for (const Column& c : kPoints) bar->AddColumn(c.id, c.width, c.title, 0, 0, 0);
  }
  bar->CreateParts();
}

// Gives null when the picture is missing or the button cannot be attached. A failed tooltip costs
// only the tip; the button is still returned.
GameObject* SubSystem::MakeOperateButton(const char* picture, int32_t eventId, const char* tip, const char* name) {
  ImageInfo image;
  FindImage(image, picture, 0);
  if (!image.frame) {
    WriteRunLog("side panel: the picture %s is missing", picture);
    return nullptr;
  }
  auto* button = new Button();
  if (!AddObject(button) && !button->IsAttached()) {
    delete button;
    return nullptr;
  }
  // The record carries this panel's own id, so a press arrives in OnEvent under eventId; a new
  // button therefore needs a case there.
  const EventRecord click = MakeEvent(GetId(), eventId);
  button->Create(image, &click, 0, 0);
  button->SetSound(1, "SndTouchButton");
  button->SetSound(2, "SndHitButton");
  button->Show();
  if (name) button->SetName(name);
  auto* tooltip = new Tooltip();
  if (AddObject(tooltip) || tooltip->IsAttached())
    tooltip->Attach(button, tip, kTooltipWidth);
  else
    delete tooltip;
  return button;
}

void SubSystem::CreateInputBar() { SetUpInputBar(new SystemInputBar()); }

// Takes over bar as SetUpUserListBar does. The two calls at the end find the bar by name instead
// of using this pointer, so they have to follow AddObject.
void SubSystem::SetUpInputBar(SystemInputBar* bar) {
  if (!AddObject(bar) && !bar->IsAttached()) {
    delete bar;
    return;
  }
  // A button whose picture is missing is left out and the rest still follow.
  for (const OperateButton& b : kOperateButtons)
    if (GameObject* button = MakeOperateButton(b.picture, b.event, b.tip, b.name)) bar->AddOperateButton(button);
  UpdateSafeBoxButton();
  AddQuickChatPhrases();
}

// Brings the button in line with CanUseBank. It runs at creation and again on entering a table, so
// repeated calls must not add a second button.
void SubSystem::UpdateSafeBoxButton() {
  SystemInputBar* bar = FindInputBar();
  if (!bar) return;
  // Made once; afterwards it is taken out of the row and put back.
  GameObject* button = FindObjectByName(kSafeBoxButtonName);
  if (Host()->CanUseBank()) {
    // Already in the row: leaving here also keeps the quick-set menu from being created again on
    // each table entry.
    if (button && bar->HasOperateButton(button)) return;
    if (!button)
      button = MakeOperateButton(kSafeBoxButton.picture, kSafeBoxButton.event, kSafeBoxButton.tip, kSafeBoxButton.name);
    if (button) {
      button->Show();
      bar->AddOperateButton(button);
    }
    // Reached even if the button could not be made, so the menu exists whenever the bank may be
    // used and the bar is there.
    InitQuickSetSilver();
  } else if (bar->RemoveOperateButton(button)) {
    // Unchecked on removal because the same object is reused; otherwise it would return to the row
    // still checked.
    if (auto* b = dynamic_cast<Button*>(button)) b->SetChecked(0);
    bar->ToggleQuickSetMenu(0);
  }
}

void SubSystem::AddQuickChatPhrases() {
  SystemInputBar* bar = FindInputBar();
  if (!bar) return;
  for (const char* phrase : kQuickPhrases) bar->AddQuickChatPhrase(phrase);
}

void SubSystem::InitQuickSetSilver() {
  SystemInputBar* bar = FindInputBar();
  if (!bar) return;
  // The amounts are loaded before the menu is created.
  bar->LoadFixDeposit();
  bar->CreateQuickSetMenu(100, 20);
}

void SubSystem::ToggleQuickSetMenu() {
  SystemInputBar* bar = FindInputBar();
  if (!bar) return;
  // The amounts are loaded and applied on each click, not just when the menu was created, so
  // changes made since then show up.
  bar->ToggleQuickSetMenu(1);
  bar->LoadFixDeposit();
  bar->ApplyFixDeposit();
}

// ---------------------------------------------------------------- heights

int SubSystem::GetOperateBarHeight() {
  // The bar takes up height only if an object of that name exists; the picture alone reserves
  // nothing.
  return FindObjectByName(kOperateBarName) ? ImageHeight("SystemOperateBar") : 0;
}

// Room for at least four score rows is kept: 2 chairs give 4 rows, 6 chairs give 6.
int SubSystem::GetAdvertBarHeight() {
  const int chairs = Host()->GetChairCount();
  return GetIntVar(kVarTabRow) + GetIntVar(kVarScoreHeader) + GetIntVar(kVarHScroll) +
         std::max(chairs, 4) * GetIntVar(kVarScoreRow) + 1;
}

int SubSystem::GetMatchListBarHeight() { return ImageHeight("SystemMatchListBar"); }
int SubSystem::GetUserListRowHeight() { return ImageHeight("UserListBlock"); }

int SubSystem::GetUserListBarHeight() {
  // One row more than there are chairs, so 4 chairs give 5 rows; a random-seat room shows just 2,
  // whatever its chair count.
  const int rows = IsRandomSeatRoom() ? 2 : Host()->GetChairCount() + 1;
  return ImageHeight("SystemUserListBar") + GetIntVar(kVarHScroll) + GetUserListRowHeight() * rows;
}

int SubSystem::GetInputBarHeight() { return ImageHeight("SystemInputBar"); }

// The chat box gets what the other bars leave. With a panel 700 high, advert 150, no operate bar,
// user list 200 and input 60, that is 700 - 150 - 0 - 200 - 60 - 1 = 289. A low panel can make it
// zero or negative, which Layout handles by hiding the box.
int SubSystem::GetChatBoxHeight() {
  IntRect r;
  GetRect(r);
  const int h = r.Height();
  if (Host()->IsMatchMode()) return h - GetOperateBarHeight() - GetMatchListBarHeight() - GetInputBarHeight();
  return h - GetAdvertBarHeight() - GetOperateBarHeight() - GetUserListBarHeight() - GetInputBarHeight() - 1;
}

// ---------------------------------------------------------------- layout

void SubSystem::Layout() {
  if (!Host()) return;
  IntRect r;
  GetRect(r);
  const int L = r.left, T = r.top, W = r.Width(), H = r.Height(), B = T + H;
  const int cx = L + W / 2;
  // Positions are centre points, so a bar 50 high with its top at 100 is placed at y 125. SetSize
  // has to come first because the centre is worked out from the bar's new height.
  auto place = [&](GameObject* bar, int width, int height, int top) {
    bar->SetSize(width, height);
    bar->SetPosition(cx, static_cast<int>(top + bar->GetHeight() / 2));
    bar->Invalidate();
  };
  const int operate = GetOperateBarHeight();
  if (GameObject* bar = FindObjectByName(kOperateBarName)) place(bar, W, operate, T);
  const int advert = Host()->IsMatchMode() ? 0 : GetAdvertBarHeight();
  if (AdvertBar* advertBar = FindAdvertBar()) {
    place(advertBar, W - 2, advert, T);
    // The rectangle is read back from the placed bar, so this must follow place, and it comes
    // before the bar lays out its own parts.
    advertBar->SetBarRect(IntRect{static_cast<int32_t>(advertBar->GetLeft()), static_cast<int32_t>(advertBar->GetTop()),
                                  static_cast<int32_t>(advertBar->GetRight()),
                                  static_cast<int32_t>(advertBar->GetBottom())});
    advertBar->Layout();
  }
  if (SystemMatchListBar* bar = FindMatchListBar()) {
    place(bar, W, GetMatchListBarHeight(), T + operate);
    bar->Show();
    bar->Layout();
  }
  if (UserListBar* bar = FindUserListBar()) {
    const int userList = GetUserListBarHeight();
    place(bar, W - 2, userList, T + operate + advert);
    bar->Show();
    bar->Layout();
    // The background is drawn only together with a user list. The width test here and the minimum
    // height of 1 below keep the image from being resized to nothing.
    if (systemBar_ && W >= 1) {
      // Covers both bars plus 2: advert 150 and user list 200 give 352, centred 176 below the
      // operate bar. The bars are W - 2 wide, so one pixel shows on either side.
      const int s = userList + advert + 2;
      systemBar_->Clear();
      systemBar_->ResizeImage(W, std::max(1, s));
      systemBar_->SetSize(W, s);
      ImageInfo top, middle, bottom;
      FindImage(top, "bit_SystemBar", 0);
      FindImage(middle, "bit_SystemBar", 1);
      FindImage(bottom, "bit_SystemBar", 2);
      if (top.frame) systemBar_->DrawThreePart(top, middle, bottom);
      systemBar_->SetDepth(GetDepth());
      systemBar_->SetPosition(cx, T + operate + s / 2);
      systemBar_->Show();
      systemBar_->Invalidate();
    }
  }
  const int input = GetInputBarHeight();
  if (ChatBox* box = FindChatBox()) {
    const int hc = GetChatBoxHeight();
    if (hc >= 1) {
      // Placed upwards from the input bar: with H 700, input 60 and hc 289 the centre is T + 700 -
      // 60 - 144 = T + 496.
      box->SetPosition(L + (W + 1) / 2, T + H - input - hc / 2);
      box->SetSize(W, hc);
      box->Show();
      box->Invalidate();
      box->Layout();
    } else {
      // Hidden, not removed: a later Layout with enough room shows it again.
      box->Hide();
    }
  }
  if (SystemInputBar* bar = FindInputBar()) {
    bar->SetSize(W + 1, input);
    // Hangs from the panel's bottom edge, so it keeps its place even when the bars above use up
    // the height.
    bar->SetPosition(cx, B - input / 2);
    bar->Invalidate();
    bar->Layout();
  }
}

// ---------------------------------------------------------------- entering

std::string SubSystem::WelcomeLine() const {
  // Both names go into markup, so they are escaped first; a "<" in one would otherwise be read as
  // the start of a tag.
  const std::string site = EscapeMarkup(Host()->GetSiteName()), group = EscapeMarkup(Host()->GetGroupName());
  if (IsRandomSeatRoom())
    return plat::FormatText(" 欢迎来到 <s=180,c=%d,e=b>%s\r\n<> 您的位置：%s\r\n", kWelcomeColour, site.c_str(),
                      group.c_str());
  // Table numbers count from 0 inside the program and from 1 on screen, so table 0 reads as 1.
  return plat::FormatText(" 欢迎来到 <s=180,c=%d,e=b>%s\r\n<> 您的位置：%s 第%d桌\r\n", kWelcomeColour, site.c_str(),
                    group.c_str(), Host()->GetTableNo() + 1);
}

void SubSystem::OnEnterTable() {
  if (!Host()) return;
  // Bank rights are asked again here because the answer may differ from the one at creation.
  UpdateSafeBoxButton();
  SystemMatchListBar* match = FindMatchListBar();
  if (match) match->DrawAvatar();
  if (UserListBar* list = FindUserListBar()) list->RebuildRows();
  if (match) match->DrawTitle();
  if (AdvertBar* advert = FindAdvertBar()) advert->ShowScoreHistory();
  // Without a chat box neither the welcome line nor the notice download is started.
  if (FindChatBox()) {
    Notice(WelcomeLine());
    Host()->StartNoticeDownload();
  }
}

// ---------------------------------------------------------------- commands

void SubSystem::ResumeMatchClock() {
  if (SystemMatchListBar* bar = FindMatchListBar()) bar->ResumeClock();
}

void SubSystem::ClearChat() {
  if (ChatBox* box = FindChatBox())
    if (box->GetPane()) box->GetPane()->Clear();
}

void SubSystem::ToggleEmoticonPicker() {
  if (ChatBox* box = FindChatBox()) box->ToggleEmoticonPicker();
}

void SubSystem::SaveScreenshot() { Host()->SaveScreenshot(this); }

void SubSystem::OpenComplaintPage() {
  // A host with or without a closing slash gives the same address; an empty one gets no slash, so
  // the address does not begin with one.
  std::string host = Host()->GetServiceHost();
  if (!host.empty() && host.back() != '/') host += '/';
  Host()->AskHallOpenUrl(host + plat::FormatText("advice.aspx?gameid=%d", Host()->GetGameId()), 1);
}

// Writes straight into the chat box and drops the line if there is none, whereas Notice goes round
// through the host, which sends the line back to this panel as an event.
void SubSystem::AppendChatLine(const std::string& markup) {
  if (ChatBox* box = FindChatBox()) box->AppendLinkedText(markup);
}

void SubSystem::Notice(const std::string& markup) { Host()->AppendChatLine(markup); }

// ---------------------------------------------------------------- routing

namespace {

// Null becomes an empty text, so the results can be turned into std::string, which must not be
// built from null.
const char* Text(intptr_t p) { return p ? reinterpret_cast<const char*>(p) : ""; }
const char* Text(const char* p) { return p ? p : ""; }

}  // namespace

// Records reached through the relays are borrowed for the call, but the advert text and the
// submitted text are owned by the panel and must be freed on each path. Unknown ids are ignored,
// and the result is 1 in either case.
int SubSystem::OnEvent(const EventRecord& record) {
  const intptr_t p1 = record.param1;
  if (!Host()) {
    // The texts handed over stay the panel's to free.
    if (record.messageId == AdvertTextRelay::kId) delete[] AdvertTextRelay::Param1(record);
    // The submitted text is an event block and the advert text a new[] array, so each needs its
    // own way of being freed.
    if (record.messageId == SP_SUBMIT && p1) FreeEventBlock(p1);
    return 1;
  }
  switch (record.messageId) {
    case SP_CLEAR_CHAT: ClearChat(); break;
    case SP_EMOTICONS: ToggleEmoticonPicker(); break;
    case SP_SCREENSHOT: SaveScreenshot(); break;
    case SP_COMPLAINT: OpenComplaintPage(); break;
    // The button opens the input bar's quick-set menu; it does not call the host's OpenSafeBox.
    case SP_SAFE_BOX: ToggleQuickSetMenu(); break;
    case SP_PLAYER_DETAILS: Host()->RequestPlayerDetails(static_cast<int32_t>(p1)); break;
    case PlayerSeatedRelay::kId:
      if (const PLAYER_RECORD* seat = PlayerSeatedRelay::Param1(record)) OnPlayerEnter(*seat);
      break;
    case LookerEnteredRelay::kId:
      if (const PLAYER_RECORD* looker = LookerEnteredRelay::Param1(record)) OnLookerEnter(*looker);
      break;
    case PlayerLeftRelay::kId:
      // The record is the application's seat, which the panel, the last
      // receiver, asks the application to empty.
      if (const PLAYER_RECORD* seat = PlayerLeftRelay::Param1(record)) OnPlayerLeave(*seat);
      break;
    // This relay's record is handled as a spectator leaving, not as a refresh of a player's row.
    case PlayerUpdatedRelay::kId:
      if (const PLAYER_RECORD* player = PlayerUpdatedRelay::Param1(record)) OnLookerLeave(*player);
      break;
    case FE_TABLE_DATA: OnRandomTable(); break;
    case FE_REBUILD_USER_LIST:
      if (UserListBar* bar = FindUserListBar()) bar->RebuildRows();
      break;
    case FE_TABLE_CHANGE: OnTableChanged(); break;
    case SilverChangeRelay::kId:
      if (const SilverNotice* n = SilverChangeRelay::Param1(record)) OnSilverNotice(*n);
      break;
    case FE_RANKING_SORTED:
      if (SystemMatchListBar* bar = FindMatchListBar()) bar->RebuildList();
      break;
    case FE_SIDE_MATCH_BEGINS:
      if (SystemMatchListBar* bar = FindMatchListBar()) bar->StartClock();
      break;
    case MatchOverRelay::kId:
      if (SystemMatchListBar* bar = FindMatchListBar()) bar->StopClock();
      break;
    case MatchStateValueRelay::kId:
      // The parameter is the count itself, not a pointer, so 0 is passed on and there is no null
      // test.
      if (SystemMatchListBar* bar = FindMatchListBar()) bar->ShowSignupCount(MatchStateValueRelay::Param1(record));
      break;
    case FE_MATCH_START_DATA: OnMatchStartHook(); break;
    case SideChatLine::kId:
      // Goes in through AppendText, while SideNoticeText below uses AppendLinkedText; the two
      // events are not interchangeable.
      if (ChatBox* box = FindChatBox()) box->AppendText(Text(SideChatLine::Param1(record)));
      break;
    case PlayerChatRelay::kId:
      if (const PlayerChatNotice* n = PlayerChatRelay::Param1(record)) OnPlayerChat(*n);
      break;
    case ChatMessageRelay::kId:
      if (const ChatMessageNotice* n = ChatMessageRelay::Param1(record)) OnChatMessage(*n);
      break;
    case AdvertTextRelay::kId: {
      char* text = AdvertTextRelay::Param1(record);
      if (text)
        if (AdvertBar* advert = FindAdvertBar()) advert->NavigateTo(text);
      // Freed even when there is no advert bar; deleting null does nothing.
      delete[] text;
      break;
    }
    case AmuletSkillRelay::kId:
      if (const AmuletSkillNotice* n = AmuletSkillRelay::Param1(record)) OnAmuletSkill(*n);
      break;
    case SeatNamesRelay::kId: OnSeatNamesHook(); break;
    case LotteryStateRelay::kId:
      if (const LotteryNotice* n = LotteryStateRelay::Param1(record)) OnLotteryInfo(*n);
      break;
    case LotteryUpdateRelay::kId:
      if (const LotteryNotice* n = LotteryUpdateRelay::Param1(record)) OnLotteryInfo2(*n);
      break;
    case LotteryResultRelay::kId:
      if (const LotteryNotice* n = LotteryResultRelay::Param1(record)) OnLotteryResult(*n);
      break;
    case LotteryBroadcastRelay::kId:
      if (const LotteryBroadcastNotice* n = LotteryBroadcastRelay::Param1(record)) OnLotteryBroadcast(*n);
      break;
    case ServerErrorTextRelay::kId:
      if (const ServerTextNotice* n = ServerErrorTextRelay::Param1(record)) OnServerText(*n);
      break;
    case TaskAwardRelay::kId:
      if (const TaskAwardNotice* n = TaskAwardRelay::Param1(record)) OnTaskAwardFailed(*n);
      break;
    case SideNoticeText::kId: AppendChatLine(Text(SideNoticeText::Param1(record))); break;
    // The last argument tells the two picks apart: 0 for the left, 1 for the right.
    case EmoticonLeftPick::kId:
      InsertEmoticon(Text(EmoticonLeftPick::Param1(record)), EmoticonLeftPick::Param2(record), 0);
      break;
    case EmoticonRightPick::kId:
      InsertEmoticon(Text(EmoticonRightPick::Param1(record)), EmoticonRightPick::Param2(record), 1);
      break;
    case SP_SEND_BUTTON:
      if (SystemInputBar* bar = FindInputBar()) bar->Submit();
      break;
    case SP_SUBMIT:
      if (p1) {
        // Copied before the block is freed, and freed before SendChat, so no way out of SendChat
        // can leak it.
        const std::string text = Text(p1);
        FreeEventBlock(p1);
        SendChat(text);
      }
      break;
    case SP_QUICK_CHAT_BUTTON:
      if (SystemInputBar* bar = FindInputBar()) bar->ToggleQuickChatMenu();
      break;
    case QuickPhrasePick::kId: {
      // Sent at once, without passing through the input bar's Submit.
      SendChat(Text(QuickPhrasePick::Param1(record)));
      // The menu must still be one of this engine's objects.
      if (auto* bar = FindInputBar())
        if (GameObject* menu = bar->GetQuickChatMenu(); menu && menu == QuickPhrasePick::Param2(record)) {
          // The record's menu pointer is only compared, not followed; the calls go through the
          // pointer the bar gave.
          menu->Hide();
          menu->Invalidate();
        }
      break;
    }
    case FE_SIDE_MATCH_ENTERED:
      if (ChatBox* box = FindChatBox()) box->Clear();
      break;
    case WealthChangeRelay::kId:
      if (const PrizeNotice* n = WealthChangeRelay::Param1(record)) OnPrizeNotice(*n);
      break;
    default: break;
  }
  return 1;
}
