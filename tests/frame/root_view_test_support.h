#pragma once
// A headless root view for the tests: an engine on a fake clock (started near
// 2^32) with the resource, object and paint modules, the generated skin
// opened, a recording host (window, application, requests) and a root view
// whose game parts are recording table and side views.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/canvas_object.h"
#include "engine/core/game_core.h"
#include "engine/core/object_module.h"
#include "engine/core/sprite_object.h"
#include "engine/media/paint_module.h"
#include "engine/media/resource_module.h"
#include "frame/game_frame_view.h"
#include "frame/main_game_view.h"
#include "frame/splitter_bar.h"
#include "platform/clock.h"
#include "platform/image_codec.h"
#include "platform/present.h"
#include "platform/text.h"
#include "tests/support/headless_screen.h"
#include "tests/support/recording_app.h"
#include "tests/support/skin_check.h"

namespace rootview {

struct Heard {
  int32_t id = 0;
  intptr_t p1 = 0, p2 = 0;
  int32_t userId = 0;  // of a PLAYER_RECORD parameter
};

using RecordingHost = testsupport::RecordingRootViewHost;

class RecordingTable : public MainGameView {
 public:
  using MainGameView::MainGameView;
  std::vector<Heard> heard;
  std::vector<IntRect> rects;
  int starts = 0;
  int idleLoads = 0;
  std::vector<Heard>* shared = nullptr;  // order across both views
  int OnEvent(const EventRecord& r) override {
    Heard h{r.messageId, r.param1, r.param2, 0};
    if (r.messageId >= 80000014 && r.messageId <= 80000017 && r.param1)
      h.userId = reinterpret_cast<const PLAYER_RECORD*>(r.param1)->userId;
    heard.push_back(h);
    if (shared) shared->push_back(Heard{r.messageId, 1, 0, 0});
    return MainGameView::OnEvent(r);
  }
  void SetRect(const IntRect& r) override {
    rects.push_back(r);
    MainGameView::SetRect(r);
  }
  void OnSceneStart() override { ++starts; }
  void GetIdleStartSeconds() override {
    ++idleLoads;
    MainGameView::GetIdleStartSeconds();
  }
};

class RecordingSide : public RectScene {
 public:
  std::vector<Heard> heard;
  std::vector<IntRect> rects;
  int starts = 0;
  std::vector<Heard>* shared = nullptr;
  int OnEvent(const EventRecord& r) override {
    heard.push_back(Heard{r.messageId, r.param1, r.param2, 0});
    if (shared) shared->push_back(Heard{r.messageId, 2, 0, 0});
    return 1;
  }
  void SetRect(const IntRect& r) override {
    rects.push_back(r);
    RectScene::SetRect(r);
  }
  void OnSceneStart() override { ++starts; }
};

struct BoardCall {
  std::string kind;  // "message", "list", "leave"
  std::string text;  // UTF-8
  EventRecord ok, cancel;
  bool hasOk = false, hasCancel = false;
  int seconds = 0;
  uint32_t flags = 0;
  std::string picture;  // UTF-8
  int32_t boxId = 0;
};

class TestFrameView : public GameFrameView {
 public:
  using GameFrameView::GameFrameView;
  bool withChildren = true;
  RecordingTable* table = nullptr;
  RecordingSide* side = nullptr;
  std::vector<BoardCall> boards;

  void CreateGameParts() override {
    if (!withChildren) return;
    table = new RecordingTable(GetHost());
    side = new RecordingSide();
    AttachMainGame(table);
    AttachSubSystem(side);
    SetSidePanelWidth(GetSidePanelWidth());
    SetDefaultSidePanelWidth(GetSidePanelWidth());
  }
  using GameFrameView::TableViewRect;

