/*
 * Builds a window of sample widgets once, at the first layout, and from then on reacts to their
 * events. Build draws a background, then opens one framed section after another and hands each
 * section's client rectangle, in scene coordinates, to the function that fills it. Widgets report
 * to small listener objects whose functions change a widget or redraw a canvas, and mostly end in
 * SetStatus, which writes the line at the bottom. The running depth_ value stacks the sections, so
 * contents must be placed after their own Section call and before the next one.
 */
#include "tools/widgetdemo/demo_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/button.h"
#include "engine/widgets/frame_panel.h"
#include "engine/widgets/image_font.h"
#include "engine/widgets/popup_menu.h"
#include "engine/widgets/prompt_box.h"
#include "engine/widgets/scroll_bar.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/tooltip.h"
#include "tools/widgetdemo/chat_pane.h"
#include "platform/text.h"

namespace {

constexpr uint32_t kLight = 0xF0E8E0;   // captions on the dark sections
constexpr uint32_t kDim = 0xC8B8A8;     // hints
constexpr uint32_t kInk = 0x40302A;     // text on paper
constexpr uint32_t kSection = 0x3A2A22;  // section client colour (dark blue-grey)
// The background sits on the normal layer below every object, whose depth
// starts near -10000 (the object module gives each its id - 10000).
constexpr double kBackgroundDepth = -20000;

// Rows of the scrolled list.
constexpr int kRowHeight = 20;
constexpr int kListRows = 40;
// Eight rows of 20 pixels make a list 160 pixels high, and the highest first row is 40 - 8 = 32.
constexpr int kListPage = 8;

// An object that hands every event it receives to a function.
class EventListener : public GameObject {
 public:
  explicit EventListener(std::function<void(const EventRecord&)> fn) : fn_(std::move(fn)) {}
  int OnEvent(const EventRecord& record) override {
    // The event counts as handled even when no function was given.
    if (fn_) fn_(record);
    return 1;
  }

 private:
  std::function<void(const EventRecord&)> fn_;
};

// Objects join the drawn list when they are invalidated while visible.
void Reveal(GameObject* obj) {
  obj->Show();
  obj->Invalidate();
}

// A canvas of the demo on the top layer, centred at (x, y) and shown;
// null stays null.
CanvasObject* Place(CanvasObject* c, double x, double y, double depth) {
  // Passing null through lets callers hand over a CreateCanvas result unchecked and test the
  // outcome afterwards.
  if (!c) return nullptr;
  c->SetTopLayer();
  c->SetPosition(x, y);
  c->SetDepth(depth);
  Reveal(c);
  return c;
}

// Packs red into the low byte, as a COLORREF does: Rgb(70, 96, 140) gives 0x8C6046. Parts are not
// masked, so each must lie in 0 to 255 or it spills into its neighbour.
constexpr uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

constexpr uint32_t kBlueButton = Rgb(70, 96, 140);
constexpr uint32_t kBlueBorder = Rgb(180, 200, 240);

}  // namespace

// Estimates the width without asking the font: a two-byte GBK character counts as size pixels, a
// single byte as half of that, rounded up. At size 12, two Chinese characters and one letter give
// 12 + 12 + 6 = 30.
int DemoTextWidth(const std::string& text, int size) {
  int w = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A lead byte at the very end has no partner, so it is counted as a single byte instead of
    // reading past the text.
    if (plat::IsGbkLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      w += size;
      ++i;
    } else {
      w += (size + 1) / 2;
    }
  }
  return w;
}

// Turns a function into an event target by wrapping it in an object of this scene. The returned id
// goes into event records or to a widget as its owner. If the scene refuses the object it is
// deleted here and the id is 0.
int32_t DemoScene::Listen(std::function<void(const EventRecord&)> fn) {
  auto* listener = new EventListener(std::move(fn));
  if (!AddObject(listener)) {
    delete listener;
    return 0;
  }
  return listener->GetId();
}

// The search result is not reported separately; Build detects a missing picture by the null frame
// in the returned reference.
ImageInfo DemoScene::Image(const char* name, int frame) {
  ImageInfo ref;
  FindImage(ref, name, frame);
  return ref;
}

void DemoScene::OnLayout() {
  if (built_) return;
  // Set before Build runs, so a layout call that arrives during the build returns at once instead
  // of making a second set of widgets.
  built_ = true;
  Build();
}

