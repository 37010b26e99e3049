#pragma once
// The recharge page: the platform's page whose address the server sends
// (notification 230002), opened with a signed query that names the hall,
// the game, the user and the amount level to offer:
//
//   <page>?hall_id=H&game_id=359&game_code=vonu&uid=U&sign=S&unix_time=T
//         &v_sign=V&init_money=M
//
// V is the lower-case hex MD5 of "hall_idHgame_id359game_codevonuuser_idU
// unix_timeT" followed by the 16-character signing key. S, the hall's web
// sign, is not covered by V; it is percent-encoded, as it is free text.
//
// There is no embedded browser: the page opens in the desktop's browser
// through the link opener, and the program cannot hide it again. So every
// press of the recharge button opens the page, signed afresh with the time
// and the hall's web sign of that moment.
//
// The key, the signature text, the signed address and the web sign belong
// to the player's session: none of them goes to a log, a chat line, a wait
// text or a board. (That is why the address does not go through
// GameFrameApp::OpenUrl, whose wait text shows what it opens.)
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The game id and code the recharge page is signed for.
constexpr int32_t kRechargeGameId = 359;
constexpr const char* kRechargeGameCode = "vonu";

// The lower-case hexadecimal MD5 digest of the bytes (32 characters).
std::string Md5Hex(std::string_view bytes);
// Every byte but the unreserved ones (letters, digits, '-', '.', '_', '~')
// as "%XX".
std::string PercentEncode(std::string_view bytes);

// The page-signing key: 16 lower-case letters and digits, configuration read
// from an owner-only file named by the environment variable
// VONU_RECHARGE_KEY_FILE; never logged or shown. The bytes are wiped when
// the object ends.
class RechargeSigningKey {
 public:
  static constexpr size_t kLength = 16;
  static constexpr const char* kFileVariable = "VONU_RECHARGE_KEY_FILE";

  RechargeSigningKey() = default;
  ~RechargeSigningKey();
  RechargeSigningKey(const RechargeSigningKey&) = delete;
  RechargeSigningKey& operator=(const RechargeSigningKey&) = delete;

  // The file named by the variable; false (with a reason that names the
  // path, never the bytes) when the variable is unset or the file is not the
  // owner's only, not exactly the key (one line end may follow it) or not
  // letters and digits.
  bool LoadFromEnvironment(std::string* error);
  bool Load(const std::string& nativePath, std::string* error);
  bool Loaded() const { return loaded_; }
  std::string_view Text() const { return {key_.data(), loaded_ ? kLength : 0}; }

 private:
  void Wipe();
  std::array<char, kLength + 1> key_{};
  bool loaded_ = false;
};

// The values of one signed address.
struct RechargeQuery {
  int32_t hallId = 0;
  int32_t userId = 0;
  int64_t unixTime = 0;  // seconds since 1970
  std::string webSign;
  int32_t initMoney = 0;
};

// The text whose MD5 is v_sign (it ends in the key).
std::string RechargeSignatureText(const RechargeQuery& q, std::string_view key);
// The page address with its signed query.
std::string SignedRechargeUrl(const std::string& pageUrl, const RechargeQuery& q, std::string_view key);

// What the dialog needs of the application at each opening.
class RechargeHost {
 public:
  virtual ~RechargeHost() = default;
  // The hall id of the room record.
  virtual int32_t GetRechargeHallId() const = 0;
  virtual int32_t GetRechargeUserId() const = 0;
  // The hall's web sign for the own user (empty without an answer).
  virtual std::string GetRechargeWebSign() = 0;
  virtual int64_t GetRechargeTime() const = 0;
  // Hands the address to the link opener; false when it was refused.
  virtual bool OpenRechargePage(const std::string& url) = 0;
};

// A dialog made without a resource template: making it runs its start-up.
class ModelessDialog {
 public:
  virtual ~ModelessDialog() = default;
  // false when the dialog could not be made.
  bool CreateModeless() { return OnInitDialog(); }

 protected:
  virtual bool OnInitDialog() = 0;
};

class RechargeDialog : public ModelessDialog {
 public:
  explicit RechargeDialog(RechargeHost& host) : host_(host) {}

  // 0 with an empty address (no page from the server yet): nothing opens.
  // Otherwise keeps the address and the level and opens the page signed
  // now; 1 when the link opener took it.
  int Open(const std::string& pageUrl, int32_t initMoneyLevel);

  const std::string& GetPageUrl() const { return pageUrl_; }
  int32_t GetInitMoneyLevel() const { return initMoney_; }

 protected:
  // Signs the address (with the key read afresh) and hands it over; false
  // without a key, or when the address passes the opener's limit or is
  // refused.
  bool OnInitDialog() override;

 private:
  RechargeHost& host_;
  std::string pageUrl_;
  int32_t initMoney_ = 0;
};
