#pragma once
// The side panel "SubSystem": the column beside the table. It creates its
// bars (advert bar and user list on the system-bar canvas in ordinary rooms,
// the match list in match rooms; the chat box and the input bar with its
// operate buttons in both), stacks them from top to bottom, routes the
// frame's, the bars' and the chat's events, writes every notice line of the
// table and sends the user's chat lines.
//
// The mahjong and the game's side panels derive from it and replace the bar
// factories, the heights, the layout and the handlers one by one, so every
// operation is virtual. Bars are found by object name, never kept.
//
// Ownership of what events carry: a record in param1 is borrowed for the
// call (the notifications come decoded by the sink, side_notices.h). The
// text of 80000060 is a new char[] copy and that of 80000076 an event block
// (NewEventBlock), both freed by the panel after use, also when their bar
// is missing; the texts of 80000057, 80000072 and 80000078 are borrowed
// (the sender frees them after the synchronous call).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/event_params.h"
#include "engine/core/rect_scene.h"
#include "net/player_records.h"
#include "panels/panel_services.h"
#include "panels/side_notices.h"

class AdvertBar;
class CanvasObject;
class ChatBox;
class SidePanelHost;
class SystemInputBar;
class UserListBar;
class SystemMatchListBar;

// The panel's own events: its operate buttons, the match list's avatar and
// the input bar's chat. The root view's relays and the application's events
// to the panel are the frame's (frame/frame_events.h); the notifications the
// sink relays to it (80000026, 80000028, 80000058-80000061,
// 80000066-80000071) are the sink's (net/server_notify_sink.h).
enum SidePanelEvent : int32_t {
  SP_CLEAR_CHAT = 19840395,         // the clear-chat button: the chat pane is emptied
  SP_EMOTICONS = 19840396,          // the emoticon button: the picker opens or closes
  SP_SCREENSHOT = 19840397,         // the screenshot button: the window is saved as a picture
  SP_COMPLAINT = 19840398,          // the complaint button: the complaint page opens
  SP_SAFE_BOX = 19840399,           // the safe-box button: the quick-set menu opens or closes
  SP_PLAYER_DETAILS = 19840401,     // the match list's avatar: param1 the user id, whose details are asked for
  SP_SEND_BUTTON = 80000075,        // the input bar's send button: the editor submits its line
  SP_SUBMIT = 80000076,             // the editor's line: param1 an event block of the text, freed here; sent
  SP_QUICK_CHAT_BUTTON = 80000077,  // the quick-chat button: the menu of phrases opens or closes
};

// The emoticon picker's picks (left and right button), sent at once:
// param1 the code text, param2 the pick's point in the picker (both valid
// during the call).
using EmoticonLeftPick = EventDef<80000073, const char*, const IntPoint*>;
using EmoticonRightPick = EventDef<80000074, const char*, const IntPoint*>;

// A quick phrase chosen in the input bar's menu: param1 the phrase (the
// bar's, borrowed), param2 the menu, hidden once the phrase is sent.
using QuickPhrasePick = EventDef<80000078, const char*, const GameObject*>;

// Object names of the bars.
inline constexpr const char* kSubSystemName = "SubSystem";
inline constexpr const char* kOperateBarName = "OpereateBar";  // spelled so; never created
inline constexpr const char* kAdvertBarName = "AdvertBar";
inline constexpr const char* kMatchListBarName = "MatchListBar";
inline constexpr const char* kUserListBarName = "UserListBar";
inline constexpr const char* kChatBoxName = "ChatBox";
inline constexpr const char* kInputBarName = "InputBar";
extern const char* const kSafeBoxButtonName;  // "系统栏划银按钮"

// Chat limits: the bytes of a member's and another player's line, and the
// gap between two lines (ms on the wrapping tick count).
inline constexpr size_t kMemberChatLimit = 250;
inline constexpr size_t kChatLimit = 60;
inline constexpr uint32_t kChatFloodGap = 2000;
// Colours of the notice lines.
inline constexpr uint32_t kWelcomeColour = 10715996;  // 0xA3835C
inline constexpr uint32_t kLookerColour = 2906200;    // 0x2C5858
// Engine variables: metrics set by the root view, chat colours by the table.
inline constexpr int kVarTabRow = 50007, kVarScoreHeader = 50008, kVarScoreRow = 50009, kVarHScroll = 50011;
inline constexpr int kVarOwnColour = 50013, kVarNameColour = 50014, kVarTextColour = 50015;

class SubSystem : public RectScene, public SidePanelGeometry {
 public:
  SubSystem() = default;
  ~SubSystem() override = default;

  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;
  void OnLayout() override { Layout(); }
  void OnSceneStart() override { OnEnterTable(); }

