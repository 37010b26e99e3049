// The safe box's bank over the real platform connection with scripted
// replies: the request ids, the user id in the challenge record, the balance
// and challenge at offset 4, and a 60092 reply without its words.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "net/game_server_connection.h"
#include "panels/safe_box.h"
#include "tests/support/recording_app.h"

namespace {

struct Scripted {
  int32_t code;
  std::vector<uint8_t> body;
};

std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
  std::vector<uint8_t> b;
  for (int32_t w : words)
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
  return b;
}

class ScriptedConnection : public GameServerConnection {
 public:
  using GameServerConnection::GameServerConnection;
  std::deque<Scripted> replies;
  std::vector<int32_t> ids;
  int SendRequest(std::string& text, int32_t id, int32_t& length, const std::vector<uint8_t>& body, int32_t& code,
                  std::vector<uint8_t>& replyBody, int wait) override {
    ids.push_back(id);
    if (replies.empty()) return 0;
    code = replies.front().code;
    replyBody = replies.front().body;
    length = static_cast<int32_t>(replyBody.size());
    replies.pop_front();
    return 1;
  }
};

TEST(SafeBoxConnection, RecordsReadAtTheirOffsets) {
  testsupport::RecordingApp app;
  app.userId = 4321;
  app.canUseBank = true;
  ScriptedConnection connection(&app);
  ConnectionBank bank(&connection);
  std::string text;

  connection.replies = {{10, Words({4321, 98765, 0, 0, 0, 0, 0, 0})}};
  int32_t balance = 0;
  ASSERT_EQ(bank.OpenSafeBox(text, balance), 1);
  EXPECT_EQ(balance, 98765);

  connection.replies = {{10, Words({4321, -55555, 0, 0, 0, 0})}};
  int32_t challenge = 0, code = 0;
  ASSERT_EQ(bank.QuerySafeBoxCode(text, challenge, code), 1);
  EXPECT_EQ(challenge, -55555);

  connection.replies = {{60000, {}}};
  EXPECT_EQ(bank.QuerySafeBoxCode(text, challenge, code), 0);
  EXPECT_EQ(code, 60000);

  // 60092 with its two words: the amount allowed.
  connection.replies = {{60092, Words({500, 200})}};
  int32_t amount = 1000;
  EXPECT_EQ(bank.DepositSilver(text, amount, code), 0);
  EXPECT_EQ(code, 60092);
  EXPECT_EQ(amount, 300);
  // A short 60092 body gives no usable amount; the flow then keeps the field.
  connection.replies = {{60092, {1, 2}}};
  amount = 1000;
  EXPECT_EQ(bank.DepositSilver(text, amount, code), 0);
  EXPECT_LE(amount, 0);

  connection.replies = {{10, {}}};
  EXPECT_EQ(bank.TakeSilver(text, 10, 77), 1);
  EXPECT_EQ(connection.ids, (std::vector<int32_t>{200040, 200043, 200043, 200042, 200042, 200041}));
}

}  // namespace
