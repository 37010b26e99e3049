// The server's replies to every request the client waits on, with any reply
// code and body: the version check, entering the table (as a player, as a
// spectator with its seat entries, refused), the match enter, the table data,
// the running-game query, leaving and changing tables, and the silver
// replies. Each step is a pick byte (the request; its top bits choose the
// room options and look-on), a two-byte length and the reply body; the reply
// code comes from the request's own list, chosen by the body's first byte.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/inputs/fuzz_support.h"
#include "net/game_server_connection.h"
#include "tests/support/recording_app.h"

namespace {

using fuzzsupport::Touch;

class App : public testsupport::RecordingApp {
 public:
  App() {
    userId = 1001;
    ownRecord.userId = 1001;
    ownRecord.silver = 5000;
  }
};

// A connection whose channel answers every waited request from the input.
class Connection : public GameServerConnection {
 public:
  explicit Connection(AppServices* app) : GameServerConnection(app) {}
  bool IsConnected() const override { return true; }
  bool SendAndWait(const RequestOptions& o, const MessageRecord& request, MessageRecord& reply, bool& timedOut,
                   uint32_t) override {
    Touch(request.body.data(), request.body.size());
    timedOut = false;
    if (o.wait) {
      reply.header.id = code;
      reply.body = body;
    }
    return true;
  }
  int32_t code = 10;
  std::vector<uint8_t> body;
};

const int32_t kAnyCodes[] = {10, 10100, 60031, 210087, 0, -1};
const int32_t kEnterCodes[] = {210200, 210210, 210220, 210087, 210541, 210542, 210531, 10, 60031};
const int32_t kRunningCodes[] = {210030, 10, 60031};
const int32_t kSilverCodes[] = {10, 60086, 60087, 60088, 60031, 10100};
const int32_t kLeaveCodes[] = {10, 210085, 210086, 210087, 60031};

template <size_t N>
int32_t Pick(const int32_t (&codes)[N], const std::vector<uint8_t>& b) {
  return codes[(b.empty() ? 0 : b[0]) % N];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  App app;
  Connection conn(&app);
  fuzzsupport::ForEachRecord(data, size, 16, [&](uint8_t pick, const std::vector<uint8_t>& record) {
    app.roomOptions = (pick & 0x20) ? 0x48u : ((pick & 0x40) ? 0x8u : 0u);
    app.lookOnFlag = (pick & 0x80) != 0;
    conn.body = record;
    std::string text;
    int32_t a = 0, b = 0;
    switch (pick % 12) {
      case 0: {
        conn.code = Pick(kAnyCodes, record);
        int major = -1, minor = -1;
        conn.CheckVersion(text, &major, &minor);
        break;
      }
      case 1: conn.code = Pick(kEnterCodes, record); conn.EnterGameRoom(text); break;
      case 2: conn.code = Pick(kEnterCodes, record); conn.EnterMatchRoom(text); break;
      case 3: conn.code = Pick(kAnyCodes, record); conn.FetchTableData(); break;
      case 4: conn.code = Pick(kRunningCodes, record); conn.QueryGameRunning(); break;
      case 5: conn.code = Pick(kLeaveCodes, record); conn.LeaveTable(text, 1001, 2); break;
      case 6: conn.code = Pick(kAnyCodes, record); conn.ChangeTable(text); break;
      case 7: {
        conn.code = Pick(kSilverCodes, record);
        SafeBoxRecord box;
        if (conn.OpenSafeBox(text, box)) Touch(&box, sizeof box);
        break;
      }
      case 8: conn.code = Pick(kSilverCodes, record); a = 100; conn.DepositSilver(text, a, b); break;
      case 9: conn.code = Pick(kSilverCodes, record); conn.TakeSilver(text, 100, 1); break;
      case 10: conn.code = Pick(kSilverCodes, record); conn.ClaimSilverReward(text, 100); break;
      default: conn.code = Pick(kSilverCodes, record); conn.ClaimRelief(text, 1, 2, a); break;
    }
    Touch(text);
  });
  return 0;
}
