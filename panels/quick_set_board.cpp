/*
 * Builds the board with six numbered amount fields and turns their texts into stored amounts.
 * Setup must run first, since it creates the fields that SetValues fills and Save reads. The OK
 * event leads to Save, which parses, stores and writes the amounts before closing; the close event
 * leaves without writing.
 */
#include "panels/quick_set_board.h"

#include "panels/panel_widgets.h"
#include "panels/safe_box.h"
#include "platform/text.h"

namespace {
constexpr uint32_t kSeparator = 0x64A08C;  // (140, 160, 100)
constexpr int kInset = 15;
}  // namespace

bool SetDepositDlg::Setup() {
  if (!BuildBoard(kSetDepositBoardName, 260, 270, "快速设银", 89990, kInset, EV_SETDEPOSIT_CLOSE)) return false;
  CanvasObject* c = Content();
  const int o = kInset;
  // Without a canvas the sizes fall back to the 260 x 270 board less 15 on each side: 230 x 240.
  const int W = c ? static_cast<int>(c->GetWidth()) - 2 * o : 230, H = c ? static_cast<int>(c->GetHeight()) - 2 * o : 240;
  if (c) {
    c->Clear();
    c->SetTextMargins(o, o);
    c->DrawTextWrapped("你可以直接把游戏当前银子设置为下面六个设定值中的一个。", o);
    c->SetTextMargins(0, 0);
    for (int i = 1; i <= 6; ++i) {
      const int y = 40 + 25 * (i - 1);
      c->DrawText(o + 40, o + y, plat::FormatText("%d.", i).c_str());
      c->DrawText(o + 165, o + y, "两");
    }
    c->SetTextColour(kSeparator, 1.0);
    c->DrawLine(o, o + 5 * H / 6 + 5, o + W, o + 5 * H / 6 + 5);
    c->SetTextColour(0, 1.0);
    c->Invalidate();
  }
  for (int i = 0; i < 6; ++i) {
    auto* field = new InputBox();
    // Adding creates the field, so it comes before the size and position calls. A field that fails
    // leaves its slot null, which SetValues and Save check for.
    if (!AddObject(field)) {
      delete field;
      continue;
    }
    field->SetWidth(90);
    field->SetMaxLength(8);
    field->SetPosition(ClientX() + o + 110, ClientY() + o + 40 + 25 * i + 7);
    field->SetDepth(BoardDepth() + 0.02);
    AddChild(field, LINK_PART);
    fields_[static_cast<size_t>(i)] = field;
  }
  PlaceOkCancel(EV_SETDEPOSIT_SAVE, EV_SETDEPOSIT_CLOSE);
  return true;
}

void SetDepositDlg::SetValues(const FixDepositAmounts& amounts) {
  values_ = amounts;
  for (size_t i = 0; i < 6; ++i) {
    if (!fields_[i]) continue;
    // AppendText adds to what is there, so the old digits must go first.
    fields_[i]->Clear();
    fields_[i]->AppendText(std::to_string(amounts.values[i]));
  }
}

FixDepositAmounts SetDepositDlg::Save() {
  std::array<std::string, 6> texts;
  // A blank or absent field becomes 0 and is written as "0", so Load does not take it for an empty
  // Fix5.
  for (size_t i = 0; i < 6; ++i) texts[i] = fields_[i] ? fields_[i]->GetText() : std::string();
  values_ = FixDepositAmounts::FromTexts(texts);
  values_.Save(userFile_);
  Close();
  return values_;
}

int SetDepositDlg::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case EV_SETDEPOSIT_SAVE: Save(); break;
    case EV_SETDEPOSIT_CLOSE: Close(); break;
    default: break;
  }
  return SafeBoxBoard::OnEvent(record);
}
