// The side panel's chat lines: sending the user's lines with their limits
// and flood gap, other players' lines, and every system notice of the table.
// Bodies are read through the bounded reader; a short body is logged and
// dropped. Players' texts go in with their link tags neutralised and
// nicknames escaped; the server's own texts (its chat lines, lottery notices
// and error texts) are its markup and go in as it wrote them, links
// included: a click on a link still goes through the pane's link rule.
#include <algorithm>
#include <cstring>

#include "engine/core/engine_log.h"
#include "engine/widgets/markup_escape.h"
#include "engine/widgets/rich_text_view.h"
#include "panels/advert_bar.h"
#include "panels/chat_box.h"
#include "panels/chat_markup.h"
#include "panels/input_bar.h"
#include "panels/side_panel_host.h"
#include "panels/sub_system.h"
#include "panels/user_list.h"
#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace {

constexpr const char* kMemberIcon = "<m=qz蓝钻>";
constexpr const char* kAdminStyle = "<c=255,e=b,s=240>";
constexpr const char* kSystem = " <z=qz系统通知> ";

// Minimum lengths of the bodies, from the last field each handler reads.
constexpr size_t kChat201210Min = 48;
constexpr size_t kChat211200Min = 36;
constexpr size_t kAmuletMin = 36 + 4 * 8;
constexpr size_t kSilverMin = 24;
constexpr size_t kPrizeMin = 44;
constexpr size_t kLotteryInfoMin = 40;
constexpr size_t kLotteryInfo2Min = 24;
constexpr size_t kLotteryResultMin = 48;
constexpr size_t kBroadcastMin = 52;
constexpr size_t kServerTextMin = 16;
constexpr size_t kTaskAwardMin = 36;

// The NUL-terminated text at offset, bounded by the body.
std::string TextAt(const uint8_t* body, size_t length, size_t offset) {
  if (!body || offset >= length) return {};
  plat::ByteReader r(body + offset, length - offset);
  return r.FixedText(length - offset);
}

int32_t IntAt(const uint8_t* body, size_t length, size_t offset) {
  plat::ByteReader r(body, length);
  if (!r.Seek(offset)) return 0;
  return r.I32();
}

bool Check(const uint8_t* body, size_t length, size_t min, const char* what) {
  if (body && length >= min) return true;
  WriteRunLog("side panel: %s body of %zu bytes dropped (needs %zu)", what, body ? length : 0, min);
  return false;
}

}  // namespace

std::string SubSystem::MemberIcon(int32_t userId, bool leadingBlank) const {
  if (Host()->IsMemberUser(userId)) return leadingBlank ? std::string(" ") + kMemberIcon : kMemberIcon;
  return " ";
}

// ---------------------------------------------------------------- sending

void SubSystem::SendChat(const std::string& text) {
  SidePanelHost* host = Host();
  const int32_t own = host->GetUserId();
  const size_t limit = host->IsMemberUser(own) ? kMemberChatLimit : kChatLimit;
  // A line stops at its first NUL, and is cut on a character boundary.
  const std::string line = plat::GbkCut(std::string(text.c_str()), limit);
  if (line.empty()) return;
  if (!host->IsAdminUser(own) && !host->IsStandalone()) {
    const uint32_t now = plat::TickCount();
    if (static_cast<uint32_t>(now - lastChatTick_) < kChatFloodGap) return;
    lastChatTick_ = now;
  }
  if (SystemInputBar* bar = FindInputBar()) bar->ClearInput();
  if (host->HandleChatCommand(line)) return;
  host->SendChat(line);
  if (host->IsStandalone()) {
    if (ChatBox* box = FindChatBox()) {
      const int colour = GetIntVar(kVarOwnColour);
      const std::string style = host->IsAdminUser(own) ? kAdminStyle : plat::FormatText("<c=%d>", colour);
      box->AppendText(plat::FormatText("%s<c=%d>我说: %s%s<><>\r\n", MemberIcon(own, false).c_str(), colour, style.c_str(),
                                 line.c_str()));
    }
  }
}

void SubSystem::InsertEmoticon(const std::string& code, const IntPoint*, int rightButton) {
  SystemInputBar* bar = FindInputBar();
  if (!bar || code.empty()) return;
  if (rightButton || bar->GetInputLength() != 0) {
    bar->InsertText(code);
  } else if (FindChatBox()) {
    SendChat(code);
  }
}

// ---------------------------------------------------------------- chat lines

