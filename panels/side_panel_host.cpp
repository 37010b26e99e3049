#include "panels/side_panel_host.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/engine_log.h"
#include "frame/game_frame_app.h"
#include "frame/game_frame_view.h"
#include "frame/game_frame_wnd.h"
#include "frame/platform_helpers.h"
#include "panels/quick_set.h"
#include "panels/quick_set_board.h"
#include "panels/safe_box.h"
#include "panels/safe_box_dlg.h"
#include "panels/screenshot.h"
#include "platform/byte_reader.h"
#include "platform/clipboard.h"

namespace {

constexpr const char* kDefaultServiceHost = "http://service.localhost/";
// The games-played counter of a match player record.
constexpr size_t kMatchGamesPlayedAt = 196;

// The application's side-panel services over GameFrameApp::Current(). Every
// operation answers neutrally while there is no application.
class AppSidePanelHost : public SidePanelHost {
 public:
  static GameFrameApp* App() { return GameFrameApp::Current(); }

  int32_t GetUserId() const override { return App() ? App()->GetUserId() : 0; }
  int32_t GetRoomId() const override { return App() ? App()->GetRoomId() : 0; }
  int32_t GetTableNo() const override { return App() ? App()->GetTableNo() : 0; }
  int32_t GetChairNo() const override { return App() ? App()->GetChairNo() : 0; }
  int32_t GetGameId() const override { return App() ? App()->GetGameId() : 0; }
  int GetChairCount() const override { return App() ? App()->GetChairCount() : 0; }
  bool IsLookOn() const override { return App() && App()->IsLookOn(); }
  bool IsMatchMode() const override { return App() && App()->IsMatchMode(); }
  bool IsSilverRoom() const override { return App() && App()->IsSilverRoom(); }
  bool RoomOptionBit3() const override { return App() && App()->RoomOptionBit3(); }
  bool CanUseBank() const override { return App() && App()->CanUseBank(); }
  bool IsStandalone() const override { return App() && App()->IsStandalone(); }
  bool IsEntered() const override { return App() && App()->IsEntered(); }
  std::string GetSiteName() const override { return App() ? App()->GetSiteName() : std::string(); }
  std::string GetGroupName() const override { return App() ? App()->GetGroupName() : std::string(); }
  int32_t GetBaseSilver() const override { return 0; }
  uint32_t GetPlayerViewHeaderColor() const override { return App() ? App()->GetPlayerViewHeaderColor() : 0; }
  uint32_t GetPlayerViewTextColor() const override { return App() ? App()->GetPlayerViewTextColor() : 0; }
  std::string GetServiceHost() const override {
    const char* env = std::getenv("VONU_SERVICE_HOST");
    return env && *env ? std::string(env) : std::string(kDefaultServiceHost);
  }

  std::string GetUserName(int32_t id) const override { return App() ? App()->GetUserName(id) : std::string(); }
  std::string GetUserDisplayName(int32_t id) const override {
    return App() ? App()->GetUserDisplayName(id) : std::string();
  }
  bool IsMemberUser(int32_t id) const override { return App() && App()->Records().IsMemberUser(id); }
  bool IsAdminUser(int32_t id) const override { return App() && App()->Records().IsAdminUser(id); }
  bool IsSpectatorUser(int32_t id) const override { return App() && App()->Records().IsSpectatorUser(id); }
  int GetUserChair(int32_t id) const override { return App() ? App()->GetUserChair(id) : -1; }
  bool IsSeatOccupied(int chair) const override { return App() && App()->IsSeatOccupied(chair); }
  const PLAYER_RECORD* SeatRecord(int chair) const override {
    if (!App() || chair < 0 || chair >= 8) return nullptr;
    return &App()->Records().Seat(chair);
  }
  const PLAYER_RECORD* SpectatorRecord(int index) const override {
    if (!App() || index < 0 || index >= 64) return nullptr;
    return &App()->Records().Spectator(index);
  }
  void RemoveSpectator(int32_t id) override {
    if (!App() || id == 0 || !App()->Records().IsSpectatorUser(id)) return;
    if (PLAYER_RECORD* r = App()->FindUserRecordMutable(id)) std::memset(r, 0, sizeof *r);
  }
  std::string GetWealthTitle(int32_t silver) const override { return ::GetWealthTitle(silver); }
  std::string GetCharacterImage(int characterId, int sizeClass) const override {
    std::string out;
    GetCharacterImagePath(out, characterId, sizeClass);
    return out;
  }

