// Notifications: subscription, firing order and merging, the change
// notifiers after value and attribute operations, and the subscriber list
// staying sound while callbacks subscribe, unsubscribe or close.
#include "notify.h"

#include <cstring>
#include <functional>
#include <vector>

#include "messages.h"
#include "testing.h"
#include "tests/plugins/qxtest/qxtest_view.h"

namespace tmpl::testing {
namespace {

// Only reason, info and extra are compared. The view ID and host views are kept apart in the
// recorder.
struct Event {
  int32_t reason;
  intptr_t info;
  intptr_t extra;
  bool operator==(const Event& o) const {
    return reason == o.reason && info == o.info && extra == o.extra;
  }
};

// This lets gtest print events when a vector comparison fails.
std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << "{" << e.reason << ", " << e.info << ", " << e.extra << "}";
}

// A subscriber that records what it hears, answers a fixed status and may
// act from inside its callback.
struct NotifyRecorder {
  // The status the callback returns, which `NotifyFire` maps and merges.
  host::Status answer = 0;
  std::vector<Event> events;
  uint32_t viewId = 0;
  intptr_t hostView = 0, hostView2 = 0;
  // It runs inside the callback after the event is recorded, so an action already sees its own
  // event in `events`.
  std::function<void(NotifyRecorder*, int32_t reason)> action;

