/*
 * Checks how named events wait on a sender, run and are freed, then the pending counter and the
 * event that takes a render record out of the renderer. Test events write their tag to a shared
 * journal when run and count their own deletion, so order, single execution and ownership can all
 * be read from it afterwards. A plain send empties the list of one name, while a latched send also
 * makes later events under that name run at once. The renderer is replaced by a sink that only
 * records what it is told to remove.
 */
#include "engine/loading/LoaderCounter.h"
#include "render/frame/RemoveRenderObjectEvent.h"
#include "engine/loading/SenderEvents.h"
#include "render/frame/RenderRecordSink.h"
#include "render/frame/RenderObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Events keep a reference to the journal and write to it even from their destructor, so each test
// declares it before the sender and it is destroyed last.
struct Journal {
    std::vector<std::string> ran;
    int deleted = 0;
};

class FnEvent final : public Event {
public:
    FnEvent(Journal& j, std::string tag, std::function<void()> then = {})
        : j_(j), tag_(std::move(tag)), then_(std::move(then))
    {
    }
    ~FnEvent() override { ++j_.deleted; }
    void execute() override
    {
        // The tag goes in before the callback runs, so events run from inside the callback are
        // listed after the one that caused them.
        j_.ran.push_back(tag_);
        if (then_)
            then_();
    }

private:
    Journal& j_;
    std::string tag_;
    std::function<void()> then_;
};

} // namespace

TEST(SenderEvents, EachEventRunsOnceInOrderAndIsDeleted)
{
    Journal j;
    SenderEvents sender;
    sender.addEvent("eventLoaded", std::make_unique<FnEvent>(j, "a"));
    sender.addEvent("eventLoaded", std::make_unique<FnEvent>(j, "b"));
    sender.addEvent("other", std::make_unique<FnEvent>(j, "x"));

    sender.sendEvent("nothingQueued");
    EXPECT_TRUE(j.ran.empty());

    sender.sendEvent("eventLoaded");
    EXPECT_EQ(j.ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(j.deleted, 2);
    EXPECT_FALSE(sender.hasEvents("eventLoaded"));

    sender.sendEvent("eventLoaded"); // a second send finds nothing
    EXPECT_EQ(j.ran.size(), 2u);
    EXPECT_EQ(sender.countEvents("other"), 1u);
}

TEST(SenderEvents, EventsQueuedOrSentDuringASendRunInThatSend)
{
    Journal j;
    SenderEvents sender;
    // The first event adds to the list being sent and sends the same name again from within. A
    // sender that walked its list with plain iterators could break here, as the list grows and
    // empties during the walk.
    sender.addEvent("e", std::make_unique<FnEvent>(j, "first", [&] {
                        sender.addEvent("e", std::make_unique<FnEvent>(j, "appended"));
                        sender.sendEvent("e"); // re-entrant: runs what is queued, breaks nothing
                    }));
    sender.addEvent("e", std::make_unique<FnEvent>(j, "second"));
    sender.sendEvent("e");
    // The order is that of queueing, whichever of the two nested sends ran an event, and three
    // deletions for three events show that none was run or freed twice.
    EXPECT_EQ(j.ran, (std::vector<std::string>{"first", "second", "appended"}));
    EXPECT_EQ(j.deleted, 3);

    // A later addEvent under the name starts a new list.
    sender.addEvent("e", std::make_unique<FnEvent>(j, "later"));
    EXPECT_EQ(j.ran.size(), 3u);
    sender.sendEvent("e");
    EXPECT_EQ(j.ran.back(), "later");
}

TEST(SenderEvents, DestroyingTheSenderDeletesQueuedEventsUnrun)
{
    Journal j;
    {
        // The inner block ends the sender's life while the journal is still there to count the
        // deletions.
        SenderEvents sender;
        sender.addEvent("a", std::make_unique<FnEvent>(j, "a"));
        sender.addEvent("b", std::make_unique<FnEvent>(j, "b"));
    }
    EXPECT_TRUE(j.ran.empty());
    EXPECT_EQ(j.deleted, 2);
}

TEST(SenderEvents, AnEventQueuedAfterALatchedSendRunsAtOnce)
{
    Journal j;
    SenderEvents sender;
    sender.addEvent("eventLoaded", std::make_unique<FnEvent>(j, "waiting"));
    sender.sendLatchedEvent("eventLoaded");
    EXPECT_EQ(j.ran, (std::vector<std::string>{"waiting"}));

    // After the latched send this event runs inside addEvent itself and is deleted there, so
    // nothing is left queued under the name.
    sender.addEvent("eventLoaded", std::make_unique<FnEvent>(j, "late"));
    EXPECT_EQ(j.ran, (std::vector<std::string>{"waiting", "late"}));
    EXPECT_EQ(j.deleted, 2);
    EXPECT_FALSE(sender.hasEvents("eventLoaded"));

    // A plain send latches nothing.
    sender.sendEvent("uploadComplead");
    sender.addEvent("uploadComplead", std::make_unique<FnEvent>(j, "queued"));
    EXPECT_EQ(sender.countEvents("uploadComplead"), 1u);
}

TEST(LoaderCounter, CountsPendingTasksAndNeverGoesBelowZero)
{
    LoaderCounter counter;
    EXPECT_TRUE(counter.isLoaded());
    counter.incPending();
    counter.incPending();
    counter.decPending();
    EXPECT_FALSE(counter.isLoaded());
    counter.decPending();
    EXPECT_TRUE(counter.isLoaded());
    // The count is already 0, so this extra call must change nothing; at -1, a later incPending
    // would bring it to 0 and hide a task still pending.
    counter.decPending();
    EXPECT_EQ(counter.getPending(), 0);
}

namespace {
// The sink registers itself for its lifetime and clears the registration when it goes, so a later
// test does not call into a destroyed object.
struct RemovedRecords : RenderRecordSink {
    RemovedRecords() { RenderRecordSink::set(this); }
    ~RemovedRecords() override { RenderRecordSink::set(nullptr); }
    void removeRenderObject(RenderObject* record) override { removed.push_back(record); }
    std::vector<RenderObject*> removed;
};
} // namespace

TEST(RemoveRenderObjectEvent, TakesTheRecordOutOfTheRendererAndDeletesIt)
{
    RemovedRecords renderer;
    SenderEvents uploads;
    auto owned = std::make_unique<RenderObject>();
    // The event takes ownership of the record, so only its address is kept. By the time of the
    // check below the record has been deleted, and the pointer may be compared but not followed.
    RenderObject* copy = owned.get();
    uploads.addEvent("uploadComplead", std::make_unique<RemoveRenderObjectEvent>(std::move(owned)));
    uploads.addEvent("uploadComplead", std::make_unique<RemoveRenderObjectEvent>(std::make_unique<RenderObject>()));
    uploads.addEvent("other", std::make_unique<RemoveRenderObjectEvent>(
                                  std::make_unique<RenderObject>())); // never sent: freed unrun
    uploads.sendEvent("uploadComplead");
    ASSERT_EQ(renderer.removed.size(), 2u);
    EXPECT_EQ(renderer.removed[0], copy);

    // Without a running renderer the record is only deleted.
    RenderRecordSink::set(nullptr);
    uploads.addEvent("uploadComplead", std::make_unique<RemoveRenderObjectEvent>(std::make_unique<RenderObject>()));
    uploads.sendEvent("uploadComplead");
    // The sink object is still alive but no longer registered, so its count stays at the 2
    // removals from the first send.
    EXPECT_EQ(renderer.removed.size(), 2u); // the sanitizer checks every delete
}
