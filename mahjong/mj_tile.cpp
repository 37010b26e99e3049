/*
 * Builds a tile's sprites, sends mouse input on the body to the table view and turns the placement
 * fields into an image, size, position and depth. PlaceByState drives this: BeginPlacement clears
 * what an earlier placement left, the image is applied next, and only then is the centre computed,
 * because most position functions read the body's new size. The host supplies screen, metrics and
 * rectangles, and it is also told the current scale. Without a body or host the steps that need
 * them are skipped.
 */
#include "mahjong/mj_tile.h"

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/sprite_object.h"

#include <cstdio>

namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr double kThrowBackDepth = 2999;

}  // namespace

// The body comes first: the shadow becomes its child and takes its depth from it, and the input
// handlers attach to it.
int MjTile::OnCreate() {
  CreateBody();
  CreateShadowAndBack();
  BindInputHandlers();
  return 1;
}

void MjTile::CreateBody() {
  body_ = CreateSprite("1366_largecard");
  if (body_) SetBody(body_, LINK_PART);
}

void MjTile::CreateShadowAndBack() {
  ImageInfo shadow;
  FindImage(shadow, "shadow", 0);
  // Without a shadow image the canvas is still made, 1 by 1, so later resizing has something to
  // work on.
  tileShadow_ = CreateCanvas(shadow.width > 0 ? shadow.width : 1, shadow.height > 0 ? shadow.height : 1, kKey);
  if (tileShadow_) {
    if (shadow.frame) tileShadow_->DrawImage(shadow, 0, 0, 0, 0, 0, 1.0);
    if (body_) {
      tileShadow_->SetDepth(body_->GetDepth() - 1);
      body_->AddChild(tileShadow_, LINK_PART);
    }
  }
  ImageInfo back;
  FindImage(back, "throw_cardbk", 0);
  // Unlike the shadow, the back plate is not made a child of the body, so PlaceByState has to
  // place, show and hide it separately.
  throwBack_ = CreateCanvas(back.width > 0 ? back.width : 1, back.height > 0 ? back.height : 1, kKey);
  if (throwBack_) {
    if (back.frame) throwBack_->DrawImage(back, 0, 0, 0, 0, 0, 1.0);
    throwBack_->SetDepth(kThrowBackDepth);
    throwBack_->Hide();
  }
}

// Host and body must exist by now, since SetHost alone registers nothing. The view id and
// spectator role are read once here; a spectator gets hover events but no dragging.
void MjTile::BindInputHandlers() {
  if (!body_ || !host_) return;
  const int32_t view = host_->GetTableViewId();
  const intptr_t me = reinterpret_cast<intptr_t>(this);
  if (host_->IsSpectator()) {
    body_->AddHandler(EV_MOUSE_ENTER, view, MJ_EV_TILE_ENTER_SPECTATOR, me, 0);
    body_->AddHandler(EV_MOUSE_LEAVE, view, MJ_EV_TILE_LEAVE_SPECTATOR, me, 0);
  } else {
    body_->AddHandler(EV_MOUSE_ENTER, view, MJ_EV_TILE_ENTER, me, 0);
    body_->AddHandler(EV_MOUSE_LEAVE, view, MJ_EV_TILE_LEAVE, me, 0);
    body_->AddHandler(EV_RBUTTON_DOWN, view, MJ_EV_TILE_DRAG_START, me, 0);
    body_->AddHandler(EV_RBUTTON_UP, view, MJ_EV_TILE_DROP, me, 0);
    body_->AddHandler(EV_RDRAG, view, MJ_EV_TILE_DRAG, me, 0);
  }
}

int MjTile::OnEvent(const EventRecord& record) {
  if (record.messageId == MJ_EV_TILE_PLACE) {
    PlaceByState();
    return 1;
  }
  return Control::OnEvent(record);
}

void MjTile::BindClick(int32_t eventId) {
  if (!body_ || !host_) return;
  // Old click handlers go first, so a rebound tile sends only the newest event.
  body_->RemoveHandlers(EV_CLICK);
  body_->AddHandler(EV_CLICK, host_->GetTableViewId(), eventId, reinterpret_cast<intptr_t>(this), 0);
  clickEvent_ = eventId;
}

