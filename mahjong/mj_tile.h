#pragma once
// One mahjong tile on the table: a wall stack tile, a hand or meld tile, the
// tile just thrown, a discard or a tile of a revealed row. The table view
// writes the placement fields and calls PlaceByState; the tile picks its
// image, sizes itself and computes its centre (mahjong/mj_tile_layout.h).
// Mouse input on the body becomes table events to the table view.
#include <cstdint>

#include "engine/core/control.h"
#include "mahjong/mj_table_events.h"
#include "mahjong/mj_tile_layout.h"

class CanvasObject;
class SpriteObject;

// What a tile asks of the table view while it places itself.
class MjTileHost {
 public:
  virtual ~MjTileHost() = default;
  // The screen size, the main view rectangle and whether the side panel shows.
  virtual void GetTileScreen(MjTileScreen& out) = 0;
  // Stores the metrics multiplied by scale; the tile then reads them.
  virtual void SetupMetricsScaled(double scale) = 0;
  virtual const MjMetrics& GetLayoutMetrics() const = 0;
  virtual void GetWallRect(int32_t view, MjRect& out) = 0;
  virtual void GetDiscardRect(int32_t view, MjRect& out) = 0;
  virtual int32_t GetHandSize() = 0;
  virtual bool IsSpectator() = 0;
  // The table's wild-tile test (the game's tiles mark wild tiles).
  virtual bool IsWildTile(TileId id) = 0;
  // The engine id of the table view, the target of the tile's events.
  virtual int32_t GetTableViewId() = 0;
};

// The tile's own command: place again. The table events a tile sends are
// the table view's (mahjong/mj_table_events.h).
constexpr int32_t MJ_EV_TILE_PLACE = 80000122;

class MjTile : public Control, public MjTilePlacement {
 public:
  explicit MjTile(MjTileHost* host = nullptr) : host_(host) {}
  void SetHost(MjTileHost* host) { host_ = host; }

  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;

  virtual void PlaceByState();
  virtual void ResetState();
  virtual void ShowWildDrawFace();
  virtual void ChooseFaceImage();
  virtual void WallPosition(MjPoint& out);
  virtual void RowPosition(MjPoint& out);
  virtual void ThrownPosition(MjPoint& out);
  virtual void DiscardPosition(MjPoint& out);
  virtual void SinglePosition(MjPoint& out);
  virtual int32_t MeldRowStart(int32_t view);
  virtual int32_t FaceFrameOfTile(TileId id) { return MjFaceFrameOfTile(id); }
  // Click on the body sends `eventId` to the table view (param1 the tile).
  virtual void BindClick(int32_t eventId);

  SpriteObject* GetBodySprite() const { return body_; }
  CanvasObject* GetShadow() const { return tileShadow_; }
  CanvasObject* GetThrowBack() const { return throwBack_; }
  int32_t GetClickEvent() const { return clickEvent_; }

  int32_t rowInsetX = 30;
  int32_t rowInsetY = 0;
  double displayScale = 1.0;
  int32_t tableStyle = 1;

 protected:
  // The steps of OnCreate: the body; the shadow and the thrown tile's back
  // plate; the handlers that turn mouse input on the body into table events.
  void CreateBody();
  void CreateShadowAndBack();
  void BindInputHandlers();
  // The first steps of every placement: the insets, full opacity, no matte
  // colour, and the back plate hidden unless the tile is the thrown one.
  void BeginPlacement();
  // Gives the body the chosen image and applies its size, shadow and scale.
  void ApplyFaceImage(const MjTileImage& img, const MjTileScreen& s);
  MjTileLayoutEnv Env();
  void SetTileDepth(double d);

  MjTileHost* host_ = nullptr;
  SpriteObject* body_ = nullptr;
  CanvasObject* tileShadow_ = nullptr;
  CanvasObject* throwBack_ = nullptr;
  int32_t clickEvent_ = 0;
};
