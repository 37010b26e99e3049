// The wait box as the UI thread presents it: the communication thread's text
// and colour bar drawn from a snapshot, presented once per change, closed
// when the snapshot is hidden. The screenshot is kept under screens/.
#include "frame/wait_box.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/image_codec.h"
#include "platform/text.h"
#include "tests/support/skin_check.h"
#include "tests/support/test_env.h"

namespace {

TEST(WaitBox, PresentsTheSnapshotOncePerChangeAndClosesWhenHidden) {
  auto memory = std::make_unique<plat::MemoryPresentTarget>();
  plat::MemoryPresentTarget* target = memory.get();
  WaitBox box(std::move(memory));
  CCommWaitDlg dialog;
  dialog.ShowText(plat::Utf8ToGbk("正在连接游戏服务器......"), 0);
  WaitDialogSnapshot s = dialog.Snapshot();
  ASSERT_TRUE(s.visible);
  box.Update(s);
  EXPECT_TRUE(box.Visible());
  ASSERT_EQ(target->PresentCount(), 1);
  ASSERT_EQ(target->Width(), WaitDialogPainter::kWidth);
  ASSERT_EQ(target->Height(), WaitDialogPainter::kHeight);
  // The panel's face outside the text and the bar, and the bar's first band.
  EXPECT_EQ(target->Pixel(2, 2), WaitDialogPainter::kButtonFace);
  uint32_t band = target->Pixel(9, 54);
  EXPECT_NE(band, WaitDialogPainter::kButtonFace) << "the colour bar is drawn";
  std::string dir = testenv::ScreensDir();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  EXPECT_TRUE(plat::SavePng(dir + "/wait_box.png", target->Pixels().data(), target->Width(), target->Height()));

  box.Update(s);
  EXPECT_EQ(target->PresentCount(), 1) << "nothing changed: nothing presented";
  dialog.ShowText(plat::Utf8ToGbk("无法连接游戏服务器，请稍后再试。"), 0);
  box.Update(dialog.Snapshot());
  EXPECT_EQ(target->PresentCount(), 2);
  dialog.Hide();
  box.Update(dialog.Snapshot());
  EXPECT_FALSE(box.Visible());
}

}  // namespace