// Changes fields only. The sprites stay as they are until PlaceByState runs, which then hides the
// tile because TILE_FREE has no place on the table.
void MjTile::ResetState() {
  static_cast<MjTilePlacement&>(*this) = MjTilePlacement{};
  tileId = kHiddenTile;
  view = -1;
  rowPlace = -1;
  depth = 0;
  state = TILE_FREE;
}

MjTileLayoutEnv MjTile::Env() {
  MjTileLayoutEnv env;
  if (host_) {
    host_->GetTileScreen(env.screen);
    env.metrics = host_->GetLayoutMetrics();
    env.handSize = host_->GetHandSize();
  } else {
    // Without a host the metrics come from the bare screen size; the main view and hand size keep
    // their defaults.
    env.screen.screenWidth = GetScreenWidth();
    env.screen.screenHeight = GetScreenHeight();
    MjFillMetricsFor(env.metrics, env.screen.screenWidth, env.screen.screenHeight, 0, 0);
  }
  return env;
}

void MjTile::ShowWildDrawFace() {
  if (!body_) return;
  MjTileScreen s;
  if (host_) host_->GetTileScreen(s);
  char name[24];
  std::snprintf(name, sizeof name, "%s_largecard", MjLargePrefix(s.screenWidth, s.mainView.Width(), s.mainView.Height()));
  ImageInfo info;
  FindImage(info, name, kWildDrawFrame);
  body_->SetImage(info, 1);
  body_->Invalidate();
}

void MjTile::ChooseFaceImage() {
  MjTileScreen s;
  if (host_) host_->GetTileScreen(s);
  ApplyFaceImage(MjChooseTileImage(*this, s), s);
}

void MjTile::ApplyFaceImage(const MjTileImage& img, const MjTileScreen& s) {
  if (!body_) return;
  if (img.badFacing) {
    WriteRunLog("MjTile: tile %d of view %d lies with facing %d outside 0-3; its image is kept", tileId, view,
                facing);
  }
  if (img.change) {
    ImageInfo info;  // no name: the body shows no image
    if (img.name[0]) FindImage(info, img.name, img.frame);
    body_->SetImage(info, 1);
    double sc = 1.0;
    // One factor serves both sides, so the proportions hold: an image 80 high matched to a
    // reference 60 high gets 0.75.
    if (img.scaleRef != MJ_SCALE_NONE && info.width > 0 && info.height > 0) {
      ImageInfo ref;
      FindImage(ref, img.refName, 0);
      if (img.scaleRef == MJ_SCALE_TO_HEIGHT && ref.height > 0) sc = static_cast<double>(ref.height) / info.height;
      if (img.scaleRef == MJ_SCALE_TO_WIDTH && ref.width > 0) sc = static_cast<double>(ref.width) / info.width;
    }
    body_->SetSize(body_->GetWidth() * sc, body_->GetHeight() * sc);
    // Full opacity needs no call, as BeginPlacement has already set it.
    if (img.alpha != 1.0) SetAlpha(img.alpha);
  }
  const double w = body_->GetWidth(), h = body_->GetHeight();
  if (tileShadow_) {
    ImageInfo shadow;
    FindImage(shadow, "shadow", 0);
    tileShadow_->ResizeImage(static_cast<int>(w + 4), 20);
    tileShadow_->SetSize(w + 4, 20);
    tileShadow_->SetPosition(body_->GetX(), body_->GetY() + h * 0.5 - shadow.height / 2 + 3);
  }
  displayScale = MjTileDisplayScale(s);
  // The size is cut to whole pixels before scaling: a width of 45.6 at 0.75 becomes 45 * 0.75 =
  // 33.75. The host's metrics are rescaled right after, before the position functions read them
  // through Env.
  body_->SetSize(static_cast<int>(w) * displayScale, static_cast<int>(h) * displayScale);
  if (host_) host_->SetupMetricsScaled(displayScale);
  body_->AddFlags(OBJ_SMOOTH_RESAMPLE);
  body_->Invalidate();
}

