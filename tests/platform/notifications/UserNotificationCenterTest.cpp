/*
 * Tests UserNotificationCenter from scheduling through delivery to the user's answer, with a
 * recording backend in place of the screen and a recording delegate in place of the program. The
 * fixture gives each test a manual clock and a temporary storage directory, and a centre made
 * again on that directory stands for a restart of the program. The centre's own lists change
 * within the call, whereas the delegate and the backend hear of it through the main event loop.
 * Tests therefore run the loop or drain the queue before they look at either of those.
 */
#include "platform/notifications/UserNotificationCenter.h"

#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/notifications/NotificationResponse.h"
#include "platform/notifications/RecordingBackend.h"
#include "platform/notifications/ScheduledNotificationFile.h"
#include "platform/notifications/ScheduledNotificationList.h"

#include "tests/support/EventLoop.h"
#include "tests/support/ManualClockScope.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

namespace {

using platform::notifications::RecordingBackend;
using platform::notifications::ScheduledNotificationList;
using platform::notifications::UserNotification;
using platform::notifications::UserNotificationCenter;
using platform::notifications::UserNotificationCenterDelegate;
using ActivationType = UserNotification::ActivationType;
using namespace std::chrono_literals;

// Times are in milliseconds, so a minute is 60'000.
constexpr std::int64_t kStart = 1'700'000'000'000;
constexpr std::int64_t kMinute = 60'000;
const QString kItemKey = QStringLiteral("ITEM_ID");
const QString kFileName = QStringLiteral("scheduled-notifications.sqlite");
const QString kLegacyFileName = QStringLiteral("scheduled-notifications.json");

// The user info value is derived from the identifier: "a" gets "a-item", so a test can tell that
// the right user info came through. Removal calls also use this with no date, because there only
// the identifier matters.
UserNotification alert(const QString& identifier, std::optional<std::int64_t> deliveryDate)
{
    UserNotification notification;
    notification.setIdentifier(identifier);
    notification.setTitle(QStringLiteral("Buy milk"));
    notification.setSubtitle(QStringLiteral("Due in 5 minutes"));
    notification.setDeliveryDate(deliveryDate);
    notification.setPlaysSound(true);
    notification.setHasActionButton(true);
    notification.setActionButtonTitle(QStringLiteral("Later"));
    notification.setUserInfo({{kItemKey, identifier + QStringLiteral("-item")}});
    return notification;
}

QStringList identifiers(const std::vector<UserNotification>& notifications)
{
    QStringList result;
    for (const UserNotification& notification : notifications) {
        result.append(notification.identifier());
    }
    return result;
}

// Takes the item apart from the identifier, so that several notifications can share one user info
// value and form a group.
UserNotification ofItem(const QString& identifier, std::int64_t deliveryDate, const QString& item)
{
    UserNotification notification = alert(identifier, deliveryDate);
    notification.setUserInfo({{kItemKey, item}});
    return notification;
}

// Brings rows read from the file into date order, to compare them with the centre's schedule.
// Equal dates keep the order in which they were passed in.
ScheduledNotificationList listOf(std::vector<UserNotification> notifications)
{
    ScheduledNotificationList list;
    list.assign(std::move(notifications));
    return list;
}

// Records what the centre tells it; lives on the main thread with the test.
class RecordingDelegate final : public UserNotificationCenterDelegate {
public:
    // Every callback notes its thread before recording. The vectors have no lock, which holds only
    // as long as the centre calls on the main thread, where the tests read them.
    bool shouldPresentNotification(UserNotificationCenter&, const UserNotification& notification) override
    {
        noteThread();
        asked.push_back(notification);
        return present;
    }
    void didDeliverNotification(UserNotificationCenter&, const UserNotification& notification) override
    {
        noteThread();
        delivered.push_back(notification);
        // The time is taken inside the callback, so that a test can show that delivery did not
        // come before its date.
        deliveredAt.push_back(platform::Clock::now());
    }
    void didActivateNotification(UserNotificationCenter&, const UserNotification& notification) override
    {
        noteThread();
        activated.push_back(notification);
    }

    // The answer given to the centre's question; a test sets it to false to decline.
    bool present = true;
    bool onlyMainThread = true;
    std::vector<UserNotification> asked;
    std::vector<UserNotification> delivered;
    std::vector<std::int64_t> deliveredAt;
    std::vector<UserNotification> activated;

private:
    // Once false the flag stays false, so a single call from another thread is still visible at
    // the end of the test.
    void noteThread() { onlyMainThread = onlyMainThread && platform::dispatch::isMainThread(); }
};

class UserNotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { center = makeCenter(); }

