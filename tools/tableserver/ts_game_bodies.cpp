/*
 * Lays out a round's data as fixed-size binary records. Each body builder starts from a
 * zero-filled string of the record's full size and writes 32-bit words at absolute offsets, so the
 * order of the writes rarely matters and whatever is not written stays zero. TableRecordBody takes
 * its opening bytes from RoundStartBody, so moving a field near the start of that layout changes
 * both records. GameRoundScript hex-encodes a start and a result body into one script line.
 * Nothing is kept between calls.
 */
#include "tools/tableserver/ts_game_bodies.h"

#include <algorithm>

namespace tsv {

namespace {

constexpr size_t kStartSize = 940;
constexpr size_t kEndSize = 2232;
constexpr size_t kResultSize = 240;
// Fan names a result names, and so values a result record holds.
constexpr size_t kMaxFans = 48;

}  // namespace

Bytes RoundStartBody(const GameRoundStart& s) {
  Bytes b(kStartSize, '\0');
  SetWordAt(b, 32, static_cast<uint32_t>(s.round));
  SetWordAt(b, 36, static_cast<uint32_t>(s.baseSilver));
  SetWordAt(b, 40, static_cast<uint32_t>(s.baseScore));
  SetWordAt(b, 44, static_cast<uint32_t>(s.banker));
  // The chair to act falls back to the banker, so a fresh deal needs no current chair.
  SetWordAt(b, 52, static_cast<uint32_t>(s.current < 0 ? s.banker : s.current));
  SetWordAt(b, 56, s.waitingThrow ? 0x101u : 1u);  // playing, and waiting for a discard
  SetWordAt(b, 60, static_cast<uint32_t>(s.actionFlags));
  SetWordAt(b, 72, static_cast<uint32_t>(s.throwWait));
  SetWordAt(b, 80, static_cast<uint32_t>(s.entrustWait));
  SetWordAt(b, 84, static_cast<uint32_t>(s.silverMode));
  SetWordAt(b, 112, static_cast<uint32_t>(s.chiAllowed));
  SetWordAt(b, 160, static_cast<uint32_t>(s.claimWait2));
  for (int i = 0; i < 4; ++i) SetWordAt(b, 92 + 4 * i, static_cast<uint32_t>(s.dice[i]));
  SetWordAt(b, 108, static_cast<uint32_t>(s.quickPass));
  SetWordAt(b, 128, static_cast<uint32_t>(s.wallTail));
  SetWordAt(b, 132, static_cast<uint32_t>(s.jokerIndex));
  SetWordAt(b, 136, static_cast<uint32_t>(s.wildA));
  SetWordAt(b, 140, 0xFFFFFFFFu);
  SetWordAt(b, 144, static_cast<uint32_t>(s.flipped));
  SetWordAt(b, 148, static_cast<uint32_t>(s.tailDraws));
  SetWordAt(b, 152, static_cast<uint32_t>(s.wallHead));
  SetWordAt(b, 156, static_cast<uint32_t>(s.claimWait));
  SetWordAt(b, 200, static_cast<uint32_t>(s.handChair));
  // A given hand decides its own length; ownTiles counts only when the hand is empty and the tiles
  // are made up from firstTile.
  const int32_t own = s.hand.empty() ? s.ownTiles : static_cast<int32_t>(s.hand.size());
  // An explicit count wins, then the own hand's length, then 13. With tileCounts all -1, handChair
  // 2 and a hand of 14 tiles, the words are 13, 13, 14, 13.
  for (int c = 0; c < 4; ++c)
    SetWordAt(b, 204 + 4 * c, static_cast<uint32_t>(s.tileCounts[c] >= 0 ? s.tileCounts[c] : c == s.handChair ? own : 13));
  for (int i = 0; i < 32; ++i) {
    // All 32 slots are written because zero would not mark an empty one; -1 does. With the
    // defaults the slots hold 11 to 23, then nineteen times -1.
    const int32_t tile = !s.hand.empty() ? (i < own ? s.hand[static_cast<size_t>(i)] : -1)
                                         : (i < own ? s.firstTile + i : -1);
    SetWordAt(b, 220 + 4 * i, static_cast<uint32_t>(tile));
  }
  for (int c = 0; c < 4; ++c) {
    const std::vector<int32_t>& f = s.flowers[c];
    // Each chair has a row of 36 words, so chair 1 starts at 348 + 144 = 492. Slots past the list
    // stay zero here, not -1, so the count at 924 is what tells how many are real; it is capped
    // like the row.
    for (size_t i = 0; i < f.size() && i < 36; ++i)
      SetWordAt(b, 348 + static_cast<size_t>(c) * 144 + 4 * i, static_cast<uint32_t>(f[i]));
    SetWordAt(b, 924 + 4 * static_cast<size_t>(c), static_cast<uint32_t>(f.size() < 36 ? f.size() : 36));
  }
  return b;
}

Bytes RoundResultBody(const GameRoundResult& r) {
  // The four player results follow the end record directly: 2232 + 4 * 240 = 3192 bytes.
  Bytes b(kEndSize + 4 * kResultSize, '\0');
  // The two bits are independent: 0x2 marks a drawn round, 0x2000000 a self-drawn win.
  SetWordAt(b, 0, (r.winner < 0 ? 0x2u : 0u) | (r.selfDrawn ? 0x2000000u : 0u));
  SetWordAt(b, 8, static_cast<uint32_t>(r.players));
  SetWordAt(b, 12, static_cast<uint32_t>(r.round));
  for (int c = 0; c < 4; ++c) {
    SetWordAt(b, 96 + 4 * c, static_cast<uint32_t>(r.pointsBefore[c]));
    SetWordAt(b, 128 + 4 * c, static_cast<uint32_t>(r.silverBefore[c]));
    SetWordAt(b, 160 + 4 * c, static_cast<uint32_t>(r.points[c]));
    SetWordAt(b, 224 + 4 * c, static_cast<uint32_t>(r.silver2[c]));
    SetWordAt(b, 256 + 4 * c, static_cast<uint32_t>(r.levelIds[c]));
    // The title field is 16 bytes; cutting at 15 keeps its last byte zero as the terminator.
    const std::string title = r.levelTitles[c].substr(0, 15);
    // Replacing exactly as many bytes as are put in keeps the body's length, so later offsets do
    // not shift.
    b.replace(288 + 16 * static_cast<size_t>(c), title.size(), title);
    SetWordAt(b, 192 + 4 * c, static_cast<uint32_t>(r.silver[c]));
    // In a drawn round winner is -1, which matches no chair, so both rows of flags are zero.
    SetWordAt(b, 500 + 4 * c, c == r.winner ? 1u : 0u);
    SetWordAt(b, 516 + 4 * c, c == r.winner ? 1u : 0u);
  }
  SetWordAt(b, 416, static_cast<uint32_t>(r.nextDeposit));
  SetWordAt(b, 532, static_cast<uint32_t>(r.discarder));
  SetWordAt(b, 536, static_cast<uint32_t>(r.winner));
  SetWordAt(b, 540, static_cast<uint32_t>(r.winningTile));
  SetWordAt(b, 556, r.winner >= 0 ? 1u : 0u);
  for (int c = 0; c < 4; ++c) {
    // The count is capped together with the tiles, so it never names more than the 32 slots that
    // follow.
    const size_t n = std::min<size_t>(r.hands[c].size(), 32);
    SetWordAt(b, 688 + 4 * c, static_cast<uint32_t>(n));
    for (size_t i = 0; i < 32; ++i)
      SetWordAt(b, 704 + 128 * c + 4 * i, static_cast<uint32_t>(i < n ? r.hands[c][i] : -1));
  }
  // At most 511 bytes of names leave a zero byte before offset 2192, inside the end record.
  std::string fans = r.fanNames.substr(0, 511);
  b.replace(1680, fans.size(), fans);
  for (int c = 0; c < 4; ++c) {
    const size_t at = kEndSize + kResultSize * static_cast<size_t>(c);
    // The cap keeps the values clear of the totals: 48 words from offset 12 end at 204, just where
    // totalFans goes. Chair 2's record starts at 2232 + 480 = 2712.
    for (size_t i = 0; i < r.fanValues[c].size() && i < kMaxFans; ++i)
      SetWordAt(b, at + 12 + 4 * i, static_cast<uint32_t>(r.fanValues[c][i]));
    SetWordAt(b, at + 204, static_cast<uint32_t>(r.totalFans[c]));
    SetWordAt(b, at + 208, static_cast<uint32_t>(r.gangFans[c]));
    SetWordAt(b, at + 216, static_cast<uint32_t>(r.wildFans[c]));
  }
  return b;
}

Bytes TableRecordBody(const GameTableRecord& r) {
  constexpr size_t kStartData = 196, kRecordSize = 5132, kMeldList = 688, kMeldSize = 28, kMeldsPerChair = 6;
  constexpr size_t kRow = 36;
  Bytes b(kRecordSize, '\0');
  // The cut at 196 drops the start record's hand chair, tile counts, hand and flowers, so setting
  // those in r.start has no effect here; the record's own fields supply them.
  b.replace(0, kStartData, RoundStartBody(r.start).substr(0, kStartData));
  // Must come after the copy, which brings RoundStartBody's own status word at 56.
  SetWordAt(b, 56, r.status);
  for (size_t list = 0; list < 5; ++list) {
    // A list is 4 * 6 entries of 28 bytes and four count words, 672 + 16 = 688 bytes. Five of them
    // end at 3636, where the discards begin.
    const size_t at = kStartData + kMeldList * list;
    for (size_t c = 0; c < 4; ++c) {
      const std::vector<GameTableRecord::Meld>& melds = r.melds[list][c];
      const size_t n = std::min(melds.size(), kMeldsPerChair);
      for (size_t m = 0; m < kMeldsPerChair; ++m) {
        // List 1, chair 2, meld 3 gives 884 + (12 + 3) * 28 = 1304. Unused entries get -1 for
        // tiles and giver.
        const size_t entry = at + (c * kMeldsPerChair + m) * kMeldSize;
        for (size_t k = 0; k < 4; ++k)
          SetWordAt(b, entry + 4 * k, static_cast<uint32_t>(m < n ? melds[m].tiles[k] : -1));
        SetWordAt(b, entry + 16, static_cast<uint32_t>(m < n ? melds[m].giver : -1));
      }
      SetWordAt(b, at + 4 * kMeldsPerChair * kMeldSize + 4 * c, static_cast<uint32_t>(n));
    }
  }
  // Writes four rows of 36 words at `at` and their capped lengths at `counts`. A longer list keeps
  // its first 36 tiles; the rest of a short row is -1.
  auto rows = [&](const std::vector<int32_t> (&lists)[4], size_t at, size_t counts) {
    for (size_t c = 0; c < 4; ++c) {
      const size_t n = std::min(lists[c].size(), kRow);
      for (size_t i = 0; i < kRow; ++i)
        SetWordAt(b, at + 4 * (kRow * c + i), static_cast<uint32_t>(i < n ? lists[c][i] : -1));
      SetWordAt(b, counts + 4 * c, static_cast<uint32_t>(n));
    }
  };
  rows(r.discards, 3636, 4212);
  rows(r.flowers, 4228, 4804);
  for (size_t c = 0; c < 4; ++c) {
    SetWordAt(b, 4888 + 4 * c, static_cast<uint32_t>(r.tileCounts[c]));
    SetWordAt(b, 5080 + 4 * c, static_cast<uint32_t>(r.claimFlags[c]));
  }
  for (size_t i = 0; i < 32; ++i)
    SetWordAt(b, 4904 + 4 * i, static_cast<uint32_t>(i < r.ownHand.size() ? r.ownHand[i] : -1));
  SetWordAt(b, 5096, static_cast<uint32_t>(r.clockSeconds));
  return b;
}

// There is no count word in this record, so the -1 after a hand is what marks its end.
Bytes AllHandsBody(const std::vector<int32_t> (&hands)[4]) {
  Bytes b(4 * 32 * 4, '\0');
  for (size_t c = 0; c < 4; ++c)
    for (size_t i = 0; i < 32; ++i)
      SetWordAt(b, 128 * c + 4 * i, static_cast<uint32_t>(i < hands[c].size() ? hands[c][i] : -1));
  return b;
}

// The start is pushed before the result, so the line plays a round in its natural order.
std::string GameRoundScript(int32_t enterRequest, int32_t enterCode, const GameRoundStart& s,
                            const GameRoundResult& r) {
  return "reply " + std::to_string(enterRequest) + " " + std::to_string(enterCode) +
         " push=" + std::to_string(kNoteRoundStart) + ":" + ToHex(RoundStartBody(s)) +
         " push=" + std::to_string(kNoteRoundResult) + ":" + ToHex(RoundResultBody(r)) + "\n";
}

}  // namespace tsv
