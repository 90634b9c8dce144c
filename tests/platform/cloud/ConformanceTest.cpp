// One table of behaviour that every cloud server must show, run against
// each server kind: the same requests, the same answers and errors.
#include "tests/platform/cloud/CloudDevice.h"
#include "tests/platform/cloud/CloudServer.h"

#include "platform/cloud/Share.h"
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

namespace tests::cloud {
namespace {

using namespace platform::cloud;

// Short names for the two scopes: an account's own zones are in the private database, and zones
// that others share with it appear in the shared one.
const auto kPrivate = DatabaseScope::Private;
const auto kShared = DatabaseScope::Shared;
const QString kTitle = QStringLiteral("title");

// GoogleTest builds a new fixture for each test, so each one starts its own server. Devices made
// through device() talk to that server and see each other's work through it.
class ConformanceTest : public ::testing::TestWithParam<CloudServer::Kind> {
protected:
    void SetUp() override
    {
        server = CloudServer::start(GetParam());
        // A fatal failure in SetUp keeps the test body from running, where device() would
        // otherwise use a null server.
        ASSERT_TRUE(server);
    }

    // The same account with another device name gives a second device of that account. The caller
    // owns the result, so it is gone before the fixture destroys the server.
    std::unique_ptr<CloudDevice> device(const QString& account, const QString& device = QStringLiteral("mac"))
    {
        return std::make_unique<CloudDevice>(server->open(account, device));
    }

    // The owner's record "shared" in the zone "Reminders" under a share of the
    // permission, and the link; the joiner (when given) has joined by it.
    QString shareGroceries(CloudDevice& owner, ParticipantPermission permission, CloudDevice* joiner)
    {
        EXPECT_FALSE(owner.createZone(QStringLiteral("Reminders")));
        auto root = reminderRecord(QStringLiteral("shared"), QStringLiteral("Groceries"));
        auto share = std::make_shared<Share>(*root);
        // Kept in the fixture so that a test can delete the share later, which ends the sharing.
        // The ID is known before the save, as the share is built from its root record on the
        // client.
        shareID = share->recordID();
        share->setPublicPermission(permission);
        // Root and share travel in one batch, root first: the link is read from saved[1] below, so
        // changing this order would cast the wrong record to Share.
        auto saved = owner.save({root, share});
        // Checked by hand because this helper returns a string and cannot use the ASSERT macros.
        // The size check also guards the index below.
        if (saved.error || saved.saved.size() != 2) {
            ADD_FAILURE() << "the share was not saved";
            return QString();
        }
        // The link is taken from the saved copy that came back, not from the local share. Without
        // a link this yields an empty string.
        const QString url = std::static_pointer_cast<Share>(saved.saved[1])->url().value_or(QString());
        if (joiner) {
            auto metadata = joiner->metadata(url).metadata;
            // The order matters twice: the metadata is tested before it is dereferenced, and the
            // accept call inside the expectation is what makes the joiner a participant.
            EXPECT_TRUE(metadata && !joiner->accept(*metadata).error);
        }
        return url;
    }

    std::unique_ptr<CloudServer> server;
    // Holds an empty record name until shareGroceries has run, so use it only after that.
    RecordID shareID{QString()};
};

// Reads the outermost code. A batch in which single items failed reads as PartialFailure here;
// itemCode gives the reason for one item.
std::optional<CloudErrorCode> codeOf(const std::optional<CloudError>& error)
{
    return error ? std::optional<CloudErrorCode>(error->code()) : std::nullopt;
}

// Gives nullopt when there is no error and also when the error does not list this record. A
// request refused as a whole has to be checked with codeOf.
std::optional<CloudErrorCode> itemCode(const std::optional<CloudError>& error, const RecordID& recordID)
{
    if (!error) {
        return std::nullopt;
    }
    const auto& items = error->partialErrorsByItemID();
    auto found = items.find(recordID);
    return found == items.end() ? std::nullopt : std::optional<CloudErrorCode>(found->second.code());
}

TEST_P(ConformanceTest, AccountStatusAndIdentity)
{
    auto alice = device(QStringLiteral("alice"));
    // A second device of the same account, to show that the identity token belongs to the account
    // and not to the device: it equals the first device's and differs from Bob's.
    auto aliceAgain = device(QStringLiteral("alice"), QStringLiteral("laptop"));
    auto bob = device(QStringLiteral("bob"));

    EXPECT_EQ(alice->accountStatus().first, AccountStatus::Available);
    EXPECT_EQ(aliceAgain->accountStatus().first, AccountStatus::Available);
    EXPECT_EQ(bob->accountStatus().first, AccountStatus::Available);
    ASSERT_TRUE(alice->container().ubiquityIdentityToken());
    EXPECT_EQ(alice->container().ubiquityIdentityToken(), aliceAgain->container().ubiquityIdentityToken());
    EXPECT_NE(alice->container().ubiquityIdentityToken(), bob->container().ubiquityIdentityToken());

    // The setter returns an optional error, so false means the change was made. The status is
    // changed on the backend and then read back through the container.
    ASSERT_FALSE(alice->backend().setAccountStatus(AccountStatus::Restricted));
    EXPECT_EQ(alice->accountStatus().first, AccountStatus::Restricted);

    // Signing out and in again changes the identity, and each change is announced.
    int announced = 0;
    // Added after the switch to Restricted, so that step is not counted. Signing out brings the
    // count to 1 and signing in to 2.
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        Container::identityDidChangeNotification(), [&](const platform::Notification&) { ++announced; });
    // Copied before signing out, because the container has no token while there is no account.
    // After signing in the token must equal this copy: the same account gets the same identity
    // back.
    const auto identity = alice->container().ubiquityIdentityToken();
    ASSERT_FALSE(alice->backend().setAccountStatus(AccountStatus::NoAccount));
    EXPECT_EQ(alice->accountStatus().first, AccountStatus::NoAccount);
    EXPECT_FALSE(alice->container().ubiquityIdentityToken());
    EXPECT_EQ(announced, 1);
    ASSERT_FALSE(alice->backend().setAccountStatus(AccountStatus::Available));
    EXPECT_EQ(alice->accountStatus().first, AccountStatus::Available);
    EXPECT_EQ(alice->container().ubiquityIdentityToken(), identity);
    EXPECT_EQ(announced, 2);
}

TEST_P(ConformanceTest, RecordsKeepEveryKindOfValueAndGetANewTagOnEachSave)
{
    auto alice = device(QStringLiteral("alice"));
    ASSERT_FALSE(alice->createZone(QStringLiteral("Reminders")));
    auto record = reminderRecord(QStringLiteral("r1"), QStringLiteral("Buy milk"));
    // The cast picks the integer kind explicitly. The field is later asked for as a double and
    // must read as absent, so the kind stored here matters.
    record->setObject(QStringLiteral("rank"), std::int64_t(-7));
    record->setObject(QStringLiteral("lat"), 52.5);
    // The value does not end in zeros, so a server that stored dates more coarsely would fail the
    // comparison below.
    record->setObject(QStringLiteral("fire_date"), Date(1'700'000'000'123));
    record->setObject(QStringLiteral("days"), std::vector<std::int64_t>{1, 3, 5});

    auto first = alice->save({record});
    ASSERT_FALSE(first.error);
    ASSERT_EQ(first.saved.size(), 1u);
    auto fetched = alice->fetchOne(kPrivate, record->recordID());
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->stringForKey(kTitle), QStringLiteral("Buy milk"));
    EXPECT_EQ(fetched->integerForKey(QStringLiteral("rank")), -7);
    // An exact comparison works because 52.5 has an exact binary form; a value such as 0.1 would
    // lean on rounding being the same on both ways.
    EXPECT_EQ(fetched->doubleForKey(QStringLiteral("lat")), 52.5);
    EXPECT_EQ(fetched->dateForKey(QStringLiteral("fire_date")), Date(1'700'000'000'123));
    EXPECT_EQ(fetched->integerListForKey(QStringLiteral("days")), (std::vector<std::int64_t>{1, 3, 5}));
    // A value of another kind than asked for reads as absent, never converted.
    EXPECT_FALSE(fetched->integerForKey(kTitle));
    EXPECT_FALSE(fetched->doubleForKey(QStringLiteral("rank")));
    EXPECT_FALSE(fetched->stringForKey(QStringLiteral("fire_date")));
    // The tag handed back by the save is the one a later fetch sees, so a client can go on editing
    // the saved copy without fetching again.
    EXPECT_EQ(fetched->recordChangeTag(), first.saved[0]->recordChangeTag());