    void TearDown() override
    {
        // The centre goes before the queue is drained, so whatever it left there runs without it,
        // in every test. The thread check comes last and covers those calls as well.
        center.reset();
        tests::drainMainQueue();
        EXPECT_TRUE(delegate->onlyMainThread);
    }

    // Without an argument it opens the fixture's own directory, so a second call finds what an
    // earlier centre saved. The delegate is shared by all centres made here, and its records carry
    // on across a restart.
    std::unique_ptr<UserNotificationCenter> makeCenter(std::optional<QString> storage = std::nullopt)
    {
        auto recording = std::make_unique<RecordingBackend>();
        // The pointer is taken before ownership moves to the centre. It follows the centre made
        // last and is valid only as long as that centre lives.
        backend = recording.get();
        auto made = std::make_unique<UserNotificationCenter>(std::move(recording), storage.value_or(directory.path()));
        made->setDelegate(delegate);
        return made;
    }

    QString storedFile() const { return QDir(directory.path()).filePath(kFileName); }

    std::vector<UserNotification> inFile() const
    {
        // A new file object for each call, so the answer comes from the disk and not from the
        // centre's memory.
        return platform::notifications::ScheduledNotificationFile(directory.path()).read();
    }

    // How many saves the file has seen, read from the file itself.
    std::int64_t saves() const
    {
        // A file without a generation counts as never saved.
        return platform::notifications::ScheduledNotificationFile(directory.path()).generation().value_or(0);
    }

    // Declared first and so destroyed last: the manual clock and the directory below outlast the
    // centre.
    tests::ManualClockScope clockScope{kStart};
    QTemporaryDir directory;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // Not owned; see makeCenter().
    RecordingBackend* backend = nullptr;
    std::unique_ptr<UserNotificationCenter> center;
};

TEST_F(UserNotificationCenterTest, FiringOnTheManualClockReachesTheDelegate)
{
    const UserNotification scheduled = alert(QStringLiteral("a"), kStart + kMinute);
    center->scheduleNotification(scheduled);

    // The last millisecond before the date, to show that the centre does not round or deliver
    // ahead.
    clockScope.clock().setNow(kStart + kMinute - 1);
    center->checkDue();
    // Delegate calls arrive through the event loop, so without this run a delivery that came too
    // early would go unnoticed.
    tests::runFor(20ms);
    EXPECT_TRUE(delegate->delivered.empty()) << "one millisecond early";

    clockScope.clock().setNow(kStart + kMinute);
    center->checkDue();
    // Read before the event loop runs again: checkDue() itself moves the notification from one
    // list to the other, and only the delegate is told later.
    EXPECT_TRUE(center->scheduledNotifications().empty());
    EXPECT_EQ(center->deliveredNotifications(), std::vector{scheduled});
    ASSERT_TRUE(tests::runUntil([&] { return !delegate->delivered.empty(); }));
    EXPECT_EQ(delegate->asked, std::vector{scheduled});
    EXPECT_EQ(delegate->delivered, std::vector{scheduled});
    EXPECT_EQ(delegate->delivered.front().userInfoValue(kItemKey), QStringLiteral("a-item"));
    EXPECT_EQ(backend->shownNotifications(), std::vector{scheduled});
}

TEST_F(UserNotificationCenterTest, ScheduledListIsInDateOrderAndOneIdentifierIsScheduledOnce)
{
    // The dates are b 3, a 1, c 2, e 3 and then a again at 4. The second a replaces the first and
    // moves to the end, and e stays behind b at the same date.
    center->scheduleNotification(alert(QStringLiteral("b"), kStart + 3 * kMinute));
    center->scheduleNotification(alert(QStringLiteral("a"), kStart + 1 * kMinute));
    center->scheduleNotification(alert(QStringLiteral("c"), kStart + 2 * kMinute));
    center->scheduleNotification(alert(QStringLiteral("e"), kStart + 3 * kMinute));
    center->scheduleNotification(alert(QStringLiteral("a"), kStart + 4 * kMinute));
    EXPECT_EQ(identifiers(center->scheduledNotifications()), (QStringList{"c", "b", "e", "a"}))
        << "equal dates keep the order scheduled; scheduling again replaces";

    // The notification passed in has no date, unlike the scheduled one, so only the identifier can
    // decide the match.
    center->removeScheduledNotification(alert(QStringLiteral("b"), std::nullopt));
    EXPECT_EQ(identifiers(center->scheduledNotifications()), (QStringList{"c", "e", "a"}));

    // Of the two x the later one wins, with minute 1 in place of 5, and so comes before y at
    // minute 2. The one without identifier is first with the date kStart. That date has already
    // come by the clock, yet it is still listed: setting the schedule does not deliver.
    center->setScheduledNotifications({alert(QStringLiteral("x"), kStart + 5 * kMinute),
                                       alert(QStringLiteral("y"), kStart + 2 * kMinute),
                                       alert(QStringLiteral("x"), kStart + 1 * kMinute), alert(QString(), kStart)});
    const std::vector<UserNotification> replaced = center->scheduledNotifications();
    ASSERT_EQ(replaced.size(), 3u);
    EXPECT_FALSE(replaced[0].identifier().isEmpty()) << "a notification without identifier is given one";
    EXPECT_EQ(identifiers({replaced[1], replaced[2]}), (QStringList{"x", "y"}));
    EXPECT_EQ(replaced[1].deliveryDate(), kStart + kMinute) << "the last of one identifier is kept";
}

