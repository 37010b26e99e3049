// The table view's round flow: the start button and its ready request, the
// wait for the next round, the start of play and the game-information
// panel.
#include "mahjong/mj_round_flow.h"

#include <cstdio>
#include <string>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_log.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_tile_layout.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;

}  // namespace

// ---- the start button ---------------------------------------------------------

void MjGameBase::OnStartClicked() {
  table_.autoPlaySteps = 0;
  MjAppBase* app = table_.app;
  if (IsSpectator() || (table_.info && table_.info->IsPlaying())) return;
  MjShowPart(table_.startButton, false);
  MjShowPart(table_.slogan, false);
  ClearTable();
  const int32_t chairs = app ? app->GetChairCount() : 0;
  for (int32_t chair = 0; chair < chairs; ++chair)
    if (table_.info && table_.info->IsChairReady(chair))
      if (MjPlayerBoard* b = GetBoard(ChairToView(chair))) b->ShowReady();
  // The ready request; a table that cannot send it outside standalone mode
  // says why and closes.
  std::string text;
  MjConnection* connection = GetConnection();
  if (connection && connection->SendRoundReady(text)) return;
  if (!app || app->IsStandalone()) return;
  WriteRunLog("MjGameBase: the ready request could not be sent; the table closes");
  app->ShowSystemMessageBox(text);
  app->PostCloseWindow();
}

void MjGameBase::ShowStartAfterRound() {
  flow_.SetPhaseWaiting();
  ClearTable();
  if (!IsSpectator()) MjShowPart(table_.startButton, true);
}

// ---- start of play ------------------------------------------------------------

void MjRoundFlow::PrepareFirstTurn() {
  MjTableInput& input = view_.TableInput();
  view_.TableLayout().LayoutClaimButtons();
  input.EnableClaimButtons(0);
  input.ShowClaimButtons(1);
  MjGameInfoBase* info = table_.info;
  if (!info || view_.IsSpectator() || !table_.app || info->GetCurrentChair() != table_.app->GetChairNo()) return;
  view_.TableRows().LockNonFlowerTiles();
  view_.PlayerActions().OnMustDiscard();
  view_.CheckSelfDrawOptions();
  view_.PlayerActions().CheckSelfDrawHu(info->GetActionFlags());
}

void MjRoundFlow::ShowBankerDice() {
  MjGameInfoBase* info = table_.info;
  if (!info) return;
  const int32_t banker = info->GetBankerChair();
  if (banker < 0 || banker >= table_.playerCount) return;
  int32_t dice[4];
  info->GetDice(dice);
  if (MjPlayerBoard* b = table_.Board(view_.ChairToView(banker))) b->ShowBankerDice(dice[0], dice[1]);
}

// ---- the game-information panel ---------------------------------------------------

void MjRoundFlow::ShowGameInfoPanel(int32_t flag) {
  if (!table_.gameInfoPanel) {
    ImageInfo bk;
    view_.FindImage(bk, "gameinfo_bk_big", 0);
    CanvasObject* panel = view_.CreateCanvas(bk.width > 0 ? bk.width : 1, bk.height > 0 ? bk.height : 1, kKey);
    if (!panel) return;
    table_.gameInfoPanel = panel;
    panel->SetDepth(10500);
    panel->Hide();
    table_.wildTileCanvas = view_.CreateCanvas(26, 38, kKey);
    if (table_.wildTileCanvas) {
      table_.wildTileCanvas->SetDepth(10501);
      panel->AddChild(table_.wildTileCanvas, LINK_PART);
    }
    auto* digits = new ImageNumber();
    if (view_.AddObject(digits)) {
      table_.stakeDigits = digits;
      digits->Create("digit_basesdeposit_big", 0);
      digits->SetDepth(10501);
      panel->AddChild(digits, LINK_PART);
    } else {
      delete digits;
    }
  }
  if (!flag) {
    MjShowPart(table_.gameInfoPanel, false);
    return;
  }
  view_.LayoutGameInfoPanel();
  table_.gameInfoPanel->SetAlpha(0.0);
  table_.gameInfoPanel->Show();
  view_.StartFadeTo(table_.gameInfoPanel, 0.1, 1.0);
}

void MjGameBase::LayoutGameInfoPanel() {
  CanvasObject* panel = table_.gameInfoPanel;
  if (!panel) return;
  MjGameInfoBase* info = table_.info;
  const bool big = GetScreenHeight() > 600;
  const bool wild = info && info->HasFlippedTile();
  ImageInfo bk;
  FindImage(bk, big ? "gameinfo_bk_big" : "gameinfo_bk_small", 0);
  if (bk.width > 0 && bk.height > 0) {
    panel->ResizeImage(bk.width, bk.height);
    panel->SetSize(bk.width, bk.height);
  }
  panel->Clear();
  if (bk.frame) panel->DrawImage(bk, 0, 0, 0, 0, 0, 1.0);
  auto caption = [this, panel](const char* name, int x, int y) {
    ImageInfo img;
    FindImage(img, name, 0);
    if (img.frame) panel->DrawImage(img, x, y, 0, 0, 0, 1.0);
  };
  const char* stake = big ? "info_deposite_big" : "info_deposite_small";
  if (wild) {
    caption(stake, big ? 5 : 1, big ? 5 : 3);
    caption(big ? "info_joker_big" : "info_joker_small", big ? 5 : 1, big ? 50 : 25);
  } else {
    caption(stake, big ? 5 : 1, big ? 28 : 15);
  }
  IntRect r;
  GetRect(r);
  const double pw = panel->GetWidth(), ph = panel->GetHeight();
  panel->SetPosition(r.right - pw / 2 + 10, r.top + ph - 35);
  const double left = panel->GetLeft(), top = panel->GetTop(), cy = panel->GetY();
  if (CanvasObject* face = table_.wildTileCanvas) {
    face->Clear();
    if (wild) {
      ImageInfo img;
      FindImage(img, "800_middle3", MjFaceFrameOfTile(info->GetWildTileA()));
      if (img.frame) face->DrawImage(img, 0, 0, 0, 0, 0, 1.0);
      face->SetPosition(left + (big ? 95 : 75), cy + (big ? 20 : 10));
      face->Show();
    } else {
      face->Hide();
    }
  }
  if (ImageNumber* stakeDigits = table_.stakeDigits) {
    ImageInfo liang;
    FindImage(liang, big ? "deposit_liang_big" : "deposit_liang_small", 0);
    // The glyphs of the size class; the digits keep their one canvas.
    ImageInfo digits;
    FindImage(digits, big ? "digit_basesdeposit_big" : "digit_basesdeposit_small", 0);
    const int frames = digits.frame ? digits.frame->frameCount : 0;
    for (int i = 0; i < 10 && i < frames; ++i) {
      const char digit[2] = {static_cast<char>('0' + i), 0};
      ImageInfo glyph = digits;
      glyph.frameIndex = i;
      stakeDigits->AddGlyph(digit, glyph);
    }
    if (liang.frame) stakeDigits->AddGlyph("\xC1\xBD", liang);  // the tael sign
    char text[24];
    std::snprintf(text, sizeof text, "%d\xC1\xBD", info ? info->GetBaseSilver() : 0);
    stakeDigits->SetText(text);
    const int x = big ? 75 : 60, y = wild ? (big ? 15 : 10) : (big ? 37 : 21);
    stakeDigits->SetPosition(left + x, top + y);
    stakeDigits->Show();
  }
  panel->Invalidate();
}
