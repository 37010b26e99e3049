// The event sender: one event out at a time, in the order posted, each with
// its own copy of the payload, which the receiver owns and frees; payloads of
// events that never reach a receiver are freed by the sender (the leak
// sanitizer build checks that nothing is left).
#include "engine/widgets/event_sender.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event_params.h"
#include "tests/engine_core/scene_api_fakes.h"

namespace {

constexpr int32_t kMenuRequest = 80000401;
// A record handed over whole: param1 the receiver's to delete.
using OwnedNote = EventDef<80000402, std::string*>;

// Takes each event's payload as text, frees it, and asks for the next one
// unless told to hold.
class Receiver : public SceneObject {
 public:
  int OnEvent(const EventRecord& r) override {
    if (r.messageId == OwnedNote::kId) {
      const std::unique_ptr<std::string> note(OwnedNote::Param1(r));
      got.push_back({note ? *note : "<none>", r.param2});
      if (sender && !hold) nextResults.push_back(sender->Next());
      return 1;
    }
    if (r.messageId != kMenuRequest) return SceneObject::OnEvent(r);
    got.push_back({r.param1 ? std::string(reinterpret_cast<const char*>(r.param1), r.param2) : "<none>", r.param2});
    if (r.param1) FreeEventBlock(r.param1);
    if (sender && !hold) nextResults.push_back(sender->Next());
    return 1;
  }
  struct Got {
    std::string text;
    intptr_t length;
  };
  std::vector<Got> got;
  std::vector<int> nextResults;
  EventSender* sender = nullptr;
  bool hold = true;
};

class EventSenderTest : public scenetest::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    sender = new EventSender();
    scene->AddObject(sender);
    receiver = new Receiver();
    scene->AddObject(receiver);
    receiver->sender = sender;
  }
  void Post(const std::string& text, Receiver* to = nullptr) {
    ASSERT_EQ(sender->Post((to ? to : receiver)->GetId(), kMenuRequest, text.data(), static_cast<int>(text.size())),
              1);
  }
  std::vector<std::string> Texts(const Receiver& r) const {
    std::vector<std::string> out;
    for (const auto& g : r.got) out.push_back(g.text);
    return out;
  }

  EventSender* sender = nullptr;
  Receiver* receiver = nullptr;
};