TEST_F(UserNotificationCenterTest, ScheduledListOutlivesTheCentreInAPrivateFile)
{
    UserNotification detailed = alert(QStringLiteral("full"), kStart + 2 * kMinute);
    // Non-ASCII letters, quotes, a line break and an empty user info value have to come back
    // unchanged, and so does a notification with little more than an identifier and a date.
    detailed.setInformativeText(QStringLiteral("Ünïcode & \"quotes\"\nand lines"));
    detailed.setUserInfo({{kItemKey, QStringLiteral("r1")}, {QStringLiteral("other"), QString()}});
    UserNotification plain;
    plain.setIdentifier(QStringLiteral("plain"));
    plain.setDeliveryDate(kStart + kMinute);
    center->scheduleNotification(detailed);
    center->scheduleNotification(plain);
    // Neither flush() nor the event loop has run, so destroying the centre has to leave the
    // schedule saved.
    center.reset();

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(storedFile()).constData(), &info), 0);
    // Only the permission bits are compared: reading and writing for the owner, nothing for
    // anybody else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    center = makeCenter();
    // Scheduled as detailed, plain but expected by date: plain is due a minute earlier.
    EXPECT_EQ(center->scheduledNotifications(), (std::vector{plain, detailed}));
}

TEST_F(UserNotificationCenterTest, ABurstOfChangesIsSavedOnceAtItsEnd)
{
    constexpr int kBurst = 1000;
    // Well above the few writes a long burst may take, well below one per change.
    constexpr int kMostWrites = kBurst / 10;

    // As the reminder service does: one call after another from its own thread,
    // while the main event loop runs.
    std::atomic<bool> done{false};
    std::thread caller([&] {
        for (int i = 0; i < kBurst; ++i) {
            // The dates cycle through seven minutes, so well over a hundred notifications share
            // each one and the order of ties is tested as well.
            center->scheduleNotification(alert(QString::number(i), kStart + (1 + i % 7) * kMinute));
        }
        done = true;
    });
    // Waiting in the event loop instead of joining at once lets the centre save while the burst is
    // still going on.
    ASSERT_TRUE(tests::runUntil([&] { return done.load(); }));
    caller.join();
    // Every identifier is different, so a full count means that the last change has reached the
    // file.
    ASSERT_TRUE(tests::runUntil([&] { return inFile().size() == kBurst; })) << "saved without being asked";
    const std::int64_t burstWrites = saves();
    EXPECT_GE(burstWrites, 1);
    EXPECT_LE(burstWrites, kMostWrites);
    EXPECT_EQ(identifiers(listOf(inFile()).notifications()), identifiers(center->scheduledNotifications()))
        << "every change is in the file";

    // Gives a save that should not happen time to show itself in the count.
    tests::runFor(300ms);
    EXPECT_EQ(saves(), burstWrites) << "nothing left to save";

    center->removeScheduledNotification(alert(QStringLiteral("0"), std::nullopt));
    // The event loop does not run between the removal and the checks, so flush() has to write
    // before it returns, and exactly once.
    center->flush();
    EXPECT_EQ(saves(), burstWrites + 1);
    EXPECT_EQ(inFile().size(), static_cast<std::size_t>(kBurst - 1)) << "flushed without the event loop";

    const std::vector<UserNotification> before = center->scheduledNotifications();
    // The flush above saved the last change. The centre must know that and not write the same
    // schedule again.
    center.reset();
    EXPECT_EQ(saves(), burstWrites + 1) << "the destructor has nothing left to save";
    center = makeCenter();
    EXPECT_EQ(center->scheduledNotifications(), before);
}

