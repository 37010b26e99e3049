// The thin operations of a scene: each reaches one module operation with
// the caller's arguments, and gives a fixed result when the module or the
// core is not there.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/sprite_object.h"
#include "tests/engine_core/scene_api_fakes.h"

namespace {

using scenetest::Journal;
using scenetest::SceneFixture;

// One row of the table. The result is held as text so that operations with different return types
// fit the same row; those that return nothing give an empty string.
struct Forward {
  const char* name;
  std::function<std::string(SceneObject&)> call;
  std::string result;   // what the operation returns, as text
  Journal lines;        // what the modules heard
};

// Takes the widest integer the operations return, so ids, channels and sizes all pass through it.
std::string Num(intptr_t v) { return std::to_string(v); }

// Only the message id matters to the rows, since it is the one field of a record that the fakes
// write down.
EventRecord Record(int32_t message) {
  EventRecord r;
  return MakeEvent(r, 3, message, 1, 2);
}

// Builds the table on each call because the expected lines need keys computed at run time. The
// rows share one scene, so none may rely on what an earlier row recorded.
std::vector<Forward> Forwards(objtest::TestImage* tiles) {
  // The lambdas copy this value, because they are called after the function has returned.
  ImageInfo info = tiles->Info();
  // Must be the same text FakePaint hashes for "tiles", or the removal line of the closing
  // UnloadImage row would not match.
  const std::string tilesKey = std::to_string(MakeResourceKey("tiles.imge").rs);
  const std::string abcKey = std::to_string(MakeResourceKey("abc.imge").rs);
  // The full-screen row passes width 0 and height -3, and both are replaced by the screen's 800
  // and 600. PaintClear's 0x123456 is written in decimal as 1193046. Closing an image's file takes
  // three calls in a fixed order: the key is looked up, the resource removed, and then the image
  // unloaded.
  return {
      // Screen and background painting.
      {"GetScreenWidth", [](SceneObject& s) { return Num(s.GetScreenWidth()); }, "800", {}},
      {"GetScreenHeight", [](SceneObject& s) { return Num(s.GetScreenHeight()); }, "600", {}},
      {"PaintDrawImage full screen",
       [info](SceneObject& s) { s.PaintDrawImage(info, 1, 2, 0, -3, 90.0); return std::string(); }, "",
       {"paint.DrawToBackground 4 1 2 800 600 90"}},
      {"PaintDrawImage sized",
       [info](SceneObject& s) { s.PaintDrawImage(info, -5, 6, 30, 40, 0.0); return std::string(); }, "",
       {"paint.DrawToBackground 4 -5 6 30 40 0"}},
      {"PaintClear", [](SceneObject& s) { s.PaintClear(0x123456); return std::string(); }, "",
       {"paint.Clear 1193046"}},
      {"PaintTileImage", [info](SceneObject& s) { s.PaintTileImage(info, 30, 20); return std::string(); }, "",
       {"paint.TileBackground 4 30 20"}},
      // Resources and images.
      {"UnloadImage keeps the file",
       [](SceneObject& s) { s.UnloadImage("tiles", 0); return std::string(); }, "", {"paint.UnloadImage tiles"}},
      {"UnloadImage closes the file",
       [](SceneObject& s) { s.UnloadImage("tiles", 1); return std::string(); }, "",
       {"paint.GetImageInfo tiles 0", "res.Remove " + tilesKey, "paint.UnloadImage tiles"}},
      {"AddResourceFile", [](SceneObject& s) { return Num(s.AddResourceFile("skin\\a.png", "alias")); }, "77",
       {"res.AddFile skin\\a.png alias"}},
      {"AddResourceFile unopened", [](SceneObject& s) { return Num(s.AddResourceFile("missing.png", nullptr)); },
       "0", {"res.AddFile missing.png "}},
      {"AddResourceDir", [](SceneObject& s) { return Num(s.AddResourceDir("skin")); }, "3",
       {"res.Message 1039 skin"}},
      {"OpenResourcePack", [](SceneObject& s) { return Num(s.OpenResourcePack("a.cvr")); }, "5",
       {"res.Message 1040 a.cvr"}},
      {"OpenResourcePackById",
       [](SceneObject& s) {
         // Static, so the bytes stay valid after the lambda returns. The contents do not matter
         // here: the fake records only the size, 16.
         static const char image[16] = {};
         return Num(s.OpenResourcePackById(image, sizeof image));
       },
       "0", {"res.Message 1041 16"}},
      {"GetResourceData present",
       [](SceneObject& s) {
         // A null pointer is turned into a word first, because building a std::string from null is
         // undefined. The row for "abc.sound" expects no journal line, since the key is found
         // absent before any data is asked for.
         const uint8_t* d = s.GetResourceData("abc.imge");
         return std::string(d ? reinterpret_cast<const char*>(d) : "null");
       },
       "bytes", {"res.GetData " + abcKey}},
      {"GetResourceData absent",
       [](SceneObject& s) { return std::string(s.GetResourceData("abc.sound") ? "data" : "null"); }, "null", {}},
      // Sound.
      {"PlaySound",
       [](SceneObject& s) {
         // A local record is enough, because the fake reads its message id before PlaySound
         // returns.
         EventRecord end = Record(80000104);
         return Num(s.PlaySound("SndHit", 2, &end));
       },
       "5", {"music.PlayByName SndHit 2 80000104"}},
      {"PlaySound without completion", [](SceneObject& s) { return Num(s.PlaySound("SndHit", 0, nullptr)); }, "5",
       {"music.PlayByName SndHit 0 none"}},
      {"StopSound", [](SceneObject& s) { s.StopSound(3); return std::string(); }, "", {"music.Stop 3"}},
      {"ResumeSound", [](SceneObject& s) { s.ResumeSound(3, 7); return std::string(); }, "", {"music.Resume 3 1"}},
      {"PauseSound", [](SceneObject& s) { s.PauseSound(0); return std::string(); }, "", {"music.Pause 0"}},
      {"UnloadSound", [](SceneObject& s) { s.UnloadSound("SndHit"); return std::string(); }, "",
       {"music.UnloadByName SndHit"}},
      {"StopAllSounds", [](SceneObject& s) { s.StopAllSounds(); return std::string(); }, "", {"music.StopAll"}},
      {"SetMusicOption", [](SceneObject& s) { s.SetMusicOption(1); return std::string(); }, "",
       {"music.SetMuted 1"}},
      // Input routing, cursor and focus.
      {"AddListenerHandler",
       [](SceneObject& s) { s.AddListenerHandler(7, Record(55)); return std::string(); }, "",
       {"input.AddListenerHandler 7 55"}},
      {"AddListenerHandler2",
       [](SceneObject& s) { s.AddListenerHandler2(8, Record(56)); return std::string(); }, "",
       {"input.AddListenerHandler 8 56"}},
      {"RemoveListenerHandlers", [](SceneObject& s) { s.RemoveListenerHandlers(7); return std::string(); }, "",
       {"input.RemoveListenerHandlers 7"}},
      {"RemoveListenerHandlers2", [](SceneObject& s) { s.RemoveListenerHandlers2(8); return std::string(); }, "",
       {"input.RemoveListenerHandlers 8"}},
      {"SetInputListener", [](SceneObject& s) { return Num(s.SetInputListener(4)); }, "9", {"input.SetListener 4"}},
      {"SetInputListener2", [](SceneObject& s) { return Num(s.SetInputListener2(0)); }, "9",
       {"input.SetListener 0"}},
      {"SetInputOption", [](SceneObject& s) { s.SetInputOption(4); return std::string(); }, "",
       {"input.SetCapture 4"}},
      {"RefreshHover", [](SceneObject& s) { s.RefreshHover(); return std::string(); }, "", {"input.RefreshHover"}},
      {"SetFocus", [](SceneObject& s) { return Num(s.SetFocus(4)); }, "8", {"input.SetFocus 4"}},
      {"SetCursor", [](SceneObject& s) { return Num(s.SetCursor(plat::CursorHandle{})); }, "1", {"input.SetCursor"}},
      {"ShowSystemCursor", [](SceneObject& s) { s.ShowSystemCursor(0); return std::string(); }, "",
       {"input.ShowSystemCursor 0"}},
      {"GetInputData",
       [](SceneObject& s) {
         InputData d;
         // A value that must disappear: it shows that the whole record is overwritten and not just
         // x.
         d.y = 99;
         // x is taken from the returned record and y from the caller's own, so the row covers both
         // ways of reading the answer.
         const int32_t x = s.GetInputData(d).x;
         return Num(x) + "," + Num(d.y);
       },
       "12,0", {"input.GetInputData"}},
  };
}

// Adds one stored resource to the common fixture, for the rows that read data.
class SceneForwardTest : public SceneFixture {
 protected:
  void SetUp() override {
    // The base set-up runs first, so the engine and the scene are complete before the resource is
    // added.
    SceneFixture::SetUp();
    // Only this name is stored, which leaves "abc.sound" as the absent case.
    resources->data[MakeResourceKey("abc.imge").rs] = "bytes";
  }
};

TEST_F(SceneForwardTest, EachOperationReachesItsModuleOperation) {
  for (const Forward& f : Forwards(&tiles)) {
    // Names the row in a failure message, which would otherwise point at the same two lines for
    // every operation.
    SCOPED_TRACE(f.name);
    // Cleared for each row, so the comparison covers this operation alone. The whole journal must
    // match, so an extra call fails the row as much as a missing one.
    journal.clear();
    EXPECT_EQ(f.call(*scene), f.result);
    EXPECT_EQ(journal, f.lines);
  }
}

// Compares addresses: each getter must give the very object that was loaded, already cast to its
// interface.
TEST_F(SceneForwardTest, GettersFindTheLoadedModules) {
  EXPECT_EQ(scene->GetObjectModule(), om);
  EXPECT_EQ(scene->GetPaintModule(), paint);
  EXPECT_EQ(scene->GetResourceModule(), resources);
  EXPECT_EQ(scene->GetMusicModule(), music);
  EXPECT_EQ(scene->GetInputModule(), input);
}

// Results when the module an operation needs is not loaded: only the object
// module is there.
TEST(SceneWithoutModules, OperationsGiveTheirEmptyResults) {
  objtest::Engine e;  // object module and a paint module of another kind
  // The scene is attached to a core here, unlike in the next test, so only the module lookups come
  // back empty.
  auto* scene = e.Add(new objtest::Probe());
  EXPECT_EQ(scene->GetResourceModule(), nullptr);
  EXPECT_EQ(scene->GetMusicModule(), nullptr);
  EXPECT_EQ(scene->GetInputModule(), nullptr);
  // The paint module that is loaded does not count for the scene's operations, so the screen size
  // is 0.
  EXPECT_EQ(scene->GetScreenWidth(), 0);
  EXPECT_EQ(scene->GetScreenHeight(), 0);
  EXPECT_EQ(scene->AddResourceFile("a.png", "b"), 0u);
  EXPECT_EQ(scene->AddResourceDir("skin"), 0);
  EXPECT_EQ(scene->OpenResourcePack("a.cvr"), 0);
  EXPECT_EQ(scene->GetResourceData("abc.imge"), nullptr);
  EXPECT_EQ(scene->PlaySound("SndHit", 1, nullptr), 0);
  EXPECT_EQ(scene->SetInputListener(3), 0);
  EXPECT_EQ(scene->SetFocus(3), 0);
  EXPECT_EQ(scene->SetCursor(plat::CursorHandle{}), 0);
  InputData d;
  // The old value must be cleared even though no input module is there to write the record.
  d.x = 5;
  EXPECT_EQ(scene->GetInputData(d).x, 0);
  ImageInfo info;
  // FindImage also resets the caller's info when it finds nothing, so a stale width cannot be
  // taken for an image.
  info.width = 9;
  EXPECT_EQ(scene->FindImage(info, "tiles", 0).frame, nullptr);
  EXPECT_EQ(info.width, 0);
  EXPECT_EQ(scene->SaveImageAsPps("tiles", "out.pps"), 0);
  // Nothing happens for the operations without a result.
  scene->PaintClear(0);
  scene->PaintDrawImage(info, 0, 0, 0, 0, 0);
  scene->UnloadImage("tiles", 1);
  scene->StopAllSounds();
  scene->RefreshHover();
  // Creating a sprite needs only the object module. Without an image source the sprite still
  // exists, but has no frames.
  SpriteObject* sprite = scene->CreateSprite("tiles");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->GetFrameCount(), 0);
}