void SubSystem::OnPlayerChat(const uint8_t* body, size_t length) {
  ChatBox* box = FindChatBox();
  if (!box || !box->GetPane() || !Check(body, length, kChat201210Min, "201210")) return;
  const int32_t sender = IntAt(body, length, 0);
  ChatSpeaker speaker;
  speaker.nickname = Host()->GetUserName(sender);
  speaker.member = Host()->IsMemberUser(sender);
  speaker.administrator = Host()->IsAdminUser(sender);
  speaker.nameColour = static_cast<uint32_t>(GetIntVar(kVarNameColour));
  speaker.textColour = static_cast<uint32_t>(GetIntVar(kVarTextColour));
  box->GetPane()->AppendText(ChatPlayerLine(speaker, TextAt(body, length, 48)));
}

void SubSystem::OnChatMessage(const uint8_t* body, size_t length) {
  ChatBox* box = FindChatBox();
  if (!box || !box->GetPane() || !Check(body, length, kChat211200Min, "211200")) return;
  const int32_t type = IntAt(body, length, 8);
  if (type == 2) {
    box->GetPane()->AppendText(TextAt(body, length, 36));
    return;
  }
  if (type != 8) return;
  const std::string text = NeutraliseLinkKeys(TextAt(body, length, 36));
  const int32_t sender = IntAt(body, length, 0);
  const std::string nick = Host()->GetUserName(sender);
  if (nick.empty()) return;
  const std::string icon = MemberIcon(sender, true);
  const std::string style = Host()->IsAdminUser(sender) ? kAdminStyle : "";
  if (sender == Host()->GetUserId()) {
    box->GetPane()->AppendText(
        plat::FormatText("%s<c=%d>我说: %s%s", icon.c_str(), GetIntVar(kVarOwnColour), style.c_str(), text.c_str()));
  } else {
    box->GetPane()->AppendText(plat::FormatText("%s<c=%d>%s说: %s%s", icon.c_str(), GetIntVar(kVarNameColour),
                                          EscapeMarkup(nick).c_str(), style.c_str(), text.c_str()));
  }
}

void SubSystem::OnAmuletSkill(const uint8_t* body, size_t length) {
  ChatBox* box = FindChatBox();
  if (!box || !Check(body, length, kAmuletMin, "211900")) return;
  if (!(IntAt(body, length, 0) & 1)) return;
  const int chairs = std::min(Host()->GetChairCount(), 8);
  for (int c = 0; c < chairs; ++c) {
    const int32_t user = IntAt(body, length, 4 + 4 * static_cast<size_t>(c));
    const int32_t points = IntAt(body, length, 36 + 4 * static_cast<size_t>(c));
    if (!Host()->IsMemberUser(user) || points <= 0) continue;
    const int name = GetIntVar(kVarNameColour);
    box->AppendText(plat::FormatText(" <m=qz蓝钻><c=%d>%s<>发动<c=%d>会员积分护身符<>技能，补回<c=%d>%d<>分\r\n", name,
                               EscapeMarkup(Host()->GetUserName(user)).c_str(), name, 255, points));
  }
}

// ---------------------------------------------------------------- people

void SubSystem::OnPlayerEnter(const PLAYER_RECORD& record) {
  const std::string name = EscapeMarkup(Host()->GetUserDisplayName(record.userId));
  if (IsRandomSeatRoom())
    Notice(plat::FormatText(" <c=%d>%s进入 \r\n", 255, name.c_str()));
  else
    Notice(plat::FormatText(" <c=%d>%s进入第%d桌 \r\n", 255, name.c_str(), record.tableNumber + 1));
  if (AdvertBar* advert = FindAdvertBar()) advert->RefreshScoreHistory();
}

void SubSystem::OnPlayerLeave(PLAYER_RECORD& record) {
  const std::string name = EscapeMarkup(Host()->GetUserDisplayName(record.userId));
  if (IsRandomSeatRoom())
    Notice(plat::FormatText(" <c=%d>%s离开 \r\n", 255, name.c_str()));
  else
    Notice(plat::FormatText(" <c=%d>%s离开第%d桌 \r\n", 255, name.c_str(), record.tableNumber + 1));
  if (AdvertBar* advert = FindAdvertBar()) {
    Host()->ClearScoreRows();
    advert->RefreshScoreHistory();
  }
  // The panel is the last receiver: the seat is empty for everyone now,
  // before the user list is rebuilt from the seats.
  std::memset(&record, 0, sizeof record);
}

void SubSystem::OnLookerEnter(const PLAYER_RECORD& record) {
  if (Host()->IsAdminUser(record.userId)) return;
  Notice(plat::FormatText(" <c=%d>%s进入旁观 \r\n", kLookerColour,
                    EscapeMarkup(Host()->GetUserDisplayName(record.userId)).c_str()));
}

