// The side panel's chat lines: sending the user's lines with their limits
// and flood gap, other players' lines, and every system notice of the table.
// The notices come read through their layouts (side_notices.h). Players' texts go in with their link tags neutralised and
// nicknames escaped; the server's own texts (its chat lines, lottery notices
// and error texts) are its markup and go in as it wrote them, links
// included: a click on a link still goes through the pane's link rule.
#include <algorithm>
#include <cstring>

#include "engine/widgets/markup_escape.h"
#include "engine/widgets/rich_text_view.h"
#include "panels/advert_bar.h"
#include "panels/chat_box.h"
#include "panels/chat_markup.h"
#include "panels/input_bar.h"
#include "panels/side_panel_host.h"
#include "panels/sub_system.h"
#include "panels/user_list.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace {

// Has no blank of its own; MemberIcon puts one in front for callers that ask for it.
constexpr const char* kMemberIcon = "<m=qz蓝钻>";
// Opens one tag, just as the colour style it replaces in SendChat does, so both need one closing
// <>.
constexpr const char* kAdminStyle = "<c=255,e=b,s=240>";
constexpr const char* kSystem = " <z=qz系统通知> ";

// A text of a fixed field without a character the field cut in two.
std::string WholeChars(const std::string& text) { return plat::GbkCut(text, text.size()); }

}  // namespace

// The result is never empty: a member gets the icon, with a blank before it on request, and anyone
// else gets one blank whatever leadingBlank says.
std::string SubSystem::MemberIcon(int32_t userId, bool leadingBlank) const {
  if (Host()->IsMemberUser(userId)) return leadingBlank ? std::string(" ") + kMemberIcon : kMemberIcon;
  return " ";
}

// ---------------------------------------------------------------- sending

void SubSystem::SendChat(const std::string& text) {
  SidePanelHost* host = Host();
  const int32_t own = host->GetUserId();
  // The limit counts bytes, not characters: 60 bytes hold 30 two-byte Chinese characters.
  const size_t limit = host->IsMemberUser(own) ? kMemberChatLimit : kChatLimit;
  // A line stops at its first NUL, and is cut on a character boundary.
  const std::string line = plat::GbkCut(std::string(text.c_str()), limit);
  // An empty line leaves before the flood clock is read, so it costs the user no waiting time.
  if (line.empty()) return;
  // Administrators and standalone play skip the gap and leave lastChatTick_ untouched.
  if (!host->IsAdminUser(own) && !host->IsStandalone()) {
    const uint32_t now = plat::TickCount();
    // The unsigned difference survives the wrap of the tick count: with 0xFFFFFF00 stored and
    // 0x100 now it is 512 ms, still under the gap. A refused line does not move lastChatTick_, so
    // trying again does not lengthen the wait, and its text stays in the editor because the input
    // is cleared further down.
    if (static_cast<uint32_t>(now - lastChatTick_) < kChatFloodGap) return;
    lastChatTick_ = now;
  }
  // Cleared before the command check, so a typed command leaves the editor as well.
  if (SystemInputBar* bar = FindInputBar()) bar->ClearInput();
  // A line the host takes as a command is not sent as chat, though it has already used up the
  // flood gap.
  if (host->HandleChatCommand(line)) return;
  host->SendChat(line);
  // Standalone play echoes the line here; otherwise the own line is written by OnChatMessage when
  // a notice with the own id arrives.
  if (host->IsStandalone()) {
    if (ChatBox* box = FindChatBox()) {
      const int colour = GetIntVar(kVarOwnColour);
      // Either style opens exactly one tag inside the outer colour tag, which is why the format
      // ends with two closing <>.
      const std::string style = host->IsAdminUser(own) ? kAdminStyle : plat::FormatText("<c=%d>", colour);
      box->AppendText(plat::FormatText("%s<c=%d>我说: %s%s<><>\r\n", MemberIcon(own, false).c_str(), colour, style.c_str(),
                                 line.c_str()));
    }
  }
}

