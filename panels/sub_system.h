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
// Ownership of what events carry: a record or a notification body in param1
// is borrowed for the call (param2 holds a body's length); a body is read
// once through its layout (side_notices.h) and its handler takes the
// record, and one its layout refuses is logged and dropped. The text of
// 80000060 is a new char[] copy and that of 80000076 an event block
// (NewEventBlock), both freed by the panel after use, also when their bar is
// missing; the texts of 80000057, 80000072 and 80000078 are borrowed (the
// sender frees them after the synchronous call).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/event_params.h"
#include "engine/core/rect_scene.h"
#include "net/player_records.h"
#include "panels/panel_services.h"

class AdvertBar;
class CanvasObject;
class ChatBox;
class SidePanelHost;
class SystemInputBar;
class UserListBar;
class SystemMatchListBar;

// The panel's own events and the frame's events it handles. The
// notifications the sink relays to the panel (80000026, 80000028,
// 80000058-80000061, 80000066-80000071) are the sink's events
// (net/server_notify_sink.h).
enum SidePanelEvent : int32_t {
  SP_CLEAR_CHAT = 19840395,
  SP_EMOTICONS = 19840396,
  SP_SCREENSHOT = 19840397,
  SP_COMPLAINT = 19840398,
  SP_SAFE_BOX = 19840399,
  SP_PLAYER_DETAILS = 19840401,  // param1: the user id (the match list's avatar)
  SP_PLAYER_SEATED = 80000014,   // param1: PLAYER_RECORD*
  SP_LOOKER_ENTERED = 80000015,  // param1: PLAYER_RECORD*
  SP_PLAYER_LEFT = 80000016,     // param1: PLAYER_RECORD* (zero-filled afterwards)
  SP_LOOKER_LEFT = 80000017,     // param1: PLAYER_RECORD*
  SP_RANDOM_TABLE = 80000018,
  SP_REBUILD_USER_LIST = 80000019,
  SP_TABLE_CHANGED = 80000020,
  SP_SILVER_NOTICE = 80000021,   // param1: body, param2: length
  SP_RANKING_SORTED = 80000022,
  SP_MATCH_BEGIN = 80000025,
  SP_MATCH_START_DATA = 80000030,
  SP_CHAT_LINE = 80000057,       // param1: markup (borrowed)
  SP_SEAT_NAMES = 80000062,
  SP_NOTICE_TEXT = 80000072,     // param1: markup (borrowed; the sender frees it)
  SP_SEND_BUTTON = 80000075,
  SP_SUBMIT = 80000076,          // param1: event block text, freed here
  SP_QUICK_CHAT_BUTTON = 80000077,
  SP_MATCH_CLEAR_CHAT = 80000083,
  SP_PRIZE_NOTICE = 80000104,    // param1: body, param2: length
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
  virtual void OnPlayerChat(const uint8_t* body, size_t length);
  virtual void OnChatMessage(const uint8_t* body, size_t length);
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
  virtual void OnAmuletSkill(const uint8_t* body, size_t length);
  virtual void OnSeatNamesHook() {}
  // 7. Notices.
  virtual void OnPlayerEnter(const PLAYER_RECORD& record);
  virtual void OnPlayerLeave(PLAYER_RECORD& record);
  virtual void OnLookerEnter(const PLAYER_RECORD& record);
  virtual void OnLookerLeave(const PLAYER_RECORD& record);
  virtual void OnRandomTable();
  virtual void OnTableChanged();
  virtual void OnSilverNotice(const uint8_t* body, size_t length);
  virtual void OnPrizeNotice(const uint8_t* body, size_t length);
  virtual void OnLotteryInfo(const uint8_t* body, size_t length);
  virtual void OnLotteryInfo2(const uint8_t* body, size_t length);
  virtual void OnLotteryResult(const uint8_t* body, size_t length);
  virtual void OnLotteryBroadcast(const uint8_t* body, size_t length);
  virtual void OnServerText(const uint8_t* body, size_t length);
  virtual void OnTaskAwardFailed(const uint8_t* body, size_t length);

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
  SidePanelHost* Host() const;
  int ImageHeight(const char* name);
  // Makes one operate button from frame 0 of the picture; null when missing.
  virtual GameObject* MakeOperateButton(const char* picture, int32_t eventId, const char* tip, const char* name);
  // The prefix of the amulet and chat lines of a user ("%s<c=%d>" parts).
  std::string MemberIcon(int32_t userId, bool leadingBlank) const;
  // Writes a line: through the application's chat line.
  void Notice(const std::string& markup);

 private:
  uint32_t lastChatTick_ = 0;
  CanvasObject* systemBar_ = nullptr;
};
