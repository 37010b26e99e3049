#pragma once
// The client's copy of the table's state as the server last described it:
// the start data of the round, the whole table record and the end-of-round
// record, with the chair-to-view arithmetic of the seats. The game's class
// owns the storage (GetTableRecord, GetFlagsRecord); every accessor here
// reads it anew on each call and caches nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mahjong/mj_seats.h"
#include "mahjong/mj_tiles.h"

class MjFrameApp;

// The game-start data: the 196-byte head of the table record and of the
// start message. All words little-endian; the named ones are the client's.
struct MJ_START_DATA {
  int32_t reserved0[8];   // +0, not read
  int32_t nBoutCount;     // +32 round number of this table
  int32_t nBaseSilver;    // +36 base stake in silver
  int32_t nBaseScore;     // +40 base stake in points
  int32_t nBanker;        // +44 banker chair
  int32_t nWord48;        // +48 not read
  int32_t nCurrentChair;  // +52 the chair whose turn it is
  int32_t dwStatus;       // +56 status word (kMjStatus*)
  int32_t dwActionFlags;  // +60 claim-flag word of the chair to act
  int32_t reserved64[2];  // +64, +68 not read
  int32_t nThrowWait;     // +72 seconds of the discard countdown
  int32_t nWord76;        // +76 not read
  int32_t nEntrustWait;   // +80 auto-play waiting time, logged only
  int32_t nSilverMode;    // +84 non-zero: stakes in silver, else points
  int32_t nWord88;        // +88 not read
  int32_t nDice[4];       // +92 the four dice
  int32_t nQuickPass;     // +108 non-zero: the quick pass of an unclaimable discard
  int32_t nChiAllowed;    // +112 non-zero: chi claims are offered
  int32_t nAnGangShown;   // +116 non-zero: one tile of a concealed gang face up
  int32_t nWildInPlace;   // +120 non-zero: wild tiles sorted by their own code
  int32_t nSubstituteOwn; // +124 non-zero: the substitute keeps its own code
  int32_t nWallTail;      // +128 wall index past the last standing tile at the back
  int32_t nJokerNO;       // +132 wall index of the turned-up tile
  int32_t nWildA;         // +136 TileId of wild tile A, -1 none
  int32_t nWildB;         // +140 TileId of wild tile B, -1 none
  int32_t nFanID;         // +144 TileId of the turned-up tile, -1 none
  int32_t nTailDraws;     // +148 tiles taken from the back so far
  int32_t nWallHead;      // +152 wall index of the next tile from the front
  int32_t nPGCHWait[2];   // +156, +160 seconds of the claim countdown
  int32_t reserved164[8]; // +164, not read
};
static_assert(sizeof(MJ_START_DATA) == 196, "MJ_START_DATA is 196 bytes on the wire");
static_assert(offsetof(MJ_START_DATA, nBoutCount) == 32 && offsetof(MJ_START_DATA, dwStatus) == 56 &&
                  offsetof(MJ_START_DATA, nDice) == 92 && offsetof(MJ_START_DATA, nWallTail) == 128 &&
                  offsetof(MJ_START_DATA, nFanID) == 144 && offsetof(MJ_START_DATA, nPGCHWait) == 156,
              "MJ_START_DATA offsets");

// Status bits (+56).
enum : int32_t {
  kMjStatusPlaying = 0x1,
  kMjStatusWaitingThrow = 0x100,
  kMjStatusClaimPending = 0x400,
};

// A meld of the table record: four TileIds (peng and chi: the two own tiles,
// then the claimed one; gangs: three own tiles, then the fourth), the chair
// the claimed tile came from, two words not read.
struct MjMeldRecord {
  int32_t tiles[4];
  int32_t fromChair;
  int32_t reserved[2];
};
static_assert(sizeof(MjMeldRecord) == 28, "MjMeldRecord is 28 bytes");

constexpr int kMjMaxChairs = 4;

// The table record (5132 bytes) as the server sends it whole.
namespace mj_table_record {
constexpr size_t kSize = 5132;
constexpr size_t kStartData = 0;
constexpr size_t kTail = 196;  // GetTableRecordTail
// Five meld blocks: per chair 6 melds of 28 bytes, then 4 meld counts.
constexpr size_t kMeldsPerChair = 6;
constexpr size_t kMeldBlockSize = 688;
constexpr size_t kPengMelds = 196, kChiMelds = 884, kGangMelds = 1572, kAnGangMelds = 2260, kAddedGangMelds = 2948;
constexpr size_t kMeldCounts = 672;  // within a meld block
constexpr size_t kDiscards = 3636, kDiscardCounts = 4212;
constexpr size_t kFlowers = 4228, kFlowerCounts = 4804;
constexpr size_t kRowLength = 36;  // discards and flowers per chair
constexpr size_t kChairTileCounts = 4888;
constexpr size_t kOwnHand = 4904;
constexpr size_t kClaimFlags = 5080;
constexpr size_t kClockSeconds = 5096;
constexpr size_t kFeatures = 5100;  // relief flag and id, lottery flag and id
}  // namespace mj_table_record

// The round-start message 211040 (the same data ends the table data 211028).
namespace mj_start_message {
constexpr size_t kStartData = 0;
constexpr size_t kHandChair = 200;
constexpr size_t kChairTileCounts = 204;  // to the table record's 4888
constexpr size_t kOwnHand = 220;          // to 4904
constexpr size_t kFlowers = 348;          // to 4228
constexpr size_t kFlowerCounts = 924;     // to 4804
constexpr size_t kSize = 940;
}  // namespace mj_start_message

// The enter reply's four feature words (offsets 1080-1092) go to 5100-5112.
constexpr size_t kEnterReplyFeatures = 1080;

// The end-of-round record (2232 bytes): end flags in its first word.
namespace mj_end_record {
constexpr size_t kSize = 2232;
constexpr size_t kFlags = 0;
constexpr size_t kEndChair = 536;
constexpr int32_t kDrawn = 0x2;
constexpr int32_t kBit24 = 0x1000000;
constexpr int32_t kSelfDrawn = 0x2000000;
constexpr int32_t kBit26 = 0x4000000;
}  // namespace mj_end_record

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
  // Given the ready notification's body: its word 3 is the chair.
  virtual void SetChairReady(const uint8_t* body, size_t length) = 0;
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
// GetTableRecord (kSize bytes) and GetFlagsRecord (the end record); both are
// null here, and every accessor then answers 0.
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
  virtual uint8_t* GetTableRecord() { return nullptr; }
  virtual uint8_t* GetTableRecordTail();
  virtual uint8_t* GetFlagsRecord() { return nullptr; }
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
  MJ_START_DATA ReadStartData();

 protected:
  // A word of the table record / the end record; 0 without the record.
  int32_t RecordWord(size_t offset);
  void SetRecordWord(size_t offset, int32_t value);
  int32_t EndWord(size_t offset);
  // The own hand of the table record: the ids before the first -1, at most
  // max (and 32); what the game's GetMyHandTiles answers.
  int ReadOwnHand(TileId* out, int max);
  // The tile count of one chair (+4888), 0 for a chair outside 0-3.
  int32_t ReadChairTileCount(int chair);
};
