#pragma once
// The mahjong layer's server connection: the platform's connection with one
// operation per mahjong request, a five-second time-out and a failure rule
// for the mahjong ids (above 220000). Every operation hands the body its
// caller described to the base's synchronous SendRequest; the layouts are
// in mahjong/mj_requests.h.
#include <cstdint>
#include <string>
#include <vector>

#include "mahjong/mj_requests.h"
#include "net/game_server_connection.h"

constexpr int32_t kFirstMahjongRequest = 220000;

class MjConnection : public GameServerConnection {
 public:
  using GameServerConnection::GameServerConnection;

  // Ids up to 220000: the base's rule. Above: a waited request that failed
  // is logged and fails; a request without wait whose sending failed reports
  // code 10100 and fails; everything else succeeds.
  int SendRequest(std::string& text, int32_t id, int32_t& length, const std::vector<uint8_t>& body,
                  int32_t& code, std::vector<uint8_t>& replyBody, int wait) override;
  int GetRequestTimeout(int32_t id) const override;
  // Request 201162 with the own chair, the relay sub-id and the record of the
  // notification before it; no wait.
  int ReportNotifyFailure(int32_t code, const uint8_t* body, int32_t length) override;
  int32_t NotifyFailureDetail(int32_t code, const uint8_t* body, int32_t length) const override;
  // Request 229560, no wait.
  int SetLookOnAllowed(int32_t spectator, int32_t allowed) override;
  void OnEnterAsPlayer(const uint8_t* body, size_t length) override;

  // 229550: ask to see the watched player's hand; the base's result.
  virtual int AskLookOn(std::string& text);
  // 222080: result gets the reply code (10100 when not sent); 1 when sent.
  virtual int SendThrow(std::string& text, const std::vector<TileId>& tiles, int32_t& result);
  // The draw, the flower and the gangs answer with their reply record, read
  // once here through its layout: a reply on code 10 that is too short or
  // names a tile outside the set is refused with a line in the daily log,
  // and the operation fails as when the server refused it.
  // 229000: 1 only on code 10, the draw reply in `reply`; 229101 sets the
  // reply's tile to -1 (no tile) and fails.
  virtual int SendCatch(std::string& text, MjDrawReply& reply);
  // 229005: chair of the pass option and the discard passed on.
  virtual int SendGuo(std::string& text, const MjClaimRequest& claim);
  virtual int SendPengAnnounce(std::string& text, const MjClaimRequest& claim);
  // 229015: 1 only on code 10 with its 48-byte reply (none of it is read).
  virtual int SendGang(std::string& text, const MjClaimRequest& claim);
  virtual int SendChiAnnounce(std::string& text, const MjClaimRequest& claim);
  // 229025 / 229030: result gets the code (10100 when not sent); 1 only on 10.
  virtual int SendPeng(std::string& text, const MjClaimRequest& claim, int32_t& result);
  virtual int SendChi(std::string& text, const MjClaimRequest& claim, int32_t& result);
  // 229045, 229047 or 229049: as SendPeng, with the draw reply (the
  // replacement tile) on code 10; a refused reply makes the result 10100.
  virtual int SendGangById(std::string& text, int32_t requestId, const MjClaimRequest& claim, MjDrawReply& reply,
                           int32_t& result);
  // 229060: as SendCatch (the replacement tile, -1 when none).
  virtual int SendFlower(std::string& text, TileId flower, MjDrawReply& reply);
  // 229080: the reply code, 10100 when not sent.
  virtual int32_t SendHu(std::string& text, const MjClaimRequest& claim);

  // 229510 with the caller's wait flag: the reply code, 10100 when not sent.
  int32_t SendRelay(int32_t subId, int32_t length, const uint8_t* data, int wait);
  // 229510 waited: the reply body (for the table view to hand on as a 229500
  // notification) and its length; on failure result 10100, length 0, no body.
  std::vector<uint8_t> SendRelayWithReply(int32_t subId, int32_t& result, int32_t& length, const uint8_t* data);

 protected:
  // Whether a mahjong request that waited and failed is logged.
  virtual bool LogsFailedRequests() const { return true; }
  MjRequestFields MjFields() const;
  int Send(std::string& text, int32_t id, const std::vector<uint8_t>& body, int wait, int32_t& code,
           std::vector<uint8_t>& reply);
};