TEST_F(UserNotificationCenterTest, AGroupIsRemovedByItsUserInfoValueAndTheRestKeepsItsOrder)
{
    enum class Index { BeforeScheduling, AfterScheduling, OtherKey };
    // Indexing serves only to find a group; the outcome has to be the same in each round, also
    // when the index is on a key that these notifications do not carry.
    for (const Index index : {Index::BeforeScheduling, Index::AfterScheduling, Index::OtherKey}) {
        SCOPED_TRACE(static_cast<int>(index));
        // One centre serves all rounds, and each round leaves b1 behind, which would upset the
        // next.
        center->setScheduledNotifications({});
        if (index == Index::BeforeScheduling) {
            center->setIndexedUserInfoKey(kItemKey);
        } else if (index == Index::OtherKey) {
            center->setIndexedUserInfoKey(QStringLiteral("OTHER"));
        }
        // After the move of b3 and the removal of a2 the schedule reads b1 at minute 1, then a1,
        // c1 and b2 at minute 2, then b3 at minute 4.
        center->scheduleNotification(ofItem(QStringLiteral("a1"), kStart + 2 * kMinute, QStringLiteral("a")));
        center->scheduleNotification(ofItem(QStringLiteral("b1"), kStart + 1 * kMinute, QStringLiteral("b")));
        center->scheduleNotification(ofItem(QStringLiteral("c1"), kStart + 2 * kMinute, QStringLiteral("c")));
        center->scheduleNotification(ofItem(QStringLiteral("b2"), kStart + 2 * kMinute, QStringLiteral("b")));
        center->scheduleNotification(ofItem(QStringLiteral("a2"), kStart + 3 * kMinute, QStringLiteral("a")));
        center->scheduleNotification(ofItem(QStringLiteral("b3"), kStart + 4 * kMinute, QStringLiteral("b")));
        // Moved to another group: it goes with that group, not with its old one.
        center->scheduleNotification(ofItem(QStringLiteral("b3"), kStart + 4 * kMinute, QStringLiteral("c")));
        center->removeScheduledNotification(alert(QStringLiteral("a2"), std::nullopt));
        if (index == Index::AfterScheduling) {
            center->setIndexedUserInfoKey(kItemKey);
        }

        // Takes b1 and b2. b3 stays, because its replacement carries c.
        center->removeScheduledNotificationsWithUserInfoValue(kItemKey, QStringLiteral("b"));
        EXPECT_EQ(identifiers(center->scheduledNotifications()), (QStringList{"a1", "c1", "b3"}));

        // Takes c1 and b3 together, the latter by its new value. The call after it names a value
        // that nobody has and must leave a1 alone.
        center->removeScheduledNotificationsWithUserInfoValue(kItemKey, QStringLiteral("c"));
        center->removeScheduledNotificationsWithUserInfoValue(kItemKey, QStringLiteral("none"));
        EXPECT_EQ(identifiers(center->scheduledNotifications()), QStringList{"a1"});

        // Group b had been emptied and forms again with this one. Removing group a afterwards must
        // not touch it.
        center->scheduleNotification(ofItem(QStringLiteral("b1"), kStart + 1 * kMinute, QStringLiteral("b")));
        center->removeScheduledNotificationsWithUserInfoValue(kItemKey, QStringLiteral("a"));
        EXPECT_EQ(identifiers(center->scheduledNotifications()), QStringList{"b1"}) << "a group can form again";
    }
}

TEST_F(UserNotificationCenterTest, NotificationDueWhileTheProgramWasNotRunningIsDeliveredAtStart)
{
    const UserNotification missed = alert(QStringLiteral("missed"), kStart + 10 * kMinute);
    const UserNotification later = alert(QStringLiteral("later"), kStart + 120 * kMinute);
    center->scheduleNotification(missed);
    center->scheduleNotification(later);
    center.reset();
    // No centre exists while the hour passes: missed, at minute 10, is now overdue, and later, at
    // minute 120, still has an hour to go.
    clockScope.clock().advance(60 * kMinute);

    center = makeCenter();

    ASSERT_TRUE(tests::runUntil([&] { return !delegate->delivered.empty(); })) << "without an explicit check";
    EXPECT_EQ(delegate->delivered, std::vector{missed});
    EXPECT_EQ(center->scheduledNotifications(), std::vector{later});
    // A second restart reads the file again. Had the delivery not been saved, missed would be back
    // in the schedule.
    center.reset();
    center = makeCenter();
    EXPECT_EQ(center->scheduledNotifications(), std::vector{later}) << "the delivery was saved";
}

