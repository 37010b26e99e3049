#pragma once
// Who the player is and where they sit: the one identity every seam between
// the layers takes. A seam that needs it extends it as a virtual base
// (`class SomeHost : public virtual PlayerIdentity`), so that the one
// application object that implements several seams answers it once, and no
// seam declares these operations again.
#include <cstdint>

class PlayerIdentity {
 public:
  virtual ~PlayerIdentity() = default;
  // The player's user id, as the hall's command line gives it.
  virtual int32_t GetUserId() const = 0;
  // The room entered (the hall's room id).
  virtual int32_t GetRoomId() const = 0;
  // The table of the player's seat (-1 before one is taken).
  virtual int32_t GetTableNo() const = 0;
  // The player's chair at that table (-1 before one is taken).
  virtual int32_t GetChairNo() const = 0;
};
