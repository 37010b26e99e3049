#pragma once
// The root engine view "GameFrame": the window chrome (title bar with the
// game icon, the name and six title buttons, three borders), the table
// decoration, the two child views "MainGame" and "SubSystem" with the
// splitter between them, sizing and dragging of the window, the relays of
// table and seat changes to the children, the player boards, the message
// boards, the exit and leave-request dialogs and the hooks of the match
// screens. The mahjong table scene and the game's root view derive from it
// and replace the hooks marked below.
//
// The view runs on the UI thread only. It reaches the window, the
// application and the connection through a RootViewHost.
//
// The view is the front of rooms. What it knows is one record,
// RootViewState (root_view_state.h), that the front and every room share;
// each room does one kind of work on it:
//
//   room                  files                 what it does
//   RootViewChrome        root_view_chrome.*    title bar, borders, table
//                                               decoration, splitter, the
//                                               layout, fitting, minimising
//                                               and dragging the window
//   RootViewEvents        root_view_events.*    the frame events and the
//                                               relays to the children
//   RootViewBoards        root_view_boards.*,   exit and leave requests, the
//                         root_view_dialogs.cpp quit, message and system
//                                               boards, auto-play, the shop
//   RootViewPlayerCard    player_card.*         the player detail board
//   RootViewMatchScreens  match_view.*          sign-up, countdown, match
//                                               animations, final states and
//                                               the result board
//
// The operations a scene above replaces, and those the rest of the program
// calls, stay here under their names and forward to their room; a room
// calls such an operation through the front, so that the replacement runs.
// The class has more than a hundred members because it is the one object
// the engine, the application, the side panel and the table talk to: it
// keeps those replaceable operations and the reads the screens and tests
// make; the work is in the rooms.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/rect_scene.h"
#include "frame/board_shelf.h"
#include "frame/frame_events.h"
#include "frame/match_view.h"
#include "frame/player_card.h"
#include "frame/root_view_boards.h"
#include "frame/root_view_chrome.h"
#include "frame/root_view_events.h"
#include "frame/root_view_host.h"
#include "frame/root_view_state.h"
#include "frame/table_layouts.h"
#include "net/app_services.h"
#include "net/player_records.h"

class Button;
class CanvasObject;
class EventSender;
class ImageFont;
class ImageNumber;
class RichTextView;
class MainGameView;
class SpriteObject;
class SplitterBar;

// Frame metric properties kept in the engine core's integer variables.
enum FrameProperty : int {
  FP_LIST_METRIC_A = 50007,
  FP_LIST_METRIC_B = 50008,
  FP_LIST_ROW_HEIGHT = 50009,
  FP_LIST_COLUMN_WIDTH = 50010,
  FP_SCROLL_PICTURE_HEIGHT = 50011,
  FP_BOARD_Z = 50012,         // z counter of message boards
  FP_NOTICE_COLOUR = 50013,
  FP_NOTICE_NAME_COLOUR = 50014,
};

// Depths of the chrome and the boards.
constexpr double kTitleBarDepth = 100100.0;
constexpr double kSideBorderDepth = 100000.0;
constexpr double kBottomBorderDepth = 100001.0;
constexpr double kPlayerBoardDepth = 70000.0;
constexpr double kAutoPlayDepth = 52000.0;
constexpr double kDialogDepth = 90000.0;
// Link flags of parts hung under another object, and of the title text.
constexpr uint32_t kFramePartLink = 0x1BC0EB;
constexpr uint32_t kTitleTextLink = 0x1980A3;
// Colour key of a chrome canvas whose picture is missing.
constexpr uint32_t kMissingChromeKey = 0x4CB122;

// The card of a match player (its layout is kMatchPlayerCard).
using table_layout::MatchPlayerCard;