TEST_F(UserNotificationCenterTest, FileProblemsAreLoggedAndTheCentreKeepsWorking)
{
    // Each case below makes centres on a storage of its own, so the fixture's is not needed.
    center.reset();
    struct Case {
        // The contents go into the older JSON file, or, with storageIsAFile, the storage path
        // itself is an ordinary file. The last member is a part of the message that has to be
        // logged.
        const char* name;
        QByteArray contents;
        bool storageIsAFile;
        const char* logged;
    };
    for (const Case& c : {
             Case{"garbage", "{not json", false, "ignoring the unreadable scheduled notifications"},
             Case{"wrong shape", "[1, 2]", false, "ignoring the unreadable scheduled notifications"},
             Case{"entry without identifier", R"({"notifications":[{"title":"x"}]})", false, "skipping"},
             Case{"storage not a folder", "", true, "could not save the scheduled notifications"},
         }) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        QString storage = root.path();
        if (c.storageIsAFile) {
            // A path to an ordinary file, in which no folder or file can be made, so every save
            // there fails.
            storage = QDir(root.path()).filePath(QStringLiteral("file"));
            QFile file(storage);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            // The inner scope closes the file, and with that writes its contents out, before the
            // centre looks for it.
            QFile file(QDir(storage).filePath(QStringLiteral("scheduled-notifications.json")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
        }
        // Starts before the centre is made, since complaints about the old file may come while it
        // is being read.
        platform::Log::Capture log;

        auto broken = makeCenter(storage);
        broken->scheduleNotification(alert(QStringLiteral("a"), kStart + kMinute));
        // Forces a save at once, so that a failure is logged before the messages are read.
        broken->flush();

        // Holds even where nothing can be saved: the schedule lives on in memory.
        EXPECT_EQ(identifiers(broken->scheduledNotifications()), QStringList{"a"});
        const QStringList messages = log.messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const QString& message) {
            return message.contains(QLatin1String(c.logged));
        })) << messages.join(u'\n').toStdString();
        // The first centre is gone before another opens the same storage, so the second can know
        // the notification only from the file.
        broken.reset();
        if (!c.storageIsAFile) {
            EXPECT_EQ(identifiers(makeCenter(storage)->scheduledNotifications()), QStringList{"a"})
                << "the next save replaces the unreadable file";
        }
    }
}

TEST_F(UserNotificationCenterTest, AFailedSaveIsTriedAgainWithoutAnotherChange)
{
    // A folder where the file belongs fails every save until it goes.
    ASSERT_TRUE(QDir().mkpath(storedFile()));
    platform::Log::Capture log;

    center->scheduleNotification(alert(QStringLiteral("a"), kStart + kMinute));
    // Waits until a save has really failed. Clearing the way earlier could let the first attempt
    // succeed, and the retry would go untested.
    ASSERT_TRUE(tests::runUntil([&] {
        const QStringList messages = log.messages();
        return std::any_of(messages.begin(), messages.end(), [](const QString& message) {
            return message.contains(QLatin1String("could not save the scheduled notifications"));
        });
    }));
    // Removes only an empty folder, so it also shows that the failed save left nothing inside.
    ASSERT_TRUE(QDir().rmdir(storedFile()));

    // No call to the centre follows the removal of the folder, so the centre itself must try again
    // within the five seconds.
    EXPECT_TRUE(tests::runUntil([&] { return identifiers(inFile()) == QStringList{"a"}; }, 5s))
        << "saved with no further change or flush";
}

TEST_F(UserNotificationCenterTest, PresentationFollowsTheDelegateAndPushesStaySilent)
{
    // The first two flags go in, the last two are expected: shown on the screen by the backend,
    // and kept in the centre's list of delivered notifications.
    struct Case {
        const char* name;
        bool present;
        bool remote;
        bool shown;
        bool listed;
    };
    // Declining keeps a notification off the screen but not out of the list. A remote one is
    // neither shown nor listed, although the delegate would have agreed.
    for (const Case& c : {
             Case{"presented", true, false, true, true},
             Case{"declined by the delegate", false, false, false, true},
             Case{"remote push", true, true, false, false},
         }) {
        SCOPED_TRACE(c.name);
        // Calls left from the round before are run off here, before the delegate's records are
        // emptied; otherwise they could land in this round.
        center->removeAllDeliveredNotifications();
        tests::drainMainQueue();
        *delegate = RecordingDelegate();
        // Must follow the reset above, which puts the answer back to true.
        delegate->present = c.present;
        UserNotification notification = alert(QStringLiteral("n"), std::nullopt);
        notification.setRemote(c.remote);

        center->deliverNotification(notification);
        // The one call that comes in all three cases, and so the one to wait for.
        ASSERT_TRUE(tests::runUntil([&] { return !delegate->delivered.empty(); }));

        EXPECT_EQ(delegate->delivered, std::vector{notification}) << "the delegate hears of every delivery";
        // A remote notification is not put to the delegate at all, whatever it would have
        // answered.
        EXPECT_EQ(delegate->asked.size(), c.remote ? 0u : 1u);
        EXPECT_EQ(backend->shownNotifications().size(), c.shown ? 1u : 0u);
        EXPECT_EQ(center->deliveredNotifications().size(), c.listed ? 1u : 0u);
    }
}

