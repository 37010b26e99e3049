// The mahjong layer's records both ways: golden bytes (each named word at
// the offset the server writes it) and read after write through the same
// layout; the table record keeps the bytes it does not name; the bodies of
// the mahjong notifications with their chairs' ranges.
#include "mahjong/mj_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mahjong/mj_notices.h"
#include "mahjong/mj_requests.h"
#include "mahjong/mj_restore.h"
#include "tests/support/golden_body.h"

namespace {

// Copies the four bytes rather than casting the pointer, so the offset need not be aligned.
// Nothing checks the range: offset + 4 must not pass the end of b.
int32_t At(const std::vector<uint8_t>& b, size_t offset) {
  int32_t v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

// The inverse of At: overwrites four bytes in place and never grows the body, so the vector must
// be sized before the first Put.
void Put(std::vector<uint8_t>& b, size_t offset, int32_t v) { std::memcpy(b.data() + offset, &v, 4); }

// A body whose every word is its own offset: a word read at the wrong
// place shows which one it was.
std::vector<uint8_t> Numbered(size_t size) {
  std::vector<uint8_t> b(size, 0);
  // The bound keeps the last word whole. A size that is not a multiple of 4 would leave its one to
  // three trailing bytes zero.
  for (size_t at = 0; at + 4 <= size; at += 4) Put(b, at, static_cast<int32_t>(at));
  return b;
}

TEST(MjStartData, EveryNamedWordAtItsOffset) {
  const std::vector<uint8_t> body = Numbered(196);
  MJ_START_DATA d;
  ASSERT_TRUE(mj_layout::kStartData.Read(body, d));
  // Each pair is a field as read and the offset it belongs at. Because Numbered stores the offset
  // as the value, the second number serves as the expected value here and as the position to look
  // at after the write.
  const std::pair<int32_t, int32_t> words[] = {
      {d.nBoutCount, 32},    {d.nBaseSilver, 36},   {d.nBaseScore, 40},   {d.nBanker, 44},
      {d.nWord48, 48},       {d.nCurrentChair, 52}, {d.dwStatus, 56},     {d.dwActionFlags, 60},
      {d.nThrowWait, 72},    {d.nWord76, 76},       {d.nEntrustWait, 80}, {d.nSilverMode, 84},
      {d.nWord88, 88},       {d.nDice[0], 92},      {d.nDice[3], 104},    {d.nQuickPass, 108},
      {d.nChiAllowed, 112},  {d.nAnGangShown, 116}, {d.nWildInPlace, 120}, {d.nSubstituteOwn, 124},
      {d.nWallTail, 128},    {d.nJokerNO, 132},     {d.nWildA, 136},      {d.nWildB, 140},
      {d.nFanID, 144},       {d.nTailDraws, 148},   {d.nWallHead, 152},   {d.nPGCHWait[0], 156},
      {d.nPGCHWait[1], 160},
  };
  // Fixes the read side against literal offsets. A round trip alone would not do: a layout with
  // two fields exchanged would still give its own bytes back.
  for (auto [read, offset] : words) EXPECT_EQ(read, offset);
  // Written back, the named words give their bytes again; the others are zero.
  const std::vector<uint8_t> written = mj_layout::kStartData.Write(d);
  ASSERT_EQ(written.size(), 196u);
  for (auto [read, offset] : words) EXPECT_EQ(At(written, static_cast<size_t>(offset)), offset);
  // Samples the gaps around the named words: before nBoutCount at 32, between dwActionFlags at 60
  // and nThrowWait at 72, and after nPGCHWait[1] at 160. The body held 28, 64 and so on there, so
  // a zero shows that the record does not carry those words.
  for (size_t unread : {0u, 28u, 64u, 68u, 164u, 192u}) EXPECT_EQ(At(written, unread), 0) << unread;
  // One byte short of the 196 is refused, although the last word listed above ends at 164: the
  // whole record must be present, not just the part that is read.
  EXPECT_FALSE(mj_layout::kStartData.Read(body.data(), 195, d));
}

TEST(MjTableRecordTest, ThePartsAtTheirOffsetsAndTheOtherBytesKept) {
  const std::vector<uint8_t> body = Numbered(MjTableRecord::kSize);
  MjTableRecord record;
  record.Assign(body.data(), body.size());
  const MjTableParts s = record.Parts();
  // Each meld list is 688 bytes: 672 for the melds (4 chairs x 6 places x 28 bytes), then one
  // count word per chair. The peng list starts at 196, so chair 1's count is at 196 + 672 + 4 =
  // 872, and the next list starts at 196 + 688 = 884.
  EXPECT_EQ(s.pengCounts[1], 196 + 672 + 4);
  EXPECT_EQ(s.chiCounts[0], 884 + 672);
  EXPECT_EQ(s.gangCounts[0], 1572 + 672);
  EXPECT_EQ(s.anGangCounts[0], 2260 + 672);
  EXPECT_EQ(s.addedGangCounts[3], 2948 + 672 + 12);
  // The discards are one flat array of 36 places per chair, so this is chair 2's second discard,
  // word 73. The 4 x 36 words take 576 bytes, which is why the counts begin at 3636 + 576 = 4212.
  EXPECT_EQ(s.discards[36 * 2 + 1], 3636 + 4 * (36 * 2 + 1));
  EXPECT_EQ(s.discardCounts[3], 4212 + 12);
  EXPECT_EQ(s.flowers[0], 4228);
  EXPECT_EQ(s.flowerCounts[2], 4804 + 8);
  EXPECT_EQ(s.chairTileCounts[1], 4888 + 4);
  EXPECT_EQ(s.ownHand[31], 4904 + 124);
  EXPECT_EQ(s.claimFlags[2], 5080 + 8);
  EXPECT_EQ(s.clockSeconds, 5096);
  EXPECT_EQ(s.reliefFlag, 5100);
  EXPECT_EQ(s.reliefId, 5104);
  EXPECT_EQ(s.lotteryFlag, 5108);
  EXPECT_EQ(s.lotteryId, 5112);
  // The start data lies at the very front of the table record, so its fields keep the same offsets
  // as in a body of their own.
  EXPECT_EQ(record.StartData().nFanID, 144);

  // A change written through the layout moves only its own word.
  MjTableParts changed = s;
  changed.clockSeconds = -3;
  changed.ownHand[0] = 99;
  record.SetParts(changed);
  // Starts from the record's own start data, not from an empty one: SetStartData writes the named
  // words together, and an empty struct would overwrite those that should stay.
  MJ_START_DATA start = record.StartData();
  start.dwStatus = 0x101;
  record.SetStartData(start);
  // The expectation is the original body with just the three changed words patched in. Comparing
  // all the bytes also catches a setter that clears words neither struct names.
  std::vector<uint8_t> expected = body;
  Put(expected, 5096, -3);
  Put(expected, 4904, 99);
  Put(expected, 56, 0x101);
  EXPECT_EQ(record.Bytes(), expected);
  EXPECT_EQ(record.Parts().clockSeconds, -3);

  // A shorter body fills the front; the rest is zero.
  record.Assign(body.data(), 200);
  EXPECT_EQ(record.StartData().nFanID, 144);
  // lotteryId held 5112 after the first Assign. Zero here shows that a shorter Assign clears what
  // the record held before instead of leaving the old tail in place.
  EXPECT_EQ(record.Parts().lotteryId, 0);
  EXPECT_EQ(record.Bytes().size(), MjTableRecord::kSize);
}

TEST(MjTableRecordTest, MeldsOfEachListAndChair) {
  std::vector<uint8_t> body(MjTableRecord::kSize, 0);
  // The second chi of chair 2: its block at 884, chair 2's six places from
  // 884 + 2 x 168, the second 28 bytes on.
  const size_t at = 884 + 2 * 168 + 28;
  // A meld entry is four tile words followed by the giving chair's word at +16. Here at is 884 +
  // 336 + 28 = 1248, so the tiles fill 1248 to 1263 and the chair is at 1264.
  for (int k = 0; k < 4; ++k) Put(body, at + 4 * k, 10 + k);
  Put(body, at + 16, 3);
  MjTableRecord record;
  record.Assign(body.data(), body.size());
  std::vector<MjMeldRecord> melds;
  // The number of melds comes from the caller and is not looked up: the count words of this body
  // are all zero, yet two melds are returned. The first is the untouched entry, all zeros.
  ASSERT_TRUE(record.Melds(MJ_MELDS_CHI, 2, 2, melds));
  ASSERT_EQ(melds.size(), 2u);
  EXPECT_EQ(melds[1].tiles, (std::vector<TileId>{10, 11, 12, 13}));
  EXPECT_EQ(melds[1].fromChair, 3);
  // Written back through the entries, the same bytes.
  std::vector<uint8_t> written(MjTableRecord::kSize, 0);
  // The entries are written into a buffer already of full record size, at the place of this list
  // and chair. The all-zero first meld is written too and changes nothing.
  mj_layout::MeldEntries(MJ_MELDS_CHI, 2).Write(written, melds);
  EXPECT_EQ(written, body);
  // More melds than a chair has places for are refused.
  EXPECT_FALSE(record.Melds(MJ_MELDS_PENG, 0, 7, melds));
  // One meld would fit, so it is the chair that is refused here: 4 is the first past the table's 0
  // to 3.
  EXPECT_FALSE(record.Melds(MJ_MELDS_PENG, 4, 1, melds));
}

TEST(MjStartMessageTest, ThePartsAtTheirOffsets) {
  const std::vector<uint8_t> body = Numbered(940);
  MjStartMessage m;
  ASSERT_TRUE(mj_layout::kStartMessage.Read(body, m));
  // The message keeps its start data as the raw 196 bytes, and Start() decodes them on request.
  EXPECT_EQ(m.startData, std::vector<uint8_t>(body.begin(), body.begin() + 196));
  EXPECT_EQ(m.Start().nBoutCount, 32);
  EXPECT_EQ(m.handChair, 200);
  EXPECT_EQ(m.chairTileCounts[0], 204);
  EXPECT_EQ(m.ownHand[1], 224);
  EXPECT_EQ(m.flowers[143], 348 + 4 * 143);
  EXPECT_EQ(m.flowerCounts[3], 936);
  // Since the start data is held raw, even the words MJ_START_DATA does not name come back
  // unchanged. kStartData.Write would have left them zero, and the comparison below would fail.
  std::vector<uint8_t> written = mj_layout::kStartMessage.Write(m);
  Put(written, 196, 196);  // the one word the message does not name
  EXPECT_EQ(written, body);
  EXPECT_FALSE(mj_layout::kStartMessage.Read(body.data(), 939, m));
}

TEST(MjGameEndRecordTest, FlagsHandsAndWinnerAtTheirOffsets) {
  std::vector<uint8_t> body(2232, 0);
  Put(body, 0, kMjEndDrawn | kMjEndSelfDrawn);
  Put(body, 536, 2);
  Put(body, 688 + 4 * 3, 14);
  // Each chair's hand has 128 bytes, room for 32 tiles, so tile 13 of chair 3 is at 704 + 384 + 52
  // = 1140. The hand counts are the four words just before, from 688.
  Put(body, 704 + 128 * 3 + 4 * 13, 77);
  GameEndRecord e;
  ASSERT_TRUE(mj_layout::kGameEndRecord.Read(body, e));
  EXPECT_EQ(e.flags, kMjEndDrawn | kMjEndSelfDrawn);
  EXPECT_EQ(e.winner, 2);
  EXPECT_EQ(e.HandCount(3), 14);
  EXPECT_EQ(e.HandTile(3, 13), 77);
  // Index 32 is one past a chair's row and chair 4 is one past the table. Both give kNoTile
  // instead of reading the bytes that follow.
  EXPECT_EQ(e.HandTile(3, 32), kNoTile);
  EXPECT_EQ(e.HandTile(4, 0), kNoTile);
  EXPECT_EQ(mj_layout::kGameEndRecord.Write(e), body);
}

TEST(MjEnterFeaturesTest, TheFourWordsOfTheEnterReply) {
  std::vector<uint8_t> reply(1096, 0);
  for (int i = 0; i < 4; ++i) Put(reply, 1080 + 4 * static_cast<size_t>(i), i + 1);
  MjEnterFeatures f;
  ASSERT_TRUE(mj_layout::kEnterFeatures.Read(reply, f));
  EXPECT_EQ(f.reliefFlag, 1);
  EXPECT_EQ(f.reliefId, 2);
  EXPECT_EQ(f.lotteryFlag, 3);
  EXPECT_EQ(f.lotteryId, 4);
  EXPECT_EQ(mj_layout::kEnterFeatures.Write(f), reply);
  // The last of the four words occupies bytes 1092 to 1095, so a reply of 1095 bytes cuts it
  // short.
  EXPECT_FALSE(mj_layout::kEnterFeatures.Read(reply.data(), 1095, f));
}

// Every notice read from a body, then written back to the same bytes; the
// chairs outside the table refused.
TEST(MjNoticeRecords, ReadAtTheirOffsetsAndWrittenBack) {
  // Builds a zeroed body with the given words set. The write-back comparisons below depend on
  // this: a word the layout does not carry is written as zero, so a nonzero value listed for one
  // would make them fail.
  auto body = [](size_t size, std::initializer_list<std::pair<size_t, int32_t>> words) {
    std::vector<uint8_t> b(size, 0);
    for (auto [at, v] : words) Put(b, at, v);
    return b;
  };
  {
    const auto b = body(88, {{4, 3}, {24, 1}, {36, 0x28}, {84, 77}});
    MjDiscardNotice n;
    ASSERT_TRUE(mj_layout::kDiscardNotice.Read(b, n));
    EXPECT_EQ(n.chair, 3);
    EXPECT_EQ(n.claimFlags, (std::vector<int32_t>{1, 0, 0, 0x28}));
    EXPECT_EQ(n.tile, 77);
    EXPECT_EQ(mj_layout::kDiscardNotice.Write(n), b);
  }
  {
    const auto b = body(12, {{0, 2}, {4, 40}, {8, 52}});
    MjTileDrawnNotice n;
    ASSERT_TRUE(mj_layout::kTileDrawn.Read(b, n));
    // Packs three fields into one number, 24052, with each in its own decimal range, so an
    // exchange of two fields changes the sum.
    EXPECT_EQ(n.chair * 10000 + n.tile * 100 + n.wallIndex, 2 * 10000 + 40 * 100 + 52);
    EXPECT_EQ(mj_layout::kTileDrawn.Write(n), b);
  }
  {
    const auto b = body(32, {{12, 1}, {16, 0}, {20, 44}, {24, 8}, {28, 17}});
    MjMeldDone n;
    ASSERT_TRUE(mj_layout::kMeldDone.Read(b, n));
    EXPECT_EQ(n.chair, 1);
    EXPECT_EQ(n.giverChair, 0);
    EXPECT_EQ(n.claimed, 44);
    EXPECT_EQ(n.own, (std::vector<TileId>{8, 17}));
    EXPECT_EQ(mj_layout::kMeldDone.Write(n), b);
  }
  {
    const auto b = body(32, {{0, 2}, {4, -1}, {8, 30}, {12, 2}, {16, 8}, {28, 0x20}});
    MjGangAnnounced n;
    ASSERT_TRUE(mj_layout::kGangAnnounced.Read(b, n));
    // A giver of -1 is accepted here, unlike the chair of the discard notice, which has to be 0 to
    // 3.
    EXPECT_EQ(n.giverChair, -1);
    EXPECT_EQ(n.kind, 2);
    EXPECT_EQ(n.claimFlags, (std::vector<int32_t>{8, 0, 0, 0x20}));
    EXPECT_EQ(mj_layout::kGangAnnounced.Write(n), b);
  }
  {
    const auto b = body(48, {{12, 3}, {16, 1}, {20, 9}, {24, 0}, {28, 18}, {32, 27}, {40, 100}, {44, 143}});
    MjGangDone n;
    ASSERT_TRUE(mj_layout::kGangDone.Read(b, n));
    EXPECT_EQ(n.own, (std::vector<TileId>{0, 18, 27}));
    EXPECT_EQ(n.replacement, 100);
    EXPECT_EQ(n.replacementWallIndex, 143);
    EXPECT_EQ(mj_layout::kGangDone.Write(n), b);
  }
  {
    const auto b = body(28, {{12, 0}, {16, 140}, {20, -1}, {24, 3}});
    MjFlowerDone n;
    ASSERT_TRUE(mj_layout::kFlowerDone.Read(b, n));
    EXPECT_EQ(n.flower, 140);
    EXPECT_EQ(n.replacement, -1);
    EXPECT_EQ(mj_layout::kFlowerDone.Write(n), b);
  }
  {
    const auto b = body(24, {{0, 11}, {12, 2}, {16, 21}, {20, 1}});
    MjLookOnAnswer n;
    ASSERT_TRUE(mj_layout::kLookOnAnswer.Read(b, n));
    EXPECT_EQ(n.watchedUser * 1000 + n.watchedChair * 100 + n.spectator + n.allowed, 11 * 1000 + 200 + 22);
    EXPECT_EQ(mj_layout::kLookOnAnswer.Write(n), b);
  }
  {
    const auto b = body(20, {{0, 6}, {4, 5}, {8, MJ_RELAY_AUTO_PLAY_ON}, {16, 4}});
    MjRelayHeader h;
    ASSERT_TRUE(mj_layout::kRelayHeader.Read(b, h));
    EXPECT_EQ(h.roomId, 6);
    EXPECT_EQ(h.userId, 5);
    EXPECT_EQ(h.subId, MJ_RELAY_AUTO_PLAY_ON);
    EXPECT_EQ(h.length, 4);
    EXPECT_EQ(mj_layout::kRelayHeader.Write(h), b);
  }
  {
    const auto b = body(16, {{12, 3}});
    MjPlayerReady n;
    ASSERT_TRUE(mj_layout::kPlayerReady.Read(b, n));
    EXPECT_EQ(n.chair, 3);
    EXPECT_EQ(mj_layout::kPlayerReady.Write(n), b);
    MjClaimAnnounced c;
    // The same 16 bytes serve for both notices, as each has its chair at +12.
    ASSERT_TRUE(mj_layout::kClaimAnnounced.Read(b, c));
    EXPECT_EQ(c.chair, 3);
  }
  // Chairs outside 0-3 are refused with the reason.
  MjDiscardNotice n;
  // Just the chair word is set, to the first value out of range. The reason must name both the
  // offset and the value found.
  const layout::Result r = mj_layout::kDiscardNotice.Read(body(88, {{4, 4}}), n);
  EXPECT_FALSE(r);
  EXPECT_NE(r.Reason().find("+4 holds 4"), std::string::npos) << r.Reason();
  MjGangDone g;
  EXPECT_FALSE(mj_layout::kGangDone.Read(body(48, {{16, -2}}), g));
}

// The chair word of the player-back and auto-play relays: the own relays
// write it and every table reads it through the one layout.
TEST(MjNoticeRecords, TheRelaysChairWordBothWays) {
  const std::vector<uint8_t> golden = Golden(4, {{0, 2}});
  // Spells the bytes out, low byte first, so the byte order is fixed independently of the Golden
  // helper used in the rest of the test.
  EXPECT_EQ(golden, (std::vector<uint8_t>{2, 0, 0, 0}));
  RelayChairWord w;
  ASSERT_TRUE(mj_layout::kRelayChairWord.Read(golden, w));
  EXPECT_EQ(w.chair, 2);
  for (int32_t chair = 0; chair <= 3; ++chair) {
    RelayChairWord in, out;
    in.chair = chair;
    const std::vector<uint8_t> b = mj_layout::kRelayChairWord.Write(in);
    EXPECT_EQ(b, Golden(4, {{0, chair}}));
    ASSERT_TRUE(mj_layout::kRelayChairWord.Read(b, out)) << chair;
    EXPECT_EQ(out.chair, chair);
  }
  // Too short for the word, or a chair outside 0-3: refused with the
  // reason, the record left as it was.
  struct Case {
    std::vector<uint8_t> body;
    const char* reason;
  } cases[] = {
      {{}, "0 bytes, fewer than the 4"},
      {{1, 0, 0}, "3 bytes, fewer than the 4"},
      {Golden(4, {{0, 4}}), "+0 holds 4, outside 0..3"},
      {Golden(4, {{0, -1}}), "+0 holds -1, outside 0..3"},
  };
  for (const Case& c : cases) {
    RelayChairWord kept;
    // A preset that differs from the out-of-range chairs 4 and -1, so a Read that stored the value
    // before checking it would be noticed.
    kept.chair = 1;
    const layout::Result r = mj_layout::kRelayChairWord.Read(c.body, kept);
    EXPECT_FALSE(r) << c.reason;
    EXPECT_NE(r.Reason().find(c.reason), std::string::npos) << r.Reason();
    EXPECT_EQ(kept.chair, 1);
  }
}

TEST(MjNoticeRecords, TheRevealedHandsTilesFollowItsHead) {
  std::vector<uint8_t> b(12 + 4 * 3, 0);
  Put(b, 0, 1);
  Put(b, 8, 3);
  for (int i = 0; i < 3; ++i) Put(b, 12 + 4 * static_cast<size_t>(i), 50 + i);
  MjHandsRevealed h;
  ASSERT_TRUE(mj_layout::kHandsRevealed.Read(b, h));
  EXPECT_EQ(h.chair, 1);
  EXPECT_EQ(h.count, 3);
  std::vector<MjTileWord> tiles;
  // Two steps in a fixed order: the head gives the count, and the count tells this layout how many
  // words to read after the 12 head bytes. Three tiles end at 12 + 12 = 24, the size of the body.
  ASSERT_TRUE(mj_layout::kRevealedTiles.Read(b.data(), b.size(), h.count, tiles));
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[2].tile, 52);
  EXPECT_EQ(mj_layout::kRevealedTiles.End(3), b.size());
  // Four tiles would need 28 bytes and the body has 24. The count is checked against the size
  // given, not trusted from the head.
  EXPECT_FALSE(mj_layout::kRevealedTiles.Read(b.data(), b.size(), 4, tiles));
  EXPECT_FALSE(mj_layout::kRevealedTiles.Read(b.data(), b.size(), 33, tiles));
}

TEST(MjDrawReplyTest, TheTileItsWallIndexAndTheFlagWordBothWays) {
  const std::vector<uint8_t> golden = Golden(32, {{4, 77}, {8, 12}, {12, MJ_DRAW_SELF_HU}});
  MjDrawReply r;
  ASSERT_TRUE(kMjDrawReply.Read(golden, r));
  EXPECT_EQ(r.tile, 77);
  EXPECT_EQ(r.wallIndex, 12);
  EXPECT_EQ(r.flags, MJ_DRAW_SELF_HU);
  EXPECT_EQ(kMjDrawReply.Write(r), golden);
  // The words the table does not read are not read: a longer reply reads
  // the same.
  std::vector<uint8_t> longer = golden;
  // These offsets lie outside the three words read at 4, 8 and 12. Writing the record again must
  // give the golden bytes, so neither the -7s nor the extra 0xEE bytes may reach it.
  for (size_t at : {0u, 16u, 28u}) Put(longer, at, -7);
  longer.resize(40, 0xEE);
  MjDrawReply same;
  ASSERT_TRUE(kMjDrawReply.Read(longer, same));
  EXPECT_EQ(kMjDrawReply.Write(same), golden);
  // No tile given, read after write.
  MjDrawReply none;
  // The tile is deliberately left unset: its default is kNoTile, which the check on back.tile
  // relies on.
  none.wallIndex = -1;
  MjDrawReply back;
  ASSERT_TRUE(kMjDrawReply.Read(kMjDrawReply.Write(none), back));
  EXPECT_EQ(back.tile, kNoTile);
  EXPECT_EQ(back.wallIndex, -1);
}

TEST(MjDrawReplyTest, AShortReplyOrATileOutsideTheSetIsRefused) {
  MjDrawReply kept;
  kept.tile = 5;
  const std::vector<uint8_t> shortBody(31, 0);
  const layout::Result r = kMjDrawReply.Read(shortBody, kept);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.Reason(), "31 bytes, fewer than the 32 the record needs");
  // Values from both sides of the accepted range. The loop further down takes kNoTile, 0 and
  // kTileIdCount - 1, the last real tile. kHiddenTile is refused as well, so a drawn tile cannot
  // arrive hidden.
  for (int32_t tile : {-2, kTileIdCount, kHiddenTile}) {
    const layout::Result out = kMjDrawReply.Read(Golden(32, {{4, tile}}), kept);
    EXPECT_FALSE(out) << tile;
    EXPECT_NE(out.Reason().find("+4 holds"), std::string::npos) << out.Reason();
  }
  EXPECT_EQ(kept.tile, 5) << "a refused reply leaves the record as it was";
  for (int32_t tile : {kNoTile, 0, kTileIdCount - 1}) {
    EXPECT_TRUE(kMjDrawReply.Read(Golden(32, {{4, tile}}), kept)) << tile;
    EXPECT_EQ(kept.tile, tile);
  }
}

TEST(MjGangAnnounceReplyTest, FortyEightBytesNoneOfThemRead) {
  MjGangAnnounceReply a;
  // Filled with 0xFF, each word would read as -1. The reply is accepted whatever it holds, and
  // just its length counts: 48 or more passes, 47 does not.
  EXPECT_TRUE(kMjGangAnnounceReply.Read(std::vector<uint8_t>(48, 0xFF), a));
  EXPECT_TRUE(kMjGangAnnounceReply.Read(std::vector<uint8_t>(64, 0xFF), a));
  EXPECT_FALSE(kMjGangAnnounceReply.Read(std::vector<uint8_t>(47, 0xFF), a));
  // Zeros rather than 0xFF show that nothing from the bodies read above was kept in the record.
  EXPECT_EQ(kMjGangAnnounceReply.Write(a), std::vector<uint8_t>(48, 0));
}

}  // namespace
