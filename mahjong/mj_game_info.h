#pragma once
// The client's copy of the table's state as the server last described it:
// the start data of the round, the whole table record and the end-of-round
// record, with the chair-to-view arithmetic of the seats. The game's class
// owns the storage (GetTableRecord, GetFlagsRecord); every accessor here
// reads it anew on each call and caches nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mahjong/mj_notices.h"
#include "mahjong/mj_records.h"
#include "mahjong/mj_seats.h"
#include "mahjong/mj_tiles.h"

class MjFrameApp;

// The abstract root: the exit-request counters the frame uses and the round
// state every layer asks for.
class GameInfoInterface {
 public:
  virtual ~GameInfoInterface() = default;
  virtual void Destroy() {}
  virtual int IsPlaying() = 0;
  virtual int32_t GetWord88() = 0;
  virtual int IsChairReady(int chair) = 0;
  virtual int32_t GetStatus() = 0;
  virtual void SetStatus(int32_t status) = 0;
  virtual int32_t GetBoutCount() = 0;
  virtual int32_t GetBaseSilver() = 0;
  virtual int32_t GetBaseScore() = 0;
  virtual int32_t GetCurrentChair() = 0;
  virtual int32_t GetBankerChair() = 0;
  virtual void ResetTableRecord() = 0;
  virtual void SetCurrentChair(int32_t chair) = 0;
  // The chair of a ready notification has pressed start.
  virtual void SetChairReady(const MjPlayerReady& ready) = 0;
  virtual void Reset() {
    exitRequestCount = 0;
    lastExitRequestTime = 0;
  }

  // How often the player asked to leave, and when last (system tick, ms).
  int32_t exitRequestCount = 0;
  uint32_t lastExitRequestTime = 0;
};

// Seats and view positions (mahjong/mj_seats.h) on the ring's player count;
// the own chair comes from the application on every call.
class SeatRing : public GameInfoInterface {
 public:

  explicit SeatRing(MjFrameApp* app) : app_(app) {}
  void SetApp(MjFrameApp* app) { app_ = app; }
  MjFrameApp* App() const { return app_; }

  virtual void GetNeighbourViews(int view, int& first, int& second);
  virtual void GetSideViews(int view, int& first, int& second);
  virtual int ViewToChair(int view);
  virtual int PrevView(int view);
  virtual int NextView(int view);
  virtual int OppositeView(int view);
  virtual int ChairToView(int chair);
  virtual int PrevChair(int chair);
  virtual int NextChair(int chair);
  virtual int OppositeChair(int chair);
  virtual int PlaySound(int soundId, uint32_t flag);

  int32_t playerCount = 4;
  int32_t secondCount = 4;
  // One layout metric tests it for the value 2.
  int32_t layoutMode = 1;

 protected:
  int OwnChair() const;
  MjSeats Seats() const;

  MjFrameApp* app_;
};

// The accessors over the records. The game's class returns its storage from
// GetTableRecord (the table record) and GetFlagsRecord (the game-end
// record); both are null here, and every accessor then answers 0.
class MjGameInfoBase : public SeatRing {
 public:
  using SeatRing::SeatRing;

  // GameInfoInterface.
  int IsPlaying() override;
  int32_t GetWord88() override;
  int32_t GetStatus() override;
  void SetStatus(int32_t status) override;
  int32_t GetBoutCount() override;
  int32_t GetBaseSilver() override;
  int32_t GetBaseScore() override;
  int32_t GetCurrentChair() override;
  int32_t GetBankerChair() override;
  void SetCurrentChair(int32_t chair) override;

  // Two hooks that take one value and do nothing here.
  virtual void OnInfoHookA(intptr_t) {}
  virtual void OnInfoHookB(intptr_t) {}
  virtual MjTableRecord* GetTableRecord() { return nullptr; }
  // The table record's bytes after its start data.
  virtual uint8_t* GetTableRecordTail();
  virtual const GameEndRecord* GetFlagsRecord() { return nullptr; }
  virtual int IsChiAllowed();
  virtual int HasFlippedTile();
  virtual int IsWaitingThrow();
  virtual int32_t GetWord108();
  virtual int IsAnGangShown();
  virtual int IsSilverMode();
  virtual int IsWildSortedInPlace();
  virtual int IsSubstituteOwnCode();
  virtual int IsDrawnRound();
  virtual int IsSelfDrawnWin();
  virtual int GetEndBit24();
  virtual int GetEndBit26();
  virtual int32_t GetEndChair();
  virtual int32_t GetWord48();
  virtual int32_t GetWallHead();
  virtual int32_t GetWallTail();
  virtual int32_t GetTailDrawCount();
  virtual void GetDice(int32_t dice[4]);
  virtual TileId GetFlippedTile();
  virtual int32_t GetJokerIndex();
  virtual TileId GetWildTileA();
  virtual TileId GetWildTileB();
  virtual int32_t GetActionFlags();
  // The own hand into out (at most max ids); 0 here, the game copies it.
  virtual int GetMyHandTiles(TileId* out, int max) { return 0; }
  // One chair's hand from the end record; 0 here.
  virtual int GetChairTiles(int chair, TileId* out, int max) { return 0; }
  virtual int32_t GetChairTileCount(int chair) { return 0; }
  virtual int32_t GetWord76();
  virtual int32_t GetThrowWait();
  virtual int32_t GetClaimWait();
  virtual int32_t GetClaimWait2();
  virtual std::string GetBaseCaption();
  virtual std::string GetGangCaption();
  virtual std::string GetExtraCaption();
  virtual std::string GetRoundSummary();
  virtual std::string GetExtraSummary();
  virtual int GetLayoutMetricA();
  virtual int GetLayoutMetricB();
  virtual int GetLayoutMetricC();
  virtual int GetLayoutMetricD();
  virtual int GetLayoutMetricE();
  virtual int GetLayoutMetricF();
  virtual int GetLayoutMetricG();

  // The start data as the table record holds it (zeros without a record).
  MJ_START_DATA StartData();

 protected:
  // The end flags of the game-end record; 0 without the record.
  int32_t EndFlags();
  // The own hand of the table record: the ids before the first -1, at most
  // max (and 32); what the game's GetMyHandTiles answers.
  int ReadOwnHand(TileId* out, int max);
  // The tile count of one chair (+4888), 0 for a chair outside 0-3.
  int32_t ReadChairTileCount(int chair);
};