TEST_F(UserNotificationCenterTest, AnswersOfTheUserReachTheDelegateAsActivations)
{
    UserNotification plain = alert(QStringLiteral("plain"), std::nullopt);
    // The title of the button remains set; this flag alone has to rule out the action.
    plain.setHasActionButton(false);
    for (const UserNotification& notification :
         {alert(QStringLiteral("a"), kStart), alert(QStringLiteral("b"), kStart), plain}) {
        center->deliverNotification(notification);
    }
    // The backend can only be clicked once it shows the notifications, and that happens through
    // the event loop.
    ASSERT_TRUE(tests::runUntil([&] { return backend->shownNotifications().size() == 3; }));

    backend->click(QStringLiteral("a"));
    backend->pressActionButton(QStringLiteral("b"));
    backend->pressActionButton(QStringLiteral("plain"));
    ASSERT_TRUE(tests::runUntil([&] { return delegate->activated.size() == 2; }));
    // The wait above ends at two activations. This gives a wrong third one, from the notification
    // without a button, time to arrive.
    tests::runFor(20ms);

    ASSERT_EQ(delegate->activated.size(), 2u) << "no action button, no action";
    EXPECT_EQ(delegate->activated[0].identifier(), QStringLiteral("a"));
    EXPECT_EQ(delegate->activated[0].activationType(), ActivationType::ContentsClicked);
    EXPECT_EQ(delegate->activated[1].identifier(), QStringLiteral("b"));
    EXPECT_EQ(delegate->activated[1].activationType(), ActivationType::ActionButtonClicked);
    EXPECT_EQ(delegate->activated[1].userInfoValue(kItemKey), QStringLiteral("b-item"));
    EXPECT_EQ(identifiers(center->deliveredNotifications()), (QStringList{"a", "b", "plain"}))
        << "activated notifications stay delivered until removed";

    // Two ways off the list: the user dismisses a, the program removes b. The first is reported by
    // the backend and may take a turn of the event loop, hence the wait.
    backend->dismiss(QStringLiteral("a"));
    center->removeDeliveredNotification(alert(QStringLiteral("b"), std::nullopt));
    EXPECT_TRUE(tests::runUntil([&] { return center->deliveredNotifications().size() == 1; }))
        << "dismissed by the user: no longer delivered";
    tests::drainMainQueue();
    // Neither dismissing nor removing counts as an activation.
    EXPECT_EQ(delegate->activated.size(), 2u);
    EXPECT_EQ(identifiers(backend->shownNotifications()), QStringList{"plain"});
}

TEST_F(UserNotificationCenterTest, RemovingDeliveredNotificationsTakesThemOffTheScreen)
{
    for (const char* identifier : {"a", "b", "c"}) {
        center->deliverNotification(alert(QString::fromLatin1(identifier), std::nullopt));
    }
    UserNotification again = alert(QStringLiteral("a"), std::nullopt);
    again.setTitle(QStringLiteral("Buy oat milk"));
    // The same identifier with a new title, delivered while the first is still listed.
    center->deliverNotification(again);
    EXPECT_EQ(identifiers(center->deliveredNotifications()), (QStringList{"b", "c", "a"}))
        << "delivering again replaces, as the newest";
    // Four deliveries reach the delegate, since replacing is a delivery too, but only three
    // notifications are on the screen.
    ASSERT_TRUE(tests::runUntil([&] { return delegate->delivered.size() == 4; }));
    EXPECT_EQ(backend->shownNotifications().size(), 3u);

    center->removeDeliveredNotification(alert(QStringLiteral("c"), std::nullopt));
    // The backend is told through the main queue, so it is looked at only after that has run.
    tests::drainMainQueue();
    EXPECT_EQ(identifiers(center->deliveredNotifications()), (QStringList{"b", "a"}));
    // The orders differ on purpose: a replaced notification keeps its place in the backend, while
    // the centre moves it to the end as the newest.
    EXPECT_EQ(identifiers(backend->shownNotifications()), (QStringList{"a", "b"}));

    center->removeAllDeliveredNotifications();
    tests::drainMainQueue();
    EXPECT_TRUE(center->deliveredNotifications().empty());
    EXPECT_TRUE(backend->shownNotifications().empty());
}

TEST_F(UserNotificationCenterTest, ClockJumpPastTheDateDeliversWithoutAnyCall)
{
    const UserNotification scheduled = alert(QStringLiteral("a"), kStart + 60 * kMinute);
    center->scheduleNotification(scheduled);
    // Lets the centre settle down to wait for a date an hour ahead before the clock jumps.
    tests::runFor(20ms);

    // As after a suspend: the wall clock moves on, nobody asks for a check.
    clockScope.clock().advance(120 * kMinute);

    // With no call to prompt it, the centre must notice the jump by itself, which may take a
    // while; hence the long limit.
    ASSERT_TRUE(tests::runUntil([&] { return !delegate->delivered.empty(); }, 10s));
    EXPECT_EQ(delegate->delivered, std::vector{scheduled});
}

