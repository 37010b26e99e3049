// Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) with
// the program's own writers: codec messages and their frames, packs, pps
// images, hall frames and command lines, settings files, markup lines, a
// few MIDI files, a table's rounds of game notifications, the mahjong
// notifications of one round and a few hands for the claim tests, and web
// addresses. The seeds are kept small; run it again after a format
// changes:   fuzz_seedgen fuzz/corpus
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/media/pps.h"
#include "frame/hall_command_line.h"
#include "frame/hall_records.h"
#include "frame/match_records.h"
#include "game/game_records.h"
#include "frame/web_link.h"
#include "fuzz/views/views_codes.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_requests.h"
#include "net/body_layouts.h"
#include "net/comm_thread.h"
#include "net/key_table.h"
#include "net/message_codec.h"
#include "net/table_bodies.h"
#include "net/transport_log.h"
#include "net/wire_format.h"
#include "platform/hall_link.h"
#include "platform/image_codec.h"
#include "platform/ini.h"
#include "tools/hall/test_hall.h"
#include "tools/packer/packer_lib.h"
#include "tools/tableserver/ts_bodies.h"
#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_mj_bodies.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

fs::path g_root;

void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::path dir = g_root / target;
  fs::create_directories(dir);
  std::ofstream f(dir / name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
void Put(const std::string& target, const std::string& name, const std::string& text) {
  Put(target, name, Bytes(text.begin(), text.end()));
}

// A body a layout wrote, as the steps' text.
std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes Pattern(size_t n, int seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7 + seed) & 0xFF);
  return b;
}

const uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The parts list of an encoded message, as the sender builds it.
Bytes EncodedParts(int32_t id, const Bytes& body, uint32_t cipher, uint32_t compress) {
  MessageCodec codec(kKey, 128, cipher, compress);
  MessageRecord record;
  record.header.id = id;
  record.body = body;
  PacketBuffer parts;
  if (!codec.EncodeMessage(record, parts, 4000)) return {};
  return Bytes(parts.Data(), parts.Data() + parts.Size());
}

void NetSeeds() {
  struct Case {
    const char* name;
    int32_t id;
    size_t body;
    uint32_t cipher, compress;
  };
  const Case cases[] = {
      {"empty", 201001, 0, kStageAes, kStageZlib},
      {"small", 211020, 40, kStageAes, kStageZlib},
      {"stored", 211028, 300, kStageAes, 0},
      {"parts", 211700, 9000, kStageAes, kStageZlib},
  };
  for (const Case& c : cases) {
    Bytes parts = EncodedParts(c.id, Pattern(c.body, c.id & 0xFF), c.cipher, c.compress);
    // The decoder takes the receive prefix and the parts as assembled.
    Bytes assembled(sizeof(ReceivePrefix), 0);
    assembled[4] = 1;
    assembled.insert(assembled.end(), parts.begin(), parts.end());
    Put("fuzz_net_decoder", c.name, assembled);

    // The receiver takes frames in pieces: the largest part 4000, an
    // awaited reply 1, then pieces of 1017 bytes each behind a control byte.
    PacketBuffer list;
    list.Append(parts.data(), parts.size());
    std::atomic<int32_t> sequence{0};
    std::vector<Bytes> frames;
    if (!BuildMessageFrames(list, 1, true, true, 4000, sequence, frames)) continue;
    Bytes stream;
    for (const Bytes& f : frames) stream.insert(stream.end(), f.begin(), f.end());
    Bytes fed = {0x00, 0x81};
    for (size_t at = 0; at < stream.size(); at += 1017) {
      fed.push_back(0x7F);
      size_t n = std::min<size_t>(1017, stream.size() - at);
      fed.insert(fed.end(), stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + n));
    }
    Put("fuzz_net_receiver", c.name, fed);
  }
}

void PackSeeds() {
  std::vector<packer::PackSource> files = {
      {"back.bmp", Pattern(64, 1)}, {"click.wav", Pattern(40, 2)}, {"tiles.pps", Pattern(90, 3)}};
  Bytes pack;
  std::string error;
  if (packer::BuildPack(files, pack, error)) {
    Put("fuzz_pack_memory", "three", pack);
    Put("fuzz_pack_file", "three", pack);
  }
  files.resize(1);
  if (packer::BuildPack(files, pack, error)) {
    Put("fuzz_pack_memory", "one", pack);
    Put("fuzz_pack_file", "one", pack);
  }
}

