/*
 * Runs a panel bar with two tabs, an advert page and a table of the score history. OnCreate builds
 * the tabs, the web control, the canvas and its scroll bar; DrawScoreHistory builds table_ from
 * the host's scores and paints it on the canvas, and Layout places the pieces inside rect_. Tab
 * clicks, scrolling, presses on the table and the end of a delay come back through OnEvent.
 * autoReturn_ is told of each tab change and decides whether the end of a delay switches back to
 * the advert. Pieces may be missing, so the methods test each pointer before use.
 */
#include "panels/advert_bar.h"

#include <algorithm>
#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/module_interfaces.h"
#include "engine/widgets/button.h"
#include "frame/frame_events.h"
#include "frame/platform_helpers.h"
#include "frame/web_view.h"
#include "panels/panel_scroll_bar.h"
#include "panels/side_panel_host.h"
#include "panels/sub_system.h"
#include "platform/ini.h"

namespace {
constexpr uint32_t kMagenta = 0xFF00FF;
// Owned, repainted, shown and hidden with the canvas.
constexpr uint32_t kScrollLink = 0x180021;
constexpr const char* kFace = "宋体";
}  // namespace

ScoreSource ReadScoreSource(const SidePanelHost& host) {
  ScoreSource s;
  // The callbacks below hold the host by reference, so a ScoreSource must not outlive it.
  s.chairCount = host.GetChairCount();
  s.rounds = host.GetScoreRoundCount();
  s.occupied = [&host](int chair) { return host.IsSeatOccupied(chair); };
  s.name = [&host](int chair) {
    const PLAYER_RECORD* r = host.SeatRecord(chair);
    return r ? r->Nickname() : std::string();
  };
  s.total = [&host](int chair) { return host.GetScoreTotal(chair); };
  // Rounds count from 1 and the host's slots from 0, with wrapping: round 1 reads slot 0, and so
  // does round kMaxRounds + 1.
  s.value = [&host](int round, int chair) {
    return host.GetScoreValue((round - 1) % ScoreTableLayout::kMaxRounds, chair);
  };
  return s;
}

AdvertBar::AdvertBar() = default;
AdvertBar::~AdvertBar() = default;

ScoreMetrics AdvertBar::Metrics() const {
  ScoreMetrics m;
  auto var = [this](int id, int def) {
    // A variable that is zero or negative leaves the ScoreMetrics default in place.
    const int v = GetIntVar(id);
    return v > 0 ? v : def;
  };
  m.tabHeight = var(50007, m.tabHeight);
  m.headerHeight = var(50008, m.headerHeight);
  m.rowHeight = var(50009, m.rowHeight);
  m.columnWidth = var(50010, m.columnWidth);
  m.scrollHeight = var(50011, m.scrollHeight);
  return m;
}

Button* AdvertBar::MakeTab(const char* picture, int32_t eventId) {
  auto* tab = new Button();
  // The tab is deleted just when it was neither added nor attached; deleting an attached one would
  // leave its container with a dead pointer.
  if (!AddObject(tab) && !tab->IsAttached()) {
    delete tab;
    return nullptr;
  }
  ImageInfo image;
  FindImage(image, picture, 0);
  const EventRecord click = MakeEvent(GetId(), eventId);
  tab->Create(image, &click, 0, 4);
  // Entering the tab with the mouse sends the same event as a click, so hovering is enough to
  // switch.
  tab->AddHandler(EV_MOUSE_ENTER, GetId(), eventId);
  tab->Show();
  return tab;
}