    // Setting a field to nullopt removes it; the last line of the test checks that the server
    // dropped it too.
    fetched->setObject(QStringLiteral("lat"), std::nullopt);
    // Uses the default policy, which compares tags. It passes because the fetched record carries
    // the server's current tag.
    auto second = alice->modify(kPrivate, {fetched});
    ASSERT_FALSE(second.error);
    EXPECT_NE(second.saved[0]->recordChangeTag(), first.saved[0]->recordChangeTag());
    EXPECT_FALSE(alice->fetchOne(kPrivate, record->recordID())->objectForKey(QStringLiteral("lat")));
}

TEST_P(ConformanceTest, SavePolicies)
{
    auto alice = device(QStringLiteral("alice"));
    ASSERT_FALSE(alice->createZone(QStringLiteral("Reminders")));
    auto original = reminderRecord(QStringLiteral("r1"), QStringLiteral("Old"));
    original->setObject(QStringLiteral("notes"), QStringLiteral("kept"));
    ASSERT_FALSE(alice->save({original}).error);
    const RecordID recordID = original->recordID();
    // Both copies are fetched at the same tag. Saving newer then moves the server on, which leaves
    // stale one version behind with the title "Old".
    auto stale = alice->fetchOne(kPrivate, recordID);
    auto newer = alice->fetchOne(kPrivate, recordID);
    newer->setObject(kTitle, QStringLiteral("Server"));
    ASSERT_FALSE(alice->modify(kPrivate, {newer}).error);

    // A missing code means the save must succeed. Title and notes are what the server must hold
    // afterwards, and missing notes mean that the field must be gone.
    struct Case {
        const char* name;
        SavePolicy policy;
        std::optional<CloudErrorCode> code;
        std::optional<QString> title;
        std::optional<QString> notes;
    };
    // The server holds "Server" and "kept" before each case. The first save is refused, so both
    // stay. ChangedKeys sends the title alone, giving "Client" and "kept". AllKeys sends a record
    // without notes, giving "Client" and no notes.
    const Case cases[] = {
        {"unchanged-only refuses a stale tag", SavePolicy::IfServerRecordUnchanged, CloudErrorCode::ServerRecordChanged,
         QStringLiteral("Server"), QStringLiteral("kept")},
        {"changed keys write over the server's", SavePolicy::ChangedKeys, std::nullopt, QStringLiteral("Client"),
         QStringLiteral("kept")},
        {"all keys replace the record", SavePolicy::AllKeys, std::nullopt, QStringLiteral("Client"), std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A copy, so that the edit does not reach stale, which the next case starts from again.
        RecordPtr client = stale->copy();
        client->setObject(kTitle, QStringLiteral("Client"));
        // A copy of stale would bring its own notes along and the result would look like
        // ChangedKeys. A new record with just a title shows that fields the client lacks are
        // removed.
        if (testCase.policy == SavePolicy::AllKeys) {
            auto fresh = std::make_shared<Record>(QStringLiteral("Reminder"), recordID);
            fresh->setObject(kTitle, QStringLiteral("Client"));
            client = fresh;
        }
        auto result = alice->modify(kPrivate, {client}, {}, testCase.policy);
        EXPECT_EQ(itemCode(result.error, recordID), testCase.code);
        // The conflict carries both sides, the server's record and the one the client tried to
        // save, which is what a client needs to merge them.
        if (testCase.code == CloudErrorCode::ServerRecordChanged) {
            const CloudError& conflict = result.error->partialErrorsByItemID().at(recordID);
            ASSERT_TRUE(conflict.serverRecord());
            ASSERT_TRUE(conflict.clientRecord());
            EXPECT_EQ(conflict.serverRecord()->stringForKey(kTitle), QStringLiteral("Server"));
            EXPECT_EQ(conflict.clientRecord()->stringForKey(kTitle), QStringLiteral("Client"));
        }
        auto stored = alice->fetchOne(kPrivate, recordID);
        EXPECT_EQ(stored->stringForKey(kTitle), testCase.title);
        EXPECT_EQ(stored->stringForKey(QStringLiteral("notes")), testCase.notes);
        // Put the server's version back for the next case.
        auto reset = alice->fetchOne(kPrivate, recordID);
        // The record was just fetched, so its tag is current and the default policy accepts it
        // whichever case ran before. Notes are set as well because the AllKeys case removes them.
        reset->setObject(kTitle, QStringLiteral("Server"));
        reset->setObject(QStringLiteral("notes"), QStringLiteral("kept"));
        ASSERT_FALSE(alice->modify(kPrivate, {reset}).error);
    }
}

TEST_P(ConformanceTest, TwoDevicesRacingOnOneRecord)
{
    auto mac = device(QStringLiteral("alice"), QStringLiteral("mac"));
    auto laptop = device(QStringLiteral("alice"), QStringLiteral("laptop"));
    ASSERT_FALSE(mac->createZone(QStringLiteral("Reminders")));
    ASSERT_FALSE(mac->save({reminderRecord(QStringLiteral("r1"), QStringLiteral("Start"))}).error);
    const RecordID recordID(QStringLiteral("r1"), remindersZone());
    // Both devices read before either writes, so they hold the same tag. The mac's save gives the
    // record a new one, and the laptop's save then arrives with an outdated tag.
    auto onMac = mac->fetchOne(kPrivate, recordID);
    auto onLaptop = laptop->fetchOne(kPrivate, recordID);
    onMac->setObject(kTitle, QStringLiteral("Mac"));
    onLaptop->setObject(kTitle, QStringLiteral("Laptop"));

    EXPECT_FALSE(mac->modify(kPrivate, {onMac}).error);
    auto lost = laptop->modify(kPrivate, {onLaptop});

    // Fatal on purpose: the next line dereferences the error. The conflict is found under the
    // record's ID, while the outer code just says that some item failed.
    ASSERT_EQ(codeOf(lost.error), CloudErrorCode::PartialFailure);
    const CloudError& conflict = lost.error->partialErrorsByItemID().at(recordID);
    EXPECT_EQ(conflict.code(), CloudErrorCode::ServerRecordChanged);
    EXPECT_EQ(conflict.serverRecord()->stringForKey(kTitle), QStringLiteral("Mac"));
    EXPECT_TRUE(lost.saved.empty());
    // The losing save must leave no trace, so the laptop reads back the mac's title.
    EXPECT_EQ(laptop->fetchOne(kPrivate, recordID)->stringForKey(kTitle), QStringLiteral("Mac"));
}

TEST_P(ConformanceTest, AtomicZonesFailTogetherAndOthersStandAlone)
{
    auto alice = device(QStringLiteral("alice"));
    ASSERT_FALSE(alice->createZone(QStringLiteral("Reminders")));
    const RecordID missing(QStringLiteral("nowhere"), remindersZone());
    // Each round sends a save that is fine and a delete of a record that does not exist. With
    // atomic the good save is held back with BatchRequestFailed and nothing is stored; without it
    // the save goes through and just the delete fails.
    for (bool atomic : {true, false}) {
        SCOPED_TRACE(atomic ? "atomic" : "not atomic");
        // Each round has its own record name, so the existence check at the end cannot be met by a
        // record from the other round.
        const QString name = atomic ? QStringLiteral("a") : QStringLiteral("b");
        auto result = alice->modify(kPrivate, {reminderRecord(name, QStringLiteral("New"))}, {missing},
                                    SavePolicy::IfServerRecordUnchanged, atomic);
        ASSERT_EQ(codeOf(result.error), CloudErrorCode::PartialFailure);
        EXPECT_EQ(itemCode(result.error, missing), CloudErrorCode::UnknownItem);
        const RecordID saved(name, remindersZone());
        EXPECT_EQ(itemCode(result.error, saved),
                  atomic ? std::optional(CloudErrorCode::BatchRequestFailed) : std::nullopt);
        EXPECT_EQ(result.saved.size(), atomic ? 0u : 1u);
        EXPECT_EQ(alice->fetchOne(kPrivate, saved) != nullptr, !atomic);
    }
}

TEST_P(ConformanceTest, RequestErrors)
{
    auto alice = device(QStringLiteral("alice"));
    ASSERT_FALSE(alice->createZone(QStringLiteral("Reminders")));
    std::vector<RecordPtr> tooMany;
    std::vector<RecordID> tooManyIDs;
    // One more than the backend's limit, read from the backend itself so that the test follows a
    // change of it.
    for (int i = 0; i < alice->backend().maximumBatchSize() + 1; ++i) {
        tooMany.push_back(reminderRecord(QStringLiteral("r%1").arg(i), QStringLiteral("x")));
        tooManyIDs.push_back(tooMany.back()->recordID());
    }
    // Too large a batch is refused as a whole: the outer code is LimitExceeded, not
    // PartialFailure. The fetch of the first ID further down shows that no part of it was written.
    auto oversized = alice->save(tooMany);
    EXPECT_EQ(codeOf(oversized.error), CloudErrorCode::LimitExceeded);
    EXPECT_TRUE(oversized.saved.empty());
    EXPECT_EQ(codeOf(alice->fetch(kPrivate, tooManyIDs).error), CloudErrorCode::LimitExceeded);
    EXPECT_FALSE(alice->fetchOne(kPrivate, tooManyIDs.front()));

    const RecordID unknownZone(QStringLiteral("r1"), RecordZoneID(QStringLiteral("Nowhere")));
    // One request with two different failures: a zone that was not created gives ZoneNotFound, and
    // a missing record in an existing zone gives UnknownItem.
    auto lookup = alice->fetch(kPrivate, {unknownZone, RecordID(QStringLiteral("absent"), remindersZone())});
    EXPECT_EQ(itemCode(lookup.error, unknownZone), CloudErrorCode::ZoneNotFound);
    EXPECT_EQ(itemCode(lookup.error, RecordID(QStringLiteral("absent"), remindersZone())), CloudErrorCode::UnknownItem);

    // The zone ID names Bob as its owner but is asked of Alice's private database, which answers
    // PermissionFailure rather than looking for the zone.
    const RecordID others(QStringLiteral("r1"), RecordZoneID(QStringLiteral("Reminders"), QStringLiteral("bob")));
    EXPECT_EQ(itemCode(alice->fetch(kPrivate, {others}).error, others), CloudErrorCode::PermissionFailure);
}

TEST_P(ConformanceTest, ChangesSinceATokenAndPagesOfChanges)
{
    auto mac = device(QStringLiteral("alice"), QStringLiteral("mac"));
    auto laptop = device(QStringLiteral("alice"), QStringLiteral("laptop"));
    ASSERT_FALSE(mac->createZone(QStringLiteral("Reminders")));
    ASSERT_FALSE(mac->save({reminderRecord(QStringLiteral("r1"), QStringLiteral("One")),
                            reminderRecord(QStringLiteral("r2"), QStringLiteral("Two"))})
                     .error);

    // Given a laptop that read everything so far
    auto start = laptop->databaseChanges(kPrivate, std::nullopt);
    ASSERT_FALSE(start.error);
    // One zone is expected, the one created here; the default zone also exists but is not reported
    // as changed.
    ASSERT_EQ(start.changed.size(), 1u);
    EXPECT_EQ(start.changed[0].zoneName(), QStringLiteral("Reminders"));
    auto initial = laptop->zoneChanges(kPrivate, remindersZone(), std::nullopt);
    EXPECT_EQ(initial.changedNames(), (QStringList{QStringLiteral("r1"), QStringLiteral("r2")}));
    ASSERT_TRUE(initial.token);

    // When the mac changes one record and deletes the other
    auto r1 = mac->fetchOne(kPrivate, RecordID(QStringLiteral("r1"), remindersZone()));
    r1->setObject(kTitle, QStringLiteral("One, changed"));
    // The change and the deletion go out in one batch, and the laptop must still read them apart,
    // one as changed and one as deleted.
    ASSERT_FALSE(mac->modify(kPrivate, {r1}, {RecordID(QStringLiteral("r2"), remindersZone())}).error);

    // Then the laptop reads just that through its tokens
    auto database = laptop->databaseChanges(kPrivate, start.token);
    ASSERT_EQ(database.changed.size(), 1u);
    auto changes = laptop->zoneChanges(kPrivate, remindersZone(), initial.token);
    EXPECT_EQ(changes.changedNames(), QStringList{QStringLiteral("r1")});
    EXPECT_EQ(changes.deletedNames(), QStringList{QStringLiteral("r2")});
    // Reading again from the newest token gives nothing, so a change is delivered once as long as
    // the reader moves its token forward.
    EXPECT_TRUE(laptop->databaseChanges(kPrivate, database.token).changed.empty());
    EXPECT_TRUE(laptop->zoneChanges(kPrivate, remindersZone(), changes.token).changed.empty());

    // Pages: one page at a time says more is coming; fetching all walks the pages.
    std::vector<RecordPtr> many;
    for (int i = 0; i < 5; ++i) {
        many.push_back(reminderRecord(QStringLiteral("p%1").arg(i), QStringLiteral("x")));
    }
    ASSERT_FALSE(mac->save(many).error);
    // Starts from the token after r1 and r2, so just the five new records are ahead. A limit of 2
    // without fetching on returns two of them and leaves three.
    auto page = laptop->zoneChanges(kPrivate, remindersZone(), changes.token, 2, false);
    EXPECT_EQ(page.changed.size(), 2u);
    EXPECT_TRUE(page.moreComing);
    // Goes on from the page's token. The three records left come as 2 + 1, hence two pages, and
    // then nothing more is coming.
    auto rest = laptop->zoneChanges(kPrivate, remindersZone(), page.token, 2, true);
    EXPECT_EQ(rest.changed.size(), 3u);
    EXPECT_EQ(rest.pages, 2);
    EXPECT_FALSE(rest.moreComing);
}

TEST_P(ConformanceTest, ExpiredAndForeignTokensAreRefused)
{
    auto alice = device(QStringLiteral("alice"));
    auto bob = device(QStringLiteral("bob"));
    ASSERT_FALSE(alice->createZone(QStringLiteral("Reminders")));
    auto aliceToken = alice->databaseChanges(kPrivate, std::nullopt).token;
    auto zoneToken = alice->zoneChanges(kPrivate, remindersZone(), std::nullopt).token;
    ASSERT_TRUE(aliceToken && zoneToken);
    // A client keeps its token between runs in archived form, so a token has to come back from the
    // archive equal to itself.
    const auto archived = ServerChangeToken::unarchive(aliceToken->archive());
    ASSERT_TRUE(archived);
    EXPECT_EQ(*archived, *aliceToken);

    // A token belongs to one account and one database scope. Used by Bob, or on Alice's shared
    // database, it gets the same answer as an expired one, so a client needs a single way to
    // recover: start again without a token.
    EXPECT_EQ(codeOf(bob->databaseChanges(kPrivate, aliceToken).error), CloudErrorCode::ChangeTokenExpired);
    EXPECT_EQ(codeOf(alice->databaseChanges(kShared, aliceToken).error), CloudErrorCode::ChangeTokenExpired);

    // Expires tokens on the server while the client still holds them. For a database read the
    // refusal is in error, for a zone read in zoneError.
    ASSERT_FALSE(alice->backend().expireChangeTokens());
    EXPECT_EQ(codeOf(alice->databaseChanges(kPrivate, aliceToken).error), CloudErrorCode::ChangeTokenExpired);
    EXPECT_EQ(codeOf(alice->zoneChanges(kPrivate, remindersZone(), zoneToken).zoneError),
              CloudErrorCode::ChangeTokenExpired);
    EXPECT_FALSE(alice->databaseChanges(kPrivate, std::nullopt).error);
}

TEST_P(ConformanceTest, DeletedZones)
{
    auto alice = device(QStringLiteral("alice"));
    ASSERT_FALSE(alice->createZone(QStringLiteral("Reminders")));
    ASSERT_FALSE(alice->createZone(QStringLiteral("Old")));
    ASSERT_FALSE(alice->save({reminderRecord(QStringLiteral("r1"), QStringLiteral("x"))}).error);
    // Both tokens are taken before the deletions, as the rest of the test is about what a reader
    // with old tokens is told.
    auto token = alice->databaseChanges(kPrivate, std::nullopt).token;
    auto zoneToken = alice->zoneChanges(kPrivate, remindersZone(), std::nullopt).token;
    ASSERT_TRUE(zoneToken);
    // The default zone counts too: it, "Reminders" and "Old" make three.
    EXPECT_EQ(alice->zones(kPrivate).size(), 3u);

    // Two kinds of deletion with different later answers. A zone deleted through the client reads
    // as ZoneNotFound afterwards, one deleted on the server as UserDeletedZone, while both appear
    // as deleted in the database changes.
    ASSERT_FALSE(alice->deleteZone(QStringLiteral("Old")));
    ASSERT_FALSE(alice->backend().deleteZoneOnServer(remindersZone()));

    auto changes = alice->databaseChanges(kPrivate, token);
    EXPECT_EQ(changes.deleted.size(), 2u);
    EXPECT_EQ(alice->zones(kPrivate), std::vector{RecordZoneID::defaultZone()});
    auto save = alice->save({reminderRecord(QStringLiteral("r2"), QStringLiteral("x"))});
    EXPECT_EQ(itemCode(save.error, RecordID(QStringLiteral("r2"), remindersZone())), CloudErrorCode::UserDeletedZone);
    auto old = alice->save({reminderRecord(QStringLiteral("r3"), QStringLiteral("x"), QStringLiteral("Old"))});
    EXPECT_EQ(itemCode(old.error, RecordID(QStringLiteral("r3"), RecordZoneID(QStringLiteral("Old")))),
              CloudErrorCode::ZoneNotFound);
    EXPECT_EQ(codeOf(alice->zoneChanges(kPrivate, remindersZone(), std::nullopt).zoneError),
              CloudErrorCode::UserDeletedZone);

    // Making the zone again brings it back, empty.
    ASSERT_FALSE(alice->createZone(QStringLiteral("Reminders")));
    EXPECT_TRUE(alice->zoneChanges(kPrivate, remindersZone(), std::nullopt).changed.empty());

    // A reader who last looked before the deletion still learns of it: the
    // zone's old token reads a zone deleted, expired or not; a token of the
    // zone made again reads on.
    ASSERT_FALSE(alice->save({reminderRecord(QStringLiteral("r4"), QStringLiteral("x"))}).error);
    // Reads from the token taken before the deletions. The zone made again is listed once as
    // changed, so a reader who slept through both events is led to look into it.
    const auto since = alice->databaseChanges(kPrivate, token);
    ASSERT_EQ(since.changed.size(), 1u);
    EXPECT_EQ(since.changed[0].zoneName(), QStringLiteral("Reminders"));
    // The zone exists again under the same name, yet a token from its earlier life is refused.
    // Otherwise a reader would keep the old zone's records, which no later change would mention.
    EXPECT_EQ(codeOf(alice->zoneChanges(kPrivate, remindersZone(), zoneToken).zoneError),
              CloudErrorCode::UserDeletedZone);
    const auto fresh = alice->zoneChanges(kPrivate, remindersZone(), std::nullopt);
    EXPECT_EQ(fresh.changedNames(), QStringList{QStringLiteral("r4")});
    ASSERT_FALSE(alice->save({reminderRecord(QStringLiteral("r5"), QStringLiteral("x"))}).error);
    EXPECT_EQ(alice->zoneChanges(kPrivate, remindersZone(), fresh.token).changedNames(),
              QStringList{QStringLiteral("r5")});
    // With every token expired, deletion outranks expiry: the token from before the deletion still
    // says UserDeletedZone, and the token of the new zone says ChangeTokenExpired.
    ASSERT_FALSE(alice->backend().expireChangeTokens());
    EXPECT_EQ(codeOf(alice->zoneChanges(kPrivate, remindersZone(), zoneToken).zoneError),
              CloudErrorCode::UserDeletedZone);
    EXPECT_EQ(codeOf(alice->zoneChanges(kPrivate, remindersZone(), fresh.token).zoneError),
              CloudErrorCode::ChangeTokenExpired);
}

TEST_P(ConformanceTest, QueriesReadInPagesByCursor)
{
    auto alice = device(QStringLiteral("alice"));
    ASSERT_FALSE(alice->createZone(QStringLiteral("Reminders")));
    std::vector<RecordPtr> records;
    for (int i = 0; i < 5; ++i) {
        records.push_back(reminderRecord(QStringLiteral("q%1").arg(i), QStringLiteral("x")));
    }
    // A record of another type in the same zone; the names collected below must not include it.
    auto other = std::make_shared<Record>(QStringLiteral("Note"), RecordID(QStringLiteral("n"), remindersZone()));
    records.push_back(other);
    ASSERT_FALSE(alice->save(records).error);

    QStringList names;
    std::optional<QueryCursor> cursor;
    int pages = 0;
    // The first request goes out with an empty cursor, and later ones pass on the cursor from the
    // page before. Five records at 2 per page come as 2, 2 and 1, so three pages. The bound of 10
    // ends the loop if a server keeps returning cursors.
    do {
        auto page = alice->query(kPrivate, QStringLiteral("Reminder"), remindersZone(), cursor, 2);
        ASSERT_FALSE(page.error);
        for (const RecordPtr& record : page.records) {
            names.append(record->recordID().recordName());
        }
        cursor = page.cursor;
        ++pages;
    } while (cursor && pages < 10);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(names, (QStringList{"q0", "q1", "q2", "q3", "q4"}));

    // The shared database spans zones of several owners, and a query on it without a zone is
    // refused with InvalidArguments.
    auto wrong = alice->query(kShared, QStringLiteral("Reminder"), std::nullopt, std::nullopt, 0);
    EXPECT_EQ(codeOf(wrong.error), CloudErrorCode::InvalidArguments);
}

TEST_P(ConformanceTest, SubscriptionsRefuseDuplicates)
{
    auto alice = device(QStringLiteral("alice"));
    const auto options =
        Subscription::FiresOnRecordCreation | Subscription::FiresOnRecordUpdate | Subscription::FiresOnRecordDeletion;
    const Subscription first = Subscription::query(QStringLiteral("Reminder"), Query::truePredicate(), options);
    ASSERT_FALSE(alice->saveSubscription(kPrivate, first));

    // A separate object built from the same type, predicate and options as the first. It must be
    // refused although it is not the same object.
    const Subscription sameQuery = Subscription::query(QStringLiteral("Reminder"), Query::truePredicate(), options);
    auto duplicate = alice->saveSubscription(kPrivate, sameQuery);
    ASSERT_EQ(codeOf(duplicate), CloudErrorCode::ServerRejectedRequest);
    // The message text is checked as well as the code, because ServerRejectedRequest alone does
    // not say why: accepting one's own share gives the same code.
    EXPECT_TRUE(duplicate->description().contains(QStringLiteral("subscription is duplicate")));
    ASSERT_FALSE(alice->saveSubscription(kShared, Subscription::database(QStringLiteral("shared-changes"))));
    // For database subscriptions the clash is shown with the same given ID, saved twice in one
    // scope.
    EXPECT_EQ(codeOf(alice->saveSubscription(kShared, Subscription::database(QStringLiteral("shared-changes")))),
              CloudErrorCode::ServerRejectedRequest);

    // These operations are called on the container directly, so the test keeps the flag itself:
    // the callback sets it, and runToEnd takes it by reference to see the change while the
    // scheduler runs.
    bool answered = false;
    alice->container().privateCloudDatabase()->fetchAllSubscriptions(
        [&](const std::vector<Subscription>& subscriptions, const std::optional<CloudError>& error) {
            answered = true;
            EXPECT_FALSE(error);
            // Inside a callback ASSERT leaves just the lambda, not the test. It is enough to guard
            // the index on the next line.
            ASSERT_EQ(subscriptions.size(), 1u);
            EXPECT_EQ(subscriptions[0].subscriptionID, first.subscriptionID);
        });
    alice->runToEnd(answered);
    // Deletes the same subscription twice: the first time succeeds, the second finds nothing and
    // reports UnknownItem.
    for (std::optional<CloudErrorCode> expected :
         {std::optional<CloudErrorCode>(), std::optional(CloudErrorCode::UnknownItem)}) {
        // Must be cleared before each request; left true from the last answer, it would let the
        // wait end before the new callback has run.
        answered = false;
        alice->container().privateCloudDatabase()->deleteSubscriptionWithID(
            first.subscriptionID, [&](const std::optional<QString>&, const std::optional<CloudError>& error) {
                answered = true;
                EXPECT_EQ(codeOf(error), expected);
            });
        alice->runToEnd(answered);
    }
}

// Alice shares one record; Bob joins by the link, reads and edits it; Carol,
// a stranger, sees nothing of it however she asks.
TEST_P(ConformanceTest, SharesReadByParticipantsAndRefusedToStrangers)
{
    auto alice = device(QStringLiteral("alice"));
    auto bob = device(QStringLiteral("bob"));
    auto carol = device(QStringLiteral("carol"));
    for (auto* person : {alice.get(), bob.get(), carol.get()}) {
        ASSERT_EQ(person->accountStatus().first, AccountStatus::Available);
    }
    ASSERT_FALSE(alice->createZone(QStringLiteral("Reminders")));
    auto root = reminderRecord(QStringLiteral("shared"), QStringLiteral("Groceries"));
    auto privateOne = reminderRecord(QStringLiteral("private"), QStringLiteral("Diary"));
    auto share = std::make_shared<Share>(*root);
    share->setObject(Share::titleKey(), QStringLiteral("Groceries"));
    // The public permission is what lets Bob join by the link alone: he is not added to the share
    // beforehand.
    share->setPublicPermission(ParticipantPermission::ReadWrite);
    // The order of this batch is relied on below, where saved[0] is the root and saved[1] the
    // share. The third record is in the same zone but outside the share, as a check that sharing
    // one record does not expose its neighbours.
    auto saved = alice->save({root, share, privateOne});
    ASSERT_FALSE(saved.error) << saved.error->description().toStdString();
    ASSERT_EQ(saved.saved.size(), 3u);
    // Saving the share also marks the root: the stored record now refers to its share.
    EXPECT_EQ(saved.saved[0]->share(), share->recordID());
    ASSERT_TRUE(saved.saved[1]->isShare());
    auto savedShare = std::static_pointer_cast<Share>(saved.saved[1]);
    ASSERT_TRUE(savedShare->url());
    ASSERT_TRUE(savedShare->owner());
    EXPECT_EQ(savedShare->owner()->userIdentity.userRecordName, QStringLiteral("alice"));
    EXPECT_EQ(savedShare->currentUserParticipant(), savedShare->owner());
    const QString url = *savedShare->url();

    // Others must name Alice as the owner of the zone. Alice herself uses remindersZone(), which
    // stands for the current user's zone.
    const RecordZoneID aliceZone(QStringLiteral("Reminders"), QStringLiteral("alice"));
    const RecordID sharedID(QStringLiteral("shared"), aliceZone);
    const RecordID privateID(QStringLiteral("private"), aliceZone);

    // A stranger gets nothing by asking, not even that the records exist.
    EXPECT_EQ(itemCode(carol->fetch(kShared, {sharedID}).error, sharedID), CloudErrorCode::UnknownItem);
    // The unshared record gives the same answer as the shared one, so the code does not tell Carol
    // which of them is shared.
    EXPECT_EQ(itemCode(carol->fetch(kShared, {privateID}).error, privateID), CloudErrorCode::UnknownItem);
    EXPECT_TRUE(carol->zones(kShared).empty());
    auto strangerEdit = std::make_shared<Record>(QStringLiteral("Reminder"), sharedID);
    strangerEdit->setObject(kTitle, QStringLiteral("Hacked"));
    // AllKeys skips the tag comparison, so the refusal cannot come from the new record's missing
    // change tag and must come from Carol's lack of access.
    EXPECT_TRUE(carol->modify(kShared, {strangerEdit}, {}, SavePolicy::AllKeys).error);

    // The owner cannot accept the own share.
    auto own = alice->metadata(url);
    ASSERT_TRUE(own.metadata);
    EXPECT_EQ(codeOf(alice->accept(*own.metadata).error), CloudErrorCode::ServerRejectedRequest);

    // Bob opens the link and joins.
    auto opened = bob->metadata(url);
    ASSERT_TRUE(opened.metadata) << opened.error->description().toStdString();
    EXPECT_EQ(opened.metadata->ownerIdentity.givenName, QStringLiteral("Alice"));
    EXPECT_EQ(opened.metadata->rootRecordID, sharedID);
    // Before joining, the metadata names the owner and the root record's ID but does not carry the
    // record itself.
    EXPECT_FALSE(opened.metadata->rootRecord);
    // Taken before Bob accepts, so that the zone must appear as a change when he reads on from
    // this token.
    auto bobStart = bob->databaseChanges(kShared, std::nullopt).token;
    auto accepted = bob->accept(*opened.metadata);
    ASSERT_FALSE(accepted.error) << accepted.error->description().toStdString();
    EXPECT_EQ(bob->zones(kShared), std::vector{aliceZone});
    auto bobChanges = bob->databaseChanges(kShared, bobStart);
    EXPECT_EQ(bobChanges.changed, std::vector{aliceZone});
    auto bobZone = bob->zoneChanges(kShared, aliceZone, std::nullopt);
    // Bob's view of the zone holds the share and its root. "private" is in the same zone and must
    // be absent here and refused when asked for by ID.
    EXPECT_EQ(bobZone.changedNames(), (QStringList{share->recordID().recordName(), QStringLiteral("shared")}));
    EXPECT_EQ(itemCode(bob->fetch(kShared, {privateID}).error, privateID), CloudErrorCode::UnknownItem);
    // The share's own ID was made in Alice's view of the zone, so Bob needs the same record name
    // under the zone ID that names her.
    const RecordID sharedShareID(share->recordID().recordName(), aliceZone);
    auto bobShare = std::static_pointer_cast<Share>(bob->fetchOne(kShared, sharedShareID));
    ASSERT_TRUE(bobShare);
    ASSERT_TRUE(bobShare->currentUserParticipant());
    EXPECT_EQ(bobShare->currentUserParticipant()->acceptanceStatus, ParticipantAcceptanceStatus::Accepted);
    // Alice as the owner and Bob, who joined.
    EXPECT_EQ(bobShare->participants().size(), 2u);

    // Bob edits the shared record; Alice reads his change.
    auto aliceToken = alice->zoneChanges(kPrivate, remindersZone(), std::nullopt).token;
    auto bobCopy = bob->fetchOne(kShared, sharedID);
    ASSERT_TRUE(bobCopy);
    bobCopy->setObject(kTitle, QStringLiteral("Groceries and bread"));
    // Bob writes through the shared database, and Alice reads the edit from her private one: both
    // are views of one stored record.
    ASSERT_FALSE(bob->modify(kShared, {bobCopy}).error);
    auto aliceSees = alice->zoneChanges(kPrivate, remindersZone(), aliceToken);
    ASSERT_EQ(aliceSees.changedNames(), QStringList{QStringLiteral("shared")});
    EXPECT_EQ(aliceSees.changed[0]->stringForKey(kTitle), QStringLiteral("Groceries and bread"));

    // Bob leaves by deleting the share from his shared database; the zone goes away for him.
    auto beforeLeaving = bob->databaseChanges(kShared, std::nullopt).token;
    // For a participant, deleting the share means leaving it. The share stays in Alice's database,
    // unlike when the owner deletes it.
    auto left = bob->modify(kShared, {}, {sharedShareID});
    ASSERT_FALSE(left.error) << left.error->description().toStdString();
    EXPECT_EQ(left.deleted.size(), 1u);
    EXPECT_TRUE(bob->zones(kShared).empty());
    // The token from before leaving reports the whole zone as deleted, which tells Bob's devices
    // to drop what they hold of it.
    EXPECT_EQ(bob->databaseChanges(kShared, beforeLeaving).deleted, std::vector{aliceZone});
    EXPECT_EQ(itemCode(bob->fetch(kShared, {sharedID}).error, sharedID), CloudErrorCode::UnknownItem);
    auto aliceShare = std::static_pointer_cast<Share>(alice->fetchOne(kPrivate, share->recordID()));
    ASSERT_TRUE(aliceShare);
    // Leaving does not shorten the list: Bob stays in it with the status Removed, so a count of
    // participants includes people who have left.
    ASSERT_EQ(aliceShare->participants().size(), 2u);
    EXPECT_EQ(aliceShare->participants()[1].acceptanceStatus, ParticipantAcceptanceStatus::Removed);
    // Alice still has her record.
    EXPECT_TRUE(alice->fetchOne(kPrivate, RecordID(QStringLiteral("shared"), remindersZone())));
}

TEST_P(ConformanceTest, StoppingAShareTakesItFromTheParticipants)
{
    auto alice = device(QStringLiteral("alice"));
    auto bob = device(QStringLiteral("bob"));
    const QString url = shareGroceries(*alice, ParticipantPermission::ReadOnly, bob.get());
    const RecordZoneID aliceZone(QStringLiteral("Reminders"), QStringLiteral("alice"));
    const RecordID sharedID(QStringLiteral("shared"), aliceZone);

    // Read-only: Bob may read but not write.
    auto copy = bob->fetchOne(kShared, sharedID);
    ASSERT_TRUE(copy);
    copy->setObject(kTitle, QStringLiteral("Mine now"));
    // The copy was just fetched and has a current tag, so the refusal is about the permission and
    // not a conflict. Bob can see this record, so he gets PermissionFailure rather than
    // UnknownItem.
    EXPECT_EQ(itemCode(bob->modify(kShared, {copy}).error, sharedID), CloudErrorCode::PermissionFailure);

    auto zoneToken = bob->zoneChanges(kShared, aliceZone, std::nullopt).token;
    auto databaseToken = bob->databaseChanges(kShared, std::nullopt).token;
    // The owner deletes the share record, which ends the sharing for everyone but keeps the root:
    // it loses its reference to the share, and Bob is told that the zone is gone.
    ASSERT_FALSE(alice->modify(kPrivate, {}, {shareID}).error);

    EXPECT_FALSE(alice->fetchOne(kPrivate, RecordID(QStringLiteral("shared"), remindersZone()))->share());
    EXPECT_EQ(bob->databaseChanges(kShared, databaseToken).deleted, std::vector{aliceZone});
    EXPECT_EQ(itemCode(bob->fetch(kShared, {sharedID}).error, sharedID), CloudErrorCode::UnknownItem);
    // The link dies with the share, so a link kept from earlier opens nothing.
    EXPECT_EQ(codeOf(bob->metadata(url).error), CloudErrorCode::UnknownItem);
    (void)zoneToken;
}

TEST_P(ConformanceTest, PushesReachTheOtherDevicesOfTheAccount)
{
    auto mac = device(QStringLiteral("alice"), QStringLiteral("mac"));
    auto laptop = device(QStringLiteral("alice"), QStringLiteral("laptop"));
    ASSERT_FALSE(mac->createZone(QStringLiteral("Reminders")));
    Subscription subscription = Subscription::query(
        QStringLiteral("Reminder"), Query::truePredicate(),
        Subscription::FiresOnRecordCreation | Subscription::FiresOnRecordUpdate | Subscription::FiresOnRecordDeletion);
    // Names the fields that travel inside the push, so a receiver can show the title without
    // fetching the record.
    subscription.desiredKeys = {kTitle};
    ASSERT_FALSE(laptop->saveSubscription(kPrivate, subscription));
    // Both devices listen before the save, so a push meant for either would be collected. The mac
    // listens to show that it gets none.
    laptop->listenForPushes();
    mac->listenForPushes();

    ASSERT_FALSE(mac->save({reminderRecord(QStringLiteral("r1"), QStringLiteral("Pushed"))}).error);

    // The five seconds are an upper limit; the wait ends as soon as a push is there.
    auto pushes = laptop->waitForPushes(std::chrono::seconds(5));
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].type, CloudNotification::Type::Query);
    EXPECT_EQ(pushes[0].subscriptionID, subscription.subscriptionID);
    EXPECT_EQ(pushes[0].recordID, RecordID(QStringLiteral("r1"), remindersZone()));
    EXPECT_EQ(pushes[0].queryNotificationReason, CloudNotification::Reason::RecordCreated);
    // A field's value is a variant, and std::get throws if the title arrived as another kind than
    // text.
    EXPECT_EQ(std::get<QString>(pushes[0].recordFields.at(kTitle)), QStringLiteral("Pushed"));
    // The device that made the change is not told of it.
    EXPECT_TRUE(mac->waitForPushes(std::chrono::milliseconds(200)).empty());
}