void PpsSeeds() {
  // A small true-colour image with alpha, and a paletted one.
  for (int coding = 1; coding <= 6; ++coding) {
    ImageFrame f;
    f.width = 6;
    f.height = 4;
    Bytes pixels = Pattern(6 * 4 * 4, coding);
    f.pixels = pixels.data();
    f.pixelBytes = static_cast<uint32_t>(pixels.size());
    f.flags = IMAGE_ALPHA;
    Bytes out = PpsEncode(f, nullptr, coding);
    if (!out.empty()) Put("fuzz_pps_decode", "true-colour-" + std::to_string(coding), out);
  }
  ImageFrame p;
  p.width = 5;
  p.height = 3;
  Bytes indices = Pattern(15, 9);
  Bytes palette = Pattern(256 * 3, 4);
  p.pixels = indices.data();
  p.pixelBytes = 15;
  p.flags = IMAGE_PALETTED;
  p.palette = palette.data();
  p.paletteCount = 256;
  p.transparent = 256;
  Bytes out = PpsEncode(p, nullptr, 3);
  if (!out.empty()) Put("fuzz_pps_decode", "paletted", out);
}

void HallSeeds() {
  plat::HallMessage m;
  m.type = plat::HallMessage::kCopyData;
  m.target = 0x1001;
  m.sender = 0x2002;
  m.kind = 7;
  m.payload = Pattern(48, 5);
  Put("fuzz_inputs_hall_frame", "copy-data", plat::EncodeHallFrame(m));
  m.type = plat::HallMessage::kPost;
  m.message = 0x8001;
  m.wParam = 5;
  m.lParam = -1;
  m.payload.clear();
  Put("fuzz_inputs_hall_frame", "post", plat::EncodeHallFrame(m));
  m.type = plat::HallMessage::kHello;
  m.payload = {1, 0, 0, 0, 0x01, 0x10, 0, 0};
  Put("fuzz_inputs_hall_frame", "hello", plat::EncodeHallFrame(m));

  HallCommandLine c;
  c.gameId = 12;
  c.serverHost = "127.0.0.1";
  c.roomId = 7;
  c.hallWindow = 4097;
  c.userId = 1001;
  c.tableNumber = 3;
  c.chair = 2;
  c.gameName = "mahjong";
  c.serverPort = 31000;
  c.roomFlags = 1;
  c.roomOptions = 0xCA;
  Put("fuzz_inputs_hall_command_line", "relaunch", BuildRelaunchLine(c));
  c.lookOn = 1;
  c.serverHost = "game.example.test";
  Put("fuzz_inputs_hall_command_line", "look-on", BuildRelaunchLine(c));
}

void IniSeeds() {
  plat::IniFile ini;
  ini.SetString("Game", "Sound", "1");
  ini.SetString("Game", "Music", "0");
  ini.SetString("Window", "Left", "-12");
  ini.SetString("Hall", "Path", "C:\\games\\hall");
  Put("fuzz_inputs_ini_file", "settings", ini.Serialize());
  Put("fuzz_inputs_ini_file", "comments", std::string("; a comment\r\n[A]\r\nkey = value \r\n;key=hidden\r\n[B]\nx=1\n"));
}

void MarkupSeeds() {
  const char* lines[] = {
      "<c=255>red<c=0> and <e=b>bold<e=n>",
      "<url=http://a.test/x>a link</url> after",
      "<z=icon> picture \xB0\xA1\xB0\xA2 text",
      "line one\r\nline two\r\nline three",
      "<c=65280,e=u>under<c=0,e=n> <url=https://b.test/>b</url>",
  };
  int i = 0;
  for (const char* line : lines) {
    // A mode byte, a second byte, then the texts.
    std::string view = std::string("\x17\x43", 2) + line + std::string(1, '\0') + line;
    Put("fuzz_widgets_rich_text_markup", "view-" + std::to_string(i), view);
    std::string editor = std::string("\x1B\x9B", 2) + line + std::string(1, '\0') + "typed";
    Put("fuzz_widgets_rich_text_markup", "editor-" + std::to_string(i), editor);
    ++i;
  }
}

