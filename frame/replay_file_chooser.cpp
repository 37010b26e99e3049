/*
 * Lets the player browse folders under a starting folder and pick a replay. Open fixes the root,
 * lists it and hooks mouse events on the text canvas. ShowFolder rebuilds the entries, and
 * selection and scrolling change only indices into them; each change ends in a redraw. Choosing a
 * folder, by double click or OK, lists that folder and keeps the board open, while choosing a file
 * sends its path to the owner and answers the board. Paths and names are held as UTF-8 and become
 * GBK only for drawing and for the event.
 */
#include "frame/replay_file_chooser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/widgets/markup_escape.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

// The list is this many characters of the board's font wide.
constexpr int kListColumns = 24;
// Rows are the font's height and this much more.
constexpr int kRowGap = 6;
constexpr int kTextInset = 4;
// Rows the wheel moves at a time.
constexpr int kWheelRows = 3;
constexpr uint32_t kTextColour = 0x000000;
constexpr uint32_t kFolderColour = 0x804000;
constexpr uint32_t kSelectedFill = 0xF0D8B0;
constexpr const char* kExtension = ".qzrep";

// The name must be longer than the extension, so a bare ".qzrep" is refused and the substr start
// cannot wrap below zero. "a.QZREP" passes: 7 bytes against 6, and case is ignored.
bool IsReplayName(const std::string& name) {
  const size_t n = std::string_view(kExtension).size();
  return name.size() > n && plat::EqualsNoCase(std::string_view(name).substr(name.size() - n), kExtension);
}

// A name the program can show and open: it survives the way to GBK and back.
bool FitsGbk(const std::string& utf8) { return plat::GbkToUtf8(plat::Utf8ToGbk(utf8)) == utf8; }

}  // namespace

void ReplayFileChooser::Open(const std::string& rootFolder, int32_t ownerId, int32_t chosenEvent) {
  // ShowFolder compares folder_ with root_ as text, so the root needs one spelling without a
  // trailing slash. With "rec/" kept, climbing back from a subfolder would give "rec", which would
  // not match and would offer a way above the root.
  root_ = fs::path(rootFolder).lexically_normal().string();
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  ownerId_ = ownerId;
  chosenEvent_ = chosenEvent;
  (void)ShowFolder(root_);
  Setup(std::string(), nullptr, nullptr, 0, kCancelButton);
  if (CanvasObject* list = GetTextCanvas()) {
    list->SetInputEnabled(1);
    list->AddHandler(EV_LBUTTON_DOWN, GetId(), EV_CHOOSER_PICK);
    list->AddHandler(EV_DBLCLICK, GetId(), EV_CHOOSER_OPEN);
    list->AddHandler(EV_WHEEL_UP, GetId(), EV_CHOOSER_SCROLL_UP);
    list->AddHandler(EV_WHEEL_DOWN, GetId(), EV_CHOOSER_SCROLL_DOWN);
  }
}

std::string ReplayFileChooser::GetTitleText() const { return "选择录像"; }

// Sizing, drawing and hit testing all use this height; they must agree or clicks would land on the
// wrong row.
int ReplayFileChooser::RowHeight() const { return GetFontSize() + kRowGap; }

int ReplayFileChooser::ComputeTextSize(CanvasObject*, const std::string&, int h) {
  // A header line with the folder, then the rows.
  textWidth_ = kListColumns * h;
  textHeight_ = (kVisibleRows + 1) * RowHeight();
  return 1;
}

// Returns false only when the folder cannot be opened; the list then holds at most the ".." row,
// so the player can still go back up.
bool ReplayFileChooser::ShowFolder(const std::string& folder) {
  folder_ = folder;
  entries_.clear();
  selected_ = -1;
  firstRow_ = 0;
  if (folder_ != root_) entries_.push_back(Entry{"..", true, true});
  struct Found {
    Entry entry;
    fs::file_time_type written;
  };
  std::vector<Found> folders, files;
  std::error_code ec;
  fs::directory_iterator it(folder_, ec);
  const bool readable = !ec;
  if (!readable) WriteDailyLog("ReplayFileChooser: the folder %s cannot be read", folder_.c_str());
  for (; readable && it != fs::directory_iterator(); it.increment(ec)) {
    // A listing that fails partway keeps the entries read so far and still counts as readable.
    if (ec) break;
    // The cap counts kept entries only; skipped names and the ".." row do not use it up.
    if (folders.size() + files.size() >= kMaxEntries) {
      WriteDailyLog("ReplayFileChooser: %s lists more than %zu entries; the rest are left out", folder_.c_str(),
                    kMaxEntries);
      break;
    }
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || !FitsGbk(name)) continue;
    std::error_code typeError;
    if (it->is_directory(typeError)) {
      folders.push_back(Found{Entry{name, true, false}, {}});
    } else if (it->is_regular_file(typeError) && IsReplayName(name)) {
      std::error_code timeError;
      const fs::file_time_type written = it->last_write_time(timeError);
      // A file whose time cannot be read gets the earliest time, which puts it last in the
      // newest-first order.
      files.push_back(Found{Entry{name, false, false}, timeError ? fs::file_time_type::min() : written});
    }
  }
  std::sort(folders.begin(), folders.end(), [](const Found& a, const Found& b) { return a.entry.name < b.entry.name; });
  // The newest replay first; equal times by name.
  std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) {
    return a.written != b.written ? a.written > b.written : a.entry.name < b.entry.name;
  });
  for (const Found& f : folders) entries_.push_back(f.entry);
  for (const Found& f : files) entries_.push_back(f.entry);
  Redraw();
  return readable;
}