CanvasObject* DemoScene::Caption(const char* text, int x, int y, int size, uint32_t colour, int weight) {
  // The 4 extra pixels are the 2-pixel margin on both sides of the text, which is drawn at (2, 2).
  const int w = DemoTextWidth(text, size) + 4, h = size + 6;
  CanvasObject* c = CreateCanvas(w, h, kNoColour);
  if (!c) return nullptr;
  c->SetFont(size, weight, kWidgetFace);
  c->SetTextColour(colour, 1.0);
  c->DrawText(2, 2, text);
  // Callers give the top-left corner, but objects are positioned by their centre. Depth + 5 puts
  // the caption above its section and still below the next one, which is 10 higher.
  return Place(c, x + w / 2.0, y + h / 2.0, depth_ + 5);
}

// Takes the outer size and position of the frame and reports the usable inner area through
// clientOut. Each call raises depth_ by 10, which leaves room for the section's contents between
// it and the next section.
FramePanel* DemoScene::Section(const char* title, const char* frameImage, int left, int top, int w, int h,
                               uint32_t clientColour, IntRect* clientOut) {
  auto* panel = Registered(new FramePanel());
  if (!panel) return nullptr;
  panel->CreateWithClientColour(Image(frameImage), clientColour, 1, 1);
  // The border widths come from the frame picture and are known once the panel exists, hence the 1
  // by 1 client at creation. With borders of 6 at the sides and bottom and 28 at the top, 488 by
  // 286 leaves a client of 476 by 252.
  panel->SetSize(w - panel->LeftBorder() - panel->RightBorder(), h - panel->TopBorder() - panel->BottomBorder());
  if (CanvasObject* t = panel->TitleCanvas()) t->SetTextColour(0xFFFFFF, 1.0);
  panel->SetTitle(title);
  panel->SetPosition(left + w / 2.0, top + h / 2.0);
  depth_ += 10;
  panel->SetDepth(depth_);
  Reveal(panel);
  if (clientOut) {
    IntRect c;
    panel->GetClientRect(c);
    // GetClientRect answers relative to the panel; adding the panel's corner gives the scene
    // coordinates the Build functions work in.
    clientOut->left = left + c.left;
    clientOut->top = top + c.top;
    clientOut->right = left + c.right;
    clientOut->bottom = top + c.bottom;
  }
  return panel;
}

// Registers the button before anything else, so a null result means no click listener was made for
// it either. The position is the button's centre.
PushButton* DemoScene::Drawn(PushButton* button, const DrawnLook& look, double x, double y, double depth,
                             std::function<void()> onClick) {
  if (!Registered(button)) return nullptr;
  const EventRecord click = OnClick(std::move(onClick));
  button->Create(look.label, look.width, look.height, look.fontSize, look.background, look.border, &click);
  button->SetFillColour(look.text);
  button->SetPosition(x, y);
  button->SetDepth(depth);
  Reveal(button);
  return button;
}

void DemoScene::SetStatus(const std::string& text) {
  // The status canvas is made at the end of Build, so messages from widgets that are still being
  // set up are dropped here.
  if (!status_) return;
  status_->Clear();
  status_->SetFont(14, 400, kWidgetFace);
  status_->SetTextColour(kLight, 1.0);
  status_->DrawText(12, 6, ("事件: " + text).c_str());
  status_->Invalidate();
}