// The player-card texts of a room player (the value lines in drawing
// order), computed apart from the drawing so that they can be checked.
struct PlayerCardLines {
  std::string nickname;
  std::string lines[11];  // y = kPlayerCardLineY[i]
};
// Where and in which colours a room player's card is drawn: the frame
// view's card, or a scene's own (the mahjong table's card moves the picture
// and the lines down and draws all text in one colour).
struct PlayerCardStyle {
  int nameX = 195, nameY = 46;
  bool nameCentred = true;  // centred on the point, else drawn from it
  uint32_t nameColour = 3725542;
  int lineX = 145;
  int firstLineY = 70, lineStep = 18;
  uint32_t firstLinesColour = 6023382;  // the first two value lines
  uint32_t linesColour = 13495505;
  int pictureX = 10, pictureY = 10;
};
extern const int kPlayerCardLineY[11];
PlayerCardLines MakePlayerCardLines(const PLAYER_RECORD& r, bool silverRoom, const std::string& wealthTitle);
// "%.2f%%" of part / total, or the no-games text.
std::string FormatRate(int32_t part, int32_t total, const char* noGames);

class GameFrameView : public RectScene, public FrameViewOps {
 public:
  explicit GameFrameView(RootViewHost* host = nullptr);
  ~GameFrameView() override;

  void SetHost(RootViewHost* host) { frame_.host = host; }
  RootViewHost* GetHost() const { return frame_.host; }

  // ---- Engine overrides ----
  int OnCreate() override;  // Init
  int OnEvent(const EventRecord& record) override;
  void OnLayout() override { Layout(); }
  void OnSceneStart() override { OnGameStart(); }

  // ---- Layout and chrome (hooks where marked) ----
  virtual void Layout();                 // hook
  virtual void OnGameStart();
  virtual void InitFrameProperties();    // hook
  // Hook run first by Init; no extra packs or parts unless a game loads
  // its packs here.
  virtual void CreateExtraParts() {}
  virtual void UpdateTableDecoration();  // hook
  virtual void CreateTitleBar();         // hook
  virtual void CreateLeftBorder();       // hook
  virtual void CreateRightBorder();
  virtual void CreateBottomBorder();
  virtual void LayoutSplitter();
  virtual void CreateFrameButtons();     // hook
  // Hook run last by Init; no table or side panel unless a game makes and
  // attaches its children here.
  virtual void CreateGameParts() {}
  // Match mode only: the wait animation, the event sender, the countdown
  // labels, the sign-up and withdraw buttons (the match screens fill it in).
  virtual void CreateMatchWidgets();
  virtual void AttachMainGame(MainGameView* view);
  virtual void AttachSubSystem(RectScene* view);
  virtual int GetSidePanelWidth();

  // ---- Relays to the children ----
  virtual void RelayEvent11();
  virtual void RelayEvent12();
  virtual void RelayEvent13();

  // ---- Match screens (filled in with the matches) ----
  virtual void OnMatchStartData();
  virtual void ShowSignUpFee();
  virtual void ShowWashout();
  virtual void ShowMatchEndBitmap();
  virtual void ShowMatchLate();
  void ShowSystemCancel() override;
  virtual void ShowSelfCancel();
  virtual void ShowWaitSignUpCheck();
  virtual void ShowSystemRejected();
  virtual void ShowMatchStarted();
  void OnSignUpSucceeded() override;
  void OnWithdrawn() override;

  // ---- Exit and shop ----
  virtual void RequestExit();
  virtual void LeaveTable();
  virtual void OpenClothesShop(int characterId);
  // Event 80000042 with the shown user (nothing sends it); does nothing.
  virtual void OnPlayerBoardHook(int userId) {}
  virtual void SignUp();
  virtual void Withdraw();
  virtual void ShowMatchPlayerDetail(int userId, int x, int y);
  virtual void FadeOutPlayerDetail(int userId);

  // ---- Window ----
  virtual void ToggleFitWindow();  // hook
  virtual void MinimizeWindow();
  virtual void DragMove();
  virtual void BeginDrag(int x, int y);
  virtual void EndDrag();
  virtual void OnSettingsButton();
  // The help title button: opens nothing (there is no help page).
  virtual void OnHelpButton() {}
  virtual void OpenShop();
  virtual int GetDefaultWidth();
  virtual int GetDefaultHeight() { return 600; }

