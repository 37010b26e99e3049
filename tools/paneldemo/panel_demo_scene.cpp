#include "tools/paneldemo/panel_demo_scene.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/paint_interface.h"
#include "engine/widgets/button.h"
#include "engine/widgets/markup_escape.h"
#include "panels/chat_box.h"
#include "panels/chat_markup.h"
#include "panels/emoticon_picker.h"
#include "panels/panel_popup_menu.h"
#include "panels/panel_scroll_bar.h"
#include "panels/panel_services.h"
#include "panels/panel_widgets.h"
#include "platform/text.h"

namespace {

using L = PanelDemoLayout;

// A COLORREF holds blue, green and red from the high byte down, so this is red 0xF2, green 0xEE,
// blue 0xE8.
constexpr uint32_t kBackdrop = 0xE8EEF2;  // COLORREF
constexpr uint32_t kCaptionColour = 0x604020;
constexpr int32_t kMenuPicked = 80000900;
constexpr int32_t kEmoticonButton = 80000901;
constexpr const char* const kPacks[] = {"聊天框资源包.cvr", "cvface_lulu.cvr", "cvfaces_lulu.cvr", "frame.cvr"};

// The demo's stand-in for the side panel: it is the object "SubSystem" the
// picker hands its picks to and whose rectangle places the picker, and it
// answers the menu, the bars and the slider.
class DemoSidePanel : public SceneObject, public SidePanelGeometry {
 public:
  // Spans 20,60 to 480,684. The chat box ends at 60 + 600 = 660, which is where the 24 pixel input
  // bar begins (684 - 24), so these constants have to change together.
  void GetPanelRect(IntRect& out) const override {
    out.left = L::kChatLeft;
    out.top = L::kChatTop;
    out.right = L::kPanelRight;
    out.bottom = L::kPanelBottom;
  }
  int GetInputBarHeight() const override { return L::kInputBarHeight; }

  static void ShowPick(ChatBox* chat, const char* what, const char* code) {
    if (chat && code) chat->AppendText(plat::FormatText(" %s %s %s\r\n", kSystemNoticeMark, what, code));
  }

  int OnEvent(const EventRecord& r) override {
    // Looked up by name for each event instead of being stored, so it is null whenever no chat box
    // exists. The cases below then do nothing visible but still return 1.
    auto* chat = dynamic_cast<ChatBox*>(FindObjectByName(kChatBoxName));
    switch (r.messageId) {
      // The code is one of the index's own: it shows as the emoticon.
      case EmoticonLeftPick::kId: ShowPick(chat, "发送", EmoticonLeftPick::Param1(r)); return 1;
      case EmoticonRightPick::kId: ShowPick(chat, "插入", EmoticonRightPick::Param1(r)); return 1;
      case kEmoticonButton:
        if (chat) chat->ToggleEmoticonPicker();
        return 1;
      case kMenuPicked:
        // param1 is the zero-based index that BuildMenu put in the record; the text counts from
        // one, so index 4 reads as item 5.
        if (chat) chat->AppendText(plat::FormatText(" <c=255>菜单: 第%d项\r\n", static_cast<int>(r.param1) + 1));
        return 1;
      case EV_SCROLL_UP:
      case EV_SCROLL_DOWN:
      case EV_SCROLL_LEFT:
      case EV_SCROLL_RIGHT:
        Step(r.messageId);
        return 1;
      default:
        return SceneObject::OnEvent(r);
    }
  }

  // Not owned. BuildBars fills both in, and either stays null if its bar could not be added, which
  // Step checks.
  PanelScrollBar* vBar = nullptr;
  PanelScrollBar* hBar = nullptr;

 private:
  // Moves the bar by 20 and keeps it within 0 and range - page. The vertical bar starts at 120
  // with page 200 and range 800, so its limit is 600: up gives 100, and down from 590 stops at
  // 600. The horizontal bar has page and range 300, so it stays at 0.
  void Step(int32_t id) {
    PanelScrollBar* bar = (id == EV_SCROLL_UP || id == EV_SCROLL_DOWN) ? vBar : hBar;
    if (!bar) return;
    const double step = (id == EV_SCROLL_UP || id == EV_SCROLL_LEFT) ? -20 : 20;
    // The floor of 0 matters when the page exceeds the range: std::clamp needs its lower bound to
    // be no greater than its upper one.
    const double top = std::max(bar->Range() - bar->Page(), 0.0);
    bar->SetValues(std::clamp(bar->Position() + step, 0.0, top), bar->Page(), bar->Range());
  }
};

// Set in Build only when the scene accepted the object. The builders use target id 0 while it is
// null.
DemoSidePanel* g_side = nullptr;

}  // namespace