int AdvertBar::OnCreate() {
  Control::OnCreate();
  SetName(kAdvertBarName);
  const SidePanelHost* host = GetSidePanelHost();
  randomSeatRoom_ = host->RoomOptionBit3() && !host->IsLookOn();
  web_ = std::make_unique<CWebLinkCtrl>();
  // No browser can be laid over the bar here, and an advert must not open
  // the desktop's browser by itself: the page stays inside the view.
  web_->SetBackend(std::make_unique<plat::NullWebView>());
  web_->SetFilterEnabled(1);
  web_->SetFilterListPath(GetAdvertDomainFile());
  advertTab_ = MakeTab("btnAdvertTab", kShowAdvertTab);
  if (advertTab_) advertTab_->SetChecked(0);
  // Such a room stops here with the advert tab alone: no score tab, canvas or scroll bar is
  // created, and autoReturn_ is not configured.
  if (randomSeatRoom_) return 1;
  scoreTab_ = MakeTab(host->IsSilverRoom() ? "btnDepositTab" : "btnScoreTab", kShowScoreTab);
  canvas_ = CreateCanvas(10, 10, kMagenta);
  if (canvas_) {
    canvas_->AddHandler(EV_LBUTTON_DOWN, GetId(), kTablePressed);
    auto* bar = new PanelScrollBar();
    if (AddObject(bar) || bar->IsAttached()) {
      ImageInfo skin;
      const char* name = GetStringVar(PanelScrollBar::kHorizontalSkinVar);
      if (name && *name) FindImage(skin, name, 0);
      // Without a skin picture the scroll bar takes its height from Metrics.
      bar->Create(GetId(), 100, skin.frame ? skin.height : Metrics().scrollHeight, 0);
      bar->SkinFromStringVars();
      canvas_->AddChild(bar, kScrollLink);
      scroll_ = bar;
    } else {
      delete bar;
    }
  }
  ShowScoreHistory();
  const std::string ini = host->GetGameIniPath();
  // Must come before ShowScoreTab, which may start a delay at once and takes its length from
  // autoReturn_. Missing settings give 10 and 3.
  autoReturn_.Configure(plat::GetPrivateProfileInt("GAMESET", "AdvertACSencond", 10, ini),
                        plat::GetPrivateProfileInt("GAMESET", "AdvertACMaxCount", 3, ini));
  ShowScoreTab();
  return 1;
}

void AdvertBar::NavigateAdvertPage() {
  const SidePanelHost* host = GetSidePanelHost();
  NavigateTo(host->IsStandalone() ? host->GetShopUrl() : host->GetAdvertUrl());
}

void AdvertBar::NavigateTo(const std::string& address) {
  if (web_ && !address.empty()) web_->NavigateWithPost(address, 0, {}, {}, nullptr, 0);
}

void AdvertBar::ClickPageElement(const std::string& text) {
  if (web_) web_->ClickElementByText(text);
}

void AdvertBar::RefreshPage() {
  // A complete reload: the page shown is opened again.
  if (web_ && web_->GetBackend() && !web_->GetBackend()->CurrentUrl().empty())
    NavigateTo(web_->GetBackend()->CurrentUrl());
}

void AdvertBar::Layout() {
  const ScoreMetrics m = Metrics();
  // Counts at least four rows. When header and rows add up to an odd height, the tabs go one pixel
  // lower: a header of 21 and four rows of 18 give 93, so p is 1.
  const int x = m.headerHeight + std::max(GetSidePanelHost()->GetChairCount(), 4) * m.rowHeight;
  const int p = (x % 2) ? 1 : 0;
  double x1 = rect_.left;
  if (advertTab_) {
    const double w = advertTab_->GetWidth(), h = advertTab_->GetHeight();
    // SetPosition takes the centre, so half the width is added to the left edge and half the
    // height is taken off the bottom of the tab strip.
    advertTab_->SetPosition(rect_.left + w / 2, rect_.top + m.tabHeight - h / 2 + p);
    advertTab_->Invalidate();
    // The score tab starts one pixel to the right of the advert tab, or at the bar's left edge
    // when there is no advert tab.
    x1 = static_cast<int>(rect_.left + w + 1);
  }
  if (scoreTab_) {
    const double w = scoreTab_->GetWidth(), h = scoreTab_->GetHeight();
    scoreTab_->SetPosition(x1 + w / 2, rect_.top + m.tabHeight - h / 2 + p);
    scoreTab_->Invalidate();
  }
  if (canvas_) {
    canvas_->SetClipRect(rect_.left, rect_.top + m.tabHeight, rect_.right, rect_.bottom);
    canvas_->SetPosition(rect_.left + canvas_->GetWidth() / 2, rect_.top + m.tabHeight + table_.height / 2);
  }
  if (scroll_ && canvas_) {
    scroll_->SetSize(rect_.Width(), scroll_->GetHeight());
    scroll_->SetPosition((rect_.left + rect_.right) / 2.0, canvas_->GetBottom() + scroll_->GetHeight() / 2);
    scroll_->SetValues(offset_, rect_.Width(), canvas_->GetWidth());
    scroll_->Report();
  }
  // Drawn where it now lies.
  ShowScoreHistory();
}

