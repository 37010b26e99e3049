#pragma once
// The paged grid of emoticons that opens above the input bar. Pointing at a
// cell highlights it and shows a large animated preview with the chat code;
// a left or right press hands the code to the side panel ("SubSystem"),
// which inserts or sends it; two buttons in the last cells page through
// the list.
//
// The emoticon index ("表情索引.text" in the skin) is a text of entries
// "name=value" separated by "|"; the grid shows "cvfs" + name, the preview
// and the chat pane "cvf" + name, and the chat code is "#" + name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/control.h"
#include "panels/sub_system.h"

class Button;
class CanvasObject;
class SpriteObject;

struct EmoticonEntry {
  std::string name;
  std::string code;  // "#" + name
  int32_t value = 0;
};

// The index entries in order: split at "|" (between characters), the name
// is everything before the first "=" (nothing trimmed), the value the
// decimal number after it; entries without "=" are skipped. At most
// kMaxEmoticons entries are taken (the rest is logged and dropped).
inline constexpr size_t kMaxEmoticons = 4096;
std::vector<EmoticonEntry> ParseEmoticonIndex(std::string_view text);

// Resource name of the index and the picture prefixes (GBK).
extern const char* const kEmoticonIndexName;
inline constexpr const char* kEmoticonPrefix = "cvf";
inline constexpr const char* kEmoticonCellPrefix = "cvfs";
extern const char* const kPreviousPagePicture;
extern const char* const kNextPagePicture;

class EmoticonPicker : public Control {
 public:
  static constexpr int32_t kPreviousPage = 19840384;
  static constexpr int32_t kNextPage = 19840385;
  static constexpr int kPreviewSide = 64;
  static constexpr int kPreviewImageSide = 48;

  EmoticonPicker() = default;
  ~EmoticonPicker() override = default;

  void Hide() override;
  int OnEvent(const EventRecord& record) override;

  // Nothing happens when columns or rows is 0.
  virtual void Create(int columns, int rows, int cellSize, int margin);
  // The caller runs DrawPage after the last one.
  virtual void AddEmoticon(const std::string& name, const std::string& code, int32_t value);
  virtual void DrawPage();
  virtual void SetGrid(int columns, int rows);
  // Points relative to the picker's top-left corner.
  virtual void OnHover(int x, int y);
  virtual void OnLeftPick(int x, int y);
  virtual void OnRightPick(int x, int y);

  // Emoticons a page holds (columns x rows - 2).
  int PerPage() const { return columns_ * rows_ - 2; }
  int Pitch() const { return cellSize_ + 2 * margin_; }
  int GetPage() const { return page_; }
  int GetPageCount() const { return pageCount_; }
  int GetLastHover() const { return lastHover_; }
  const std::vector<EmoticonEntry>& Entries() const { return entries_; }
  CanvasObject* Grid() const { return grid_; }
  CanvasObject* Highlight() const { return highlight_; }
  CanvasObject* Preview() const { return preview_; }
  SpriteObject* PreviewSprite() const { return previewSprite_; }
  Button* PreviousButton() const { return previous_; }
  Button* NextButton() const { return next_; }

 protected:
  // The entry index under (x, y) on this page, or -1 (a button cell, an
  // empty cell, outside).
  int EntryAt(int x, int y, int* column = nullptr, int* row = nullptr) const;
  // Sends the pick at (x, y) to "SubSystem" as EmoticonLeftPick or
  // EmoticonRightPick (sub_system.h).
  template <class PickEvent>
  void Pick(int x, int y);
  Button* MakePageButton(const char* picture, int32_t eventId);

  CanvasObject* grid_ = nullptr;
  CanvasObject* highlight_ = nullptr;
  CanvasObject* preview_ = nullptr;
  SpriteObject* previewSprite_ = nullptr;
  Button* previous_ = nullptr;
  Button* next_ = nullptr;
  int page_ = 0;
  int pageCount_ = 0;
  int columns_ = 0;
  int rows_ = 0;
  int lastHover_ = -1;
  int cellSize_ = 32;
  int margin_ = 0;
  std::vector<EmoticonEntry> entries_;
};