void PanelDemoScene::OnLayout() {
  if (built_ || !IsAttached()) return;
  // Set before Build runs, so a layout call arriving during the build returns at once. A call made
  // before the scene is attached leaves the flag alone, and a later one can still build.
  built_ = true;
  Build();
}

void PanelDemoScene::Build() {
  PaintClear(kBackdrop);
  OpenPacks();
  AddDemoPictures();
  auto* side = new DemoSidePanel();
  // A successful AddObject ends this function's responsibility for the pointer; after a failure it
  // is still ours and must be deleted. The builders below follow the same pattern.
  if (AddObject(side)) {
    side->SetName("SubSystem");
    g_side = side;
  } else {
    delete side;
  }
  Caption("面板控件演示: 聊天框、表情、菜单、滚动条、滑块与输入框", 20, 20);
  // The fields first: opening the history list takes the focus, which the
  // emoticon picker needs to stay open.
  BuildMenu();
  BuildBars();
  BuildFields();
  BuildChat();
  RepaintAll();
}

void PanelDemoScene::OpenPacks() {
  for (const char* pack : kPacks) {
    const std::string path = skinDir_ + "\\" + pack;
    // A pack that fails to open is skipped and not counted; the start-up code in main treats a
    // count of zero as a failed start.
    if (OpenResourcePack(path.c_str()) > 0) ++packsOpened_;
  }
}

void PanelDemoScene::AddDemoPictures() {
  PaintModuleBase* paint = Paint();
  if (!paint) return;
  // Draws on a temporary canvas, registers the result under the name and drops the canvas. The
  // picture is then found again by name, because the hot spot has to be set on the registered
  // frame.
  auto add = [&](const char* name, int w, int h, uint32_t face, uint32_t edge) {
    CanvasObject* c = CreateCanvas(w, h, kNoColour);
    if (!c) return;
    c->SetTextColour(face, 1.0);
    c->DrawRect(0, 0, w - 1, h - 1, 1);
    c->SetTextColour(edge, 1.0);
    c->DrawRect(0, 0, w - 1, h - 1, 0);
    ImageInfo info;
    c->GetImageRef(info);
    paint->RegisterImage(&info, name);
    DestroyObject(c, 0);
    // Strips keep caps of four pixels and stretch what lies between (a
    // pack picture says so with its hot spot).
    ImageInfo kept;
    FindImage(kept, name, 0);
    if (kept.frame) {
      // The hot spot is the offset of pixel 4 from the middle, with the half rounded up. A 14 by
      // 31 strip gives 4 - 7 = -3 and 4 - 16 = -12.
      kept.frame->hotSpotX = static_cast<int16_t>(4 - (w + 1) / 2);
      kept.frame->hotSpotY = static_cast<int16_t>(4 - (h + 1) / 2);
    }
  };
  // The scroll bars' and the slider's skins belong to the screens that use
  // them; the demo draws its own.
  add("paneldemo_sb_track", 14, 31, 0xE0D8D0, 0xA09080);
  add("paneldemo_sb_thumb", 14, 31, 0xD09050, 0x805020);
  add("paneldemo_arrow", 14, 14, 0xB08060, 0x604020);
  add("paneldemo_sb_grip", 8, 6, 0xF0E0D0, 0x805020);
  add("paneldemo_track", 200, 8, 0xC0B8B0, 0x807060);
  // The scroll bars of rich-text views take their skins from the core's
  // string variables, which the root view sets in the program.
  const char* bars[] = {"paneldemo_sb_track", "paneldemo_sb_thumb", "paneldemo_sb_grip", "paneldemo_arrow",
                        "paneldemo_arrow"};
  // Each bar direction has five consecutive variables starting at its base id, so the order of the
  // array decides which part gets which picture. The last two entries share the arrow.
  for (int i = 0; i < 5; ++i) {
    SetStringVar(PanelScrollBar::kVerticalSkinVar + i, bars[i]);
    SetStringVar(PanelScrollBar::kHorizontalSkinVar + i, bars[i]);
  }
  add("paneldemo_thumb", 12, 18, 0x3070D0, 0x183870);
}

CanvasObject* PanelDemoScene::Caption(const char* text, int x, int y) {
  CanvasObject* c = CreateCanvas(480, 18, kNoColour);
  if (!c) return nullptr;
  c->SetFont(14, 700, kWidgetFace);
  c->SetTextColour(kCaptionColour, 1.0);
  c->DrawText(0, 0, text);
  // Callers pass the top left corner, while SetPosition takes the centre, hence half of 480 by 18.
  // A caption at 20,20 is centred on 260,29.
  c->SetPosition(x + 240, y + 9);
  c->SetDepth(50);
  c->Show();
  c->Invalidate();
  return c;
}

