/*
 * Translates between mahjong message bodies and named values, driven by two tables. kRequests
 * names the requests that ReadMjRequest accepts and InstallMahjongDefaults answers; kNotices maps
 * a notification's name to its code and to the function that builds its body from named fields.
 * ReadMjRequest checks a body's length before it reads fields by position. The builders go through
 * Words, which zero-fills a body and sets words at given offsets.
 */
#include "tools/tableserver/ts_mj_bodies.h"

#include "tools/tableserver/ts_bodies.h"

namespace tsv {
namespace {

struct NamedId {
  int32_t id;
  const char* name;
};

const NamedId kRequests[] = {
    {222080, "throw"},        {229000, "catch"},        {229005, "guo"},          {229010, "peng-announce"},
    {229015, "gang"},         {229020, "chi-announce"}, {229025, "peng"},         {229030, "chi"},
    {229045, "gang-exposed"}, {229047, "gang-concealed"}, {229049, "gang-added"}, {229060, "flower"},
    {229080, "hu"},           {229510, "relay"},        {229550, "ask-look-on"},  {229560, "look-on-allowed"},
    {201162, "notify-failure"},
};

// The body size each request has (the discard and the relay: their fixed part).
size_t RequestSize(int32_t id) {
  // Every id in kRequests needs a case here: ReadMjRequest relies on the size to know that the
  // header words exist, and 0 would let an empty body through to them.
  switch (id) {
    case 222080: return 104;
    case 229000: return 96;
    case 229005: return 40;
    case 229010: case 229015: case 229020: case 229025: case 229030:
    case 229045: case 229047: case 229049: return 64;
    case 229060: return 44;
    case 229080: return 48;
    case 229510: return 20;
    case 229550: return 32;
    case 229560: return 40;
    case 201162: return 128;
    default: return 0;
  }
}

// An absent field reads as 0, so callers may leave fields out, but a misspelled key also yields 0
// without an error.
int32_t Get(const MjFields& f, const std::string& key) {
  auto it = f.find(key);
  return it == f.end() ? 0 : it->second;
}

// Writes the named words at their offsets into a body of `size` bytes.
Bytes Words(size_t size, std::initializer_list<std::pair<size_t, int32_t>> words) {
  BodyWriter w;
  w.Zeros(size);
  Bytes b = w.Get();
  // The offsets are not checked against size here; each caller must keep at + 4 within it.
  for (auto [at, v] : words) SetWordAt(b, at, static_cast<uint32_t>(v));
  return b;
}

// Takes a finished body and adds flags0 to flags3 as four words from `at`. The gang announcement
// passes 16 in a 32-byte body, which they fill exactly.
Bytes Flags(const MjFields& f, size_t at, Bytes b) {
  for (int c = 0; c < 4; ++c) SetWordAt(b, at + 4 * c, static_cast<uint32_t>(Get(f, "flags" + std::to_string(c))));
  return b;
}

// Shared by the claimed, concealed and added gang; only the notification code tells them apart.
Bytes GangDone(const MjFields& f) {
  return Words(48, {{12, Get(f, "chair")},
                    {16, Get(f, "giver")},
                    {20, Get(f, "tile")},
                    {24, Get(f, "own0")},
                    {28, Get(f, "own1")},
                    {32, Get(f, "own2")},
                    {40, Get(f, "replacement")},
                    {44, Get(f, "wall")}});
}

Bytes Meld(const MjFields& f) {
  return Words(64, {{12, Get(f, "chair")}, {16, Get(f, "giver")}, {20, Get(f, "tile")}, {24, Get(f, "own0")},
                    {28, Get(f, "own1")}});
}

struct NoticeKind {
  const char* name;
  int32_t code;
  // A plain function pointer, so the lambdas in the table must not capture anything.
  Bytes (*build)(const MjFields&);
};

const NoticeKind kNotices[] = {
    {"ready", 201160, [](const MjFields& f) { return Words(16, {{12, Get(f, "chair")}}); }},
    {"offline", 211240, [](const MjFields& f) { return Words(4, {{0, Get(f, "user")}}); }},
    {"refresh", 211300, [](const MjFields&) { return Bytes(); }},
    {"discard", 222170,
     [](const MjFields& f) { return Flags(f, 24, Words(88, {{4, Get(f, "chair")}, {84, Get(f, "tile")}})); }},
    {"drawn", 229160,
     [](const MjFields& f) { return Words(12, {{0, Get(f, "chair")}, {4, Get(f, "tile")}, {8, Get(f, "wall")}}); }},
    {"timeout", 229165, [](const MjFields&) { return Bytes(); }},
    {"peng-announced", 229170, [](const MjFields& f) { return Words(16, {{12, Get(f, "chair")}}); }},
    {"chi-announced", 229175, [](const MjFields& f) { return Words(16, {{12, Get(f, "chair")}}); }},
    {"gang-announced", 229180,
     [](const MjFields& f) {
       return Flags(f, 16, Words(32, {{0, Get(f, "chair")}, {4, Get(f, "giver")}, {8, Get(f, "tile")},
                                      {12, Get(f, "kind")}}));
     }},
    {"peng", 229185, Meld},
    {"chi", 229190, Meld},
    {"gang", 229195, GangDone},
    {"angang", 229197, GangDone},
    {"added-gang", 229199, GangDone},
    {"flower", 229210,
     [](const MjFields& f) {
       return Words(28, {{12, Get(f, "chair")}, {16, Get(f, "tile")}, {20, Get(f, "replacement")},
                         {24, Get(f, "wall")}});
     }},
    {"relay", 229500,
     [](const MjFields& f) {
       // Data words are counted up to the first missing key: data0, data1 and data3 give n = 2, a
       // 28-byte body and a length word of 8.
       int n = 0;
       while (f.count("data" + std::to_string(n))) ++n;
       Bytes b = Words(20 + 4 * n, {{0, Get(f, "room")}, {4, Get(f, "user")}, {8, Get(f, "sub")}, {16, 4 * n}});
       for (int i = 0; i < n; ++i) SetWordAt(b, 20 + 4 * i, static_cast<uint32_t>(Get(f, "data" + std::to_string(i))));
       return b;
     }},
    {"look-on-request", 229550, [](const MjFields& f) { return Words(4, {{0, Get(f, "user")}}); }},
    {"look-on-answer", 229570,
     [](const MjFields& f) {
       return Words(24, {{0, Get(f, "player")}, {12, Get(f, "chair")}, {16, Get(f, "spectator")},
                         {20, Get(f, "allowed")}});
     }},
    {"hands", 229580,
     [](const MjFields& f) {
       int32_t count = Get(f, "count");
       // Only the number of tiles written is limited to 0..32; the word at 8 carries count as
       // given. A count of 40 gives 32 tiles in 140 bytes.
       int n = count < 0 ? 0 : count > 32 ? 32 : count;
       Bytes b = Words(12 + 4 * n, {{0, Get(f, "chair")}, {8, count}});
       for (int i = 0; i < n; ++i) SetWordAt(b, 12 + 4 * i, static_cast<uint32_t>(Get(f, "tile" + std::to_string(i))));
       return b;
     }},
};

}  // namespace

std::string MjRequestName(int32_t id) {
  for (const NamedId& n : kRequests)
    if (n.id == id) return n.name;
  // ReadMjRequest takes the empty name as the sign of an unknown id.
  return "";
}

const std::vector<int32_t>& MjRequestIds() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const std::vector<int32_t> ids = [] {
    std::vector<int32_t> v;
    for (const NamedId& n : kRequests) v.push_back(n.id);
    return v;
  }();
  return ids;
}

