#pragma once
// The name board beside each seat: the player's picture and nickname on
// "PlayerBoardSmall", the banker's dice, the number of flowers set aside,
// a status badge (auto-play, offline or the match rank) and a status
// animation (the ready sign). The table view makes one per view position.
#include <cstdint>
#include <string>

#include "engine/core/control.h"
#include "mahjong/mj_metrics.h"

class CanvasObject;
class ImageNumber;
class SpriteObject;
struct PLAYER_RECORD;

// What a board reads of the table and the application.
class MjBoardHost {
 public:
  virtual ~MjBoardHost() = default;
  virtual void GetBoardViewRect(MjRect& out) = 0;  // the main view rectangle
  virtual const MjMetrics& GetLayoutMetrics() const = 0;
  virtual const PLAYER_RECORD* GetSeatRecord(int chair) = 0;
  virtual int32_t GetSeatUserId(int chair) = 0;
  // The match rank of the chair's player, below 0 when none.
  virtual int32_t GetMatchPlayerValue(int chair) = 0;
  virtual int32_t GetFrameViewId() = 0;
  virtual bool IsMatchMode() = 0;
};

// Events of a board: its own hover. Its presses go to the root view as the
// root view's FE_PLAYER_HOVER (left) and FE_PLAYER_HOVER_END (right).
enum MjBoardEvent : int32_t {
  MJ_EV_BOARD_ENTER = 80000001,
  MJ_EV_BOARD_LEAVE = 80000002,
};

// Links of the board's parts: they follow its moves, turns, depth and
// redraws, not its visibility.
constexpr uint32_t kBoardPartLink = 0x180A2;

class MjPlayerBoard : public Control {
 public:
  explicit MjPlayerBoard(MjBoardHost* host = nullptr) : host_(host) {}
  ~MjPlayerBoard() override;
  void SetHost(MjBoardHost* host) { host_ = host; }

  int OnEvent(const EventRecord& record) override;

  virtual void Build(int32_t view);
  virtual void Redraw();
  virtual void SetPlayer(int32_t chair);
  virtual void ClearPlayer();
  virtual void ShowReady();
  virtual void SetStatusAnimation(const char* imageName);
  virtual void ShowBankerDice(int32_t first, int32_t second);
  virtual void HideBankerDice();
  virtual void HideReady();
  virtual void HideStatusAnimation();
  virtual void SetOffline(int32_t flag);
  virtual int32_t IsOffline() const { return offline; }
  virtual void Layout();
  virtual void LayoutStatus();
  virtual void AddFlower();
  virtual void SetView(int32_t v) { view = v; }
  virtual void SetHighlight(int32_t flag);
  virtual void Refresh(int32_t, int32_t) { Redraw(); }
  virtual void RelayoutStatus();
  virtual void ResetMarks();
  virtual void HideStatusBadge();
  virtual void SpareBoardHook(int32_t) {}
  virtual void SetAutoPlay(int32_t flag);
  virtual void ShowFlowerCount();
  // The name as the board shows it: a text longer than 9 bytes keeps at
  // most its first 8 bytes, cut on a character boundary, and gets "..".
  static std::string ShortenName(const std::string& text);

  int32_t chair = -1;
  int32_t view = -1;
  int32_t flowerCount = 0;
  int32_t hovered = 0;
  int32_t offline = 0;
  int32_t highlighted = 0;

  CanvasObject* GetBoardCanvas() const { return boardCanvas_; }
  CanvasObject* GetBankerDice() const { return bankerDice_; }
  SpriteObject* GetStatusBadge() const { return statusBadge_; }
  SpriteObject* GetStatusAnimation() const { return statusAnimation_; }
  ImageNumber* GetFlowerNumber() const { return flowerNumber_; }
  // What the badge shows now ("" when hidden): for tests and the screens.
  const char* GetBadgeImage() const { return badgeImage_; }

 protected:
  void SetBadge(const char* image, int32_t flag);
  void ShowRankBadge();
  void LinkPart(GameObject* part);

  MjBoardHost* host_ = nullptr;
  CanvasObject* boardCanvas_ = nullptr;
  CanvasObject* bankerDice_ = nullptr;
  SpriteObject* statusBadge_ = nullptr;
  SpriteObject* statusAnimation_ = nullptr;
  ImageNumber* flowerNumber_ = nullptr;
  const char* badgeImage_ = "";
};