TEST_F(UserNotificationCenterTest, DestroyingTheCentreDropsWhatItHadQueuedForTheMainThread)
{
    center->deliverNotification(alert(QStringLiteral("a"), std::nullopt));
    // The event loop has not run since the delivery, so the call to the delegate is still queued
    // at this point.
    center.reset();

    // Runs whatever is left in the queue. The delegate is still alive, held by the test, so a call
    // that got through would be recorded.
    tests::drainMainQueue();

    EXPECT_TRUE(delegate->delivered.empty());
}

TEST_F(UserNotificationCenterTest, CallsFromManyThreadsAtOnceLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 40;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread schedules 40 notifications at minutes 1 to 40 and at once removes those
            // with an even number. That leaves 20 per thread, 80 in all.
            for (int i = 0; i < kPerThread; ++i) {
                const QString identifier = QStringLiteral("%1-%2").arg(t).arg(i);
                center->scheduleNotification(alert(identifier, kStart + (1 + i) * kMinute));
                if (i % 2 == 0) {
                    center->removeScheduledNotification(alert(identifier, std::nullopt));
                }
                // The result is dropped; the call is there to read while other threads write.
                center->deliveredNotifications();
            }
            --running;
        });
    }
    // The main thread joins in with checks and reads. Nothing is delivered yet: the clock stands
    // at kStart and the earliest date is a minute later.
    while (running > 0) {
        center->checkDue();
        center->scheduledNotifications();
        tests::runFor(1ms);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    // Forty minutes, exactly the date of the last one, number 39, so a single check must deliver
    // everything that is left.
    clockScope.clock().advance(kPerThread * kMinute);
    center->checkDue();

    std::set<QString> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 1; i < kPerThread; i += 2) {
            expected.insert(QStringLiteral("%1-%2").arg(t).arg(i));
        }
    }
    const QStringList delivered = identifiers(center->deliveredNotifications());
    // The set shows that the right ones came, and the size below that none of them came twice.
    EXPECT_EQ(std::set<QString>(delivered.begin(), delivered.end()), expected);
    EXPECT_EQ(static_cast<std::size_t>(delivered.size()), expected.size());
    ASSERT_TRUE(tests::runUntil([&] { return delegate->delivered.size() == expected.size(); }));
    EXPECT_TRUE(center->scheduledNotifications().empty());
}

// The system clock, as the program runs: the timer alone delivers on time.
TEST_F(UserNotificationCenterTest, OneCentreAtATimeDeliversAndAStandByCentreTakesOverWithoutRepeatsOrGaps)
{
    // Given the owner (the application's centre) and a stand-by centre on
    // its directory, as the notification agent keeps one
    auto standByRecording = std::make_unique<RecordingBackend>();
    // Taken before the move, as in makeCenter(), to see what the stand-by centre shows. The
    // fixture's backend still belongs to the owner.
    RecordingBackend* standByShown = standByRecording.get();
    UserNotificationCenter standBy(std::move(standByRecording), directory.path(),
                                   UserNotificationCenter::Delivery::StandBy);
    std::vector<bool> checks;
    // Notes for each report whether the stand-by centre delivered or only stood by.
    standBy.setStandByObserver([&](bool delivering, std::size_t) { checks.push_back(delivering); });
    const UserNotification first = alert(QStringLiteral("first"), kStart + kMinute);
    const UserNotification second = alert(QStringLiteral("second"), kStart + 2 * kMinute);
    center->scheduleNotification(first);
    center->scheduleNotification(second);
    // The two centres share nothing but the directory, so the schedule has to be in the file
    // before the stand-by centre can know of it.
    center->flush();

    // While the owner runs, it alone delivers
    clockScope.clock().setNow(kStart + kMinute);
    // The stand-by centre is asked first, while the notification is due and not yet delivered,
    // which is when it could wrongly step in.
    standBy.checkDue();
    center->checkDue();
    ASSERT_TRUE(tests::runUntil([&] { return backend->shownNotifications().size() == 1 && !checks.empty(); }));
    EXPECT_FALSE(checks.back()) << "stood by";

    // When it hands over, the stand-by centre delivers the rest, once
    EXPECT_TRUE(center->handOverDelivery()) << "something is left to deliver";
    clockScope.clock().setNow(kStart + 2 * kMinute);
    // The owner is asked first this time and must leave the due notification alone, having given
    // up delivery.
    center->checkDue();
    standBy.checkDue();
    // A second check with the same notification still in the past: it must not be shown again.
    standBy.checkDue();
    ASSERT_TRUE(tests::runUntil([&] { return !standByShown->shownNotifications().empty(); }));
    // Time for a repeat, or for a late delivery by the owner, to turn up before the counts are
    // compared.
    tests::runFor(50ms);
    EXPECT_EQ(standByShown->shownNotifications(), std::vector{second});
    EXPECT_EQ(backend->shownNotifications(), std::vector{first}) << "the owner delivers nothing more";
    EXPECT_TRUE(checks.back());

    // And the next owner answers the user's response to that notification
    center.reset();
    // This centre never delivered second itself; all it can know about it comes from the storage.
    center = makeCenter();
    EXPECT_TRUE(center->scheduledNotifications().empty()) << "the delivery was saved";
    // The arguments as a program started by the response would see them, with its own name in
    // front.
    const QStringList response =
        QStringList{QStringLiteral("Tarn")} +
        platform::notifications::NotificationResponse{second.identifier(), ActivationType::ActionButtonClicked}
            .arguments();
    EXPECT_TRUE(center->respondToArguments(response));
    ASSERT_TRUE(tests::runUntil([&] { return !delegate->activated.empty(); }));
    // The response carries only the identifier and the kind of answer, so the user info must have
    // been kept with the delivered notification.
    EXPECT_EQ(delegate->activated.front().userInfoValue(kItemKey), QStringLiteral("second-item"));
    EXPECT_EQ(delegate->activated.front().activationType(), ActivationType::ActionButtonClicked);
    EXPECT_EQ(identifiers(center->deliveredNotifications()), QStringList{"second"});
    // The same response again is still recognised as one, hence true, but must not activate
    // anything a second time.
    EXPECT_TRUE(center->respondToArguments(response));
    tests::runFor(50ms);
    EXPECT_EQ(delegate->activated.size(), 1u) << "answered once";
}