void DemoScene::Build() {
  // The pack counts as open when one of its pictures can be found (the
  // open request's own result tells only whether the module answered OK).
  OpenResourcePack(packPath_.c_str());
  // A missing pack does not stop the build: the flag selects the opening status text, and the
  // widgets are still created.
  packOpened_ = Image("demo_btn").frame != nullptr;
  if (!packOpened_) std::fprintf(stderr, "widgetdemo: the pack %s did not open\n", packPath_.c_str());
  BuildBackground();

  // Each rectangle is filled by its Section call and used straight afterwards, while depth_ still
  // belongs to that section.
  IntRect buttons, scrolling, board, chat;
  Section("按钮", "demo_frame", 16, 56, 488, 286, kSection, &buttons);
  BuildButtons(buttons);
  Section("滚动条与滑块", "demo_frame", 520, 56, 488, 286, kSection, &scrolling);
  BuildScrolling(scrolling);
  Section("框面板与提示", "demo_frame", 16, 354, 488, 300, kSection, &board);
  BuildBoard(board);
  if (FramePanel* chatSection = Section("聊天窗格", "demo_frame", 520, 354, 488, 300, kSection, &chat)) {
    // The pane may keep its parts on the normal layer: its section goes
    // there too, below every object of default depth.
    chatSection->SetLayer(0);
    if (CanvasObject* t = chatSection->TitleCanvas()) t->SetLayer(0);
    // One step above the background at -20000, so the frame covers the gradient but stays under
    // the chat pane's parts.
    chatSection->SetDepth(kBackgroundDepth + 1);
    chatSection->Invalidate();
  }
  BuildChat(chat);
  // Comes after the sections because it needs the buttons collected by BuildButtons, and because
  // depth_ has then passed all four sections, which puts the menu and the tooltips above their
  // contents.
  BuildExtras(buttons, board);

  status_ = CreateCanvas(kDemoWidth - 32, 30, kNoColour);
  if (Place(status_, kDemoWidth / 2.0, kDemoHeight - 26, depth_ + 50)) {
    SetStatus(packOpened_ ? "就绪。把鼠标移到控件上,点一点试试。" : "资源包没有打开,控件没有图片。");
  }
}

void DemoScene::BuildBackground() {
  CanvasObject* bg = CreateCanvas(kDemoWidth, kDemoHeight, kNoColour);
  if (!bg) return;
  // A dark vertical gradient with a lighter band behind the heading.
  for (int y = 0; y < kDemoHeight; y += 2) {
    // t runs from 0 at the top to just under 1 at the bottom, so the colour moves from (28, 44,
    // 62) to nearly (48, 68, 92). Strips two pixels high halve the number of rectangles.
    const double t = static_cast<double>(y) / kDemoHeight;
    bg->SetTextColour(Rgb(static_cast<int>(28 + 20 * t), static_cast<int>(44 + 24 * t), static_cast<int>(62 + 30 * t)),
                      1.0);
    bg->DrawRect(0, y, kDemoWidth - 1, y + 1, 1);
  }
  bg->SetTextColour(Rgb(22, 30, 44), 1.0);
  bg->DrawRect(0, 0, kDemoWidth - 1, 46, 1);
  // This band lies behind the status line, whose canvas is 30 pixels high and centred 26 above the
  // bottom edge.
  bg->DrawRect(0, kDemoHeight - 42, kDemoWidth - 1, kDemoHeight - 1, 1);
  bg->SetTextColour(Rgb(90, 140, 220), 1.0);
  bg->DrawRect(0, 46, kDemoWidth - 1, 47, 1);
  // Placed by hand and not through Place, which would lift the background to the top layer.
  bg->SetPosition(kDemoWidth / 2.0, kDemoHeight / 2.0);
  bg->SetDepth(kBackgroundDepth);
  Reveal(bg);
  bg->Invalidate();
  Caption("引擎控件演示", 18, 10, 22, 0xFFFFFF, 700);
  Caption("图像按钮、绘制按钮、开关、复选框、滚动条、滑块、框面板、提示、图像数字、菜单与对话框", 200, 18, 12, kDim);
}