  bool IsMatchStarted() const override { return App() && App()->IsMatchStarted(); }
  int GetMatchGamesPlayed(int32_t id) const override {
    if (!App()) return -1;
    const MATCH_PLAYER_RECORD* r = App()->FindMatchPlayer(id);
    return r ? r->Int(kMatchGamesPlayedAt) : -1;
  }
  std::string GetMatchTitle() const override { return App() ? App()->GetMatchTitle() : std::string(); }
  MatchStandings GetMatchStandings() const override {
    MatchStandings out;
    if (!App()) return out;
    for (const auto& e : App()->Ranking()) {
      plat::ByteReader r(e.bytes.data(), e.bytes.size());
      MatchScoreEntry m;
      m.userId = r.I32();
      m.score = r.I32();
      r.Skip(4);
      m.rank = r.I32();
      m.state = r.I32();
      m.outFlag = r.I32();
      r.Skip(8);
      m.nickname = r.FixedText(32);
      out.entries.push_back(m);
    }
    out.remaining = static_cast<int>(out.entries.size());
    return out;
  }

  void AppendChatLine(const std::string& markup) override {
    if (App()) App()->AppendChatLine(markup);
  }
  int HandleChatCommand(const std::string& text) override { return App() ? App()->HandleChatCommand(text) : 0; }
  void ClearScoreRows() override {
    if (App()) App()->Records().ClearScoreRows();
  }
  void StartNoticeDownload() override {
    if (App() && App()->GetMainWnd()) App()->GetMainWnd()->StartNoticeDownload();
  }

  GameServerConnection* Connection() const { return App() ? App()->GetConnection() : nullptr; }
  int SendChat(const std::string& text) override { return Connection() ? Connection()->SendChat(text) : 0; }
  int CallPlayer(int32_t id) override { return Connection() ? Connection()->CallPlayer(id) : 0; }
  int SetLookOnAllowed(int32_t id, int allow) override {
    return Connection() ? Connection()->SetLookOnAllowed(id, allow) : 0;
  }
  int RequestPlayerDetails(int32_t id) override { return Connection() ? Connection()->Request201230(id) : 0; }
  void ShowCallLocally(const uint8_t* body, size_t length) override {
    if (App() && App()->GetNotifySink()) App()->GetNotifySink()->OnPlayerCall(body, length);
  }

  void AskHallOpenUrl(const std::string& url, int value) override {
    if (App()) App()->AskHallOpenUrl(url, value);
  }
  void ShowPlayerCardAtCursor(int32_t id) override {
    if (App() && App()->GetRootView()) App()->GetRootView()->ShowPlayerCardAtCursor(id, 1);
  }
  bool SetClipboardText(const std::string& gbk) override { return plat::SetClipboardText(gbk); }
  void SaveScreenshot(const SceneObject* anyObject) override { TakeScreenshot(anyObject); }
  void OpenSafeBox() override {
    if (App()) OpenSafeBoxBoards(App());
  }
  void OpenQuickSetDialog() override {
    if (App()) OpenSetDepositDlg(App());
  }
  void QuickSetSilver(int32_t target) override { ::QuickSetSilver(App(), target); }
  void ShowKeypad(int32_t challenge, int32_t mode) override {
    if (App()) ShowSafeBoxKeypad(App(), challenge, mode);
  }
  int32_t TakeKeypadResponse() override { return App() ? ::TakeKeypadResponse(App()) : 0; }
  void QuickSetKeypadDone(int32_t response) override { ::QuickSetKeypadDone(App(), response); }
  std::vector<int32_t> LoadFixDeposit() override {
    const FixDepositAmounts amounts = App() ? ::LoadFixDeposit(App()) : FixDepositAmounts();
    return std::vector<int32_t>(amounts.values.begin(), amounts.values.end());
  }
};

SidePanelHost* g_host = nullptr;

}  // namespace

SidePanelHost* GetSidePanelHost() {
  static AppSidePanelHost app;
  return g_host ? g_host : &app;
}

void SetSidePanelHost(SidePanelHost* host) { g_host = host; }