// A right pick goes into the editor in every case. A left pick joins a text already begun there,
// and is sent as a line of its own when the editor is empty.
void SubSystem::InsertEmoticon(const std::string& code, const IntPoint*, int rightButton) {
  SystemInputBar* bar = FindInputBar();
  if (!bar || code.empty()) return;
  if (rightButton || bar->GetInputLength() != 0) {
    bar->InsertText(code);
  } else if (FindChatBox()) {
    // Goes through the same limits and flood gap as a typed line, so a second quick pick within
    // 2000 ms is dropped.
    SendChat(code);
  }
}

// ---------------------------------------------------------------- chat lines

void SubSystem::OnPlayerChat(const PlayerChatNotice& notice) {
  ChatBox* box = FindChatBox();
  // Without the pane the line is dropped; nothing is stored for a later one.
  if (!box || !box->GetPane()) return;
  const int32_t sender = notice.senderId;
  ChatSpeaker speaker;
  speaker.nickname = Host()->GetUserName(sender);
  speaker.member = Host()->IsMemberUser(sender);
  speaker.administrator = Host()->IsAdminUser(sender);
  speaker.nameColour = static_cast<uint32_t>(GetIntVar(kVarNameColour));
  speaker.textColour = static_cast<uint32_t>(GetIntVar(kVarTextColour));
  // ChatPlayerLine receives the nickname and the text as they came; the speaker's flags and
  // colours travel beside them.
  box->GetPane()->AppendText(ChatPlayerLine(speaker, notice.text));
}

// Handles two message types, the server's own text and a user's line, and ignores the others.
void SubSystem::OnChatMessage(const ChatMessageNotice& notice) {
  ChatBox* box = FindChatBox();
  if (!box || !box->GetPane()) return;
  if (notice.type == kChatSystemText) {
    // Appended unchanged: no prefix, colour or line end is added here.
    box->GetPane()->AppendText(notice.text);
    return;
  }
  if (notice.type != kChatUserLine) return;
  const std::string text = NeutraliseLinkKeys(notice.text);
  const int32_t sender = notice.senderId;
  const std::string nick = Host()->GetUserName(sender);
  // A sender whose name the host cannot give is skipped, so no line appears without a speaker.
  if (nick.empty()) return;
  // With the leading blank asked for, members' and other users' lines both start with one blank.
  const std::string icon = MemberIcon(sender, true);
  // The empty style leaves the text in the colour opened for the name.
  const std::string style = Host()->IsAdminUser(sender) ? kAdminStyle : "";
  if (sender == Host()->GetUserId()) {
    box->GetPane()->AppendText(
        plat::FormatText("%s<c=%d>我说: %s%s", icon.c_str(), GetIntVar(kVarOwnColour), style.c_str(), text.c_str()));
  } else {
    box->GetPane()->AppendText(plat::FormatText("%s<c=%d>%s说: %s%s", icon.c_str(), GetIntVar(kVarNameColour),
                                          EscapeMarkup(nick).c_str(), style.c_str(), text.c_str()));
  }
}

// Writes one line for each seated member who got points back; bit 0 of the flags must be set for
// any line at all.
void SubSystem::OnAmuletSkill(const AmuletSkillNotice& notice) {
  ChatBox* box = FindChatBox();
  if (!box || !(notice.flags & 1)) return;
  // The loop is bounded by the chair count and both arrays, so a short array is not read past its
  // end. The count is raised to 0 first, because -1 converted to size_t would become a huge number
  // and drop out of the minimum.
  const size_t chairs = std::min({static_cast<size_t>(std::max(Host()->GetChairCount(), 0)), notice.userIds.size(),
                                  notice.points.size()});
  for (size_t c = 0; c < chairs; ++c) {
    const int32_t user = notice.userIds[c];
    const int32_t points = notice.points[c];
    if (!Host()->IsMemberUser(user) || points <= 0) continue;
    const int name = GetIntVar(kVarNameColour);
    box->AppendText(plat::FormatText(" <m=qz蓝钻><c=%d>%s<>发动<c=%d>会员积分护身符<>技能，补回<c=%d>%d<>分\r\n", name,
                               EscapeMarkup(Host()->GetUserName(user)).c_str(), name, 255, points));
  }
}

