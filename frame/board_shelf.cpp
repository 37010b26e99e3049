/*
 * Tracks boards by id and looks each one up in the view again when needed, so no pointer can
 * dangle. Place prunes, dismisses boards with the same key, evicts from the front and appends at
 * the back. Shown prunes before it counts.
 */
#include "frame/board_shelf.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "frame/system_message_box.h"

namespace {

// The shown board of an id (null once it was answered or removed).
GameObject* ShownBoard(const SceneObject& view, int32_t id) {
  GameObject* board = view.FindObject(id);
  if (!board || !board->IsVisible()) return nullptr;
  if (auto* box = dynamic_cast<SystemMessageBox*>(board); box && box->HasAnswered()) return nullptr;
  return board;
}

void DismissBoard(SceneObject& view, int32_t id) {
  GameObject* board = ShownBoard(view, id);
  if (!board) return;
  if (auto* box = dynamic_cast<SystemMessageBox*>(board))
    box->Dismiss();
  else
    view.DestroyObject(board, 1);
}

}  // namespace

void BoardShelf::Prune(const SceneObject& view) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return !ShownBoard(view, e.id); }),
                 entries_.end());
}

void BoardShelf::Place(SceneObject& view, const std::string& key, GameObject* board) {
  // Pruning first keeps answered boards from filling the limit and pushing out a live one.
  Prune(view);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->key == key) {
      DismissBoard(view, it->id);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  // With limit 3 and three shown, one goes and the new board makes three. Testing limit_ > 0 stops
  // a zero limit from reaching front() on an empty deque.
  while (limit_ > 0 && entries_.size() >= limit_) {
    DismissBoard(view, entries_.front().id);
    entries_.pop_front();
  }
  if (board && limit_ > 0) entries_.push_back({board->GetId(), key});
}

size_t BoardShelf::Shown(const SceneObject& view) {
  Prune(view);
  return entries_.size();
}
