#pragma once
// The boards a view keeps open, bounded so that what a server or another
// player sends cannot grow them without end. Each board comes with a key
// (its text, or who asked): a new board replaces a shown one of the same
// key, and while `limit` boards are shown the oldest goes first. A board
// that goes is dismissed (it sends neither answer); answered boards leave
// the shelf by themselves.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class GameObject;
class SceneObject;

class BoardShelf {
 public:
  explicit BoardShelf(size_t limit) : limit_(limit) {}
  // Dismisses the shown board of the key and, while the shelf is full, the
  // oldest ones, then keeps the board (a null board only makes the room).
  void Place(SceneObject& view, const std::string& key, GameObject* board);
  // The boards still shown.
  size_t Shown(const SceneObject& view);
  size_t Limit() const { return limit_; }

 private:
  struct Entry {
    int32_t id;
    std::string key;
  };
  // Forgets the boards that were answered or removed.
  void Prune(const SceneObject& view);

  size_t limit_;
  std::deque<Entry> entries_;  // oldest first
};