  // ---- Player boards and boards ----
  virtual void ShowPlayerBoardAt(int userId, int x, int y);  // hook
  virtual void ShowUserDetail(int userId, int pinned);        // hook
  virtual void ShowAutoPlay(int on);                          // hook
  // ok and cancel may be null (no event).
  virtual void ShowConfirmBoard(const std::string& text, const EventRecord* ok, const EventRecord* cancel,
                                int seconds, uint32_t flags, const std::string& picture);
  virtual void ShowMessageBoard(const std::string& text, int seconds, uint32_t flags, const std::string& picture);
  virtual void ShowMessageBoardEx(const std::string& text, const std::string& link, int signFlag, int seconds,
                                  uint32_t flags, const std::string& picture, const std::string& okPicture,
                                  const std::string& cancelPicture);
  // A plain message box of the main window: the text, no caption, an OK
  // button that only closes it, no countdown.
  virtual void ShowPlainMessageBox(const std::string& text);
  virtual void ShowMatchResult(const table_layout::MatchResultRecord& result);
  virtual void OnMatchEnd(const table_layout::MatchEndRecord& end);
  virtual void HideMatchResult();
  virtual void RequestShownPlayerInfo();
  virtual void ShowMatchPlayerCard(const MatchPlayerCard* card);
  virtual void ShowPlayerCard(const PLAYER_RECORD* record);  // hook
  virtual void RefreshPlayerCard();
  virtual void ShowMatchWelcome();
  void ShowSystemBoard(const std::string& text, uint32_t colour, int size) override;
  void ShowEliminationRound() override;
  void OnMatchBegin() override;
  void ShowTablesPlaying(const table_layout::MatchTablesRecord& r) override;
  virtual void ShowPlayer(const MatchPlayerCard* card);
  // Notification 211241, decoded by the sink.
  void ShowPlayer(const MatchPlayerCard& card) override;
  void QueueMatchEnd(const table_layout::MatchEndRecord& end) override;
  void QueueMatchResult(const table_layout::MatchResultRecord& result) override;

  // ---- Seat relays ----
  void OnTableData() override;
  void OnPlayerSeated(const PLAYER_RECORD& record) override;
  void OnPlayerLeft(const PLAYER_RECORD& record) override;
  virtual void OnLookerEntered(const PLAYER_RECORD& record);
  void OnPlayerUpdated(const PLAYER_RECORD& record) override;
  // Another player asks to leave (notification 201212). Hook.
  void OnLeaveRequest(const table_layout::LeaveRequest& request) override;
  void RelayEvent20() override;
  // The silver change (to both views) and the wealth update (to the side
  // panel), borrowed for the call.
  virtual void RelayEvent21(const table_layout::SilverChange& silver);
  virtual void SendSubSystemEvent104(const table_layout::WealthUpdate& update);
  virtual void RelayEvent62(const table_layout::SeatNames& names);
  virtual void SendMainGameEvent3();
  void PlaySound(const std::string& name) override;