// ---------------------------------------------------------------- people

void SubSystem::OnPlayerEnter(const PLAYER_RECORD& record) {
  const std::string name = EscapeMarkup(Host()->GetUserDisplayName(record.userId));
  // Table numbers count from 0 in the record and from 1 on screen: tableNumber 0 reads as table 1.
  // Random-seat rooms name no table.
  if (IsRandomSeatRoom())
    Notice(plat::FormatText(" <c=%d>%s进入 \r\n", 255, name.c_str()));
  else
    Notice(plat::FormatText(" <c=%d>%s进入第%d桌 \r\n", 255, name.c_str(), record.tableNumber + 1));
  // The history is only redrawn here; its rows are cleared when a player leaves or the table
  // changes.
  if (AdvertBar* advert = FindAdvertBar()) advert->RefreshScoreHistory();
}

// The order matters: the name is looked up and the line written while the seat is still filled,
// and the seat is emptied as the last step.
void SubSystem::OnPlayerLeave(const PLAYER_RECORD& record) {
  const std::string name = EscapeMarkup(Host()->GetUserDisplayName(record.userId));
  if (IsRandomSeatRoom())
    Notice(plat::FormatText(" <c=%d>%s离开 \r\n", 255, name.c_str()));
  else
    Notice(plat::FormatText(" <c=%d>%s离开第%d桌 \r\n", 255, name.c_str(), record.tableNumber + 1));
  if (AdvertBar* advert = FindAdvertBar()) {
    // The rows must go before the refresh, or the bar would redraw the old scores.
    Host()->ClearScoreRows();
    advert->RefreshScoreHistory();
  }
  // The panel is the last receiver: the seat is empty for everyone now,
  // before the user list is rebuilt from the seats.
  Host()->EmptySeat(record);
}

void SubSystem::OnLookerEnter(const PLAYER_RECORD& record) {
  // An administrator who comes to look on is not announced.
  if (Host()->IsAdminUser(record.userId)) return;
  Notice(plat::FormatText(" <c=%d>%s进入旁观 \r\n", kLookerColour,
                    EscapeMarkup(Host()->GetUserDisplayName(record.userId)).c_str()));
}