void SubSystem::OnLookerLeave(const PLAYER_RECORD& record) {
  // 211020 names a changed record; only a user in a spectator slot leaves.
  const int32_t user = record.userId;
  if (user == 0 || !Host()->IsSpectatorUser(user)) return;
  if (!Host()->IsAdminUser(user))
    Notice(plat::FormatText(" <c=%d>%s退出旁观 \r\n", kLookerColour, EscapeMarkup(Host()->GetUserDisplayName(user)).c_str()));
  if (UserListBar* bar = FindUserListBar())
    if (UserList* list = bar->GetList()) list->RemoveLookOnAllowed(user);
  Host()->RemoveSpectator(user);
  if (UserListBar* bar = FindUserListBar()) bar->RebuildRows();
}

void SubSystem::OnRandomTable() {
  if (IsRandomSeatRoom())
    Notice(" <c=255>随机分桌成功，游戏开始\r\n");
  else
    Notice(plat::FormatText(" <c=255>您已经被随机分配到第%d桌\r\n", Host()->GetTableNo() + 1));
  if (AdvertBar* advert = FindAdvertBar()) {
    Host()->ClearScoreRows();
    advert->RefreshScoreHistory();
  }
}

void SubSystem::OnTableChanged() {
  Notice(plat::FormatText(" <c=255>您已经被换到第%d桌\r\n", Host()->GetTableNo() + 1));
  if (AdvertBar* advert = FindAdvertBar()) {
    Host()->ClearScoreRows();
    advert->RefreshScoreHistory();
  }
}

// ---------------------------------------------------------------- silver and prizes

void SubSystem::OnSilverNotice(const uint8_t* body, size_t length) {
  if (!Check(body, length, kSilverMin, "211600")) return;
  const int32_t user = IntAt(body, length, 0), kind = IntAt(body, length, 8), amount = IntAt(body, length, 12),
                now = IntAt(body, length, 16), base = IntAt(body, length, 20);
  const std::string nick = EscapeMarkup(Host()->GetUserName(user));
  const std::string sys = kSystem;
  switch (kind) {
    case 1:
      Notice(plat::FormatText("%s<c=255>%s<>从保险箱中取出<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n", sys.c_str(),
                        nick.c_str(), amount, now));
      break;
    case 2:
      Notice(plat::FormatText("%s<c=255>%s<>存入<c=255>%d<>两银子到保险箱, 现有<c=255>%d<>两银子 \r\n", sys.c_str(),
                        nick.c_str(), amount, now));
      break;
    case 3:
      Notice(plat::FormatText("%s<c=255>%s<>领取了低保到%s, 共<c=255>%d<>两银子 \r\n", sys.c_str(), nick.c_str(), "游戏",
                        amount));
      break;
    case 4:
      if (user == Host()->GetUserId())
        Notice(plat::FormatText("%s您领取了<c=255>%d<>两银子奖励到游戏, 现有<c=255>%d<>两银子 \r\n", sys.c_str(), amount,
                          now));
      else
        Notice(plat::FormatText("%s<c=255>%s<>领取了<c=255>%d<>两银子奖励到游戏, 现有<c=255>%d<>两银子 \r\n", sys.c_str(),
                          nick.c_str(), amount, now));
      break;
    default: break;
  }
  if (base > 0 && base != Host()->GetBaseSilver())
    Notice(plat::FormatText("%s当前基础银为<c=255>%d<>两 \r\n", sys.c_str(), base));
}