  // ---- Plain members ----
  MainGameView* GetMainGameView() const { return frame_.mainGame; }
  RectScene* GetSubSystemView() const { return frame_.subSystem; }
  void SetSidePanelWidth(int w) { frame_.sideWidth = w; }
  void SetDefaultSidePanelWidth(int w) { frame_.defaultSideWidth = w; }
  int GetSideWidth() const { return frame_.sideWidth; }
  int GetDefaultSideWidth() const { return frame_.defaultSideWidth; }
  // Whether the main window covers the work area (stored in the fitted flag).
  int IsFitToWorkArea();
  int IsFitted() const { return frame_.fitted; }
  // The image name of a character's picture (kind 1 32x32, 2 48x48, other
  // 135x270); empty when neither it nor character 0 has one.
  std::string GetCharacterImage(int characterId, int kind);
  // Opens every ".cvr" pack of a folder (a native path; empty: the "skins"
  // of the program's resource folder), in name order, for a game's
  // CreateExtraParts; the number of packs opened.
  int OpenSkinPacks(const std::string& nativeFolder = {});
  void ShowPlayerCardAtCursor(int userId, int hideFirst);
  void ShowForcedExitDialog();
  void ShowQuitBoard();
  void SlideInBoard(GameObject* board);
  // The quit board's two buttons (null before the board is first shown).
  Button* GetQuitOkButton() const { return frame_.quitOk; }
  Button* GetQuitCancelButton() const { return frame_.quitCancel; }
  // The six title buttons: 0 close, 1 fit, 2 minimise, 3 settings, 4 help, 5 shop.
  Button* GetTitleButton(int index) const;
  CanvasObject* GetTitleBar() const { return frame_.titleBar; }
  CanvasObject* GetLeftBorder() const { return frame_.leftBorder; }
  CanvasObject* GetRightBorder() const { return frame_.rightBorder; }
  CanvasObject* GetBottomBorder() const { return frame_.bottomBorder; }
  CanvasObject* GetTitleText() const { return frame_.titleText; }
  SplitterBar* GetSplitter() const { return frame_.splitter; }
  CanvasObject* GetPlayerBoard() const { return frame_.playerBoard; }
  CanvasObject* GetQuitBoard() const { return frame_.quitBoard; }
  CanvasObject* GetSystemBoard() const { return frame_.systemBoard; }
  SpriteObject* GetAutoPlayAnimation() const { return frame_.autoPlay; }
  GameObject* GetExitDialog() const;
  // The plain message box shown last, while it is open (null after it closed).
  GameObject* GetPlainMessageBox() const;
  // The most message boards and other players' leave requests shown at once.
  static constexpr size_t kMaxBoards = kMaxShownBoards;
  static constexpr size_t kMaxRequestBoards = kMaxShownRequestBoards;
  // The message boards and the other players' leave requests shown now.
  size_t ShownBoards() { return frame_.boards.Shown(*this); }
  size_t ShownRequestBoards() { return frame_.requestBoards.Shown(*this); }
  int GetShownUserId() const { return frame_.shownUserId; }
  int GetShownCharacterId() const { return frame_.shownCharacterId; }
  int IsBoardPinned() const { return frame_.boardPinned; }
  void SetOwnUserMarker(GameObject* marker) { frame_.ownUserMarker = marker; }
  int GetSavedLeft() const { return frame_.savedLeft; }
  int GetSavedTop() const { return frame_.savedTop; }
  IntPoint GetDragOrigin() const { return {frame_.dragX, frame_.dragY}; }
  // The side panel's and the table's rectangles of the last Layout.
  IntRect GetSideRect() const { return frame_.sideRect; }
  IntRect GetTableRect() const { return frame_.tableRect; }
  EventSender* GetEventSender() const { return frame_.eventSender; }

 protected:
  // ---- Values a scene above changes (the frame view's own here) ----
  // Margin of the table and the side panel at the window's left and right.
  virtual int SideMargin() const { return 4; }
  // A work area narrower than this collapses the side panel at creation
  // and when the window is fitted to it.
  virtual int CollapseBelowWidth() const { return 801; }
  // How far above the table's centre the auto-play animation sits: none,
  // it stands at the centre.
  virtual int AutoPlayLift() const { return 0; }
  // Gap between the title buttons and the window's right edge.
  virtual int TitleButtonsGap() const { return 4; }
  // Centre x of the left border canvas of the given width.
  virtual double LeftBorderX(int width) const { return width / 2.0; }
  // Inset of the table corners from the table view's corners (none: each
  // corner picture touches its corner), and whether the halo is painted
  // under them.
  virtual int TableCornerInset() const { return 0; }
  virtual bool PaintsTableHalo() const { return true; }
  // The room player's card: the frame's own places and colours
  // (PlayerCardStyle's defaults).
  virtual PlayerCardStyle GetPlayerCardStyle() const { return {}; }
  // Makes the player board's buttons (children of the board, 0.1 above
  // it) when the board is made; the frame view's close and shop buttons.
  virtual void MakePlayerBoardButtons(CanvasObject* board, bool matchFilling);
  Button* MakePlayerBoardButton(CanvasObject* board, const char* image, int32_t event, uint32_t link);
  // A button of the view made from an image's frames with its click event;
  // null when it cannot be added.
  Button* AddButton(const char* image, const EventRecord& click, uint32_t bodyFlags);
  // The same hung under a board (link flags given), 0.1 above it, at (x, y).
  Button* AddBoardButton(CanvasObject* board, const char* image, const EventRecord& click, double x, double y,
                         uint32_t link = kFramePartLink);
  // The leave-request board of a notification body, made and set up but
  // not yet shown (null when the body or the requester is unknown).
  GameObject* MakeLeaveRequestBoard(const table_layout::LeaveRequest& request);
  // Slides a board in from below the screen's bottom right corner to
  // bottomGap pixels above the bottom edge, on top of the earlier ones.
  void SlideBoardIn(GameObject* board, int bottomGap);
  // The list metrics (50007-50012) with the first metric given.
  void SetListProperties(int metricA);