bool ReadMjRequest(const Request& r, MjRequestView* out, std::string* why) {
  // Filled apart from *out, which is assigned only after every check has passed.
  MjRequestView v;
  v.name = MjRequestName(r.id);
  if (v.name.empty()) {
    *why = "request " + std::to_string(r.id) + " is not a mahjong request";
    return false;
  }
  size_t fixed = RequestSize(r.id);
  // This lower bound makes the fixed reads below valid: a relay has at least 20 bytes, so its
  // length word at 16 exists, and the other requests have at least the four header words.
  if (r.body.size() < fixed) {
    *why = v.name + ": " + std::to_string(r.body.size()) + " bytes, expected at least " + std::to_string(fixed);
    return false;
  }
  for (size_t at = 0; at + 4 <= r.body.size(); at += 4) v.words.push_back(static_cast<int32_t>(WordAt(r.body, at)));
  if (r.id == 229510) {
    // The relay puts the room before the user; the other requests have the user first.
    v.roomId = v.words[0];
    v.userId = v.words[1];
    uint32_t length = WordAt(r.body, 16);
    // The subtraction cannot wrap, as the body is known to hold at least 20 bytes.
    if (length != r.body.size() - 20) {
      *why = "relay: the header names " + std::to_string(length) + " data bytes, the body holds " +
             std::to_string(r.body.size() - 20);
      return false;
    }
    v.relayData = r.body.substr(20);
  } else {
    v.userId = v.words[0], v.roomId = v.words[1], v.table = v.words[2], v.chair = v.words[3];
  }
  if (r.id == 222080) {
    uint32_t n = WordAt(r.body, 100);
    // The limit of 32 also protects the 32-bit product: n = 0x40000000 would make 4 * n wrap to 0,
    // and a bare 104-byte body would match. Two tiles need exactly 112 bytes.
    if (n > 32 || r.body.size() != 104 + 4 * n) {
      *why = "throw: " + std::to_string(n) + " tiles in a body of " + std::to_string(r.body.size()) + " bytes";
      return false;
    }
    for (uint32_t i = 0; i < n; ++i) v.tiles.push_back(static_cast<int32_t>(WordAt(r.body, 104 + 4 * i)));
  } else if (r.id != 229510 && r.body.size() != fixed) {
    *why = v.name + ": " + std::to_string(r.body.size()) + " bytes, expected " + std::to_string(fixed);
    return false;
  }
  *out = std::move(v);
  return true;
}

void InstallMahjongDefaults(TableServer& server, const MjDefaults& d) {
  Bytes draw = Words(32, {{4, d.drawTile}, {8, d.wallIndex}});
  for (int32_t id : MjRequestIds()) {
    tsv::Answer a;
    a.code = 10;
    // The catch, the flower and the three gang requests from 229045 on are answered with a drawn
    // tile and the wall index.
    if (id == 229000 || id == 229060 || id == 229045 || id == 229047 || id == 229049) a.body = draw;
    // The same two words at the same offsets, but in a 48-byte body.
    if (id == 229015) a.body = Words(48, {{4, d.drawTile}, {8, d.wallIndex}});
    server.Answer(id, a);
  }
}

bool MjNotice(const std::string& name, const MjFields& fields, Notice* out, std::string* why) {
  for (const NoticeKind& k : kNotices) {
    // Names must match exactly; if none does, *out is left as it was and only the reason is set.
    if (name != k.name) continue;
    out->code = k.code;
    out->body = k.build(fields);
    return true;
  }
  *why = "no mahjong notification is called '" + name + "'";
  return false;
}

const std::vector<std::string>& MjNoticeNames() {
  // Names come in the order of kNotices, so a new row there shows up here by itself.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const NoticeKind& k : kNotices) v.push_back(k.name);
    return v;
  }();
  return names;
}

}  // namespace tsv
