#pragma once
// The replay writer: a small text script of a table and its notifications
// becomes a replay file of either layout. Bodies are built by name with the
// test table server's body builders, so a replay shows exactly what the
// server would have sent.
//
// One statement a line; '#' starts a comment; words are separated by
// blanks, key=value pairs may quote their value ("two words"); texts are
// UTF-8 in the script and GBK in the file.
//
//   layout game|match                  (default game)
//   game CODE                          the game code (default vonu, this game's)
//   game-id N                          ordinary rooms
//   version MAJOR MINOR                (default 1 1)
//   recorder USER CHAIR                the recording player
//   started DATE TIME                  yyyymmdd hhmmss (default 0 0)
//   saved DATE TIME
//   match id=N title=T                 match rooms
//   table room=N table=N flags=N options=N silver-room=0|1 bouts=N banker=N
//         stake-points=N stake-silver=N upload=0|1 seats=N
//                                      seats: the player count (default:
//                                      one past the highest player chair)
//   player chair=N id=N name=T remark=T silver=N points=N flags=N state=N
//          character=N level=N title=T wins=N losses=N draws=N rounds=N
//          disconnections=N experience=N
//   at MS BODY [key=value ...]         one notification at MS since start
//   snapshot MS BODY [key=value ...]   the snapshot record (at most one),
//                                      placed where it stands
//
// Bodies (their code, unless code=N is given):
//   sit      211011  a player sits down: the player keys above
//   leave    211010  id= chair= table= agreed=0|1
//   silver   211600  chair= silver= guard= (default 1)
//   chat     201210  id= chair= table= room= machine= text=
//   call     201200  id= chair= table= room= called= called-chair=
//   tables   211028  the players given so far (table=)
//   seats    211700  the players given so far (table=, own-chair=)
//   result   211080  players= first= second= third= fourth= (comma lists
//                    by chair), mask=
//   raw      code=N  hex= (the body's bytes in hex) or text=
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace replaywriter {

// The replay file of a script; nullopt (with one message per bad line,
// "line N: ...") when the script has errors.
std::optional<std::vector<uint8_t>> BuildReplay(const std::string& script, std::vector<std::string>& errors);

}  // namespace replaywriter