void DemoScene::BuildButtons(const IntRect& a) {
  const double d = depth_ + 1;
  Caption("图像按钮(四帧)", a.left + 12, a.top + 10, 12, kDim);
  struct ImageButton {
    const char* image;
    const char* label;
    uint32_t flags;
    bool enabled;
  };
  const ImageButton imageButtons[] = {
      {"demo_btn", "确定", Button::kDefault, true},
      {"demo_btn_red", "取消", 0, true},
      {"demo_btn", "禁用", 0, false},
  };
  // Centre of the first button. The pictures are 100 pixels wide, so the steps of 116 leave gaps
  // of 16; a button that could not be registered takes no step and the next one fills its place.
  int x = a.left + 66;
  for (const ImageButton& ib : imageButtons) {
    auto* b = Registered(new Button());
    if (!b) continue;
    // The click function runs long after this loop, so it carries its own copy of the text.
    const std::string label = ib.label;
    const EventRecord click = OnClick([this, label] {
      ++clicks_;
      SetStatus("点击了图像按钮「" + label + "」(共 " + std::to_string(clicks_) + " 次点击)");
    });
    b->Create(Image(ib.image), &click, ib.flags, 0x4);
    b->SetHandCursor(1);
    b->DrawLabel(ib.label, 0xFFFFFF, 14);
    b->SetPosition(x, a.top + 52);
    b->SetDepth(d);
    Reveal(b);
    if (!ib.enabled) b->SetEnabled(0);
    // Kept in creation order, because BuildExtras attaches its tooltips by index.
    imageButtons_.push_back(b);
    x += 116;
  }

  Caption("绘制按钮与菜单行", a.left + 12, a.top + 80, 12, kDim);
  Drawn(new PushButton(), {"推按钮", 108, 30, 14, kBlueButton, kBlueBorder, 0xFFFFFF}, a.left + 66, a.top + 122, d,
        [this] { SetStatus("点击了绘制按钮「推按钮」"); });
  Drawn(new TextButton(), {"文字按钮", 108, 26, 14, Rgb(50, 62, 84), Rgb(50, 62, 84), kLight}, a.left + 182,
        a.top + 122, d, [this] { SetStatus("点击了菜单行「文字按钮」"); });

  Caption("开关与复选框", a.left + 12, a.top + 150, 12, kDim);
  if (auto* toggle = Registered(new ToggleButton())) {
    // One listener serves both directions: the switch sends message 1 when turned on and 2 when
    // turned off, as set by the two records below.
    const int32_t id = Listen([this](const EventRecord& r) { SetStatus(r.messageId == 1 ? "音效开" : "音效关"); });
    toggle->Create(Image("demo_switch"), 1);
    toggle->SetOnEvent(MakeEvent(id, 1));
    toggle->SetOffEvent(MakeEvent(id, 2));
    toggle->SetPosition(a.left + 46, a.top + 190);
    toggle->SetDepth(d);
    Reveal(toggle);
    Caption("音效", a.left + 82, a.top + 182, 14, kLight);
  }
  if (auto* check = Registered(new Button())) {
    const EventRecord click = OnClick([this, check] {
      // The checked look is the pressed frame; a click flips it.
      check->SetChecked(!check->IsChecked());
      // Read after the flip, so the text tells the new state. The box starts checked, which makes
      // the first click report an unchecking.
      SetStatus(check->IsChecked() ? "勾选了「记住密码」" : "取消了「记住密码」");
    });
    check->Create(Image("demo_check"), &click, 0, 0);
    check->SetPosition(a.left + 150, a.top + 190);
    check->SetDepth(d);
    Reveal(check);
    check->SetChecked(1);
    Caption("记住密码", a.left + 166, a.top + 182, 14, kLight);
  }
}

// Repaints the visible rows from the bar's position, which is the one record of the scroll state.
// At position 3 the 160-pixel canvas shows rows 3 to 10, and the first line reads row 4, player
// 121, amount 1750.
void DemoScene::DrawList() {
  if (!list_ || !bar_) return;
  const double position = bar_->Position();
  const int first = static_cast<int>(position);
  list_->Clear();
  list_->SetFont(12, 400, kWidgetFace);
  const int w = list_->PixelWidth(), h = list_->PixelHeight();
  for (int row = first; row < kListRows && (row - first) * kRowHeight < h; ++row) {
    const int y = (row - first) * kRowHeight;
    // The stripe follows the row's own number and not its place on screen, so the shades travel
    // with the rows while scrolling.
    list_->SetTextColour(row % 2 ? Rgb(44, 56, 76) : Rgb(52, 66, 90), 1.0);
    list_->DrawRect(0, y, w - 1, y + kRowHeight - 1, 1);
    list_->SetTextColour(kLight, 1.0);
    char line[64];
    std::snprintf(line, sizeof(line), "第 %2d 行  玩家%03d  %d 两", row + 1, 100 + row * 7, 1000 + row * 250);
    list_->DrawText(8, y + 4, line);
  }
  // The outline comes last, since the row bands reach the canvas edges and would cover it.
  list_->SetTextColour(Rgb(90, 110, 140), 1.0);
  list_->DrawRect(0, 0, w - 1, h - 1, 0);
  list_->Invalidate();
}