void AdvertBar::ShowScoreHistory() { DrawScoreHistory(0, 400); }

void AdvertBar::DrawScoreHistory(int gridTop, int headerWeight) {
  const SidePanelHost* host = GetSidePanelHost();
  // The table is built for the bar's current width, which is why Layout ends by drawing it again.
  table_ = BuildScoreTable(ReadScoreSource(*host), Metrics(), rect_.Width(), host->IsSilverRoom());
  if (!canvas_) return;
  const ScoreMetrics m = Metrics();
  canvas_->ResizeImage(table_.width, table_.height);
  canvas_->SetSize(table_.width, table_.height);
  canvas_->SetColourKey(host->GetAdvBkColor());
  canvas_->Clear();
  ImageInfo title;
  FindImage(title, "bitHistoryTitle", 0);
  if (title.frame) canvas_->DrawImage(title, 0, 0, table_.width, m.headerHeight, 0, 1.0);
  canvas_->SetTextColour(host->GetAdvGridColor(), 1.0);
  for (int gx : table_.gridX) canvas_->DrawLine(gx, gridTop, gx, table_.height);
  for (int gy : table_.gridY) canvas_->DrawLine(0, gy, table_.width, gy);
  ImageInfo line;
  // The picture is centred in the header and moved one pixel down: a header of 21 and a picture of
  // 15 give y = 6 / 2 + 1 = 4. A negative result, from a much taller picture, becomes 0.
  FindImage(line, "jf_line", 0);
  if (line.frame)
    for (int gx : table_.gridX)
      canvas_->DrawImage(line, gx, std::max((m.headerHeight - line.height) / 2 + 1, 0), line.width, line.height, 0,
                         1.0);
  canvas_->SetFont(12, headerWeight, kFace);
  auto draw = [this](const ScoreCell& c) {
    if (c.centred)
      canvas_->DrawTextCentred(c.x, c.y, c.text.c_str());
    else
      canvas_->DrawText(c.x, c.y, c.text.c_str());
  };
  canvas_->SetTextColour(host->GetAdvHeaderColor(), 1.0);
  for (const ScoreCell& c : table_.header) draw(c);
  canvas_->SetFont(12, 400, kFace);
  canvas_->SetTextColour(host->GetAdvTextColor(), 1.0);
  for (const ScoreCell& c : table_.body) draw(c);
  canvas_->Invalidate();
  // Each redraw takes the scroll position back to the start, and the scroll bar is given the new
  // table width.
  offset_ = 0;
  if (scroll_) {
    scroll_->SetValues(0, rect_.Width(), canvas_->GetWidth());
    scroll_->Report();
  }
}

void AdvertBar::RefreshScoreHistory() {
  ShowScoreHistory();
  // The redraw may change the canvas width but does not move its centre, so the table is lined up
  // with the bar's left edge here.
  ScrollTableTo(0, table_.width);
}

void AdvertBar::ScrollTableTo(int position, int full) {
  offset_ = position;
  if (!canvas_) return;
  // Canvas positions are centres: with the bar's left at 100, a position of 50 and a full width of
  // 600, the centre is 350 and the table's left edge 50, so 50 pixels are scrolled out of view.
  canvas_->SetPosition(rect_.left - position + full / 2.0, canvas_->GetY());
  canvas_->Invalidate();
}

void AdvertBar::ScrollTableBack() {
  if (!canvas_) return;
  // Measured from where the canvas lies now, not taken from offset_.
  const int offset = static_cast<int>(rect_.left - canvas_->GetLeft());
  const int next = ScrollBackOffset(offset, Metrics().columnWidth);
  // With a scroll bar the step goes through it, so that bar and table agree, and EV_SCROLL_CHANGED
  // brings the position to ScrollTableTo. Without one the table is moved directly.
  if (scroll_) {
    scroll_->SetValues(next, rect_.Width(), canvas_->GetWidth());
    scroll_->Report();
  } else {
    ScrollTableTo(next, static_cast<int>(canvas_->GetWidth()));
  }
}

void AdvertBar::ScrollTableForward() {
  if (!canvas_) return;
  const int offset = static_cast<int>(rect_.left - canvas_->GetLeft());
  const int next =
      ScrollForwardOffset(offset, Metrics().columnWidth, static_cast<int>(canvas_->GetWidth()), rect_.Width());
  if (scroll_) {
    scroll_->SetValues(next, rect_.Width(), canvas_->GetWidth());
    scroll_->Report();
  } else {
    ScrollTableTo(next, static_cast<int>(canvas_->GetWidth()));
  }
}

