#pragma once
// The board on which the player picks a replay file: there is no desktop
// file dialog, so the replay control opens this engine board instead. It
// starts in the program folder's "replays" folder and lists, under the
// folder's name, its subfolders (by name) and then its "*.qzrep" files,
// newest first; a subfolder can be entered, and a way back up leads as far
// as the starting folder. A click selects an entry, a double click or OK
// opens it; the wheel scrolls. Opening a file sends the owner
// {owner, the chosen event, param1 = the file's program path (GBK, borrowed
// for the call)} at once; then the board closes, as Cancel and the close
// button close it without a choice.
//
//   auto* chooser = OpenBoard<ReplayFileChooser>(parent);
//   chooser->Open(plat::ProgramPath("replays"), ownerId, kChosenEvent);
//   PlaceBoard(*chooser, depth);
#include <cstdint>
#include <string>
#include <vector>

#include "frame/system_message_box.h"

class ReplayFileChooser : public SystemMessageBox {
 public:
  // The board's own events (from its list canvas).
  enum : int32_t {
    EV_CHOOSER_PICK = 80000010,    // a click on the list: param2 the input record
    EV_CHOOSER_OPEN = 80000011,    // a double click: param2 the input record
    EV_CHOOSER_SCROLL_UP = 80000012,
    EV_CHOOSER_SCROLL_DOWN = 80000013,
  };
  // Rows shown at once, and the most entries one folder lists.
  static constexpr int kVisibleRows = 10;
  static constexpr size_t kMaxEntries = 2000;

  struct Entry {
    std::string name;       // native (UTF-8) file name
    bool folder = false;
    bool up = false;        // the way back to the folder above
  };

  ReplayFileChooser() = default;
  ~ReplayFileChooser() override = default;

  // Builds the board over the root folder (native path) and lists it.
  void Open(const std::string& rootFolder, int32_t ownerId, int32_t chosenEvent);

  int OnEvent(const EventRecord& record) override;
  int ComputeTextSize(CanvasObject* canvas, const std::string& text, int h) override;
  void DrawBoxText(CanvasObject* canvas, const std::string& text) override;
  std::string GetTitleText() const override;
  // OK opens the selected entry: a folder is entered, a file chosen.
  void OnOk() override;

  // ---- What the board shows ----
  // Lists a folder (native path) below the root; false when it cannot be
  // read (the list is then empty).
  bool ShowFolder(const std::string& folder);
  const std::string& GetFolder() const { return folder_; }
  const std::vector<Entry>& GetEntries() const { return entries_; }
  int GetSelected() const { return selected_; }
  int GetFirstRow() const { return firstRow_; }
  void Select(int index);
  // Opens the entry: enters a folder, or chooses a file and closes.
  void OpenEntry(int index);
  // The entry under a view point of the list, -1 for none.
  int EntryAt(int x, int y) const;

 private:
  int RowHeight() const;
  void Scroll(int rows);
  void Redraw();

  std::string root_;
  std::string folder_;
  std::vector<Entry> entries_;
  int selected_ = -1;
  int firstRow_ = 0;
  int32_t ownerId_ = 0;
  int32_t chosenEvent_ = 0;
};