// MIDI files as the music folders hold them: a header chunk and tracks of
// note events with running status, a tempo and an end of track.
Bytes MidiFile(int format, int tracks) {
  auto be32 = [](Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
  };
  Bytes f = {'M', 'T', 'h', 'd'};
  be32(f, 6);
  f.insert(f.end(), {0, static_cast<uint8_t>(format), 0, static_cast<uint8_t>(tracks), 0x01, 0xE0});
  for (int t = 0; t < tracks; ++t) {
    Bytes events = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,       // tempo
                    0x00, 0xC0, 0x05,                                // program
                    0x00, 0x90, static_cast<uint8_t>(60 + t), 0x64,  // note on
                    0x60, static_cast<uint8_t>(64 + t), 0x50,        // running status
                    0x83, 0x60, 0x80, static_cast<uint8_t>(60 + t), 0x00,
                    0x00, 0xB0, 0x07, 0x64,                          // controller
                    0x00, 0xFF, 0x2F, 0x00};                         // end of track
    f.insert(f.end(), {'M', 'T', 'r', 'k'});
    be32(f, static_cast<uint32_t>(events.size()));
    f.insert(f.end(), events.begin(), events.end());
  }
  return f;
}

void MidiSeeds() {
  Put("fuzz_midi_file", "format-0", MidiFile(0, 1));
  Put("fuzz_midi_file", "format-1", MidiFile(1, 3));
}

// Images as the program writes them (PNG), each behind its format byte.
void ImageSeeds() {
  const uint32_t pixels[6] = {0xFFFF0000, 0x80FF00FF, 0xFF0000FF, 0x00000000, 0xFFFFFFFF, 0x40102030};
  const std::string tmp = (fs::temp_directory_path() / "fuzz-seed.png").string();
  for (bool alpha : {true, false}) {
    if (!plat::SavePng(tmp, pixels, 3, 2, alpha)) continue;
    std::ifstream f(tmp, std::ios::binary);
    Bytes png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    png.insert(png.begin(), 3);  // the PNG format's pick
    Put("fuzz_image_file", alpha ? "png-alpha" : "png-opaque", png);
  }
  fs::remove(tmp);
}

void TextTagSeeds() {
  const char* lines[] = {"<c=255>red <s=14>big<s=12> text", "a<b>bold</b>\r\nnext <u>line</u>",
                         "\xB0\xA1\xB0\xA2 <c=0,0,255>blue <f=\xCB\xCE\xCC\xE5>face", "<n>new<r>row <p=2>pitch"};
  int i = 0;
  for (const char* line : lines) Put("fuzz_text_tags", "line-" + std::to_string(i++), std::string("\x40\x4C") + line);
}

// The key files at their sizes (the bytes are a pattern, never a key in use).
void KeyFileSeeds() {
  Put("fuzz_inputs_key_files", "packet-table", Pattern(kKeyTableSize, 3));
  Put("fuzz_inputs_key_files", "hall-link", Pattern(kHallKeyBlockSize, 4));
  Put("fuzz_inputs_key_files", "web-list", Pattern(kWebKeyBlockSize, 5));
}

// The window list of a hello: [id][name length][name] per window.
void HelloSeeds() {
  Bytes list;
  auto add = [&](uint32_t id, const std::string& name) {
    for (int s = 0; s < 32; s += 8) list.push_back(static_cast<uint8_t>(id >> s));
    list.push_back(static_cast<uint8_t>(name.size()));
    list.insert(list.end(), name.begin(), name.end());
  };
  add(0x1001, "HallMainWindow");
  add(0x1002, "GameFrame");
  Put("fuzz_inputs_hall_hello", "two-windows", list);
  add(0x1003, "");
  Put("fuzz_inputs_hall_hello", "three-windows", list);
}

// Replies as the table server writes them: one step of the replies target
// is [pick][length][body], the body's first byte choosing the reply code.
void ReplySeeds() {
  std::vector<tsv::Player> players(2);
  players[0].userId = 1001;
  players[0].chair = 0;
  players[0].nickname = "me";
  players[1].userId = 1002;
  players[1].chair = 1;
  players[1].nickname = "<c=255>bob";
  auto step = [](uint8_t pick, const std::string& body) {
    Bytes b = {pick, static_cast<uint8_t>(body.size()), static_cast<uint8_t>(body.size() >> 8)};
    b.insert(b.end(), body.begin(), body.end());
    return b;
  };
  auto with = [](uint8_t first, std::string body) {
    if (!body.empty()) body[0] = static_cast<char>(first);
    return body;
  };
  Put("fuzz_inputs_request_replies", "version", step(0, with(0, AsText(reply_layout::kTwo.Write({1, 1})))));
  // Entered as a spectator (code pick 1) with two seat entries behind it.
  Put("fuzz_inputs_request_replies", "spectator-enter",
      step(0x41, with(1, tsv::SeatUpdateBody(players, "game data"))));
  Put("fuzz_inputs_request_replies", "table-data", step(3, with(0, tsv::TableDataBody(3, players))));
  Bytes both = step(0x41, with(1, tsv::SeatUpdateBody(players)));
  Bytes silver = step(8, with(0, tsv::SilverBody(0, 1, 4000)));
  both.insert(both.end(), silver.begin(), silver.end());
  Put("fuzz_inputs_request_replies", "enter-then-silver", both);
}