void SubSystem::OnLookerLeave(const PLAYER_RECORD& record) {
  // 211020 names a changed record; only a user in a spectator slot leaves.
  const int32_t user = record.userId;
  if (user == 0 || !Host()->IsSpectatorUser(user)) return;
  // An administrator leaves without a line too, but the clean-up below still runs.
  if (!Host()->IsAdminUser(user))
    Notice(plat::FormatText(" <c=%d>%s退出旁观 \r\n", kLookerColour, EscapeMarkup(Host()->GetUserDisplayName(user)).c_str()));
  // Drops the list's own permission mark, so the same user coming back does not start out as
  // allowed.
  if (UserListBar* bar = FindUserListBar())
    if (UserList* list = bar->GetList()) list->RemoveLookOnAllowed(user);
  // Must come before RebuildRows, which reads the spectator slots and would list the user again.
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

// Unlike OnRandomTable this names the table in every kind of room.
void SubSystem::OnTableChanged() {
  Notice(plat::FormatText(" <c=255>您已经被换到第%d桌\r\n", Host()->GetTableNo() + 1));
  if (AdvertBar* advert = FindAdvertBar()) {
    Host()->ClearScoreRows();
    advert->RefreshScoreHistory();
  }
}

// ---------------------------------------------------------------- silver and prizes

void SubSystem::OnSilverNotice(const SilverNotice& notice) {
  const int32_t user = notice.userId, amount = notice.amount, now = notice.silver, base = notice.baseSilver;
  const std::string nick = EscapeMarkup(Host()->GetUserName(user));
  const std::string sys = kSystem;
  // The kind selects the sentence only; the base silver check after the switch runs for every
  // kind, unknown ones included.
  switch (notice.kind) {
    case table_layout::kSilverTakenFromSafeBox:
      Notice(plat::FormatText("%s<c=255>%s<>从保险箱中取出<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n", sys.c_str(),
                        nick.c_str(), amount, now));
      break;
    case table_layout::kSilverPutIntoSafeBox:
      Notice(plat::FormatText("%s<c=255>%s<>存入<c=255>%d<>两银子到保险箱, 现有<c=255>%d<>两银子 \r\n", sys.c_str(),
                        nick.c_str(), amount, now));
      break;
    // This line shows the amount alone and leaves out the silver now held.
    case table_layout::kSilverAllowanceClaimed:
      Notice(plat::FormatText("%s<c=255>%s<>领取了低保到%s, 共<c=255>%d<>两银子 \r\n", sys.c_str(), nick.c_str(), "游戏",
                        amount));
      break;
    case table_layout::kSilverRewardClaimed:
      if (user == Host()->GetUserId())
        Notice(plat::FormatText("%s您领取了<c=255>%d<>两银子奖励到游戏, 现有<c=255>%d<>两银子 \r\n", sys.c_str(), amount,
                          now));
      else
        Notice(plat::FormatText("%s<c=255>%s<>领取了<c=255>%d<>两银子奖励到游戏, 现有<c=255>%d<>两银子 \r\n", sys.c_str(),
                          nick.c_str(), amount, now));
      break;
    default: break;
  }
  // Zero, a negative value or the value the host already has writes nothing: with 100 at the host,
  // a notice of 200 gives a line and one of 100 does not.
  if (base > 0 && base != Host()->GetBaseSilver())
    Notice(plat::FormatText("%s当前基础银为<c=255>%d<>两 \r\n", sys.c_str(), base));
}

// Builds two wordings from the currency, then lets the destination choose: gain is the full
// sentence with the new holding, for prizes paid into a game, and value is the bare amount, for
// prizes waiting in a box.
void SubSystem::OnPrizeNotice(const PrizeNotice& notice) {
  const int32_t user = notice.userId, held = notice.value, received = notice.amount;
  // Bit 0 wins over bit 1, so flags of 3 give the first wording; with neither bit the prefix is
  // empty.
  const char* prefix = (notice.flags & 1) ? "充值成功 " : (notice.flags & 2) ? "充值活动奖励成功 " : "";
  std::string value, gain;
  switch (notice.currency) {
    case table_layout::kPrizeSilver:
      value = plat::FormatText("银子<c=255>%d<>两", received);
      gain = plat::FormatText("%s得到了<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n", prefix, received, held);
      break;
    case table_layout::kPrizePoints:
      value = plat::FormatText("积分<c=255>%d<>", received);
      gain = plat::FormatText("%s得到了<c=255>%d<>积分, 现有<c=255>%d<>积分 \r\n", prefix, received, held);
      break;
    case table_layout::kPrizeTongbao:
      value = plat::FormatText("通宝<c=255>%d<>", received);
      gain = plat::FormatText("%s得到了<c=255>%d<>通宝, 现有<c=255>%d<>通宝 \r\n", prefix, received, held);
      break;
    // An unknown currency gets a general line and returns, since value and gain are still empty
    // for the switch below.
    default:
      Notice(" <z=qz系统通知> 充值成功 \r\n");
      return;
  }
  switch (notice.destination) {
    case table_layout::kPrizeIntoGame:
      // Only a prize for this game can name another player; the other-game and box lines address
      // the own user.
      if (notice.gameId == Host()->GetGameId()) {
        if (user == Host()->GetUserId())
          Notice(plat::FormatText(" <z=qz系统通知> 您%s", gain.c_str()));
        else
          Notice(plat::FormatText(" <z=qz系统通知> 玩家【%s】%s", EscapeMarkup(Host()->GetUserName(user)).c_str(),
                            gain.c_str()));
      } else {
        Notice(plat::FormatText(" <z=qz系统通知> 您在其他游戏%s", gain.c_str()));
      }
      break;
    case table_layout::kPrizeToSafeBox:
      Notice(plat::FormatText(" <z=qz系统通知> 您%s得到了%s, 请到保险箱领取 \r\n", prefix, value.c_str()));
      break;
    case table_layout::kPrizeToBackupBox:
      Notice(plat::FormatText(" <z=qz系统通知> 您%s得到了%s, 请到后备箱领取 \r\n", prefix, value.c_str()));
      break;
    // An unknown destination writes nothing.
    default: break;
  }
}

// ---------------------------------------------------------------- lottery, server and task texts

namespace {

// The line of a lottery state or update: the server's text, or the numbers
// when it gives none.
std::string LotteryInfoLine(int32_t ownId, const LotteryNotice& notice) {
  // The server's text is passed on unescaped; the numeric line below shows both the own id and the
  // notice's.
  if (!notice.text.empty()) return notice.text;
  return plat::FormatText("myID=%d, ntfID=%d, \r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n", ownId,
                          notice.userId, notice.drawsRemaining, notice.roundsPlayed, notice.roundsPerDraw,
                          notice.drawsPerDay, notice.drawsToday);
}

}  // namespace

void SubSystem::OnLotteryInfo(const LotteryNotice& notice) { Notice(LotteryInfoLine(Host()->GetUserId(), notice)); }
void SubSystem::OnLotteryInfo2(const LotteryNotice& notice) { Notice(LotteryInfoLine(Host()->GetUserId(), notice)); }

void SubSystem::OnLotteryResult(const LotteryNotice& notice) {
  // The half character is cut off before escaping, so that escaping works on whole characters.
  const std::string prizeText = EscapeMarkup(WholeChars(notice.prizeText));
  const std::string code = EscapeMarkup(notice.text);
  // A negative kind, or kind 0 with amount 0, shows the prize text alone. Kind 0 with amount 50
  // goes on to the draw lines, where the prize is followed by its code or, without one, by 50.
  if (notice.kind < 0 || (notice.kind == 0 && notice.amount == 0)) {
    Notice(plat::FormatText(" <z=qz系统通知> %s\r\n", prizeText.c_str()));
  } else if (!code.empty()) {
    Notice(plat::FormatText("抽中%s, 代号%s\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n", prizeText.c_str(),
                            code.c_str(), notice.drawsRemaining, notice.roundsPlayed, notice.roundsPerDraw,
                            notice.drawsPerDay, notice.drawsToday));
  } else {
    Notice(plat::FormatText("抽中%s%d\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n", prizeText.c_str(),
                            notice.amount, notice.drawsRemaining, notice.roundsPlayed, notice.roundsPerDraw,
                            notice.drawsPerDay, notice.drawsToday));
  }
}

void SubSystem::OnLotteryBroadcast(const LotteryBroadcastNotice& notice) {
  // Broadcasts of other kinds are dropped without a line.
  if (notice.kind != kLotteryBroadcastKind) return;
  Notice(plat::FormatText(" <z=qz系统通知> 收到广播[抽奖]\r\n来自:%s, 信息:%s\r\n",
                          EscapeMarkup(WholeChars(notice.sender)).c_str(), EscapeMarkup(notice.message).c_str()));
}

void SubSystem::OnServerText(const ServerTextNotice& notice) { Notice(ChatSystemLine(notice.text)); }

void SubSystem::OnTaskAwardFailed(const TaskAwardNotice& notice) {
  // Only status 0 produces the failure line.
  if (notice.status != 0) return;
  Notice(plat::FormatText(" <z=qz系统通知> 任务领奖失败：<c=255>%s<>\r\n", EscapeMarkup(WholeChars(notice.text)).c_str()));
}