void DemoScene::BuildScrolling(const IntRect& a) {
  const double d = depth_ + 1;
  Caption("滚动条(拖动滑块、点轨道或箭头)", a.left + 12, a.top + 10, 12, kDim);
  const int listW = 300, listH = kListPage * kRowHeight;
  listTop_ = a.top + 32;
  list_ = CreateCanvas(listW, listH, kNoColour);
  Place(list_, a.left + 16 + listW / 2.0, listTop_ + listH / 2.0, d);
  bar_ = Registered(new ScrollBar());
  if (!bar_) return;
  // Every scroll request ends here: it is rounded to a whole row and held between 0 and 32, then
  // given to the bar before the list is redrawn from it. So 2.6 becomes 3, and an up step at row 0
  // stays at 0.
  auto scrollTo = [this](double position) {
    position = std::clamp(std::floor(position + 0.5), 0.0, static_cast<double>(kListRows - kListPage));
    bar_->SetScroll(position, kListPage, kListRows, -1);
    DrawList();
  };
  const int32_t owner = Listen([this, scrollTo](const EventRecord& r) {
    switch (r.messageId) {
      // For this message param1 holds the address of an array of doubles, of which the first is
      // the wanted position.
      case EV_SCROLL_CHANGED: scrollTo(reinterpret_cast<const double*>(r.param1)[0]); break;
      case EV_SCROLL_UP: scrollTo(bar_->Position() - 1); break;
      case EV_SCROLL_DOWN: scrollTo(bar_->Position() + 1); break;
      default: return;
    }
    SetStatus("列表滚到第 " + std::to_string(static_cast<int>(bar_->Position()) + 1) + " 行");
  });
  // The step buttons sit outside the track: the whole bar is as tall as the list.
  bar_->Create(owner, 16, listH - 32, 1, 0);
  bar_->SetTrackImage(Image("demo_sb_track"));
  bar_->SetThumbImage(Image("demo_sb_thumb"));
  bar_->SetUpButton(Image("demo_sb_up"));
  bar_->SetDownButton(Image("demo_sb_down"));
  // The bar's centre is level with the list's: a 128-pixel track and two 16-pixel arrows together
  // match the list's 160. The 12 pixels put the 16-pixel-wide bar 4 pixels from the list's edge.
  bar_->SetPosition(a.left + 16 + listW + 12, listTop_ + listH / 2.0);
  // The bar keeps its parts on the normal layer; the sections are on the top one.
  bar_->SetTopLayer();
  bar_->SetDepth(d);
  Reveal(bar_);
  bar_->SetScroll(3, kListPage, kListRows, 1);
  // Drawn directly, so the first picture of the list does not depend on a scroll event arriving.
  DrawList();

  Caption("滑块(拖动圆钮或点进度条)", a.left + 12, a.top + 204, 12, kDim);
  slider_ = Registered(new Slider());
  if (!slider_) return;
  auto showVolume = [this](double v) {
    // The slider and its listener exist before the volume canvas, so an early event must find this
    // test.
    if (!volume_) return;
    volume_->Clear();
    volume_->SetFont(14, 400, kWidgetFace);
    volume_->SetTextColour(kLight, 1.0);
    const std::string text = "音量 " + std::to_string(static_cast<int>(std::lround(v * 100))) + "％";
    volume_->DrawText(2, 2, text.c_str());
    volume_->Invalidate();
  };
  const int32_t sliderOwner = Listen([this, showVolume](const EventRecord& r) {
    // The two messages carry different data: this one a finished fraction, so 0.6 shows as 60, the
    // other an array whose first value is divided by its third. The third is tested first to avoid
    // dividing by zero.
    if (r.messageId == EV_SLIDER_SET) {
      const double v = *reinterpret_cast<const double*>(r.param1);
      showVolume(v);
      SetStatus("滑块设到 " + std::to_string(static_cast<int>(std::lround(v * 100))) + "%");
    } else if (r.messageId == EV_SCROLL_CHANGED) {
      const auto* v = reinterpret_cast<const double*>(r.param1);
      if (v[2] > 0) showVolume(v[0] / v[2]);
    }
  });
  slider_->Create(Image("demo_slider_track"), Image("demo_slider_fill"), 0.6);
  slider_->SetPosition(a.left + 140, a.top + 244);
  slider_->SetDepth(d);
  Reveal(slider_);
  slider_->SetThumb(Image("demo_slider_knob"), sliderOwner);
  slider_->SetTopLayer();
  Reveal(slider_);
  volume_ = CreateCanvas(120, 22, kNoColour);
  Place(volume_, a.left + 318, a.top + 244, d);
  showVolume(slider_->GetValue());
}