// An index outside the list, such as the -1 from EntryAt for a click on empty space, clears the
// selection.
void ReplayFileChooser::Select(int index) {
  selected_ = index >= 0 && index < static_cast<int>(entries_.size()) ? index : -1;
  // The selected row stays in sight.
  if (selected_ >= 0 && selected_ < firstRow_) firstRow_ = selected_;
  if (selected_ >= firstRow_ + kVisibleRows) firstRow_ = selected_ - kVisibleRows + 1;
  Redraw();
}

void ReplayFileChooser::Scroll(int rows) {
  // The last allowed top row is 0 when everything fits. Scrolling up 3 from row 2 gives -1,
  // clamped to 0.
  const int last = std::max(0, static_cast<int>(entries_.size()) - kVisibleRows);
  firstRow_ = std::clamp(firstRow_ + rows, 0, last);
  Redraw();
}

// Maps event coordinates to an entry index, or -1 for the header line, the outside and rows past
// the end. With a 16-pixel font rows are 22 high, so a local y of 50 gives 50 / 22 - 1 = 1, the
// second visible row.
int ReplayFileChooser::EntryAt(int x, int y) const {
  const CanvasObject* list = GetTextCanvas();
  if (!list) return -1;
  const int localX = x - static_cast<int>(list->GetLeft()), localY = y - static_cast<int>(list->GetTop());
  if (localX < 0 || localX >= textWidth_ || localY < RowHeight()) return -1;
  const int row = localY / RowHeight() - 1;
  if (row >= kVisibleRows) return -1;
  const int index = firstRow_ + row;
  return index < static_cast<int>(entries_.size()) ? index : -1;
}

void ReplayFileChooser::OpenEntry(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  // A copy, because ShowFolder clears entries_ and a reference would dangle.
  const Entry e = entries_[static_cast<size_t>(index)];
  if (e.up) {
    (void)ShowFolder(fs::path(folder_).parent_path().string());
    return;
  }
  const std::string path = (fs::path(folder_) / e.name).string();
  if (e.folder) {
    (void)ShowFolder(path);
    return;
  }
  // The program opens files by their program paths (GBK).
  const std::string programPath = plat::Utf8ToGbk(path);
  // The event carries a pointer into the local programPath, so a receiver that keeps the path must
  // copy it before this method returns. An owner id of 0 sends nothing, yet the board is still
  // answered.
  if (ownerId_ != 0) SendEvent(MakeEvent(ownerId_, chosenEvent_, reinterpret_cast<intptr_t>(programPath.c_str())));
  Answer(EventRecord{});
}

void ReplayFileChooser::OnOk() {
  if (HasAnswered()) return;
  if (selected_ < 0) return;  // nothing to open: the board stays
  OpenEntry(selected_);
}

void ReplayFileChooser::DrawBoxText(CanvasObject* canvas, const std::string&) {
  if (!canvas) return;
  canvas->Clear();
  const int rh = RowHeight(), h = GetFontSize();
  const int textY = (rh - h) / 2;
  // The header names the folder from the starting one on.
  std::string header = fs::path(root_).filename().string();
  // With root "data/replays" and folder "data/replays/old" the header reads "replays/old".
  if (folder_.size() > root_.size()) header += folder_.substr(root_.size());
  canvas->SetTextColour(kTextColour, 1.0);
  canvas->DrawText(kTextInset, textY, EscapeMarkup(plat::Utf8ToGbk(header)).c_str());
  canvas->DrawLine(0, rh - 1, textWidth_ - 1, rh - 1);
  if (entries_.empty()) {
    canvas->DrawText(kTextInset, rh + textY, "没有录像文件");
    return;
  }
  for (int row = 0; row < kVisibleRows; ++row) {
    const int index = firstRow_ + row;
    if (index >= static_cast<int>(entries_.size())) break;
    const Entry& e = entries_[static_cast<size_t>(index)];
    const int top = (row + 1) * rh;
    if (index == selected_) {
      // DrawRect takes no colour argument, so the fill is set as the text colour; the row's own
      // colour must be set again before its name is drawn.
      canvas->SetTextColour(kSelectedFill, 1.0);
      canvas->DrawRect(0, top, textWidth_ - 1, top + rh - 1, 1);
    }
    canvas->SetTextColour(e.folder ? kFolderColour : kTextColour, 1.0);
    const std::string shown = e.up ? std::string("..\\ (上一级)") : plat::Utf8ToGbk(e.name) + (e.folder ? "\\" : "");
    canvas->DrawText(kTextInset, top + textY, EscapeMarkup(shown).c_str());
  }
}

void ReplayFileChooser::Redraw() {
  CanvasObject* list = GetTextCanvas();
  if (!list) return;
  DrawBoxText(list, std::string());
  list->Invalidate();
}

int ReplayFileChooser::OnEvent(const EventRecord& record) {
  const auto* input = reinterpret_cast<const InputData*>(record.param2);
  switch (record.messageId) {
    case EV_CHOOSER_PICK:
      if (input) Select(EntryAt(input->x, input->y));
      return 1;
    case EV_CHOOSER_OPEN:
      if (input) OpenEntry(EntryAt(input->x, input->y));
      return 1;
    case EV_CHOOSER_SCROLL_UP:
      Scroll(-kWheelRows);
      return 1;
    case EV_CHOOSER_SCROLL_DOWN:
      Scroll(kWheelRows);
      return 1;
    default:
      return SystemMessageBox::OnEvent(record);
  }
}