// [pick][two-byte length][bytes], the step of the record targets.
Bytes Step(uint8_t pick, const std::string& body) {
  Bytes b = {pick, static_cast<uint8_t>(body.size()), static_cast<uint8_t>(body.size() >> 8)};
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
Bytes Step(uint8_t pick, const Bytes& body) { return Step(pick, std::string(body.begin(), body.end())); }

// Hall records as the test hall writes them, and the server's seat bodies.
void RecordSeeds() {
  testhall::HallScript script;
  PLAYER_RECORD other{};
  other.userId = 1002;
  other.chair = 1;
  other.tableNumber = 3;
  script.players.push_back(other);
  const Bytes start = testhall::BuildHallStartData(script);
  script.matchMode = true;
  const Bytes match = testhall::BuildMatchStartData(script);
  // The copy-data target: a setup byte, then records (pick 0: start data,
  // enciphered with the test key as the hall sends it; pick 2: a spectator).
  Bytes copy = {0x00};
  Bytes s1 = Step(0, start);
  copy.insert(copy.end(), s1.begin(), s1.end());
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&other);
  Bytes s2 = Step(2, Bytes(raw, raw + sizeof other));
  copy.insert(copy.end(), s2.begin(), s2.end());
  Put("fuzz_inputs_hall_copy_data", "start-then-onlooker", copy);

  std::vector<tsv::Player> players(2);
  players[0].userId = 1001;
  players[1].userId = 1002;
  players[1].chair = 1;
  players[1].nickname = "<c=255>bob";
  Bytes table = Step(0, start);
  Bytes t2 = Step(3, tsv::TableDataBody(3, players));
  Bytes t3 = Step(4, tsv::SeatUpdateBody(players));
  table.insert(table.end(), t2.begin(), t2.end());
  table.insert(table.end(), t3.begin(), t3.end());
  Put("fuzz_inputs_table_records", "start-table-seats", table);
  Put("fuzz_inputs_table_records", "match-start", Step(1, match));

  // The notification target: a scene byte, then [code pick][length][body]
  // with the picks of 211028, 211700, 211011, 211010, 201210 and 211600.
  Bytes notes = {0x80};
  for (const Bytes& n : {Step(25, tsv::TableDataBody(3, players)), Step(49, tsv::SeatListBody(3, 0, players)),
                         Step(23, tsv::SitBody(players[1])), Step(24, tsv::LeaveBody(1002, 1, 3, true)),
                         Step(2, tsv::ChatBody({1002, 101, 3, 1}, "machine", "<c=255>hello")),
                         Step(45, tsv::SilverBody(1, 0, 3000))})
    notes.insert(notes.end(), n.begin(), n.end());
  Put("fuzz_inputs_server_notify", "seats-chat-silver", notes);
}

void WebSignSeeds() {
  WebSignReply r;
  r.userId = 1001;
  r.sign = "0123456789abcdef0123456789abcdef";
  r.token = 77;
  Put("fuzz_inputs_web_sign", "reply", BuildWebSignReply(r));
}

