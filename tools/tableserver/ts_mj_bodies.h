#pragma once
// The mahjong side of the table server: the names of the mahjong requests
// it records, the answers it gives them by default (each replaceable by the
// script like any other), and the bodies of every mahjong notification,
// built by name from the server's own picture of the fields. Laid out with
// the server's own writer, apart from the client's records.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_server.h"

namespace tsv {

// The name of a mahjong request id ("throw", "catch", ...), or empty.
std::string MjRequestName(int32_t id);
// Every mahjong request id the client sends.
const std::vector<int32_t>& MjRequestIds();

// A recorded mahjong request read back: the head and the words after it.
struct MjRequestView {
  std::string name;
  int32_t userId = 0, roomId = 0, table = 0, chair = 0;
  std::vector<int32_t> words;  // every word of the body, from offset 0
  std::vector<int32_t> tiles;  // 222080: the discarded tiles; 229510: none
  Bytes relayData;             // 229510: the data after the header
};
// False with the reason when the body is not one of a mahjong request.
bool ReadMjRequest(const Request& r, MjRequestView* out, std::string* why);

// Standing answers: code 10 for every waited mahjong request; the draw and
// the flower get a 32-byte reply with drawTile at +4 and wallIndex at +8,
// the gang announcement a 48-byte reply, the gangs by id 32 bytes.
struct MjDefaults {
  int32_t drawTile = 5;
  int32_t wallIndex = 40;
};
void InstallMahjongDefaults(TableServer& server, const MjDefaults& d = MjDefaults());

// The mahjong notifications by name, each with the fields the client reads
// (missing fields are 0; "flags" fields are four words by chair):
//   ready            201160  chair
//   offline          211240  user
//   refresh          211300  -
//   discard          222170  chair tile flags0..flags3
//   drawn            229160  chair tile wall
//   timeout          229165  -
//   peng-announced   229170  chair
//   chi-announced    229175  chair
//   gang-announced   229180  chair giver tile kind flags0..flags3
//   peng             229185  chair giver tile own0 own1
//   chi              229190  chair giver tile own0 own1
//   gang             229195  chair giver tile own0 own1 own2 replacement wall
//   angang           229197  (as gang)
//   added-gang       229199  (as gang)
//   flower           229210  chair tile replacement wall
//   relay            229500  room user sub [data words: data0, data1 ...]
//   look-on-request  229550  user
//   look-on-answer   229570  player chair spectator allowed
//   hands            229580  chair count and the tiles tile0, tile1 ...
using MjFields = std::map<std::string, int32_t>;
bool MjNotice(const std::string& name, const MjFields& fields, Notice* out, std::string* why);
// Every notification name above.
const std::vector<std::string>& MjNoticeNames();

}  // namespace tsv
