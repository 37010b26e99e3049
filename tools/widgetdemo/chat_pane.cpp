#include "tools/widgetdemo/chat_pane.h"

#include <string>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/paint_interface.h"
#include "engine/widgets/rich_text_view.h"
#include "platform/text.h"

namespace {

// A new line arrives this often, so the pane keeps scrolling and trimming.
constexpr uint32_t kNewLineInterval = 1500;
constexpr int32_t kNewLineEvent = 80000901;
constexpr int kKeptLines = 1000;

constexpr uint32_t kPaneBackground = 0xf4eee8;  // COLORREF: a light grey-blue
constexpr uint32_t kPaneText = 0x302820;
constexpr int kFirstBarVar = 22;  // track, thumb, grip, up, down

// The pane's own icons, drawn at run time and handed to the paint module by
// name, so that "z=" tags find them like pack pictures.
const char* const kNoticeIcon = "demo_chat_notice";
const char* const kChatIcon = "demo_chat_bubble";

class DemoChatPane : public RichTextView {
 public:
  void Start(int width, int height) {
    DrawIcons();
    WithDemoScrollBar([&] {
      Create(width, height,
             RTF_SCROLL_BARS | RTF_KEEP_END_VISIBLE | RTF_SELECTABLE | RTF_LINKS | RTF_BACKGROUND_COLOUR, 0);
    });
    SetBackgroundColour(kPaneBackground);
    SetTextColour(kPaneText);
    SetFontSize(12);
    SetMaxLines(kKeptLines);
    AppendText(" <z=demo_chat_notice> <c=32768,e=b>聊天窗格<>: 通知、颜色、图标与链接,保留最近 1000 行。\r\n");
    for (int i = 0; i < kKeptLines; ++i) AppendLine();
    const EventRecord tick = MakeEvent(GetId(), kNewLineEvent);
    StartRepeatEvent(kNewLineInterval, 0, &tick);
  }

  int OnEvent(const EventRecord& record) override {
    if (record.messageId == kNewLineEvent) {
      AppendLine();
      return 1;
    }
    return RichTextView::OnEvent(record);
  }

  void OpenLink(const std::string& url) override {
    AppendText(" <z=demo_chat_notice> <c=32768>打开链接 <>" + url + "\r\n");
    RichTextView::OpenLink(url);
  }

 private:
  // One line of a rotating set of notices and chat lines.
  void AppendLine() {
    const int n = ++lines_;
    std::string line;
    switch (n % 6) {
      case 0:
        line = plat::FormatText(" <z=%s> <c=255>系统通知: 第 %d 局即将开始,请做好准备。\r\n", kNoticeIcon, n);
        break;
      case 1:
        line = plat::FormatText("<z=%s> <c=16744448,e=b>玩家%d<>: 大家好!#r红色 #g绿色 #b蓝色\r\n", kChatIcon,
                                n % 4 + 1);
        break;
      case 2:
        line = plat::FormatText(
            " <z=%s> 如果您未在 <c=255,e=b>%d<> 秒内点击开始,游戏将自动关闭。\r\n", kNoticeIcon, 10 + n % 20);
        break;
      case 3:
        line = "<z=demo_chat_bubble> <size=16>大一点的字<> 与 <e=u>下划线<> 与 <e=i>斜体<> 与 ##号\r\n";
        break;
      case 4:
        line = " <z=demo_chat_notice> 游戏帮助见 <url_text=https://example.org/help, 帮助页面>,欢迎访问。\r\n";
        break;
      default:
        line = plat::FormatText("<z=%s> <color=8040c0>旁观者%d<>: 这一手打得好。\r\n", kChatIcon, n);
        break;
    }
    AppendText(line);
  }

  void DrawIcons() {
    RegisterIcon(kNoticeIcon, [](CanvasObject& c) {
      c.SetTextColour(0x00c0ff, 1.0);  // orange
      c.DrawRect(1, 1, 14, 14, 1);
      c.SetTextColour(0xffffff, 1.0);
      c.DrawRect(7, 3, 8, 9, 1);
      c.DrawRect(7, 11, 8, 12, 1);
    });
    RegisterIcon(kChatIcon, [](CanvasObject& c) {
      c.SetTextColour(0xd09040, 1.0);  // blue
      c.DrawRect(1, 2, 14, 11, 1);
      c.DrawLine(4, 12, 4, 14);
      c.DrawLine(5, 12, 6, 12);
      c.SetTextColour(0xffffff, 1.0);
      c.DrawRect(4, 6, 5, 7, 1);
      c.DrawRect(7, 6, 8, 7, 1);
      c.DrawRect(10, 6, 11, 7, 1);
    });
  }

  template <typename Draw>
  void RegisterIcon(const char* name, Draw draw) {
    CanvasObject* canvas = CreateCanvas(16, 16, kNoColour);
    if (!canvas) return;
    draw(*canvas);
    ImageInfo info;
    canvas->GetImageRef(info);
    if (PaintModuleBase* paint = Paint()) paint->RegisterImage(&info, name);
    DestroyObject(canvas, 1);
  }

  // The view skins its scroll bar from the core's string variables 22-26
  // when it makes the bar: they name the demo pack's pictures for that
  // moment and get their values back afterwards.
  template <typename Make>
  void WithDemoScrollBar(Make make) {
    const char* const names[] = {"demo_sb_track", "demo_sb_thumb", "", "demo_sb_up", "demo_sb_down"};
    std::string saved[5];
    for (int i = 0; i < 5; ++i) {
      const char* current = GetStringVar(kFirstBarVar + i);
      saved[i] = current ? current : "";
      SetStringVar(kFirstBarVar + i, names[i]);
    }
    make();
    for (int i = 0; i < 5; ++i) SetStringVar(kFirstBarVar + i, saved[i].c_str());
  }

  int lines_ = 0;
};

}  // namespace

void AddDemoChatPane(SceneObject* scene, GameObject* parent, int x, int y, int width, int height) {
  if (!scene || !parent || width <= 0 || height <= 0) return;
  auto* pane = new DemoChatPane();
  if (!parent->AddObject(pane) && !pane->IsAttached()) {
    delete pane;
    return;
  }
  pane->SetPosition(x + width / 2.0, y + height / 2.0);
  pane->Start(width, height);
  pane->Show();
  pane->Invalidate();
}