// A table's game notifications as the table server sends them: one step of
// the game target is [code pick][two-byte length][body] behind a scene
// byte. The picks: 0 end of the table, 1 round start, 2 round result,
// 4 all hands, 5 recharge address, 6-8 the lottery, 9 discard, 10 the hands
// shown, 11 refresh, 12 ready, 13 table data, 14 the enter reply,
// 15 a spectator's tables.
void GameNotifySeeds() {
  const int32_t own = 5;  // the user of the target's command line
  std::vector<tsv::Player> players(4);
  const char* names[] = {"me", "<c=255>bob", "\xB0\xA1\xB0\xA2", "east"};
  for (int c = 0; c < 4; ++c) {
    players[c].userId = c == 0 ? own : 1001 + c;
    players[c].chair = c;
    players[c].table = 7;
    players[c].silver = 5000 + 100 * c;
    players[c].nickname = names[c];
  }
  tsv::GameRoundStart start;
  start.round = 3;
  start.banker = 1;
  const std::string startBody = tsv::RoundStartBody(start);
  tsv::GameRoundResult won;
  won.round = 3;
  won.winner = 2;
  won.silver[0] = -300;
  won.silver[1] = -300;
  won.silver[2] = 900;
  won.silver[3] = -300;
  won.fanNames = "Pinghu|Qingyise|Gang";
  tsv::GameRoundResult drawn;
  drawn.round = 4;
  auto notice = [](const std::string& name, const tsv::MjFields& fields) {
    tsv::Notice n;
    std::string why;
    tsv::MjNotice(name, fields, &n, &why);
    return n.body;
  };
  // The enter reply with the lottery on (its id 9) and the relief off.
  const std::string enter = AsText(mj_layout::kEnterFeatures.Write({.lotteryFlag = 1, .lotteryId = 9}));
  // The lottery's state leads the 104-byte lottery record.
  Bytes state = notify_layout::kLotteryState.Write(
      {.userId = own, .drawsRemaining = 2, .roundsPlayed = 40, .roundsPerDraw = 20, .drawsPerDay = 10});
  state.resize(104, 0);
  const std::string lottery = AsText(state);
  const std::string lotteryUpdate = AsText(notify_layout::kLotteryUpdate.Write(
      {.userId = own, .drawsRemaining = 30, .roundsPlayed = 40, .roundsPerDraw = 20, .drawsPerDay = 10, .drawsToday = 50}));
  const std::string lotteryResult = AsText(notify_layout::kLotteryResult.Write(
      {.userId = own, .drawsRemaining = 25, .roundsPlayed = 45, .roundsPerDraw = 35, .drawsPerDay = 15, .drawsToday = 60}));
  const std::string sessionEnd = AsText(
      game_layout::kSessionEnd.Write({.chair = 1, .forced = 1, .pointsDeducted = 20, .silverDeducted = 300}));
  AllHands hands;
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 32; ++i) hands.tiles[static_cast<size_t>(32 * c + i)] = i < 14 ? 11 + c * 9 + i % 9 : -1;
  const std::string allHands = AsText(game_layout::kAllHands.Write(hands));
  const std::string recharge = AsText(game_layout::kRechargeAddress.Write({"http://pay.example.net:8443/recharge?game=vonu"}));

  auto seed = [](uint8_t scene, const std::vector<std::pair<uint8_t, std::string>>& steps) {
    Bytes b = {scene};
    for (const auto& [pick, body] : steps) {
      Bytes s = Step(pick, body);
      b.insert(b.end(), s.begin(), s.end());
    }
    return b;
  };
  // A whole round: entered, the table data, the round start, play, the
  // result with a winner and every hand shown.
  Put("fuzz_game_notify", "round-won",
      seed(0, {{14, enter},
               {13, tsv::TableDataBody(7, players)},
               {1, startBody},
               {12, notice("ready", {{"chair", 1}})},
               {9, notice("discard", {{"chair", 1}, {"tile", 23}, {"flags0", 1}})},
               {10, notice("hands", {{"chair", 2}, {"count", 3}, {"tile0", 11}, {"tile1", 12}, {"tile2", 13}})},
               {2, tsv::RoundResultBody(won)},
               {4, allHands}}));
  // A round started by the table data's extra bytes, then drawn.
  Put("fuzz_game_notify", "table-data-start-drawn",
      seed(0, {{13, tsv::TableDataBody(7, players, startBody)}, {11, {}}, {2, tsv::RoundResultBody(drawn)}}));
  // The lottery of the own user after the enter reply.
  Put("fuzz_game_notify", "lottery",
      seed(0, {{14, enter}, {6, lottery}, {7, lotteryUpdate}, {8, lotteryResult}}));
  // The recharge address, then another player leaves by force.
  Put("fuzz_game_notify", "recharge-session-end", seed(0, {{5, recharge}, {0, sessionEnd}}));
  // A looker-on in a room of own characters: the seats, then the table.
  Put("fuzz_game_notify", "spectator-tables",
      seed(2, {{15, tsv::SeatUpdateBody(players, startBody)}, {3, {}}}));
}