TEST_F(EventSenderTest, OneEventPerAcknowledgementInOrder) {
  Post("first");
  Post("second");
  EXPECT_TRUE(receiver->got.empty());  // posted: the next frame pass
  Step();
  EXPECT_EQ(Texts(*receiver), std::vector<std::string>{"first"});
  Step();
  Step();
  EXPECT_EQ(receiver->got.size(), 1u);  // nothing more until Next
  EXPECT_EQ(sender->Next(), 1);
  Step();
  EXPECT_EQ(Texts(*receiver), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(receiver->got[1].length, 6);
  // Empty queue: 0 and idle, so the next post goes out at once.
  EXPECT_EQ(sender->Next(), 0);
  EXPECT_EQ(sender->IsBusy(), 0);
  Post("third");
  EXPECT_EQ(sender->IsBusy(), 1);
  Step();
  EXPECT_EQ(receiver->got.size(), 3u);
}

TEST_F(EventSenderTest, ReceiverThatAcknowledgesGetsTheStreamOnePerPass) {
  receiver->hold = false;
  for (const char* t : {"a", "bb", "ccc", "dddd"}) Post(t);
  for (size_t pass = 1; pass <= 4; ++pass) {
    Step();
    EXPECT_EQ(receiver->got.size(), pass);
  }
  EXPECT_EQ(Texts(*receiver), (std::vector<std::string>{"a", "bb", "ccc", "dddd"}));
  EXPECT_EQ(receiver->nextResults, (std::vector<int>{1, 1, 1, 0}));
  EXPECT_EQ(sender->IsBusy(), 0);
}

TEST_F(EventSenderTest, PayloadIsACopyAndEmptyPostsCarryNone) {
  std::string text = "kept";
  Post(text);
  text[0] = 'X';  // the caller's buffer may change at once
  Step();
  ASSERT_EQ(receiver->got.size(), 1u);
  EXPECT_EQ(receiver->got[0].text, "kept");
  sender->Next();
  ASSERT_EQ(sender->Post(receiver->GetId(), kMenuRequest, nullptr, 0), 1);
  Step();
  ASSERT_EQ(receiver->got.size(), 2u);
  EXPECT_EQ(receiver->got[1].text, "<none>");
  EXPECT_EQ(receiver->got[1].length, 0);
}

// A typed record goes to the receiver whole, in order with byte copies; a
// successful post takes it from the caller, a refused one leaves it there.
// Records that never reach a receiver are deleted by the sender.
TEST_F(EventSenderTest, OwnedRecordsMoveWithASuccessfulPost) {
  receiver->hold = false;
  auto first = std::make_unique<std::string>("whole");
  ASSERT_EQ(sender->PostOwned<OwnedNote>(receiver->GetId(), first), 1);
  EXPECT_EQ(first, nullptr);
  Post("copied");
  std::unique_ptr<std::string> none;
  EXPECT_EQ(sender->PostOwned<OwnedNote>(receiver->GetId(), none), 0);
  Step();
  Step();
  EXPECT_EQ(Texts(*receiver), (std::vector<std::string>{"whole", "copied"}));
  EXPECT_EQ(receiver->got[0].length, 0);

  auto* other = new Receiver();
  scene->AddObject(other);
  auto lost = std::make_unique<std::string>("lost");
  ASSERT_EQ(sender->PostOwned<OwnedNote>(other->GetId(), lost), 1);
  scene->DestroyObject(other, 0);
  auto queued = std::make_unique<std::string>("queued");
  ASSERT_EQ(sender->PostOwned<OwnedNote>(receiver->GetId(), queued), 1);
  Step();  // the lost record is freed and counts as acknowledged
  Step();
  EXPECT_EQ(Texts(*receiver), (std::vector<std::string>{"whole", "copied", "queued"}));
  // Left with the sender when it goes: freed with it.
  receiver->hold = true;
  auto held = std::make_unique<std::string>("held");
  ASSERT_EQ(sender->PostOwned<OwnedNote>(receiver->GetId(), held), 1);
  scene->DestroyObject(sender, 0);
  receiver->sender = nullptr;
  Step();
  EXPECT_EQ(receiver->got.size(), 3u);
}

TEST_F(EventSenderTest, SetBusyHoldsPostsUntilNext) {
  sender->SetBusy();
  Post("held");
  Step();
  EXPECT_TRUE(receiver->got.empty());
  EXPECT_EQ(sender->QueuedCount(), 1u);
  EXPECT_EQ(sender->Next(), 1);
  Step();
  EXPECT_EQ(Texts(*receiver), std::vector<std::string>{"held"});
}

TEST_F(EventSenderTest, GoneReceiverIsSkippedAndItsPayloadFreed) {
  auto* other = new Receiver();
  scene->AddObject(other);
  Post("lost", other);
  Post("to the receiver");
  scene->DestroyObject(other, 0);  // gone before its event is due
  Step();
  Step();
  // The lost event counts as acknowledged: the next one goes out.
  EXPECT_EQ(Texts(*receiver), std::vector<std::string>{"to the receiver"});
  // A target that never existed is dropped the same way.
  sender->Next();
  ASSERT_EQ(sender->Post(987654, kMenuRequest, "x", 1), 1);
  Step();
  EXPECT_EQ(sender->IsBusy(), 0);
}

TEST_F(EventSenderTest, DestroyedSenderFreesWhatItStillHolds) {
  Post("due");  // posted, not delivered yet
  Post("queued");
  Post("queued too");
  scene->DestroyObject(sender, 0);
  receiver->sender = nullptr;
  Step();
  Step();
  EXPECT_TRUE(receiver->got.empty());
}

TEST_F(EventSenderTest, DestroyedAfterDeliveryLeavesThePayloadToTheReceiver) {
  Post("delivered");
  Post("queued");
  Step();
  ASSERT_EQ(receiver->got.size(), 1u);
  scene->DestroyObject(sender, 0);
  receiver->sender = nullptr;
  Step();
  EXPECT_EQ(receiver->got.size(), 1u);
}

}  // namespace