 protected:
  GameObject* MakeMessageBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                             uint32_t flags, const std::string& picture, const std::string& okPicture,
                             const std::string& cancelPicture, const std::string* link, int signFlag) override {
    GameObject* box = GameFrameView::MakeMessageBox(text, ok, cancel, seconds, flags, picture, okPicture,
                                                    cancelPicture, link, signFlag);
    BoardCall c{"message", plat::GbkToUtf8(text), ok ? *ok : EventRecord{}, cancel ? *cancel : EventRecord{},
                ok != nullptr, cancel != nullptr, seconds, flags, plat::GbkToUtf8(picture), box ? box->GetId() : 0};
    boards.push_back(c);
    return box;
  }
  GameObject* MakeListChoiceBox(const std::string& text, const EventRecord& ok, const EventRecord& cancel, int value,
                                int maxBytes, const std::string& title) override {
    GameObject* box = GameFrameView::MakeListChoiceBox(text, ok, cancel, value, maxBytes, title);
    boards.push_back(BoardCall{"list", plat::GbkToUtf8(text), ok, cancel, true, true, value,
                               static_cast<uint32_t>(maxBytes), plat::GbkToUtf8(title), box ? box->GetId() : 0});
    return box;
  }
  GameObject* MakeLeaveRequestBox(const std::string& nickname, const std::string& reason, const std::string& avatar,
                                  const EventRecord& agree, const EventRecord& refuse, int seconds) override {
    GameObject* box = GameFrameView::MakeLeaveRequestBox(nickname, reason, avatar, agree, refuse, seconds);
    boards.push_back(BoardCall{"leave", plat::GbkToUtf8(nickname) + "|" + plat::GbkToUtf8(reason), agree, refuse,
                               true, true, seconds, 0, plat::GbkToUtf8(avatar), box ? box->GetId() : 0});
    return box;
  }
};

// The folder the screenshots are kept in, under the build folder.
inline std::string ScreensDir() {
  const std::string dir = testenv::ScreensDir();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

// The headless screen with a host and the root view made on it.
template <class Host>
class BasicRig : public testenv::HeadlessScreen {
 public:
  Host host;
  TestFrameView* view = nullptr;

  // The skin is opened before the view is made unless openSkin is false.
  explicit BasicRig(int width, int height, bool openSkin = true) : HeadlessScreen(width, height, openSkin) {
    host.characterRoot = testenv::GeneratedHallRoot() + "/Share/Image/Character";
    host.workArea = {0, 0, width, height};
    host.window = {0, 0, width, height};
  }
  ~BasicRig() { SetCurrentFrameView(nullptr); }

  // Makes the root view, adds it and lays it out as the host window does.
  TestFrameView* Start(bool withChildren = true) { return StartOn(&host, withChildren); }
  // The same with a root view on another host (one that outlives the rig,
  // whose engine owns the view).
  TestFrameView* StartOn(RootViewHost* viewHost, bool withChildren = true) {
    view = new TestFrameView(viewHost);
    view->withChildren = withChildren;
    SetCurrentFrameView(view);
    om->AddObject(view, nullptr);
    view->Layout();
    return view;
  }
  void Resize(int w, int h, bool layout = true) {
    HeadlessScreen::Resize(w, h);
    if (layout && view) view->Layout();
  }
  ImageInfo Image(const char* utf8Name, int frame = 0) {
    ImageInfo info;
    view->FindImage(info, plat::Utf8ToGbk(utf8Name).c_str(), frame);
    return info;
  }
  // Whether the sprite shows the named image.
  bool Shows(SpriteObject* sprite, const char* utf8Name) {
    if (!sprite) return false;
    ImageInfo ref;
    sprite->GetImageRef(ref);
    return ref.frame && ref.frame == Image(utf8Name).frame;
  }
};

using Rig = BasicRig<RecordingHost>;

inline PLAYER_RECORD MakePlayer(int32_t id, const char* utf8Name, int32_t character = 1) {
  PLAYER_RECORD r{};
  r.userId = id;
  plat::SetFieldText(r.nickname, sizeof r.nickname, plat::Utf8ToGbk(utf8Name));
  r.characterId = character;
  return r;
}

}  // namespace rootview