// Web addresses as the link filter meets them: [use][text], use 0 the host
// filter, 1 the white list's file bytes, 2 the platform's link schemes.
void WebLinkSeeds() {
  const char* filtered[] = {
      "http://www.example.com/a/b",        "HTTPS://WWW.Example.COM",
      "www.example.com/x",                 "http://pay.example.net:8443/recharge?game=vonu",
      "http://evil.com?x=.example.com",    "http://evil.com\\.example.com/",
      "http://www.example.com@evil.com/",  "http://a@b@evil.com:81/",
      "http://example.com.evil.com/",      "http://javascript:x@evil.com/",
      "javascript:void(0)",                "ftp://www.example.com/",
      "http://xn--80ak6aa92e.example.com/", "http://www..example.com/",
  };
  int i = 0;
  for (const char* url : filtered) Put("fuzz_frame_web_link", "filter-" + std::to_string(i++), std::string(1, '\0') + url);
  // The white list enciphered with the target's key block (bytes 0, 1, 2 ...).
  WebListKey key;
  std::array<uint8_t, kWebKeyBlockSize> block{};
  for (size_t b = 0; b < block.size(); ++b) block[b] = static_cast<uint8_t>(b);
  key.Set(block);
  Bytes list = EncipherWhiteList(key, {"Example.COM", "pay.example.net:8443", "www.example.org"});
  list.insert(list.begin(), 1);
  Put("fuzz_frame_web_link", "white-list", list);
  const char* links[] = {"brlold://www.example.com/a", "brlnew://pay.example.com/?x=1", "brlapp://memberclose/",
                         "brlapp://changeclothing/", "about:blank", "http://a/"};
  i = 0;
  for (const char* url : links) Put("fuzz_frame_web_link", "link-" + std::to_string(i++), std::string(1, '\2') + url);
}