void SubSystem::OnPrizeNotice(const uint8_t* body, size_t length) {
  if (!Check(body, length, kPrizeMin, "211930")) return;
  const int32_t user = IntAt(body, length, 0), dest = IntAt(body, length, 4), currency = IntAt(body, length, 8),
                game = IntAt(body, length, 12), held = IntAt(body, length, 24), received = IntAt(body, length, 32),
                flags = IntAt(body, length, 40);
  const char* prefix = (flags & 1) ? "充值成功 " : (flags & 2) ? "充值活动奖励成功 " : "";
  std::string value, gain;
  switch (currency) {
    case 0:
      value = plat::FormatText("银子<c=255>%d<>两", received);
      gain = plat::FormatText("%s得到了<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n", prefix, received, held);
      break;
    case 1:
      value = plat::FormatText("积分<c=255>%d<>", received);
      gain = plat::FormatText("%s得到了<c=255>%d<>积分, 现有<c=255>%d<>积分 \r\n", prefix, received, held);
      break;
    case 2:
      value = plat::FormatText("通宝<c=255>%d<>", received);
      gain = plat::FormatText("%s得到了<c=255>%d<>通宝, 现有<c=255>%d<>通宝 \r\n", prefix, received, held);
      break;
    default:
      Notice(" <z=qz系统通知> 充值成功 \r\n");
      return;
  }
  switch (dest) {
    case 2:
      if (game == Host()->GetGameId()) {
        if (user == Host()->GetUserId())
          Notice(plat::FormatText(" <z=qz系统通知> 您%s", gain.c_str()));
        else
          Notice(plat::FormatText(" <z=qz系统通知> 玩家【%s】%s", EscapeMarkup(Host()->GetUserName(user)).c_str(),
                            gain.c_str()));
      } else {
        Notice(plat::FormatText(" <z=qz系统通知> 您在其他游戏%s", gain.c_str()));
      }
      break;
    case 0:
      Notice(plat::FormatText(" <z=qz系统通知> 您%s得到了%s, 请到保险箱领取 \r\n", prefix, value.c_str()));
      break;
    case 1:
      Notice(plat::FormatText(" <z=qz系统通知> 您%s得到了%s, 请到后备箱领取 \r\n", prefix, value.c_str()));
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- lottery, server and task texts

namespace {
constexpr const char* kLotteryFormat = "myID=%d, ntfID=%d, \r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n";
}

void SubSystem::OnLotteryInfo(const uint8_t* body, size_t length) {
  if (!Check(body, length, kLotteryInfoMin, "214100")) return;
  const std::string text = TextAt(body, length, 40);
  if (!text.empty()) {
    Notice(text);
    return;
  }
  Notice(plat::FormatText(kLotteryFormat, Host()->GetUserId(), IntAt(body, length, 0), IntAt(body, length, 4),
                    IntAt(body, length, 8), IntAt(body, length, 12), IntAt(body, length, 16), IntAt(body, length, 20)));
}

void SubSystem::OnLotteryInfo2(const uint8_t* body, size_t length) {
  if (!Check(body, length, kLotteryInfo2Min, "214101")) return;
  const std::string text = TextAt(body, length, 24);
  if (!text.empty()) {
    Notice(text);
    return;
  }
  // 214101: maximum 4, games per draw 8, remaining 12, played 16, used 20.
  Notice(plat::FormatText(kLotteryFormat, Host()->GetUserId(), IntAt(body, length, 0), IntAt(body, length, 12),
                    IntAt(body, length, 16), IntAt(body, length, 8), IntAt(body, length, 4), IntAt(body, length, 20)));
}

void SubSystem::OnLotteryResult(const uint8_t* body, size_t length) {
  if (!Check(body, length, kLotteryResultMin, "214102")) return;
  const int32_t result = IntAt(body, length, 4), prize = IntAt(body, length, 8), remaining = IntAt(body, length, 12),
                used = IntAt(body, length, 16), played = IntAt(body, length, 20), per = IntAt(body, length, 24),
                maximum = IntAt(body, length, 28);
  const std::string prizeText = EscapeMarkup(plat::GbkCut(TextAt(body, length, 32), 16));
  const std::string code = EscapeMarkup(TextAt(body, length, 48));
  if (result < 0 || (result == 0 && prize == 0)) {
    Notice(plat::FormatText(" <z=qz系统通知> %s\r\n", prizeText.c_str()));
  } else if (!code.empty()) {
    Notice(plat::FormatText("抽中%s, 代号%s\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n", prizeText.c_str(),
                      code.c_str(), remaining, played, per, maximum, used));
  } else {
    Notice(plat::FormatText("抽中%s%d\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n", prizeText.c_str(), prize,
                      remaining, played, per, maximum, used));
  }
}

void SubSystem::OnLotteryBroadcast(const uint8_t* body, size_t length) {
  if (!Check(body, length, kBroadcastMin, "214103")) return;
  if (IntAt(body, length, 16) != 1) return;
  Notice(plat::FormatText(" <z=qz系统通知> 收到广播[抽奖]\r\n来自:%s, 信息:%s\r\n",
                    EscapeMarkup(plat::GbkCut(TextAt(body, length, 20), 32)).c_str(),
                    EscapeMarkup(TextAt(body, length, 52)).c_str()));
}

void SubSystem::OnServerText(const uint8_t* body, size_t length) {
  if (!Check(body, length, kServerTextMin, "60031")) return;
  Notice(ChatSystemLine(TextAt(body, length, 16)));
}

void SubSystem::OnTaskAwardFailed(const uint8_t* body, size_t length) {
  if (!Check(body, length, kTaskAwardMin, "214110")) return;
  if (IntAt(body, length, 32) != 0) return;
  Notice(plat::FormatText(" <z=qz系统通知> 任务领奖失败：<c=255>%s<>\r\n",
                    EscapeMarkup(plat::GbkCut(TextAt(body, length, 8), 24)).c_str()));
}
