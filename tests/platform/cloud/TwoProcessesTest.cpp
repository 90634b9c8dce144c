// Two processes on one embedded server: what the control tool saves as
// another device reaches this process through its change token, and the push
// of it wakes this process within a second.
#include "tests/platform/cloud/CloudDevice.h"
#include "tests/platform/cloud/CloudServer.h"

#include "platform/cloud/Share.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace tests::cloud {
namespace {

using namespace platform::cloud;

// Bounds a tool that hangs; unlike the push deadline, it is no measure of speed.
constexpr int kToolTimeoutMilliseconds = 30000;
constexpr auto kPushDeadline = std::chrono::milliseconds(1000);

// Runs the tool to its end on the server that this process has open, picked by directory and
// container, and returns what it printed. When this returns normally, the tool's change has been
// made, so callers can look for its effect at once. A failed run is recorded but does not stop the
// calling test.
QString runTool(const EmbeddedCloudServer& server, const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(TARN_CLOUD_TOOL),
               QStringList{QStringLiteral("--directory"), server.directory(), QStringLiteral("--container"),
                           CloudServer::containerIdentifier()} +
                   arguments);
    EXPECT_TRUE(tool.waitForFinished(kToolTimeoutMilliseconds));
    // The tool's standard error goes into the failure message, since its reason would otherwise be
    // lost with the process.
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

TEST(TwoProcessesTest, ASaveInOneIsPushedToAndFetchedByTheOther)
{
    EmbeddedCloudServer server;
    CloudDevice laptop(server.open(QStringLiteral("alice"), QStringLiteral("laptop")));
    ASSERT_FALSE(laptop.createZone(QStringLiteral("Reminders")));
    // The subscription asks for a push when any Reminder record is created or updated; the tool's
    // save of r1 is a creation.
    ASSERT_FALSE(laptop.saveSubscription(
        DatabaseScope::Private,
        Subscription::query(QStringLiteral("Reminder"), Query::truePredicate(),
                            Subscription::FiresOnRecordCreation | Subscription::FiresOnRecordUpdate)));
    // Listening begins before the tool runs, so that a push sent while it is still running is not
    // missed.
    laptop.listenForPushes();
    // Without a token the changes are read from the beginning. The token that comes back marks the
    // state before r1, so the later fetch from it gives r1 alone.
    auto start = laptop.zoneChanges(DatabaseScope::Private, remindersZone(), std::nullopt);
    ASSERT_TRUE(start.token);

    // The value after "rank=" carries a # and is read back below as the integer 3, while the title
    // without one is read back as a string.
    runTool(server,
            {QStringLiteral("save"), QStringLiteral("alice"), QStringLiteral("Reminders"), QStringLiteral("r1"),
             QStringLiteral("Reminder"), QStringLiteral("title=From the other process"), QStringLiteral("rank=#3")});
    // The clock starts after the tool has exited, so the start of its process does not count
    // against the deadline.
    QElapsedTimer sincePush;
    sincePush.start();
    auto pushes = laptop.waitForPushes(kPushDeadline);
    // A wait that used up its whole 1000 ms fails here, even if a push was found at the end.
    EXPECT_LT(sincePush.elapsed(), kPushDeadline.count());
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].recordID, RecordID(QStringLiteral("r1"), remindersZone()));

    auto changes = laptop.zoneChanges(DatabaseScope::Private, remindersZone(), start.token);
    // Fatal, because the next lines index the first changed record.
    ASSERT_EQ(changes.changedNames(), QStringList{QStringLiteral("r1")});
    EXPECT_EQ(changes.changed[0]->stringForKey(QStringLiteral("title")), QStringLiteral("From the other process"));
    EXPECT_EQ(changes.changed[0]->integerForKey(QStringLiteral("rank")), 3);

    // And the other way: the tool reads what this process saved.
    ASSERT_FALSE(laptop.save({reminderRecord(QStringLiteral("r2"), QStringLiteral("From here"))}).error);
    // A listing line starts with the record's name and type, each followed by a tab, and shows
    // strings in quotes.
    const QString listing =
        runTool(server, {QStringLiteral("records"), QStringLiteral("alice"), QStringLiteral("Reminders")});
    EXPECT_TRUE(listing.contains(QStringLiteral("r2\tReminder\t"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("title=\"From here\""))) << listing.toStdString();
}