// The mahjong target takes one input at a time: an even first byte, the
// pick of the dispatcher's code (its place in the dispatcher's rule table),
// then the body as the table server writes it.
// An odd first byte is a hand for the claim tests instead:
// [wall size - 1][claim][wild A][wild B] (two bytes each), [rule word],
// [tail position] (two bytes), then one byte per tile of the hand.
void MahjongNotifySeeds() {
  const std::vector<MjNotifyRule>& rules = MjNotifyRules();
  const std::string target = "fuzz_mahjong_notify";
  // Every notification alone, and all of them in one run.
  Bytes round = {0x00};
  auto put = [&](const std::string& file, const std::string& name, const tsv::MjFields& fields) {
    tsv::Notice n;
    std::string why;
    if (!tsv::MjNotice(name, fields, &n, &why)) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return;
    }
    uint8_t pick = 0;
    while (pick < rules.size() && rules[pick].code != n.code) ++pick;
    if (pick == rules.size()) return;
    const Bytes step = Step(pick, n.body);
    Bytes b = {0x00};
    b.insert(b.end(), step.begin(), step.end());
    Put(target, file, b);
    round.insert(round.end(), step.begin(), step.end());
  };
  // The seats of the target's table hold users 11, 5 (the own user, chair
  // 1), 13 and 14. A round: the start, a discard that two chairs may
  // claim, the draws and melds, a flower, the hu with the winner's hand.
  put("ready", "ready", {{"chair", 1}});
  put("drawn", "drawn", {{"chair", 1}, {"tile", 40}, {"wall", 52}});
  put("discard-claims", "discard",
      {{"chair", 0}, {"tile", 23}, {"flags1", MJ_CLAIM_PENG | MJ_CLAIM_HU | MJ_CLAIM_GUO}, {"flags2", MJ_CLAIM_CHI}});
  put("timeout", "timeout", {});
  put("peng-announced", "peng-announced", {{"chair", 2}});
  put("peng", "peng", {{"chair", 2}, {"giver", 0}, {"tile", 23}, {"own0", 14}, {"own1", 5}});
  put("chi-announced", "chi-announced", {{"chair", 1}});
  put("chi", "chi", {{"chair", 1}, {"giver", 0}, {"tile", 23}, {"own0", 21}, {"own1", 22}});
  put("gang-announced-concealed", "gang-announced",
      {{"chair", 3}, {"giver", -1}, {"tile", 30}, {"kind", 2}, {"flags3", MJ_CLAIM_GANG}});
  put("gang-exposed", "gang",
      {{"chair", 3}, {"giver", 0}, {"tile", 23}, {"own0", 5}, {"own1", 14}, {"own2", 32}, {"replacement", 90},
       {"wall", 143}});
  put("gang-concealed", "angang",
      {{"chair", 3}, {"giver", -1}, {"tile", 30}, {"own0", 3}, {"own1", 12}, {"own2", 21}, {"replacement", 91},
       {"wall", 142}});
  put("gang-added", "added-gang",
      {{"chair", 2}, {"giver", 0}, {"tile", 32}, {"own0", 23}, {"own1", 14}, {"own2", 5}, {"replacement", 92},
       {"wall", 141}});
  put("flower", "flower", {{"chair", 0}, {"tile", 140}, {"replacement", 77}, {"wall", 140}});
  put("hu-hand-shown", "hands",
      {{"chair", 2},  {"count", 14},  {"tile0", 0},    {"tile1", 1},     {"tile2", 2},    {"tile3", 12},
       {"tile4", 21}, {"tile5", 30},  {"tile6", 36},   {"tile7", 37},    {"tile8", 38},   {"tile9", 108},
       {"tile10", 117}, {"tile11", 126}, {"tile12", 48}, {"tile13", 57}});
  put("hands-count-beyond", "hands", {{"chair", 0}, {"count", 40}, {"tile0", 7}, {"tile1", 8}});
  // Relays: a player back at chair 3, the auto play of the own chair, a
  // clock tick without data.
  put("relay-player-back", "relay", {{"room", 7}, {"user", 14}, {"sub", MJ_RELAY_PLAYER_BACK}, {"data0", 3}});
  put("relay-auto-play", "relay", {{"room", 7}, {"user", 5}, {"sub", MJ_RELAY_AUTO_PLAY_ON}, {"data0", 1}});
  put("relay-clock", "relay", {{"room", 7}, {"user", 11}, {"sub", MJ_RELAY_CLOCK_TICK}});
  put("offline", "offline", {{"user", 13}});
  // A looker-on asks the own user, and the answer names the spectator.
  put("look-on-request", "look-on-request", {{"user", 1002}});
  put("look-on-answer", "look-on-answer", {{"player", 5}, {"chair", 1}, {"spectator", 1002}, {"allowed", 1}});
  put("refresh", "refresh", {});
  Put(target, "round", round);

  // Hands for the claim tests, with the wild tile revealed at 48 and the
  // variant's rule word.
  auto hand = [&](const std::string& file, int32_t claim, int32_t wildA, int32_t wildB, int32_t rules, int32_t tail,
                  const std::vector<uint8_t>& tiles) {
    Bytes b = {143};  // a wall of 144
    for (int32_t v : {claim, wildA, wildB}) b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<uint8_t>(rules >> s));
    b.insert(b.end(), {static_cast<uint8_t>(tail), static_cast<uint8_t>(tail >> 8)});
    b.insert(b.end(), tiles.begin(), tiles.end());
    Put(target, file, b);
  };
  const std::vector<uint8_t> dealt = {0, 1, 2, 3, 12, 21, 36, 37, 38, 108, 117, 126, 40};
  hand("hand-chi", 4, 48, -1, kVariantRuleFlags, 10, dealt);
  hand("hand-peng-gang", 30, 48, 57, kVariantRuleFlags | MJ_RULE_SUBSTITUTE, 3, dealt);
  hand("hand-no-chi-flowers", 48, 48, -1, MJ_RULE_NO_CHI, 0, {48, 57, 136, 137, 0, 9, 18, 27, 255});
}

}  // namespace