void DemoScene::BuildBoard(const IntRect& a) {
  // A board of its own over the section: a frame from the brown picture,
  // paper in the client area, a text canvas and a button on it.
  auto* board = Registered(new FramePanel());
  if (!board) return;
  board->CreateWithClientImage(Image("demo_frame_brown"), Image("demo_paper"), 228, 120);
  if (CanvasObject* t = board->TitleCanvas()) t->SetTextColour(0xFFFFFF, 1.0);
  board->SetTitle("系统提示");
  // The size is read after creation, because the borders are added to the 228 by 120 client area;
  // half of it turns the wanted corner into a centre.
  board->SetPosition(a.left + 20 + board->GetWidth() / 2.0, a.top + 16 + board->GetHeight() / 2.0);
  board->SetDepth(depth_ + 2);
  Reveal(board);
  if (CanvasObject* c = board->GetClientCanvas()) {
    c->SetFont(12, 400, kWidgetFace);
    c->SetTextColour(kInk, 1.0);
    c->SetTextMargins(10, 10);
    c->DrawTextWrapped("框面板的边框取自框图片中间的透明区域,标题写在上边框里,客户区铺上纸张图片。", 10);
    c->Invalidate();
  }
  IntRect client;
  board->GetClientRect(client);
  // The button is a separate object of the scene, not a child of the board, so the client
  // rectangle is shifted by the board's corner. Its centre is 20 pixels above the paper's lower
  // edge, which leaves 8 below a button 24 high, and its depth is above the board's.
  Drawn(new PushButton(), {"知道了", 80, 24, 12, Rgb(150, 100, 50), Rgb(90, 60, 30), 0xFFFFFF},
        board->GetLeft() + (client.left + client.right) / 2.0, board->GetTop() + client.bottom - 20, depth_ + 4,
        [this] { SetStatus("框面板上的「知道了」"); });
}

void DemoScene::BuildExtras(const IntRect& buttons, const IntRect& board) {
  const double d = depth_ + 3;
  // Tooltips over the first two image buttons; the second one is shown
  // from the start, until the mouse leaves its button.
  const char* tips[] = {"默认按钮:回车键也会按下它", "悬停时显示的提示,鼠标移开就隐藏"};
  // Also bounded by the list's size, since buttons that failed to register are not in it.
  for (int i = 0; i < 2 && i < static_cast<int>(imageButtons_.size()); ++i) {
    auto* tip = Registered(new Tooltip());
    if (!tip) continue;
    GameObject* owner = imageButtons_[i]->GetSprite();
    tip->Attach(owner, tips[i], 150);
    if (i == 1) {
      tip->PlaceAbove(owner);
      tip->SetDepth(d + 20);
      tip->FadeIn(0, 0);
      tip->Invalidate();  // drawn at its full alpha from the next frame
    }
  }

  // Image font and a counting image number, both from the digit picture.
  Caption("图像字体与计数数字", buttons.left + 240, buttons.top + 150, 12, kDim);
  if (auto* font = Registered(new ImageFont())) {
    // The cell size must match the frames of demo_glyphs, 36 by 28 with the digit in the left
    // half. Frame n holds digit n, so the characters below are listed from 0 to 9.
    font->Create(36, 28, ImageFont::kAlignLeft);
    font->AddGlyphs("0123456789", "demo_glyphs");
    font->SetPosition(buttons.left + 250, buttons.top + 190);
    font->SetText("2026");
    font->SetTopLayer();
    font->SetDepth(d);
    Reveal(font);
  }
  if (auto* number = Registered(new ImageNumber())) {
    number->Create("demo_digits", ImageFont::kAlignLeft);
    number->SetPosition(buttons.left + 350, buttons.top + 190);
    number->SetValue(1200);
    number->SetTopLayer();
    number->SetDepth(d);
    Reveal(number);
    const EventRecord done = OnClick([this] { SetStatus("图像数字数到了 99999"); });
    number->CountTo(99999, 977, 40, &done);
  }

  // A pop-up menu under its button, open from the start; it closes when
  // it loses the focus or an item is chosen.
  const int menuX = board.left + 318, topRow = board.top + 26;
  if (auto* menu = Registered(new PopupMenu())) {
    menu->Create(110, 24, 12, 0xFFFFFF);
    const char* items[] = {"查看资料", "加为好友", "禁止发言", "关闭菜单"};
    for (const char* item : items) {
      const std::string label = item;
      const EventRecord click = OnClick([this, menu, label] {
        menu->Hide();
        menu->Invalidate();
        SetStatus("菜单项「" + label + "」");
      });
      TextButton* line = menu->AddItem(item, &click, kInk, 0);
      // The item is recognised by its text, so a change of wording in the list above must be
      // repeated here.
      if (line && label == "禁止发言") line->SetEnabled(0);
    }
    // The height is taken after the items have been added. Half of it puts the menu's top edge 22
    // pixels below the button's centre, 9 below its lower edge.
    menu->SetPosition(menuX + 14, topRow + 22 + menu->GetHeight() / 2.0);
    menu->SetDepth(d + 10);
    // Showing alone is not enough: the menu must hold the focus before it can close by losing it.
    auto open = [this, menu] {
      Reveal(menu);
      SetFocus(menu->GetId());
    };
    Drawn(new PushButton(), {"弹出菜单", 84, 26, 12, kBlueButton, kBlueBorder, 0xFFFFFF}, menuX, topRow, d,
          [this, open] {
            open();
            SetStatus("打开了弹出菜单");
          });
    open();
  }

  // A prompt box with a countdown; a button brings a new one once the
  // last has answered.
  promptCentreX_ = board.left + 372;
  promptCentreY_ = board.bottom - 62;
  Drawn(new PushButton(), {"提示框", 84, 26, 12, kBlueButton, kBlueBorder, 0xFFFFFF}, menuX + 96, topRow, d, [this] {
    // The box is looked up by id instead of through a kept pointer, which could outlive it. While
    // the last box is still found, the click does nothing.
    if (!FindObject(promptId_)) ShowPrompt();
  });
  ShowPrompt();
}