TEST_P(ConformanceTest, ADatabaseSubscriptionOnTheSharedDatabaseFiresOnTheOwnersChanges)
{
    auto alice = device(QStringLiteral("alice"));
    auto bob = device(QStringLiteral("bob"));
    shareGroceries(*alice, ParticipantPermission::ReadWrite, bob.get());
    // Saved after Bob has joined and before Alice's edit, so the edit is the first change the
    // subscription can report.
    ASSERT_FALSE(bob->saveSubscription(kShared, Subscription::database(QStringLiteral("shared-changes"))));
    bob->listenForPushes();

    auto record = alice->fetchOne(kPrivate, RecordID(QStringLiteral("shared"), remindersZone()));
    record->setObject(kTitle, QStringLiteral("Groceries and milk"));
    ASSERT_FALSE(alice->modify(kPrivate, {record}).error);
    auto pushes = bob->waitForPushes(std::chrono::seconds(5));
    ASSERT_EQ(pushes.size(), 1u);
    // A database push says which database changed and not which record; the receiver finds the
    // details through databaseChanges and zoneChanges.
    EXPECT_EQ(pushes[0].type, CloudNotification::Type::Database);
    EXPECT_EQ(pushes[0].subscriptionID, QStringLiteral("shared-changes"));
    EXPECT_EQ(pushes[0].databaseScope, kShared);

    // A change to a record Bob cannot see tells him nothing.
    ASSERT_FALSE(alice->save({reminderRecord(QStringLiteral("private"), QStringLiteral("Diary"))}).error);
    // The new record is in the zone Bob partly sees, so the server has to decide by record and not
    // by zone; a push here would give away that Alice is doing something private.
    EXPECT_TRUE(bob->waitForPushes(std::chrono::milliseconds(300)).empty());
}

// The macro must expand to one or more CloudServer::Kind values. The lambda puts the kind's name
// at the end of each test's name, such as SavePolicies/Embedded; GoogleTest requires these
// suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Servers, ConformanceTest, ::testing::Values(TARN_CLOUD_TEST_SERVER),
                         [](const auto& info) { return CloudServer::kindName(info.param).toStdString(); });

} // namespace
} // namespace tests::cloud
