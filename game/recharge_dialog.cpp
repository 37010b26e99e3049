/*
 * Builds a signed web address from a key file and values of the host, then gives it to the host to
 * open. Open stores the page and level, and CreateModeless runs OnInitDialog at once, which loads
 * the key, fills the query, signs it and checks the length. The key lives in a local object for
 * one opening; the signature text, the web sign and the finished address are overwritten after
 * use.
 */
#include "game/recharge_dialog.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "engine/core/engine_log.h"
#include "platform/files.h"
#include "platform/open_link.h"

namespace {

// Wipes a text that held a secret before its storage goes.
void Forget(std::string& s) {
  // clear() alone just sets the length to zero and leaves the bytes in place; a plain memset here
  // could be dropped by the optimizer, which OPENSSL_cleanse is made to prevent.
  if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
  s.clear();
}

bool IsKeyChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string Md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A failed digest gives an empty string, so a caller can tell it from a real result of 32
  // characters.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0x3F becomes "3f".
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

std::string PercentEncode(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char ch : bytes) {
    // Unsigned, so that bytes from 0x80 up give an index of 0 to 15 below: 0xE5 becomes "%E5",
    // while a negative char would index before the table.
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// ---------------------------------------------------------------- the key

RechargeSigningKey::~RechargeSigningKey() { Wipe(); }

void RechargeSigningKey::Wipe() {
  // Clears the slot after the key as well; with loaded_ false, Text() then gives an empty view.
  OPENSSL_cleanse(key_.data(), key_.size());
  loaded_ = false;
}

bool RechargeSigningKey::LoadFromEnvironment(std::string* error) {
  const char* path = std::getenv(kFileVariable);
  if (!path || !*path) {
    Wipe();
    if (error) *error = std::string(kFileVariable) + " names no file";
    return false;
  }
  return Load(path, error);
}

bool RechargeSigningKey::Load(const std::string& nativePath, std::string* error) {
  // Wiping first means that a failed load cannot leave an earlier key in use.
  Wipe();
  auto* bytes = reinterpret_cast<uint8_t*>(key_.data());
  std::string why;
  // The key alone, or the key and a line end.
  bool read = plat::ReadSecretFile(nativePath, bytes, kLength, &why);
  if (!read) {
    std::string ignored;
    // The second try allows for one more byte, which must be a newline. Its own reason is dropped,
    // so the error reported is that of the first try.
    read = plat::ReadSecretFile(nativePath, bytes, kLength + 1, &ignored) && key_[kLength] == '\n';
  }
  // Turns the newline of the second case back into a zero, so both cases leave the same 17 bytes.
  key_[kLength] = 0;
  if (read) {
    for (size_t i = 0; i < kLength && read; ++i) read = IsKeyChar(key_[i]);
    if (!read) why = "holds other characters than lower-case letters and digits";
  }
  if (!read) {
    Wipe();
    if (error) *error = "recharge key file " + nativePath + ": " + why;
    return false;
  }
  loaded_ = true;
  return true;
}

// ---------------------------------------------------------------- the address

std::string RechargeSignatureText(const RechargeQuery& q, std::string_view key) {
  // The text takes at most 88 characters and its end: 39 of labels, 3 and 4 for the game id and
  // code, 11 for each 32-bit value and 20 for the 64-bit time.
  char head[160];
  std::snprintf(head, sizeof head, "hall_id%" PRId32 "game_id%" PRId32 "game_code%suser_id%" PRId32 "unix_time%" PRId64,
                q.hallId, kRechargeGameId, kRechargeGameCode, q.userId, q.unixTime);
  std::string text = head;
  text.append(key);
  OPENSSL_cleanse(head, sizeof head);
  return text;
}

std::string SignedRechargeUrl(const std::string& pageUrl, const RechargeQuery& q, std::string_view key) {
  std::string signature = RechargeSignatureText(q, key);
  const std::string vSign = Md5Hex(signature);
  Forget(signature);
  char number[32];
  // The buffer is shared by the calls, so each result is copied into its own string before the
  // next call overwrites it. The format must match the type of the value passed.
  auto num = [&number](const char* format, auto value) {
    std::snprintf(number, sizeof number, format, value);
    return std::string(number);
  };
  std::string url = pageUrl;
  url += "?hall_id=" + num("%" PRId32, q.hallId);
  url += "&game_id=" + num("%" PRId32, kRechargeGameId);
  url += std::string("&game_code=") + kRechargeGameCode;
  url += "&uid=" + num("%" PRId32, q.userId);
  url += "&sign=" + PercentEncode(q.webSign);
  url += "&unix_time=" + num("%" PRId64, q.unixTime);
  url += "&v_sign=" + vSign;
  url += "&init_money=" + num("%" PRId32, q.initMoney);
  return url;
}

// ---------------------------------------------------------------- the dialog

int RechargeDialog::Open(const std::string& pageUrl, int32_t initMoneyLevel) {
  if (pageUrl.empty()) return 0;
  // Both members must be set before CreateModeless, which calls OnInitDialog directly; they keep
  // their new values even when the opening fails.
  initMoney_ = initMoneyLevel;
  pageUrl_ = pageUrl;
  return CreateModeless() ? 1 : 0;
}

bool RechargeDialog::OnInitDialog() {
  RechargeSigningKey key;
  std::string why;
  if (!key.LoadFromEnvironment(&why)) {
    WriteDailyLog("RechargeDialog: recharge signing key not set (%s); the page is not opened", why.c_str());
    return false;
  }
  RechargeQuery q;
  q.hallId = host_.GetRechargeHallId();
  q.userId = host_.GetRechargeUserId();
  q.webSign = host_.GetRechargeWebSign();
  q.unixTime = host_.GetRechargeTime();
  q.initMoney = initMoney_;
  std::string url = SignedRechargeUrl(pageUrl_, q, key.Text());
  Forget(q.webSign);
  bool opened = false;
  // An address over the limit is refused whole, not cut, and the log gets just the two sizes. Both
  // branches go on to the wipe of url below.
  if (url.size() > plat::kMaxLinkLength) {
    WriteDailyLog("RechargeDialog: the signed recharge address of %zu bytes passes the opener's %zu; not opened",
                  url.size(), plat::kMaxLinkLength);
  } else {
    opened = host_.OpenRechargePage(url);
    if (!opened) WriteDailyLog("RechargeDialog: the recharge page could not be opened");
  }
  Forget(url);
  return opened;
}