// Runs of notifications for the views targets, in the order a table sends
// them: [code pick][two-byte length][body], the picks by the targets' own
// table. The own user 1001 sits at chair 0, users 1002-1004 at chairs 1-3.
void ViewsSeeds() {
  using viewsfuzz::Pick;
  auto run = [](const std::vector<std::pair<int32_t, std::string>>& steps) {
    Bytes b;
    for (const auto& [code, body] : steps) {
      Bytes s = Step(Pick(code), body);
      b.insert(b.end(), s.begin(), s.end());
    }
    return b;
  };
  auto notice = [](const std::string& name, const tsv::MjFields& fields) {
    tsv::Notice n;
    std::string why;
    tsv::MjNotice(name, fields, &n, &why);
    return n.body;
  };
  const tsv::Head bob{1002, 101, 3, 1};
  // Chat lines and notices of the side panel.
  const std::string typed = AsText(notify_layout::kChatMessage.Write(
      {.senderId = 1003, .type = notify_layout::kChatUserLine, .text = "<c=255>typed line\n"}));
  const std::string system = AsText(notify_layout::kChatMessage.Write({.type = notify_layout::kChatSystemText, .text = "<c=255>server line\n"}));
  notify_layout::AmuletSkillNotice amulet{.flags = 1, .userIds = {1001, 1002}, .points = {12}};
  const Bytes chat = run({{201210, tsv::ChatBody(bob, "machine", "<c=255>hello <z=tiles> #1234")},
                          {211200, typed},
                          {211200, system},
                          {211900, AsText(notify_layout::kAmuletSkill.Write(amulet))}});
  // The boards of the root view, one text twice, and a leave request.
  const std::string message = AsText(notify_layout::kTextAt8.Write({"server message"}));
  Bytes hours = notify_layout::kOpenHours.Write({.count = 1});
  notify_layout::kOpenStarts.Write(hours, std::vector<notify_layout::Word>{{830}});
  notify_layout::kOpenEnds.Write(hours, std::vector<notify_layout::Word>{{2230}});
  const Bytes boards = run({{211138, message},
                            {211138, message},
                            {210530, AsText(notify_layout::kTextAt0.Write({"message box"}))},
                            {211120, AsText(notify_layout::kUserNotice.Write({}))},
                            {211136, AsText(notify_layout::kValueAt8.Write({40}))},
                            {211137, AsText(hours)},
                            {201212, AsText(table_layout::kLeaveRequest.Write({.userId = 1002, .reason = "reason"}))}});
  // A round on the table: the start, a discard, a draw, the result.
  tsv::GameRoundStart start;
  start.round = 1;
  start.banker = 0;
  tsv::GameRoundResult won;
  won.round = 1;
  won.winner = 1;
  won.fanNames = "Pinghu";
  const Bytes round = run({{211040, tsv::RoundStartBody(start)},
                           {222170, notice("discard", {{"chair", 0}, {"tile", 23}, {"flags1", 1}})},
                           {229160, notice("drawn", {{"chair", 1}, {"tile", 40}, {"wall", 52}})},
                           {211080, tsv::RoundResultBody(won)}});
  // The match screens: the tables playing, a player's card, a result.
  const Bytes match = run({{211220, AsText(table_layout::kMatchTablesLayout.Write({.tables = 3, .places = 2, .text = "tables"}))},
                           {211241, AsText(table_layout::kMatchPlayerCard.Write({.userId = 1002}))},
                           {211191, AsText(kMatchResultLayout.Write({.userId = 1002, .place = 2}))}});
  for (const char* target : {"fuzz_views_game", "fuzz_views_match"}) {
    Put(target, "chat", chat);
    Put(target, "boards", boards);
    Put(target, "round", round);
    Put(target, "match", match);
  }
}

// Game notices as the download meets them: [answer byte][answer]; the
// byte's bit 0 set makes the rest the whole HTTP answer, its bits 1-7 the
// pieces' size in 16 bytes.
void NoticeDownloadSeeds() {
  const std::string target = "fuzz_frame_notice_download";
  auto seed = [](uint8_t use, const std::string& answer) {
    Bytes b = {use};
    b.insert(b.end(), answer.begin(), answer.end());
    return b;
  };
  Put(target, "notice", seed(0x00, "<notify>\xB5\xDA\xD2\xBB\xCC\xF5"));
  Put(target, "tag-split", seed(0x02, "<NoTiFy>" + std::string(100, 'x')));
  Put(target, "no-notice", seed(0x00, "<html>not a notice</html>"));
  Put(target, "whole-answer",
      seed(0x01, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\n<notify>\r\n3\r\nabc\r\n0\r\n\r\n"));
  Put(target, "not-found", seed(0x01, "HTTP/1.1 404 Not Found\r\nContent-Length: 8\r\n\r\n<notify>"));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  LogInit(nullptr, 0x8);  // no log file
  g_root = argv[1];
  NetSeeds();
  PackSeeds();
  PpsSeeds();
  HallSeeds();
  IniSeeds();
  MarkupSeeds();
  MidiSeeds();
  ImageSeeds();
  TextTagSeeds();
  KeyFileSeeds();
  HelloSeeds();
  ReplySeeds();
  RecordSeeds();
  WebSignSeeds();
  GameNotifySeeds();
  MahjongNotifySeeds();
  WebLinkSeeds();
  ViewsSeeds();
  NoticeDownloadSeeds();
  std::printf("seeds written under %s\n", argv[1]);
  return 0;
}