  // It has the host callback's signature. `ctx` carries the recorder's address, which is set by
  // `ctx()`.
  static int16_t Callback(intptr_t ctx, int32_t reason, uint32_t viewId, intptr_t info,
                          intptr_t extra, intptr_t hostView, intptr_t hostView2) {
    auto* rec = reinterpret_cast<NotifyRecorder*>(ctx);
    rec->events.push_back({reason, info, extra});
    rec->viewId = viewId;
    rec->hostView = hostView;
    rec->hostView2 = hostView2;
    if (rec->action) rec->action(rec, reason);
    return rec->answer;
  }
  intptr_t ctx() { return reinterpret_cast<intptr_t>(this); }
};

class NotifyTest : public TemplateTest {
 protected:
  // `RemoveNotify` matches both callback and context, so unsubscribing has to pass the same pair
  // used to subscribe.
  int16_t Unsubscribe(ViewInstance* v, NotifyRecorder* rec) {
    return Subscribe(v, &NotifyRecorder::Callback, rec->ctx(), kNotifyUnsubscribe);
  }
};

TEST_F(NotifyTest, ChangedPutNotifiesTheValueOnce) {
  ViewInstance* v = Open(0, 0x7777);
  NotifyRecorder rec;
  ASSERT_EQ(Subscribe(v, &NotifyRecorder::Callback, rec.ctx()), 0);
  EXPECT_EQ(PutText(v, qxtest::kName, "Alpha"), 0);
  // Extra 20 is the name field's length, passed on by `NotifyValues`.
  EXPECT_EQ(rec.events, (std::vector<Event>{{host::FIELD_VALUE, qxtest::kName, 20}}));
  EXPECT_EQ(rec.viewId, host::viewIdFromText("QX9990"));
  EXPECT_EQ(rec.hostView, 0x7777);
  // The same host view arrives in both of the callback's last two parameters.
  EXPECT_EQ(rec.hostView2, 0x7777);

  // The same bytes again: no value notification, and the changed bit alone
  // (already set) gives no attribute notification either.
  rec.events.clear();
  // The bytes are unchanged, so `NotifyValues` stays silent. The attribute notifier masks out the
  // changed bit, so it stays silent too.
  EXPECT_EQ(PutText(v, qxtest::kName, "Alpha"), 0);
  EXPECT_TRUE(rec.events.empty());
  EXPECT_EQ(Close(v), 0);
}

TEST_F(NotifyTest, PutFromInsideACallbackFiresNothingOfItsOwn) {
  ViewInstance* v = Open();
  NotifyRecorder rec;
  int nested = 0;
  rec.action = [&](NotifyRecorder*, int32_t reason) {
    // The `nested` counter lets the inner put happen once, so the nested call cannot recurse
    // forever.
    if (reason == host::FIELD_VALUE && nested++ == 0) {
      int32_t count = 42;
      EXPECT_EQ(Put(v, qxtest::kCount, &count, sizeof count), 0);
    }
  };
  ASSERT_EQ(Subscribe(v, &NotifyRecorder::Callback, rec.ctx()), 0);
  EXPECT_EQ(PutText(v, qxtest::kName, "Beta"), 0);
  // The inner put is reported once, by the outer call's notifier.
  EXPECT_EQ(rec.events, (std::vector<Event>{{host::FIELD_VALUE, qxtest::kName, 20},
                                            {host::FIELD_VALUE, qxtest::kCount, 4}}));
  EXPECT_EQ(Close(v), 0);
}

TEST_F(NotifyTest, EverySubscriberIsCalledAndAnErrorWins) {
  ViewInstance* v = Open();
  NotifyRecorder first, second;
  first.answer = host::VIEW_BAD_FIELD;
  ASSERT_EQ(Subscribe(v, &NotifyRecorder::Callback, first.ctx()), 0);
  ASSERT_EQ(Subscribe(v, &NotifyRecorder::Callback, second.ctx()), 0);
  // The first subscriber's error is the put's result, yet the second subscriber is still called.
  EXPECT_EQ(PutText(v, qxtest::kName, "Gamma"), host::VIEW_BAD_FIELD);
  EXPECT_EQ(first.events.size(), 1u);
  EXPECT_EQ(second.events.size(), 1u);
  EXPECT_EQ(Close(v), 0);
}

// The put hook's answer stands in for the handler's status.
host::Status gHookAnswer = 0;
// The hook has no context argument, so its answer comes from a global.
host::Status AnswerHook(ViewInstance*, int32_t, const void*, uint16_t) { return gHookAnswer; }

TEST_F(NotifyTest, HandlerAndNotifierStatusesMerge) {
  // The hook is set on a local copy of the descriptor, so the shared one is untouched.
  ViewDescriptor d = qxtest::kView;
  d.hooks.putEtc = AnswerHook;
  const struct {
    host::Status handler, subscriber, result;
  } cases[] = {
      {host::VIEW_WARNING, host::VIEW_BAD_FIELD, host::VIEW_BAD_FIELD},
      {host::VIEW_BAD_FIELD, host::VIEW_WARNING, host::VIEW_BAD_FIELD},
      {0, host::VIEW_WARNING, host::VIEW_WARNING},
      {host::VIEW_WARNING, 0, host::VIEW_WARNING},
      {-20, host::VIEW_REFUSED, host::VIEW_REFUSED},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(round);
    host::RotoRequest r = Request(host::OP_INSTANCE_OPEN);
    r.lParam = session_;
    ASSERT_EQ(templateRoto(d, &r, host::kRotoHeaderSize), 0);
    void* v = r.lpv;
    NotifyRecorder rec;
    rec.answer = c.subscriber;
    // With no flags given, this `OP_INSTANCE_NOTIFY` request subscribes, because flags & 3 is 0.
    r = Request(host::OP_INSTANCE_NOTIFY, v);
    r.lpArg1 = reinterpret_cast<void*>(&NotifyRecorder::Callback);
    r.lpArg2 = reinterpret_cast<void*>(rec.ctx());
    ASSERT_EQ(templateRoto(d, &r, host::kRotoHeaderSize), 0);
    gHookAnswer = c.handler;
    // Each round puts a different count value.
    int32_t count = ++round;
    r = Request(host::OP_PUT, v);
    r.lField = qxtest::kCount;
    r.lpArg1 = &count;
    r.lParam = sizeof count;
    EXPECT_EQ(templateRoto(d, &r, host::kRotoHeaderSize), c.result);
    // A put its hook refuses keeps the previous value, so nothing changed
    // and the subscriber hears nothing; every other put is one change.
    EXPECT_EQ(rec.events.size(), host::isError(c.handler) ? 0u : 1u);
    r = Request(host::OP_CLOSE, v);
    EXPECT_EQ(templateRoto(d, &r, host::kRotoHeaderSize), 0);
  }
  // The global is reset so no later use of `AnswerHook` sees this test's last value.
  gHookAnswer = 0;
}

TEST_F(NotifyTest, CloseTellsEachSubscriberOnce) {
  ViewInstance* v = Open();
  NotifyRecorder a, b;
  ASSERT_EQ(Subscribe(v, &NotifyRecorder::Callback, a.ctx()), 0);
  ASSERT_EQ(Subscribe(v, &NotifyRecorder::Callback, b.ctx()), 0);
  // `genClose` drops every subscriber answer and returns `VIEW_OK`.
  a.answer = host::VIEW_BAD_FIELD;  // ignored by close
  EXPECT_EQ(Close(v), 0);
  const std::vector<Event> closing{{host::INSTANCE_CLOSING, 0, 0}};
  EXPECT_EQ(a.events, closing);
  EXPECT_EQ(b.events, closing);
  // The subscriber nodes and the instance block are all freed.
  EXPECT_EQ(host::memLiveCount(), baseline_);
}

TEST_F(NotifyTest, UnsubscribingDuringFiringIsSafe) {
  ViewInstance* v = Open();
  NotifyRecorder self, victim, after;
  // `self` leaves during closing; the list is freed without touching it.
  self.action = [&](NotifyRecorder* rec, int32_t reason) {
    if (reason == host::INSTANCE_CLOSING) {
      // `self` is marked dead during the closing firing, swept when that firing ends, and
      // `FreeNotifies` then frees what remains.
      EXPECT_EQ(Unsubscribe(v, rec), 0);
    }
  };
  ASSERT_EQ(Subscribe(v, &NotifyRecorder::Callback, self.ctx()), 0);
  ASSERT_EQ(Subscribe(v, &NotifyRecorder::Callback, after.ctx()), 0);
  EXPECT_EQ(Close(v), 0);
  EXPECT_EQ(self.events.size(), 1u);
  // Removing itself does not skip `after`, which is still called once.
  EXPECT_EQ(after.events.size(), 1u);
  EXPECT_EQ(host::memLiveCount(), baseline_);

  // A subscriber removed by an earlier one in the same firing is not called,
  // and the list stays usable afterwards.
  v = Open();
  self.events.clear();
  self.action = [&](NotifyRecorder*, int32_t reason) {
    if (reason == host::FIELD_VALUE) {
      // `victim` is marked before its turn in the same firing, so `NotifyFire` skips it.
      EXPECT_EQ(Unsubscribe(v, &victim), 0);
    }
  };
  ASSERT_EQ(Subscribe(v, &NotifyRecorder::Callback, self.ctx()), 0);
  ASSERT_EQ(Subscribe(v, &NotifyRecorder::Callback, victim.ctx()), 0);
  EXPECT_EQ(PutText(v, qxtest::kName, "One"), 0);
  EXPECT_TRUE(victim.events.empty());
  self.action = nullptr;
  // `victim` was swept when the first firing ended, so only `self` hears the second put.
  EXPECT_EQ(PutText(v, qxtest::kName, "Two"), 0);
  EXPECT_EQ(self.events.size(), 2u);
  EXPECT_TRUE(victim.events.empty());
  EXPECT_EQ(Close(v), 0);
  EXPECT_EQ(host::memLiveCount(), baseline_);
}

TEST_F(NotifyTest, SubscriberAddedDuringFiringHearsTheNextRound) {
  ViewInstance* v = Open();
  NotifyRecorder adder, late;
  adder.action = [&](NotifyRecorder*, int32_t reason) {
    // Checking that `adder` has exactly one event limits the subscribe to the first put. Without
    // it, `late` would be added again on later puts.
    if (reason == host::FIELD_VALUE && late.events.empty() && adder.events.size() == 1) {
      EXPECT_EQ(Subscribe(v, &NotifyRecorder::Callback, late.ctx()), 0);
    }
  };
  ASSERT_EQ(Subscribe(v, &NotifyRecorder::Callback, adder.ctx()), 0);
  EXPECT_EQ(PutText(v, qxtest::kName, "First"), 0);
  // `late` was appended past the nodes counted for the first firing, so it hears nothing from that
  // put.
  EXPECT_TRUE(late.events.empty());
  EXPECT_EQ(PutText(v, qxtest::kName, "Second"), 0);
  // It hears the next put exactly once.
  EXPECT_EQ(late.events.size(), 1u);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(NotifyTest, SubscriptionFlags) {
  ViewInstance* v = Open();
  NotifyRecorder rec;
  // Flags 2 and 3 do nothing and return 0.
  EXPECT_EQ(Subscribe(v, &NotifyRecorder::Callback, rec.ctx(), 2), 0);
  EXPECT_EQ(Subscribe(v, &NotifyRecorder::Callback, rec.ctx(), 3), 0);
  EXPECT_EQ(Subscribe(v, &NotifyRecorder::Callback, rec.ctx(), kNotifyUnsubscribe), 0)
      << "unsubscribing what is not subscribed is not an error";
  EXPECT_EQ(PutText(v, qxtest::kName, "Nobody"), 0);
  EXPECT_TRUE(rec.events.empty());

  // Twice subscribed is twice called; one unsubscribe removes one.
  ASSERT_EQ(Subscribe(v, &NotifyRecorder::Callback, rec.ctx()), 0);
  ASSERT_EQ(Subscribe(v, &NotifyRecorder::Callback, rec.ctx()), 0);
  EXPECT_EQ(PutText(v, qxtest::kName, "Twice"), 0);
  // The same pair subscribed twice gives two nodes and two calls.
  EXPECT_EQ(rec.events.size(), 2u);
  // One unsubscribe removes only the first matching node.
  EXPECT_EQ(Unsubscribe(v, &rec), 0);
  EXPECT_EQ(PutText(v, qxtest::kName, "Once"), 0);
  EXPECT_EQ(rec.events.size(), 3u);

  // A null callback is refused outright and nothing is added.
  EXPECT_EQ(Subscribe(v, nullptr, 0), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(NotifyTest, SubscriberOutOfMemory) {
  ViewInstance* v = Open();
  NotifyRecorder rec;
  // The node's allocation is made to fail. `memFailAt(0)` right after lets later allocations in
  // the test succeed.
  host::memFailAt(1);
  EXPECT_EQ(Subscribe(v, &NotifyRecorder::Callback, rec.ctx()), host::VIEW_NO_MEMORY);
  host::memFailAt(0);
  auto msgs = Messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].number, kMsgNoMemory);
  // The no-memory message names the view and the subscribe text.
  EXPECT_EQ(msgs[0].text, Formatted(kMsgNoMemory, {host::textGet(host::kAppQX, 9991),
                                                   host::textGet(host::kAppQX, kTextSubscribe)}));
  // Nothing was added, so the put stays silent.
  EXPECT_EQ(PutText(v, qxtest::kName, "Quiet"), 0);
  EXPECT_TRUE(rec.events.empty());
  EXPECT_EQ(Close(v), 0);
}

TEST_F(NotifyTest, NoSubscriberMeansNoSnapshot) {
  ViewInstance* v = Open();
  EXPECT_EQ(PutText(v, qxtest::kName, "Unseen"), 0);
  const unsigned char* snap = v->snapshotImages[0];
  // With no subscriber, the put leaves the snapshot image as it was allocated, with every byte
  // zero.
  for (uint32_t i = 0; i < v->imageLength[0]; ++i) ASSERT_EQ(snap[i], 0) << "byte " << i;
  EXPECT_EQ(Close(v), 0);
}

// The attribute and presentation notifiers, driven on an open instance.
TEST_F(NotifyTest, AttributeAndPresentationNotifiers) {
  ViewInstance* v = Open();
  NotifyRecorder rec;
  ASSERT_EQ(Subscribe(v, &NotifyRecorder::Callback, rec.ctx()), 0);
  // The attribute and presentation arrays are indexed by field number from 1, so each holds the
  // field count plus one words.
  const size_t words = qxtest::kFieldCount + 1;
  // Copying the words into the snapshot makes the two toggles below the only differences.
  std::memcpy(v->attribSnapshot, v->attribs, words * sizeof(uint32_t));

  v->attribs[qxtest::kCode] ^= kAttrChanged;  // the changed bit alone: silent
  v->attribs[qxtest::kAmount] &= ~kAttrEditable;
  // The event's extra carries the whole new attribute word, not just the changed bit.
  EXPECT_EQ(NotifyAttribs(v), 0);
  EXPECT_EQ(
      rec.events,
      (std::vector<Event>{{host::FIELD_ATTRIBUTES, qxtest::kAmount, v->attribs[qxtest::kAmount]}}));

  // A validation error kept in the instance stops the notifier first.
  rec.events.clear();
  v->call.eValidation = host::VIEW_CHECK_FAILED;
  EXPECT_EQ(NotifyAttribs(v), host::VIEW_CHECK_FAILED);
  EXPECT_TRUE(rec.events.empty());
  // `eValidation` is cleared so later notifier calls and the close do not merge it.
  v->call.eValidation = 0;

  std::memset(v->presentation, 0, words * sizeof(uint32_t));
  // With every word cleared, nothing fires.
  EXPECT_EQ(NotifyPresentation(v), 0) << "no word set";
  EXPECT_TRUE(rec.events.empty());
  v->presentation[qxtest::kName] = kPresentAttribs | kPresentPresentation;
  // The gate is opened so the set word below is seen.
  v->anyPresentation = 1;
  EXPECT_EQ(NotifyPresentation(v), 0);
  EXPECT_EQ(rec.events,
            (std::vector<Event>{{host::FIELD_ATTRIBUTES, qxtest::kName, v->attribs[qxtest::kName]},
                                {host::FIELD_PRESENTATION, qxtest::kName, 0}}));
  EXPECT_EQ(Close(v), 0);
}

}  // namespace
}  // namespace tmpl::testing
