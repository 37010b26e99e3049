// The application's answers to the room's silver limits, the start
// requests and the allowance requests.
#include "frame/app_room_notices.h"

#include "engine/widgets/markup_escape.h"
#include "frame/game_frame_app.h"
#include "frame/main_game_view.h"
#include "platform/text.h"

namespace {

// The longest system notice line.
constexpr size_t kNoticeLineMax = 255;

std::string NoticeLine(const std::string& text) {
  std::string line = plat::FormatText(" <z=qz系统通知> <c=255>%s\r\n", EscapeMarkup(text).c_str());
  return plat::GbkCut(line, kNoticeLineMax);
}

}  // namespace

// The own silver is below the least (below) or above the most the room
// allows: a board, and where the bank can be used the offer to move the
// difference through the input bar's safe box.
void AppRoomNotices::OfferSilverTransfer(const SilverLimit& r, bool below) {
  if (!app_.CanUseBank()) {
    if (below)
      app_.ShowMessageBoard("对不起，您的银子不够啦！", 10, 48, "cvf没钱");
    else
      app_.ShowMessageBoard("客官，您的银子也太多了，快去存起来吧！", 10, 48, "cvf财神");
    return;
  }
  RectScene* side = app_.GetSubSystemView();
  GameObject* bar = side ? side->FindObjectByName("InputBar") : nullptr;
  if (!bar) return;
  EventRecord ok = InputBarSafeBox::Make(bar->GetId(), r.limit);
  const int64_t gap = below ? static_cast<int64_t>(r.limit) - r.carried : static_cast<int64_t>(r.carried) - r.limit;
  app_.ShowConfirmBoard(
      plat::FormatText(below ? "本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%d两,是否从保险箱划银？"
                             : "本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%d两,是否将银子存入保险箱？",
                       r.limit, r.carried, static_cast<int32_t>(gap)),
      &ok, nullptr, 10, 53, "cvf财神");
}

void AppRoomNotices::StopIdleStartCountdown() {
  if (MainGameView* table = app_.GetMainGameView()) table->StopIdleTimer();
}

void AppRoomNotices::OnAllowanceConfig(int result, const std::string& text) {
  if (result) return;
  app_.AppendChatLine(NoticeLine(text.empty() ? std::string("获取低保活动配置失败!") : text));
}

void AppRoomNotices::OnAllowanceClaim(int result, const std::string& text, int32_t amount) {
  if (result) {
    app_.ShowConfirmBoard(plat::FormatText("已赠送银子%d两到%s中!", amount, "游戏"), nullptr, nullptr, 10, 52,
                          "cvf财神");
    return;
  }
  app_.AppendChatLine(NoticeLine(text.empty() ? std::string("领取银子失败!") : text));
}