void PanelDemoScene::BuildChat() {
  auto* chat = new ChatBox();
  // If the chat box cannot be added, the emoticon button and the picker are left out too, since
  // both depend on it.
  if (!AddObject(chat)) {
    delete chat;
    return;
  }
  chat_ = chat;
  chat_->SetPosition(L::kChatLeft + L::kChatWidth / 2.0, L::kChatTop + L::kChatHeight / 2.0);
  chat_->SetSize(L::kChatWidth, L::kChatHeight);
  chat_->SetDepth(100);
  chat_->Layout();
  chat_->Show();
  chat_->Invalidate();

  chat_->AppendText(" 欢迎来到 <s=180,c=10715996,e=b>演示房间\r\n<> 您的位置：第3桌\r\n");
  chat_->AppendText(ChatSystemLine("<c=255>如果您未在 <c=255,e=b>15<> 秒内点击开始，游戏将自动关闭。"));
  ChatSpeaker member{"玩家甲", true, false, 0xE6641E, 0x147800};
  chat_->AppendText(ChatPlayerLine(member, "大家好 #_001 #_002"));
  ChatSpeaker plain{"玩家乙", false, false, 0xE6641E, 0x147800};
  chat_->AppendText(ChatPlayerLine(plain, "<size=16>大一点<> #R红色 #_007 好牌!"));
  ChatSpeaker admin{"管理员", false, true, 0xE6641E, 0x147800};
  chat_->AppendText(ChatPlayerLine(admin, "请文明游戏"));
  // A nickname and a text from outside: shown as typed, no link.
  ChatSpeaker outside{"<c=255>#R假冒<url=http://evil.example>", false, false, 0xE6641E, 0x147800};
  chat_->AppendText(ChatPlayerLine(outside, "点我 <url=http://evil.example> <e=l>也不行<>"));
  chat_->AppendText(" <c=255>您已经被随机分配到第3桌\r\n");
  chat_->AppendLinkedText(" <z=qz系统通知> 帮助见 <url_text=https://example.org/help,帮助页面>, 公告 "
                          "<e=l>https://example.org/notice<>\r\n");
  chat_->AppendText(" <m=qz蓝钻><c=14050334>玩家甲<>发动<c=14050334>会员积分护身符<>技能，补回<c=255>20<>分\r\n");

  auto* button = new Button();
  if (AddObject(button)) {
    ImageInfo image;
    FindImage(image, "cvf_001", 0);
    const EventRecord click = MakeEvent(g_side ? g_side->GetId() : 0, kEmoticonButton);
    button->Create(image, &click, 0, 0);
    button->SetName(kEmoticonButtonName);
    button->SetPosition(L::kChatLeft + L::kChatWidth - 16, L::kPanelBottom - L::kInputBarHeight / 2);
    button->SetDepth(100);
    button->Show();
    button->Invalidate();
  } else {
    delete button;
  }
  chat_->ToggleEmoticonPicker();
  if (EmoticonPicker* picker = chat_->GetPicker()) {
    const int p = picker->Pitch();
    // Five pixels inside the third column of the second row; with ten cells to a row that is 10 +
    // 3 = 13.
    picker->OnHover(2 * p + 5, p + 5);  // highlight and preview of the thirteenth
  }
}

void PanelDemoScene::BuildMenu() {
  Caption("弹出菜单", L::kMenuLeft, L::kMenuTop - 24);
  auto* menu = new PanelPopupMenu();
  if (!AddObject(menu)) {
    delete menu;
    return;
  }
  menu_ = menu;
  menu_->Create(L::kMenuItemWidth, L::kMenuItemHeight, 12, kNoColour);
  const int32_t target = g_side ? g_side->GetId() : 0;
  const char* labels[] = {"查看资料", "呼叫玩家", "允许旁观", "踢出房间", "关闭菜单"};
  for (int i = 0; i < 5; ++i) {
    const EventRecord click = MakeEvent(target, kMenuPicked, i);
    MenuItem* item = menu_->AddItem(labels[i], &click, 0x202020, 0, i == 1);
    ImageInfo icon;
    // Only the first and third items look for an icon. For the others, or when the picture is not
    // found, the frame stays null and the item keeps its plain look.
    if (i == 0 || i == 2) FindImage(icon, i == 0 ? "qz蓝钻" : "qz系统通知", 0);
    if (icon.frame) {
      item->SetIcon(icon);
      item->DrawState(0);
    }
    if (i == 2) menu_->AddSeparator();
  }
  // The kick item's record goes to the same target with its own param1, so
  // it is disabled by hand here.
  if (MenuItem* kick = menu_->GetItem(3)) kick->SetEnabled(0);
  // Read after all items and the separator are in, because the centre is worked out from the
  // finished size.
  const double w = menu_->GetWidth(), h = menu_->GetHeight();
  menu_->SetPosition(L::kMenuLeft + w / 2, L::kMenuTop + h / 2);
  menu_->Layout();
  menu_->Show();
  menu_->Invalidate();
  if (MenuItem* hovered = menu_->GetItem(4)) hovered->DrawState(1);
}

