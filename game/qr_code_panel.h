#pragma once
// The QR-code panel "module_erweima" of the table view: an entry sprite in
// the lower left corner of the table, a QR picture beside it that the entry
// shows and hides, a hint beside the entry, and a web address that a click
// on the picture opens. In this program nothing supplies its parts or its
// address, so it stays empty and invisible; every event and the layout touch
// only the parts that exist.
#include <cstdint>
#include <string>

#include "engine/core/control.h"

class GameFrameApp;

// The panel's events.
enum QrCodePanelEvent : int32_t {
  QR_EV_ENTRY_CLICK = 80000106,   // the hint hidden, the picture shown or hidden
  QR_EV_HIDE_IMAGE = 80000107,
  QR_EV_OPEN_ADDRESS = 80000108,  // the address opened, signed, in the browser
  QR_EV_HIDE_HINT = 80000109,
  QR_EV_SHOW_HINT = 80000110,
  QR_EV_HIDE_ALL = 80000111,      // entry and picture hidden, then the hint
};

class QrCodePanel : public Control {
 public:
  static constexpr const char* kName = "module_erweima";
  // The longest address kept, in bytes.
  static constexpr size_t kMaxAddress = 255;

  // app opens the address (may be null: nothing opens).
  explicit QrCodePanel(GameFrameApp* app) : app_(app) {}

  int OnCreate() override;
  // Always 1.
  int OnEvent(const EventRecord& record) override;

  // The entry at (50, bottom of the table view - 90), the picture 115 to its
  // right and 160 above it.
  void Layout(int32_t viewBottom);
  void ToggleImage();
  // 1: the hint takes the input focus and shows beside the entry; 0: hidden.
  void ShowHint(int show);

  // The parts, children of the panel's owner (0 for none), and the address
  // (cut at kMaxAddress bytes on a character boundary).
  void SetParts(int32_t entryId, int32_t imageId, int32_t hintId);
  void SetAddress(const std::string& address);
  const std::string& GetAddress() const { return address_; }
  int32_t GetTag() const { return tag_; }

 private:
  // A part by its id; null when it is none or gone.
  GameObject* Part(int32_t id) const;

  GameFrameApp* app_;
  int32_t entry_ = 0;
  int32_t image_ = 0;
  int32_t tag_ = 0;
  int32_t hint_ = 0;
  std::string address_;
};