  virtual void Layout();
  virtual void OnEnterTable();

  // 1. Nothing calls it.
  virtual void Reserved() {}
  // 2. Commands and chat.
  virtual void ResumeMatchClock();
  virtual void ClearChat();
  virtual void SaveScreenshot();
  virtual void OpenComplaintPage();
  virtual void ToggleEmoticonPicker();
  virtual void InsertEmoticon(const std::string& code, const IntPoint* unused, int rightButton);
  virtual void SendChat(const std::string& text);
  virtual void OnPlayerChat(const PlayerChatNotice& notice);
  virtual void OnChatMessage(const ChatMessageNotice& notice);
  virtual void AppendChatLine(const std::string& markup);
  // 3.
  virtual void OnMatchStartHook() {}
  // 4. Bar factories.
  virtual void CreateAdvertBar();
  virtual void CreateOperateBar();
  virtual void CreateUserListBar();
  virtual void CreateMatchListBar();
  virtual void CreateChatBox();
  virtual void CreateInputBar();
  // 5. Heights.
  virtual int GetAdvertBarHeight();
  virtual int GetOperateBarHeight();
  virtual int GetMatchListBarHeight();
  virtual int GetUserListBarHeight();
  virtual int GetUserListRowHeight();
  virtual int GetChatBoxHeight();
  virtual int GetInputBarHeight();
  // 6.
  virtual void AddQuickChatPhrases();
  virtual void ToggleQuickSetMenu();
  virtual void InitQuickSetSilver();
  virtual void OnAmuletSkill(const AmuletSkillNotice& notice);
  virtual void OnSeatNamesHook() {}
  // 7. Notices.
  virtual void OnPlayerEnter(const PLAYER_RECORD& record);
  virtual void OnPlayerLeave(const PLAYER_RECORD& record);
  virtual void OnLookerEnter(const PLAYER_RECORD& record);
  virtual void OnLookerLeave(const PLAYER_RECORD& record);
  virtual void OnRandomTable();
  virtual void OnTableChanged();
  virtual void OnSilverNotice(const SilverNotice& notice);
  virtual void OnPrizeNotice(const PrizeNotice& notice);
  virtual void OnLotteryInfo(const LotteryNotice& notice);
  virtual void OnLotteryInfo2(const LotteryNotice& notice);
  virtual void OnLotteryResult(const LotteryNotice& notice);
  virtual void OnLotteryBroadcast(const LotteryBroadcastNotice& notice);
  virtual void OnServerText(const ServerTextNotice& notice);
  virtual void OnTaskAwardFailed(const TaskAwardNotice& notice);

  // SidePanelGeometry (the chat box places its picker with it).
  void GetPanelRect(IntRect& out) const override { GetRect(out); }
  int GetInputBarHeight() const override { return const_cast<SubSystem*>(this)->GetInputBarHeight(); }

  // The safe-box button and its quick-set menu follow the room record: they
  // are there while the own user may move silver (CanUseBank). Run when the
  // input bar is made and on entering, when the hall's start data may have
  // changed the room's words.
  void UpdateSafeBoxButton();

  // The welcome line of the table.
  std::string WelcomeLine() const;
  // A random-seat room: option bit 3 and not looking on.
  bool IsRandomSeatRoom() const;
  uint32_t GetLastChatTick() const { return lastChatTick_; }
  CanvasObject* GetSystemBarCanvas() const { return systemBar_; }

  ChatBox* FindChatBox() const;
  SystemInputBar* FindInputBar() const;
  UserListBar* FindUserListBar() const;
  SystemMatchListBar* FindMatchListBar() const;
  AdvertBar* FindAdvertBar() const;

 protected:
  // The bar added to the panel with the room's columns (the user list) or
  // the operate buttons, the safe-box button and the quick phrases (the
  // input bar); the factories of the derived panels hand their own bars in.
  void SetUpUserListBar(UserListBar* bar);
  void SetUpInputBar(SystemInputBar* bar);
  SidePanelHost* Host() const;
  int ImageHeight(const char* name);
  // Makes one operate button from frame 0 of the picture; null when missing.
  virtual GameObject* MakeOperateButton(const char* picture, int32_t eventId, const char* tip, const char* name);
  // The prefix of the amulet and chat lines of a user ("%s<c=%d>" parts).
  std::string MemberIcon(int32_t userId, bool leadingBlank) const;
  // Writes a line: through the application's chat line.
  void Notice(const std::string& markup);

  // The background behind the advert bar and the user list (ordinary rooms
  // only); the mahjong panel makes and draws it with its own proportions.
  CanvasObject* systemBar_ = nullptr;

 private:
  uint32_t lastChatTick_ = 0;
};