void PanelDemoScene::BuildBars() {
  Caption("面板滚动条", L::kVBarX - 40, L::kVBarTop - 24);
  ImageInfo track, thumb, arrow;
  FindImage(track, "paneldemo_sb_track", 0);
  FindImage(thumb, "paneldemo_sb_thumb", 0);
  FindImage(arrow, "paneldemo_arrow", 0);
  const int32_t owner = g_side ? g_side->GetId() : 0;
  auto make = [&](int vertical) -> PanelScrollBar* {
    auto* bar = new PanelScrollBar();
    if (!AddObject(bar)) {
      delete bar;
      return nullptr;
    }
    bar->Create(owner, vertical ? 14 : 100, vertical ? 100 : 14, vertical);
    bar->SetTrackImage(track);
    bar->SetThumbImage(thumb);
    if (vertical) {
      bar->AddUpButton(arrow);
      bar->AddDownButton(arrow);
      bar->SetPosition(L::kVBarX, L::kVBarTop + L::kVBarLength / 2.0);
      bar->SetSize(14, L::kVBarLength);
      bar->SetValues(120, 200, 800);
    } else {
      bar->AddLeftButton(arrow);
      bar->AddRightButton(arrow);
      bar->SetPosition(L::kHBarLeft + L::kHBarLength / 2.0, L::kHBarY);
      bar->SetSize(L::kHBarLength, 14);
      bar->SetValues(0, 300, 300);  // a range that fits: the thumb fills the track
    }
    bar->SetDepth(100);
    bar->Show();
    bar->Invalidate();
    return bar;
  };
  vBar_ = make(1);
  hBar_ = make(0);
  if (g_side) {
    g_side->vBar = vBar_;
    g_side->hBar = hBar_;
  }
}

void PanelDemoScene::BuildFields() {
  Caption("百分比滑块", L::kSliderLeft, L::kSliderY - 40);
  ImageInfo track, thumb;
  FindImage(track, "paneldemo_track", 0);
  FindImage(thumb, "paneldemo_thumb", 0);
  auto* slider = new PercentSlider();
  if (AddObject(slider)) {
    slider_ = slider;
    slider_->Create(track, thumb, 0, nullptr, 60, 1);
    slider_->SetPosition(L::kSliderLeft + track.width / 2.0, L::kSliderY);
    slider_->SetDepth(100);
    slider_->Show();
    slider_->Invalidate();
    slider_->Redraw();
    slider_->OnEvent(MakeEvent(slider_->GetId(), PercentSlider::kThumbEnter));  // the value label shows
  } else {
    delete slider;
  }

  Caption("银两输入框 (只收数字)", L::kFieldLeft, L::kFieldY - 30);
  auto* field = new InputBox();
  if (AddObject(field)) {
    field_ = field;
    // The 60 is half the width of 120 set on the next line, so the left edge lands on kFieldLeft.
    // The history field does the same with 70 and 140.
    field_->SetPosition(L::kFieldLeft + 60, L::kFieldY);
    field_->SetSize(120, 24);
    field_->SetMaxLength(8);
    field_->AppendText("1000");
    field_->Show();
    field_->Invalidate();
  } else {
    delete field;
  }

  Caption("历史输入框", L::kHistoryLeft, L::kHistoryY - 30);
  auto* history = new HistoryInputBox();
  if (AddObject(history)) {
    history_ = history;
    history_->SetPosition(L::kHistoryLeft + 70, L::kHistoryY);
    history_->SetWidth(140);
    history_->SetMaxLength(8);
    for (int i = 1; i <= 7; ++i) history_->AddHistoryEntry(std::to_string(i * 100));
    history_->AppendText("500");
    history_->Show();
    history_->Invalidate();
    history_->ToggleDropDown();
  } else {
    delete history;
  }
}