void MjTile::WallPosition(MjPoint& out) {
  MjRect r;
  if (host_) host_->GetWallRect(view, r);
  out = MjWallPosition(*this, r, Env().metrics);
}

// The layout function also writes depth, which PlaceByState applies afterwards. Discards and
// single tiles work the same way, while a wall tile keeps the depth it was laid with.
void MjTile::RowPosition(MjPoint& out) {
  const double w = body_ ? body_->GetWidth() : 0, h = body_ ? body_->GetHeight() : 0;
  out = MjRowPosition(*this, w, h, Env(), depth);
}

void MjTile::ThrownPosition(MjPoint& out) {
  const double w = body_ ? body_->GetWidth() : 0, h = body_ ? body_->GetHeight() : 0;
  out = MjThrownPosition(*this, w, h, Env());
}

void MjTile::DiscardPosition(MjPoint& out) {
  MjRect r;
  if (host_) host_->GetDiscardRect(view, r);
  const double w = body_ ? body_->GetWidth() : 0, h = body_ ? body_->GetHeight() : 0;
  out = MjDiscardPosition(*this, w, h, r, Env(), depth);
}

void MjTile::SinglePosition(MjPoint& out) {
  const double w = body_ ? body_->GetWidth() : 0, h = body_ ? body_->GetHeight() : 0;
  out = MjSinglePosition(*this, w, h, Env(), depth);
}

int32_t MjTile::MeldRowStart(int32_t v) { return MjMeldRowStart(v, Env()); }

void MjTile::SetTileDepth(double d) {
  // The depth is the body's (the shadow follows it one unit below).
  if (body_) {
    body_->SetDepth(d);
  } else {
    SetDepth(d);
  }
}

void MjTile::BeginPlacement() {
  MjTileScreen s;
  if (host_) host_->GetTileScreen(s);
  rowInsetX = MjRowInsetX(s.screenWidth);
  rowInsetY = MjRowInsetY(s.screenHeight);
  SetAlpha(1.0);
  if (body_) body_->SetMatteColour(kKey);
  // A thrown tile that is not in use must lose its plate here, because PlaceByState returns early
  // for it.
  const bool thrownInUse = state == TILE_THROWN && inUse;
  if (!thrownInUse && throwBack_) {
    throwBack_->Hide();
    throwBack_->Invalidate();
  }
}

void MjTile::PlaceByState() {
  BeginPlacement();
  // Only row and thrown tiles depend on inUse here; wall, discard and single tiles are shown
  // regardless.
  if ((state == TILE_ROW || state == TILE_THROWN) && !inUse) {
    Hide();
    Invalidate();
    return;
  }
  MjPoint p;
  switch (state) {
    case TILE_WALL:
    case TILE_ROW:
    case TILE_DISCARD:
    case TILE_SINGLE:
      ChooseFaceImage();
      if (state == TILE_WALL) WallPosition(p);
      if (state == TILE_ROW) RowPosition(p);
      if (state == TILE_DISCARD) DiscardPosition(p);
      if (state == TILE_SINGLE) SinglePosition(p);
      SetPosition(p.x, p.y);
      SetTileDepth(depth);
      Show();
      Invalidate();
      return;
    case TILE_THROWN:
      ChooseFaceImage();
      ThrownPosition(p);
      SetPosition(p.x, p.y);
      SetTileDepth(kMjThrownDepth);
      if (throwBack_ && body_) {
        const double w = body_->GetWidth(), h = body_->GetHeight();
        // The plate is 28 larger each way and shares the tile's centre, leaving a border of 14: a
        // 90 by 130 body gets a 118 by 158 plate.
        throwBack_->ResizeImage(static_cast<int>(w + 28), static_cast<int>(h + 28));
        throwBack_->SetSize(w + 28, h + 28);
        throwBack_->SetPosition(p.x, p.y);
        throwBack_->Show();
        throwBack_->Invalidate();
      }
      Show();
      Invalidate();
      return;
    default:
      Hide();
      Invalidate();
      return;
  }
}
