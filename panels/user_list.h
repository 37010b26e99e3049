#pragma once
// The side panel's user list ("UserListBar"): the seated players in chair
// order, then the spectators, then empty rows up to the chair count + 3. The
// bar owns the columns, draws the header and scrolls; the list (UserList)
// draws the rows and handles hover, selection and the right-click menu with
// its actions: the player card, calling a player, copying a name, and the
// spectators' permission to see the own hand.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/control.h"
#include "net/player_records.h"

class CanvasObject;
class PanelPopupMenu;
class PanelScrollBar;

// One line of the list: a copy of a player record and three ints.
struct UserListRow {
  PLAYER_RECORD record{};
  int32_t zebra = 0;     // 1 for rows 0, 2, 4..., 2 for rows 1, 3, 5...
  int32_t selected = 0;  // never set by the list
  int32_t hover = 0;
};

struct UserListColumn {
  int32_t id = 0;
  int32_t width = 0;
  std::string title;
  int32_t a = 0, b = 0, c = 0;  // not read
};

class UserList : public Control {
 public:
  enum : int32_t {
    kLeftDown = 1052,
    kRightDown = 1053,
    kCopyName = 1054,
    kCloseMenu = 1055,
    kShowDetails = 1056,
    kCallPlayer = 1057,
    kReserved = 1058,
    kMouseLeft = 1059,
    kInfoItem = 1060,
    kMouseMoved = 1061,
    kToggleLookOn = 1062,
  };
  static constexpr int kMenuCallItem = 6, kMenuLookOnItem = 5, kMenuNameItem = 0;

  UserList() = default;
  ~UserList() override = default;
  int OnEvent(const EventRecord& record) override;

  virtual void Create(int width, int height);
  virtual void CreateMenu();
  virtual void SelectRow(int index);
  virtual void ShowMenu(int show, int x, int y);
  virtual void ClearRows();
  virtual void SetColumns(const std::vector<UserListColumn>* columns) { columns_ = columns; }
  virtual int AddRow(const UserListRow& row);
  virtual void RedrawAll();
  virtual void DrawRow(int index);
  virtual void Resize(int width, int height);
  virtual int RowAtPoint(int x, int y);
  virtual std::string GetRowName(int index) const;
  virtual int32_t GetRowUserId(int index) const;
  virtual int32_t GetRowPortrait(int index) const;
  virtual int32_t GetRowSilver(int index) const;
  virtual int32_t GetRowPoints(int index) const;
  virtual std::string GetRowLevel(int index) const;
  bool IsLookOnAllowed(int32_t userId) const { return lookOnAllowed_.count(userId) != 0; }
  void RemoveLookOnAllowed(int32_t userId) { lookOnAllowed_.erase(userId); }
  void ClearLookOnAllowed() { lookOnAllowed_.clear(); }
  // The text a column shows for a row (column 0: the nickname).
  std::string ColumnText(const UserListRow& row, int columnId) const;

  const std::vector<UserListRow>& Rows() const { return rows_; }
  int GetHoverIndex() const { return hover_; }
  int GetSelectedIndex() const { return selected_; }
  PanelPopupMenu* GetMenu() const { return menu_; }
  CanvasObject* GetCanvas() const { return canvas_; }
  int RowHeight();

 protected:
  bool ValidRow(int i) const { return i >= 0 && i < static_cast<int>(rows_.size()); }
  void CopyName();
  void CallPlayer();
  void ToggleLookOn();
  void MoveHover(int index);

  std::vector<UserListRow> rows_;
  const std::vector<UserListColumn>* columns_ = nullptr;
  int hover_ = -1;
  int selected_ = -1;
  PanelPopupMenu* menu_ = nullptr;
  CanvasObject* canvas_ = nullptr;
  std::set<int32_t> lookOnAllowed_;
};

class UserListBar : public Control {
 public:
  // Its scroll bars' changes and steps and the wheel over its rows come as
  // the engine's EV_SCROLL_CHANGED (param2 1 for the vertical bar) and
  // EV_SCROLL_RIGHT, EV_SCROLL_LEFT, EV_SCROLL_UP and EV_SCROLL_DOWN.
  // The application's refresh and reset are the frame's FE_USERLIST_REFRESH
  // and FE_USERLIST_RESET.

  UserListBar() = default;
  ~UserListBar() override = default;
  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;

  virtual void CreateParts();
  virtual void Layout();
  virtual int AddColumnRecord(const UserListColumn& column);
  virtual int AddColumn(int32_t id, int32_t width, const std::string& title, int32_t a, int32_t b, int32_t c);
  virtual void RebuildRows();
  virtual void DrawHeader();
  virtual UserList* GetList() const { return list_; }
  virtual int GetRowCount() const;
  virtual void StepLeft();
  virtual void StepRight();
  virtual void StepUp();
  virtual void StepDown();
  virtual void ScrollTo(PanelScrollBar* bar, bool vertical);

  const std::vector<UserListColumn>& Columns() const { return columns_; }
  int TotalWidth() const { return totalWidth_; }
  CanvasObject* GetHeader() const { return header_; }
  PanelScrollBar* GetVerticalBar() const { return vBar_; }
  PanelScrollBar* GetHorizontalBar() const { return hBar_; }

 protected:
  // The header with its column titles in that weight.
  void DrawHeaderTitles(int titleWeight);
  int HeaderHeight();
  int RowHeight();
  void PlaceBars();

  std::vector<UserListColumn> columns_;
  int totalWidth_ = 0;
  CanvasObject* header_ = nullptr;
  CanvasObject* headerEnd_ = nullptr;
  CanvasObject* corner_ = nullptr;
  UserList* list_ = nullptr;
  PanelScrollBar* vBar_ = nullptr;
  PanelScrollBar* hBar_ = nullptr;
};