TEST(NotificationResponse, IsReadFromArgumentsOnlyWhenWellFormed)
{
    using platform::notifications::NotificationResponse;
    const QString option = QStringLiteral("--user-notification-response");
    struct Case {
        const char* name;
        QStringList arguments;
        // Empty where the arguments must not be taken for a response.
        std::optional<ActivationType> type;
    };
    // The option counts only behind the program's name and needs a known answer and an identifier
    // that is not empty. In the last case the option is itself the first argument and is passed
    // over.
    for (const Case& c : {
             Case{"click", {"Tarn", option, "clicked", "r1+1"}, ActivationType::ContentsClicked},
             Case{"action button", {"Tarn", option, "action-button", "r1+1"}, ActivationType::ActionButtonClicked},
             Case{"a URL", {"Tarn", "tarn://Buy%20milk"}, std::nullopt},
             Case{"no identifier", {"Tarn", option, "clicked"}, std::nullopt},
             Case{"empty identifier", {"Tarn", option, "clicked", ""}, std::nullopt},
             Case{"unknown answer", {"Tarn", option, "delete", "r1+1"}, std::nullopt},
             Case{"as the program's name", {option, "clicked", "r1+1"}, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        const std::optional<NotificationResponse> response = NotificationResponse::fromArguments(c.arguments);
        // Stops here on a mismatch, so that the expected type is read below only when there is
        // one.
        ASSERT_EQ(response.has_value(), c.type.has_value());
        if (response) {
            EXPECT_EQ(response->activationType, *c.type);
            EXPECT_EQ(response->identifier, QStringLiteral("r1+1"));
            // arguments() leaves out the program's name, so it is put in front before comparing
            // with what was read.
            EXPECT_EQ(QStringList{"Tarn"} + response->arguments(), c.arguments) << "written as read";
        }
    }
}

TEST(UserNotificationCenterTimer, DeliversAtTheDateNotBefore)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    // Made without the fixture, so the real clock runs, and no storage directory is given. The
    // delegate is declared before it and outlives it.
    UserNotificationCenter center(std::make_unique<RecordingBackend>(), std::nullopt);
    center.setDelegate(delegate);
    // Far enough ahead that the notification is scheduled before its date comes.
    const std::int64_t date = platform::Clock::now() + 150;

    center.scheduleNotification(alert(QStringLiteral("soon"), date));

    ASSERT_TRUE(tests::runUntil([&] { return !delegate->delivered.empty(); }, 3s));
    // Only the early side is strict. How late the delivery may be is limited by the three seconds
    // above, so a busy machine does not fail the test.
    EXPECT_GE(delegate->deliveredAt.front(), date);
    EXPECT_TRUE(delegate->onlyMainThread);
}

} // namespace