  // The table view's rectangle (the view's own without a table view).
  IntRect TableViewRect() const;
  // Screen (back-buffer) size.
  int ScreenW() const { return GetScreenWidth(); }
  int ScreenH() const { return GetScreenHeight(); }
  int WorkAreaWidth() const;
  // Delivers an event (target 0) at once to a child's event handler; an id
  // alone is an event without parameters.
  void DeliverTo(GameObject* child, const EventRecord& record);
  void DeliverTo(GameObject* child, int32_t id);
  void DeliverBoth(const EventRecord& record);
  void DeliverBoth(int32_t id);
  void PlaceMatchWidgets(const IntRect& table);
  // The boards this view opens, made and set up (added to the view, not yet
  // placed or shown); null when one cannot be made. Virtual so that a
  // layer above (or a test) may give its own.
  virtual GameObject* MakeMessageBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel,
                                     int seconds, uint32_t flags, const std::string& picture,
                                     const std::string& okPicture, const std::string& cancelPicture,
                                     const std::string* link, int signFlag);
  // The plain message box (no caption, OK only, no events).
  virtual GameObject* MakePlainMessageBox(const std::string& text);
  // The forced-exit reason dialog: OK sends ok with a heap copy of the typed
  // reason in param1 (NewEventBlock), Cancel sends cancel.
  virtual GameObject* MakeListChoiceBox(const std::string& text, const EventRecord& ok, const EventRecord& cancel,
                                        int value, int maxBytes, const std::string& title);
  // Another player's leave request with its countdown (left unanswered, it
  // refuses by itself one second after the countdown ran out).
  virtual GameObject* MakeLeaveRequestBox(const std::string& nickname, const std::string& reason,
                                          const std::string& avatar, const EventRecord& agree,
                                          const EventRecord& refuse, int seconds);

  // ---- Match screens (frame/match_view.cpp) ----
 public:
  void RequestMatchInfo();
  void TickMatchCountdown();
  void OpenAwardPage();
  void OpenExchangePage();
  void StartMatchCountdown();
  void SetWaitAnimation(int kind);
  void HideMatchWaitAnimations();
  void HideMatchAnimation();
  // The match parts (null outside match mode or before first use).
  ImageFont* GetCountdownLabel() const;
  ImageFont* GetFeeLabel() const { return frame_.feeLabel; }
  ImageFont* GetRoundLabel() const;
  ImageFont* GetTablesLabel() const;
  Button* GetSignUpButton() const;
  Button* GetWithdrawButton() const;
  SpriteObject* GetWaitAnimation() const;
  SpriteObject* GetMatchAnimation() const;
  CanvasObject* GetResultBoard() const;
  CanvasObject* GetDimmingLayer() const { return frame_.dimLayer; }
  RichTextView* GetResultText() const { return frame_.resultText; }
  Button* GetResultActionButton() const { return frame_.resultAction; }
  const table_layout::MatchResultRecord& GetLastMatchResult() const { return frame_.lastResult; }
  int64_t GetMatchCountdownAction() const { return frame_.countdownAction; }

 protected:
  RootViewState frame_;

 private:
  friend class RootViewBoards;
  friend class RootViewChrome;
  friend class RootViewEvents;
  friend class RootViewMatchScreens;
  friend class RootViewPlayerCard;
  RootViewChrome chrome_{*this, frame_};
  RootViewEvents events_{*this, frame_};
  RootViewBoards boards_{*this, frame_};
  RootViewPlayerCard card_{*this, frame_};
  RootViewMatchScreens match_{*this, frame_};
};

// The rectangles of the main window's root view's children; the root view's
// own rectangle when the child is missing (zero without a root view).
void GetMainViewRect(IntRect& out);
void GetSubSystemRect(IntRect& out);
void GetCharacterImagePath(std::string& out, int characterId, int kind);
// The program's root view, for the free functions above (set by the main
// window when it adds the view; null when none).
void SetCurrentFrameView(GameFrameView* view);
GameFrameView* GetCurrentFrameView();
