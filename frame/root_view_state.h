#pragma once
// What the root view knows, in one record that the view and each of its
// rooms (the chrome, the events, the boards, the player card and the match
// screens) share: the host, the children, the chrome's parts, the boards
// shown, the player card's state and the match screens' parts.
#include <cstddef>
#include <cstdint>

#include "engine/core/game_object.h"
#include "frame/board_shelf.h"
#include "net/table_bodies.h"

class Button;
class CanvasObject;
class EventSender;
class GameObject;
class ImageFont;
class ImageNumber;
class MainGameView;
class RectScene;
class RichTextView;
class RootViewHost;
class SplitterBar;
class SpriteObject;

// The most message boards and other players' leave requests shown at once.
constexpr size_t kMaxShownBoards = 8;
constexpr size_t kMaxShownRequestBoards = 4;

struct RootViewState {
  RootViewHost* host = nullptr;
  EventSender* eventSender = nullptr;
  int savedLeft = 100, savedTop = 100;
  int dragX = -1, dragY = -1;
  int defaultSideWidth = 0;
  int sideWidth = 0;
  MainGameView* mainGame = nullptr;
  RectScene* subSystem = nullptr;
  CanvasObject* titleBar = nullptr;
  CanvasObject* leftBorder = nullptr;
  CanvasObject* rightBorder = nullptr;
  CanvasObject* bottomBorder = nullptr;
  CanvasObject* titleText = nullptr;
  int defaultTitleHeight = 25;
  int defaultSideBorder = 3;
  int defaultBottomHeight = 3;
  Button* closeButton = nullptr;
  Button* fitButton = nullptr;
  Button* minButton = nullptr;
  Button* setButton = nullptr;
  Button* helpButton = nullptr;
  Button* shopButton = nullptr;
  SplitterBar* splitter = nullptr;
  // Match parts (the match screens place and use them).
  GameObject* matchAnimation = nullptr;
  GameObject* waitAnimation = nullptr;
  GameObject* tablesPlayingLabel = nullptr;
  GameObject* resultBoard = nullptr;
  GameObject* countdownLabel = nullptr;
  GameObject* roundLabel = nullptr;
  GameObject* withdrawButton = nullptr;
  GameObject* signUpButton = nullptr;
  SpriteObject* autoPlay = nullptr;
  CanvasObject* quitBoard = nullptr;
  Button* quitOk = nullptr;
  Button* quitCancel = nullptr;
  CanvasObject* systemBoard = nullptr;
  CanvasObject* playerBoard = nullptr;
  GameObject* ownUserMarker = nullptr;
  int shownUserId = -1;
  int shownCharacterId = -1;
  int boardPinned = 0;
  int32_t exitDialogId = 0;
  int32_t plainBoxId = 0;
  // The message boards shown at once (keyed by their text) and the other
  // players' leave requests (keyed by who asks).
  BoardShelf boards{kMaxShownBoards};
  BoardShelf requestBoards{kMaxShownRequestBoards};
  int fitted = 1;
  IntRect sideRect;
  IntRect tableRect;

  // Match screens.
  ImageFont* feeLabel = nullptr;
  ImageNumber* rankNumber = nullptr;
  RichTextView* resultText = nullptr;
  CanvasObject* dimLayer = nullptr;
  Button* resultClose = nullptr;
  Button* resultAction = nullptr;
  int64_t matchGroup = 0;
  int64_t countdownAction = 0;
  int closeDelay = 15;
  // The last match result; its award id feeds the award link.
  table_layout::MatchResultRecord lastResult;
};