// The device stays open throughout, while the tool changes the server's state behind it. Each
// change must show in the device's next request, without opening it again.
TEST(TwoProcessesTest, TheToolActsAsTheServer)
{
    EmbeddedCloudServer server;
    CloudDevice mac(server.open(QStringLiteral("alice"), QStringLiteral("mac")));
    ASSERT_FALSE(mac.createZone(QStringLiteral("Reminders")));
    // Taken before the tokens are expired, so that the request below presents a token that was
    // good when it was given out.
    auto token = mac.databaseChanges(DatabaseScope::Private, std::nullopt).token;

    runTool(server, {QStringLiteral("expire-tokens"), QStringLiteral("alice")});
    EXPECT_EQ(mac.databaseChanges(DatabaseScope::Private, token).error->code(), CloudErrorCode::ChangeTokenExpired);

    runTool(server, {QStringLiteral("delete-zone"), QStringLiteral("alice"), QStringLiteral("Reminders")});
    auto saved = mac.save({reminderRecord(QStringLiteral("r1"), QStringLiteral("x"))});
    ASSERT_TRUE(saved.error);
    // The save's own error covers the whole batch; the reason for a single record is in a map
    // keyed by record ID. at() throws if r1 is missing there.
    EXPECT_EQ(saved.error->partialErrorsByItemID().at(RecordID(QStringLiteral("r1"), remindersZone())).code(),
              CloudErrorCode::UserDeletedZone);

    runTool(server, {QStringLiteral("status"), QStringLiteral("alice"), QStringLiteral("restricted")});
    EXPECT_EQ(mac.accountStatus().first, AccountStatus::Restricted);
}

// Follows Bob through a share's life: refused while uninvited, pending once invited, a participant
// after accepting, and out again when removed. The tool makes the changes on Alice's side, and
// Bob's open device has to see them.
TEST(TwoProcessesTest, TheToolChangesWhoTakesPartInAShare)
{
    EmbeddedCloudServer server;
    CloudDevice alice(server.open(QStringLiteral("alice"), QStringLiteral("mac")));
    CloudDevice bob(server.open(QStringLiteral("bob"), QStringLiteral("mac")));
    ASSERT_FALSE(alice.createZone(QStringLiteral("Reminders")));
    auto root = reminderRecord(QStringLiteral("shared"), QStringLiteral("Groceries"));
    auto share = std::make_shared<Share>(*root);
    auto saved = alice.save({root, share});
    ASSERT_FALSE(saved.error);
    // Saved records come back in the order they were passed, so index 1 is the share; the cast is
    // unchecked and depends on that order. The link is read from the returned record.
    const QString url = *std::static_pointer_cast<Share>(saved.saved[1])->url();
    // Open to invited people only: Bob is refused until invited.
    EXPECT_EQ(bob.accept(*bob.metadata(url).metadata).error->code(), CloudErrorCode::PermissionFailure);

    runTool(server, {QStringLiteral("participant"), QStringLiteral("alice"), QStringLiteral("Reminders"),
                     share->recordID().recordName(), QStringLiteral("bob"), QStringLiteral("invite"),
                     QStringLiteral("read-only")});
    // The metadata is fetched again because the first was read before the invitation; the status
    // and permission checked here are those the tool has just set.
    auto invited = bob.metadata(url);
    ASSERT_TRUE(invited.metadata);
    EXPECT_EQ(invited.metadata->participantStatus, ParticipantAcceptanceStatus::Pending);
    EXPECT_EQ(invited.metadata->participantPermission, ParticipantPermission::ReadOnly);
    ASSERT_FALSE(bob.accept(*invited.metadata).error);
    EXPECT_EQ(bob.zones(DatabaseScope::Shared).size(), 1u);

    runTool(server, {QStringLiteral("participant"), QStringLiteral("alice"), QStringLiteral("Reminders"),
                     share->recordID().recordName(), QStringLiteral("bob"), QStringLiteral("remove")});
    // Removal takes the zone from Bob's shared database without any action on his side.
    EXPECT_TRUE(bob.zones(DatabaseScope::Shared).empty());
}

} // namespace
} // namespace tests::cloud
