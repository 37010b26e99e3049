#pragma once
// The match list bar ("MatchListBar") that match rooms show in place of the
// user list: the match title, the match clock or the sign-up count, the own
// avatar, the rank and the remaining players as image digits, and the
// standings as blocks in a list view with a small menu (details, call,
// copy the name).
#include <cstdint>
#include <string>

#include "engine/core/control.h"
#include "engine/widgets/inline_object.h"
#include "engine/widgets/rich_text_view.h"
#include "panels/side_panel_host.h"

class CanvasObject;
class ImageNumber;
class SpriteObject;
class TextButton;

class MatchListBlock : public InlineObject {
 public:
  enum : int32_t { kLeftDown = 1052, kRightDown = 1053, kEnter = 1058, kLeave = 1059 };
  MatchListBlock() = default;
  ~MatchListBlock() override = default;
  int OnEvent(const EventRecord& record) override;

  virtual void Create(int32_t ownerId, int width, int height, const MatchScoreEntry& entry, int style);
  virtual void Draw();
  virtual void SetHighlight(int flag);
  virtual std::string GetName() const { return entry_.nickname; }
  virtual int32_t GetUserId() const { return entry_.userId; }

  int GetStyle() const { return style_; }
  int GetHighlight() const { return highlight_; }
  // The background frame Draw uses.
  int BackgroundFrame() const;
  // The text of the third column ("出局" or the score).
  std::string ScoreText() const;
  CanvasObject* GetCanvas() const { return canvas_; }

 private:
  MatchScoreEntry entry_;
  int style_ = 0;
  int highlight_ = 0;
  CanvasObject* canvas_ = nullptr;
};

class MatchListView : public RichTextView {
 public:
  enum : int32_t { kCopyName = 1054, kCloseMenu = 1055, kDetails = 1056, kCall = 1057 };
  MatchListView() = default;
  ~MatchListView() override = default;
  int OnEvent(const EventRecord& record) override;
  void Clear() override;

  virtual void CreateMenu();
  virtual void ResetStyle();
  virtual void SelectBlock(MatchListBlock* block);
  virtual void ShowMenu(int flag);

  MatchListBlock* GetSelected() const;
  CanvasObject* GetMenu() const { return menu_; }
  TextButton* GetCallButton() const { return call_; }

 private:
  int32_t selectedId_ = 0;  // by id: blocks go with every rebuild
  CanvasObject* menu_ = nullptr;
  TextButton* call_ = nullptr;
};

class SystemMatchListBar : public Control {
 public:
  static constexpr int32_t kClockTick = 80000001;
  SystemMatchListBar() = default;
  ~SystemMatchListBar() override = default;
  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;

  virtual void Layout();
  virtual void RebuildList();
  virtual void PlaceDigits();
  virtual void DrawTitle();
  virtual void DrawAvatar();
  virtual void StartClock();
  virtual void StopClock();
  virtual void ResumeClock();
  virtual void TickClock();
  virtual void ShowSignupCount(int count);

  // The clock's text after s elapsed seconds.
  static std::string ClockText(int gamesPlayed, int seconds);
  // The style of standings entry c.
  static int EntryStyle(int c, bool qualifyingZone, int qualifyingCount);
  // The title's font height for a title of n bytes on a canvas w wide.
  static int TitleFontHeight(size_t n, int w);

  int GetElapsed() const { return elapsed_; }
  int64_t GetClockAction() const { return clockAction_; }
  const std::string& GetClockText() const { return clockText_; }
  MatchListView* GetView() const { return view_; }
  ImageNumber* GetRankDigits() const { return rank_; }
  ImageNumber* GetRestDigits() const { return rest_; }
  SpriteObject* GetDivider() const { return divider_; }
  CanvasObject* GetAvatar() const { return avatar_; }
  CanvasObject* GetClockCanvas() const { return clock_; }
  CanvasObject* GetTitleCanvas() const { return title_; }

 private:
  void DrawClockText(const std::string& text);

  SpriteObject* body_ = nullptr;
  MatchListView* view_ = nullptr;
  ImageNumber* rank_ = nullptr;
  ImageNumber* rest_ = nullptr;
  SpriteObject* divider_ = nullptr;
  CanvasObject* avatar_ = nullptr;
  CanvasObject* title_ = nullptr;
  CanvasObject* clock_ = nullptr;
  int64_t clockAction_ = 0;
  int elapsed_ = 0;
  std::string clockText_;
};
