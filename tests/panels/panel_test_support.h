#pragma once
// A windowless engine for the panel tests: the real object, resource and
// paint modules (frames go to a memory surface, text through the real
// renderer) on the fake clock, a registered scene, pictures made at run
// time and registered by name, and a dump of a rich-text view's nodes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/game_core.h"
#include "engine/core/object_module.h"
#include "engine/core/scene_object.h"
#include "engine/media/paint_module.h"
#include "engine/media/resource_module.h"
#include "engine/widgets/rich_text_view.h"
#include "platform/clock.h"
#include "platform/present.h"
#include "platform/text.h"
#include "tests/support/test_env.h"

namespace paneltest {

// Engine time starts near the 32-bit wrap.
inline constexpr uint32_t kStartTime = 0xFFFFF000u;

struct Engine {
  plat::FakeClock clock{kStartTime};
  GameCore core{&clock};
  ResourceModule* resources = new ResourceModule();
  ObjectModule* om = new ObjectModule();
  GdiPaintModule* paint = new GdiPaintModule(nullptr, std::make_unique<plat::MemoryPresentTarget>());
  SceneObject* scene = new SceneObject();

  Engine(int width = 800, int height = 600) {
    core.LoadModule(resources, 1, 0);
    core.LoadModule(om, 1, 0);
    core.LoadModule(paint, 1, 0);
    paint->Resize(width, height);
    om->SetViewCentre(width / 2, height / 2);
    om->SetViewSize(width, height);
    om->AddObject(scene, nullptr);
  }
  // A picture of w x h (frames stacked) drawn by fn, found by name like a
  // pack picture afterwards.
  void AddPicture(const std::string& name, int w, int h, const std::function<void(CanvasObject&)>& fn) {
    CanvasObject* c = scene->CreateCanvas(w, h, kNoColour);
    ASSERT_NE(c, nullptr);
    fn(*c);
    ImageInfo info;
    c->GetImageRef(info);
    paint->RegisterImage(&info, name);
    scene->DestroyObject(c, 0);
  }
  void AddSolid(const std::string& name, int w, int h, uint32_t colour) {
    AddPicture(name, w, h, [colour](CanvasObject& c) {
      c.SetTextColour(colour, 1.0);
      c.DrawRect(0, 0, c.PixelWidth() - 1, c.PixelHeight() - 1, 1);
    });
  }
  // A text resource (GBK) found through GetResourceData.
  void AddText(const std::string& name, const std::string& text) {
    auto* block = new uint8_t[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = 0;
    resources->AddMemory(name, block, static_cast<uint32_t>(text.size()));
  }
  void Step(uint32_t ms = 11) {
    clock.Advance(ms);
    core.RunFrame();
  }
  template <typename T>
  T* Add(T* obj) {
    scene->AddObject(obj);
    return obj;
  }
};

// GBK bytes of a UTF-8 literal (test sources stay UTF-8).
inline std::string G(const char* utf8) { return plat::Utf8ToGbk(utf8); }
inline std::string U(const std::string& gbk) { return plat::GbkToUtf8(gbk); }

// The nodes of a view as text: runs of characters with one style are
// written "{c=COLOUR h=HEIGHT FLAGS}text", an object node "{obj ALT}".
// Flags: b bold, u underline, i italic, L link, F link start, E link end.
inline std::string DumpNodes(const RichTextView& view, bool styles = true) {
  std::string out, run;
  std::string style;
  auto flush = [&] {
    if (!run.empty()) out += (styles ? style : std::string()) + plat::GbkToUtf8(run);
    run.clear();
  };
  for (const TextNode* n = view.GetHead(); n; n = n->next) {
    if (n->flags & TN_OBJECT) {
      flush();
      std::string alt = view.NodeText(n);
      out += "{obj " + plat::GbkToUtf8(alt) + "}";
      style.clear();
      continue;
    }
    std::string s = "{c=" + std::to_string(n->colour) + " h=" + std::to_string(n->height);
    std::string f;
    if (n->flags & TN_BOLD) f += 'b';
    if (n->flags & TN_UNDERLINE) f += 'u';
    if (n->flags & TN_ITALIC) f += 'i';
    if (n->flags & TN_LINK) f += 'L';
    if (n->flags & TN_LINK_FIRST) f += 'F';
    if (n->flags & TN_LINK_LAST) f += 'E';
    if (!f.empty()) s += " " + f;
    s += "}";
    if (n->flags & (TN_LINK_FIRST | TN_LINK_LAST)) {
      // Link marks split runs so that they show where the link starts.
      flush();
      style = s;
    } else if (s != style) {
      flush();
      style = s;
    }
    if (n->flags & TN_DOUBLE_BYTE) {
      run += static_cast<char>(n->code & 0xff);
      run += static_cast<char>((n->code >> 8) & 0xff);
    } else {
      run += static_cast<char>(n->code & 0xff);
    }
    if (n->flags & TN_LINK_LAST) flush();
  }
  flush();
  return out;
}

// Delivers an input trigger to an object the way the input module does:
// every handler it has for it gets a copy with the input record in param2.
inline void Fire(GameObject* part, int32_t trigger, const InputData& in) {
  int cursor = 0;
  std::vector<EventRecord> handlers;
  while (EventRecord* r = part->NextHandler(trigger, cursor)) handlers.push_back(*r);
  for (EventRecord copy : handlers) {
    copy.param2 = reinterpret_cast<intptr_t>(&in);
    part->SendEvent(copy);
  }
}

// Whether two COLORREFs differ by at most tol in every channel (scaled
// pictures are resampled).
inline bool Near(uint32_t a, uint32_t b, int tol = 3) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
    if (d > tol || d < -tol) return false;
  }
  return true;
}

inline InputData At(double x, double y, int dx = 0, int dy = 0) {
  InputData in;
  in.x = static_cast<int32_t>(x);
  in.y = static_cast<int32_t>(y);
  in.dx = dx;
  in.dy = dy;
  return in;
}

// An object that records every event it receives, with the text of param1
// when asked (copied during the call).
class Recorder : public SceneObject {
 public:
  struct Heard {
    int32_t message;
    intptr_t param1;
    intptr_t param2;
    std::string text;
    std::vector<double> values;
  };
  bool textParam = false;
  bool valueParam = false;
  std::vector<Heard> heard;
  int OnEvent(const EventRecord& r) override {
    Heard h{r.messageId, r.param1, r.param2, {}, {}};
    if (textParam && r.param1) h.text = reinterpret_cast<const char*>(r.param1);
    if (valueParam && r.param1) {
      const auto* v = reinterpret_cast<const double*>(r.param1);
      h.values.assign(v, v + 3);
    }
    heard.push_back(h);
    return 1;
  }
  std::vector<int32_t> Messages() const {
    std::vector<int32_t> out;
    for (const Heard& h : heard) out.push_back(h.message);
    return out;
  }
};

}  // namespace paneltest
