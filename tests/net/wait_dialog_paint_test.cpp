/*
 * Paints wait dialog snapshots into a pixel vector and checks single pixels, so no window is
 * needed. One test takes its snapshot from a dialog and has neither text renderer nor picture; the
 * other fills a snapshot by hand and gives both. Colours are compared exactly, except for text,
 * where changed pixels are counted.
 */
#include "net/wait_dialog_paint.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/media/text_renderer.h"
#include "platform/image_codec.h"
#include "platform/text.h"
#include "tests/support/test_env.h"

namespace {

uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return p[y * WaitDialogPainter::kWidth + x]; }

TEST(WaitDialogPaint, BarBandsAndButtonFace) {
  WaitDialogPainter painter(nullptr);
  CCommWaitDlg dlg;
  dlg.ShowText("x", 0);
  WaitDialogSnapshot s = dlg.Snapshot();
  std::vector<uint32_t> p;
  painter.Paint(s, p);
  ASSERT_EQ(p.size(), size_t(WaitDialogPainter::kWidth * WaitDialogPainter::kHeight));
  EXPECT_EQ(At(p, 2, 2), WaitDialogPainter::kButtonFace);  // no skin picture
  // Band 3 carries the peak colour (default 0x1A462E as COLORREF).
  int band = 295 / 6;
  uint32_t peak = At(p, 7 + 3 * band + 2, 50);
  // A COLORREF keeps red in its low byte, while the pixels keep blue there, so 0x1A462E becomes
  // 2E461A under a full alpha.
  EXPECT_EQ(peak, 0xFF2E461Au);
  // Six bands of 49 cover 294 of the 295 columns; the column left over must take the last band's
  // colour.
  EXPECT_EQ(At(p, 7 + 295 - 1, 50), 0xFF000000u | ((s.bands[5] & 0xFF) << 16) | (s.bands[5] & 0xFF00) |
                                          ((s.bands[5] >> 16) & 0xFF));
}

TEST(WaitDialogPaint, TextAndSkinPicture) {
  // A 2 x 2 picture of one colour stretched over the panel.
  std::string dir = testenv::MakeTempDir("skin");
  std::vector<uint32_t> pic(4, 0xFF102030);
  ASSERT_TRUE(plat::SavePng(dir + "/bk.png", pic.data(), 2, 2));
  WaitDialogSnapshot s;
  s.visible = true;
  s.backgroundPath = plat::Utf8ToGbk(dir + "/bk.png");
  s.text = plat::Utf8ToGbk("正在连接服务器");
  TextRenderer text;
  ASSERT_TRUE(text.Setup());
  WaitDialogPainter painter(&text);
  std::vector<uint32_t> p;
  painter.Paint(s, p);
  EXPECT_EQ(At(p, 1, 1), 0xFF102030u);
  int inked = 0;
  for (int y = 18; y < 18 + 27; ++y)
    for (int x = 25; x < 25 + 261; ++x) inked += At(p, x, y) != 0xFF102030u;
  EXPECT_GT(inked, 20);  // the text was drawn on the picture
  std::string out = dir + "/wait_dialog.png";
  EXPECT_TRUE(plat::SavePng(out, p.data(), WaitDialogPainter::kWidth, WaitDialogPainter::kHeight, false));
  std::printf("wait dialog picture: %s\n", out.c_str());
}

}  // namespace