void AdvertBar::ShowAdvertTab() {
  if (randomSeatRoom_) return;
  if (advertTab_) {
    advertTab_->Show();
    advertTab_->SetChecked(1);
    advertTab_->Invalidate();
  }
  if (scoreTab_) {
    scoreTab_->Show();
    scoreTab_->SetChecked(0);
    scoreTab_->Invalidate();
  }
  webShown_ = web_ != nullptr;
  if (canvas_) canvas_->Hide();
  autoReturn_.OnAdvertTab();
}

void AdvertBar::StartReturnDelay() {
  const EventRecord end = MakeEvent(GetId(), kAutoReturn);
  // The delay ends as a kAutoReturn event to this control, which OnEvent passes to OnAutoReturn;
  // that may start another one.
  StartDelay(autoReturn_.DelayMs(), &end);
}

void AdvertBar::ShowScoreTab() {
  if (advertTab_) {
    advertTab_->Show();
    advertTab_->SetChecked(0);
    advertTab_->Invalidate();
  }
  if (scoreTab_) {
    scoreTab_->Show();
    scoreTab_->SetChecked(1);
    scoreTab_->Invalidate();
  }
  HideAdvertWindow();
  if (canvas_) {
    canvas_->Show();
    canvas_->Invalidate();
  }
  // OnScoreTab takes note of the switch and also tells whether a delay is to run.
  if (autoReturn_.OnScoreTab()) StartReturnDelay();
}

void AdvertBar::OnAutoReturn() {
  // The mouse is looked at when the delay ends, not when it starts. kDelayAgain starts another
  // full delay, while kIgnore changes no tab and starts none.
  switch (autoReturn_.OnDelayEnd(IsMouseOverBar())) {
    case AdvertAutoReturn::Outcome::kIgnore: break;
    case AdvertAutoReturn::Outcome::kDelayAgain: StartReturnDelay(); break;
    case AdvertAutoReturn::Outcome::kShowAdvert: ShowAdvertTab(); break;
  }
}

bool AdvertBar::IsMouseOverBar() const {
  auto* input = static_cast<InputModuleBase*>(GetInputModule());
  // Without an input module the mouse counts as outside the bar.
  if (!input) return false;
  InputData in{};
  input->GetInputData(in);
  // The left and top edges belong to the bar, the right and bottom ones do not, so bars that
  // adjoin never both claim a pixel.
  return in.x >= rect_.left && in.x < rect_.right && in.y >= rect_.top && in.y < rect_.bottom;
}

int AdvertBar::IsAdvertShown() const {
  // Judged by the tab and autoReturn_, not by webShown_, so the answer stays 1 while
  // HideAdvertWindow has put the page away.
  const bool advertVisible = advertTab_ && advertTab_->IsVisible();
  return advertVisible && !autoReturn_.ScoreShown() ? 1 : 0;
}

void AdvertBar::HideAdvertWindow() { webShown_ = false; }

void AdvertBar::ShowAdvertWindow() {
  // Brings the page back after HideAdvertWindow, but not while the score tab is current, where the
  // page would belong to the wrong tab.
  if (IsAdvertShown()) webShown_ = web_ != nullptr;
}

int AdvertBar::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case EV_SCROLL_CHANGED: {
      // The scroll bar's position record: position, visible length, full length.
      const auto* r = reinterpret_cast<const double*>(record.param1);
      // The event parameter carries an address, so null is tested first. The visible length in
      // r[1] is not needed to place the table.
      if (r) ScrollTableTo(static_cast<int>(r[0]), static_cast<int>(r[2]));
      break;
    }
    case EV_SCROLL_RIGHT: ScrollTableForward(); break;
    case EV_SCROLL_LEFT: ScrollTableBack(); break;
    case kShowAdvertTab: ShowAdvertTab(); break;
    case kShowScoreTab: ShowScoreTab(); break;
    case kAutoReturn: OnAutoReturn(); break;
    case kTablePressed: autoReturn_.OnTablePressed(); break;
    case FE_ADVERT_REFRESH: RefreshScoreHistory(); break;
    default: break;
  }
  // Events handled above go on to the base class as well.
  return Control::OnEvent(record);
}