TEST(SceneWithoutCore, VariablesAndEverythingElseAreEmpty) {
  // Never added to an object module, so it has no core to reach.
  objtest::Probe loose;
  // With no core to store them, both values are dropped, as the reads below show.
  loose.SetIntVar(20, 5);
  loose.SetStringVar(20, "text");
  // -2 means there is no core; a core that lacks the variable answers -1, as VariablesGoToTheCore
  // expects.
  EXPECT_EQ(loose.GetIntVar(20), -2);
  EXPECT_EQ(loose.GetStringVar(20), nullptr);
  EXPECT_EQ(loose.GetTime(), 0u);
  EXPECT_EQ(loose.GetObjectModule(), nullptr);
  EXPECT_EQ(loose.GetPaintModule(), nullptr);
  EXPECT_EQ(loose.CreateObject(), nullptr);
  EXPECT_EQ(loose.CreateCanvas(10, 10, 0), nullptr);
  EXPECT_EQ(loose.CreateSprite("tiles"), nullptr);
  EXPECT_EQ(loose.FindObjectByName("x"), nullptr);
  EXPECT_EQ(loose.ShowMessage("hi", nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(loose.ShowSystemBoard("hi", 1), 0);
  EXPECT_EQ(loose.SendSystemEvent(1, 2), 0);
  // These return nothing, so the test is that they come back without a core, also for a null
  // object.
  loose.HideSystemBoard();
  loose.ToggleSystemNote(1);
  loose.DestroyObject(nullptr, 0);
}

TEST_F(SceneForwardTest, VariablesGoToTheCore) {
  // The number has not been set yet, so this shows the answer for an unknown variable before the
  // same one is written.
  EXPECT_EQ(scene->GetIntVar(424242), -1);
  scene->SetIntVar(424242, 17);
  EXPECT_EQ(scene->GetIntVar(424242), 17);
  // Read from the core directly, to show that the scene keeps no value of its own.
  EXPECT_EQ(core.GetIntVar(424242), 17);
  // Integers and strings are kept apart: setting integer 424242 does not create a string of that
  // number.
  EXPECT_EQ(scene->GetStringVar(424242), nullptr);
  std::string text = "first";
  scene->SetStringVar(424242, text.c_str());
  text[0] = 'X';  // the core keeps its own copy
  EXPECT_STREQ(scene->GetStringVar(424242), "first");
  EXPECT_EQ(scene->GetTime(), core.GetTime());
  // Starts with values that match no expected side, so each one must have been written. The centre
  // 400, 300 less half of 800 x 600 gives 0, 0, and plus half gives 800, 600.
  IntRect view{1, 1, 1, 1};
  scene->GetViewRect(view);
  EXPECT_EQ(view.left, 0);
  EXPECT_EQ(view.top, 0);
  EXPECT_EQ(view.right, 800);
  EXPECT_EQ(view.bottom, 600);
}

TEST_F(SceneForwardTest, ObjectsAreMadeAndFoundInThisScene) {
  GameObject* plain = scene->CreateObject();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(scene->FindObject(plain->GetId()), plain);
  plain->SetName("plain one");
  EXPECT_EQ(scene->FindObjectByName("plain one"), plain);
  // Names are matched whole, so the beginning of "plain one" finds nothing.
  EXPECT_EQ(scene->FindObjectByName("plain"), nullptr);
  EXPECT_EQ(scene->FindObject(987654), nullptr);

  SpriteObject* sprite = scene->CreateSprite("tiles");
  ASSERT_NE(sprite, nullptr);
  // The scene attaches what it creates, so no separate AddObject is needed.
  EXPECT_TRUE(sprite->IsAttached());
  // Frame count and size come from the image the fake paint module knows as "tiles".
  EXPECT_EQ(sprite->GetFrameCount(), 3);
  EXPECT_EQ(sprite->GetWidth(), 4);
  EXPECT_EQ(sprite->GetHeight(), 3);

  CanvasObject* canvas = scene->CreateCanvas(30, 20, 0x808080);
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(canvas->IsAttached());
  EXPECT_EQ(canvas->PixelWidth(), 30);
  EXPECT_EQ(canvas->PixelHeight(), 20);
  EXPECT_EQ(canvas->GetPixelRGB(3, 3), 0x808080u);
  // No painter was passed, so the canvas has the default one that SetUp installed.
  EXPECT_EQ(canvas->Painter(), &painter);
}

TEST_F(SceneForwardTest, DestroyNowOrAtTheNextUpdate) {
  GameObject* now = scene->CreateObject();
  GameObject* later = scene->CreateObject();
  // Shown first, so that the later check for invisibility proves something.
  later->Show();
  // The ids are read beforehand, because the pointers must not be used once the objects are
  // destroyed.
  const int32_t nowId = now->GetId(), laterId = later->GetId();

  scene->DestroyObject(now, 0);
  EXPECT_EQ(scene->FindObject(nowId), nullptr);

  scene->DestroyObject(later, 1);
  // With flag 1 the object is hidden at once but stays registered, so its pointer is still good
  // until the next frames run.
  ASSERT_EQ(scene->FindObject(laterId), later);
  EXPECT_FALSE(later->IsVisible());
  Run(60);
  EXPECT_EQ(scene->FindObject(laterId), nullptr);

  // Null is accepted with either flag and does nothing.
  scene->DestroyObject(nullptr, 0);
  scene->DestroyObject(nullptr, 1);
}

// The drop shadow of a 1 x 1 opaque image: a 3 x 3 box blur of its alpha.
TEST_F(SceneForwardTest, GlowIsTheBlurredAlphaBehindTheObject) {
  objtest::TestImage dot(1, 1);
  auto* obj = new objtest::ImageObject(&dot);
  obj->SetPosition(100, 50);
  obj->SetSize(1, 1);
  obj->SetDepth(3.0);
  obj->Show();
  om->AddObject(obj, scene);

  CanvasObject* glow = scene->CreateGlow(obj);
  ASSERT_NE(glow, nullptr);
  ASSERT_EQ(glow->PixelWidth(), 3);
  ASSERT_EQ(glow->PixelHeight(), 3);
  const uint32_t* px = glow->GetPixels();
  // Each value is 255 divided by the number of cells of the 3 x 3 box that lie inside the image: 4
  // at a corner, 6 at an edge and 9 in the middle, so 63, 42 and 28 after rounding down. The
  // single opaque pixel sits in the centre and is within reach of all nine.
  const int expected[9] = {63, 42, 63, 42, 28, 42, 63, 42, 63};
  for (int i = 0; i < 9; ++i) {
    // Alpha is the top byte of a pixel; the colour below it stays black.
    EXPECT_EQ(px[i] >> 24, static_cast<uint32_t>(expected[i])) << i;
    EXPECT_EQ(px[i] & 0xFFFFFF, 0u) << i;
  }
  // The shadow is placed 2 pixels right of and below the object's top left corner.
  EXPECT_DOUBLE_EQ(glow->GetX(), obj->GetLeft() + 2);
  EXPECT_DOUBLE_EQ(glow->GetY(), obj->GetTop() + 2);
  EXPECT_LT(glow->GetDepth(), obj->GetDepth());
  EXPECT_TRUE(glow->IsVisible());
  // The glow belongs to the object it shades, not to the scene that created it.
  EXPECT_EQ(glow->GetOwner(), obj);

  // An object without an image has no alpha to blur, so it gives no glow, and neither does null.
  GameObject* plain = scene->CreateObject();
  EXPECT_EQ(scene->CreateGlow(plain), nullptr);
  EXPECT_EQ(scene->CreateGlow(nullptr), nullptr);
}

}  // namespace