void DemoScene::ShowPrompt() {
  auto* box = Registered(new PromptBox());
  if (!box) return;
  // The box's buttons take their colour from this core variable.
  SetIntVar(11, kBlueButton);
  const EventRecord ok = OnClick([this] { SetStatus("提示框:确定"); });
  const EventRecord cancel = OnClick([this] { SetStatus("提示框:取消(或倒计时到了)"); });
  CanvasObject* bg = box->Create(176, 112, &ok, &cancel, 30);
  // promptId_ is set after this test, so a box that could not be created does not replace the
  // remembered one.
  if (!bg) return;
  promptId_ = box->GetId();
  const int w = bg->PixelWidth(), h = bg->PixelHeight();
  bg->SetTextColour(Rgb(36, 44, 60), 1.0);
  bg->DrawRect(0, 0, w - 1, h - 1, 1);
  bg->DrawBorder(Rgb(120, 150, 200), 1);
  bg->SetFont(14, 400, kWidgetFace);
  bg->SetTextColour(kLight, 1.0);
  bg->DrawText(12, 12, "要离开牌桌吗?");
  bg->SetFont(12, 400, kWidgetFace);
  bg->SetTextColour(kDim, 1.0);
  bg->DrawText(12, 36, "倒计时结束时自动取消");
  const double cx = promptCentreX_, cy = promptCentreY_;
  box->SetPosition(cx, cy);
  // The parts are placed one by one around the box's centre. For a box of 176 by 112 the buttons
  // sit 42 to either side and 32 below it, and the countdown 70 to the right and 36 above.
  if (PushButton* b = box->GetOkButton()) b->SetPosition(cx - 42, cy + h / 2.0 - 24);
  if (PushButton* b = box->GetCancelButton()) b->SetPosition(cx + 42, cy + h / 2.0 - 24);
  if (CanvasObject* c = box->GetCountdownCanvas()) c->SetPosition(cx + w / 2.0 - 18, cy - h / 2.0 + 20);
  Reveal(box);
}

void DemoScene::BuildChat(const IntRect& a) {
  // The pane is inset by 6 pixels on each side, hence 12 less in both directions: a client of 476
  // by 266 gives a pane of 464 by 254. The scene is also the parent, so the coordinates need no
  // conversion.
  AddDemoChatPane(this, this, a.left + 6, a.top + 6, a.Width() - 12, a.Height() - 12);
}
