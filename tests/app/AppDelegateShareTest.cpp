// Opening a share link: the application accepts it through the sync manager
// on an embedded cloud server and tells the user the outcome.
#include "app/AppDelegate.h"

#include "service/KTNoAccountCloudKitManager.h"
#include "sync/KTCloudKitManager.h"

#include "platform/cloud/Share.h"
#include "platform/strings/Localized.h"
#include "platform/ui/popover/Alert.h"

#include "tests/app/AppDelegateTestSupport.h"
#include "tests/sync/support/SyncFixture.h"

#include <QTemporaryDir>
#include <QUrl>

namespace {

using platform::Localized;
using platform::cloud::ParticipantPermission;
using platform::cloud::RecordID;
using platform::cloud::RecordPtr;
using platform::cloud::Share;

// Two devices share one embedded server: Alice owns a shared reminder and Bob is the usual account
// of the application under test. The link is made once per fixture, and the test body then swaps
// the account the delegate uses.
class AppDelegateShareTest : public tests::AppDelegateTest {
protected:
    AppDelegateShareTest()
    {
        // Bob's manager works on the application's own store, so a share he accepts appears where
        // the test looks for it, in KTReminderManager::sharedInstance().
        bob.sharedManager()->attachStore(&KTReminderManager::sharedInstance(), &KTDatabase::sharedDatabase());
        shareURL = shareAlicesReminder();
    }

    // Alice's reminder on the server with a share anyone with the link may open.
    QString shareAlicesReminder()
    {
        alice.connect();
        auto reminder =
            tests::ReminderBuilder().titled(QStringLiteral("Buy milk")).withID(QStringLiteral("R1")).build();
        const RecordPtr record = alice.manager().createRecordFromReminder(*reminder);
        // The share is built from the reminder's record and both go to the server in one save,
        // which then reports them back together.
        auto share = std::make_shared<Share>(*record);
        share->setPublicPermission(ParticipantPermission::ReadOnly);
        QString url;
        // The callback writes into the local url, so the queue has to run until idle before this
        // method returns. Otherwise the link would still be empty.
        alice.manager().saveRecords(
            {record, share}, {}, true, false, false,
            [&url](const std::vector<RecordPtr>& saved, const std::vector<RecordID>&) {
                for (const auto& item : saved) {
                    // The saved items hold the plain record as well as the share. The cast gives
                    // null for the record, so only the share supplies the link.
                    if (const auto savedShare = std::dynamic_pointer_cast<Share>(item)) {
                        url = savedShare->url().value_or(QString());
                    }
                }
            },
            nullptr);
        alice.runUntilIdle();
        // An EXPECT and not an ASSERT, because googletest's ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_FALSE(url.isEmpty());
        return url;
    }

    // Runs the cloud's answers and the main queue until both are quiet.
    void pump()
    {
        // Work finished by one side can queue work for another, so a single pass may not be
        // enough. The number of rounds is fixed, and the test calls this repeatedly until its
        // alert appears.
        for (int round = 0; round < 6; ++round) {
            bob.runUntilIdle();
            alice.runUntilIdle();
            settle();
        }
    }

    // Declared before the devices because they take its path when they are built. Members are
    // destroyed in reverse order, so the directory also outlasts the devices that keep files in
    // it.
    QTemporaryDir server;
    tests::sync::SyncDevice alice{server.path(), QStringLiteral("alice"), QStringLiteral("laptop"),
                                  server.filePath(QStringLiteral("alice-PrivateDB"))};
    tests::sync::SyncDevice bob{server.path(), QStringLiteral("bob"), QStringLiteral("desktop"),
                                server.filePath(QStringLiteral("bob-PrivateDB"))};
    QString shareURL;
};

struct OpenCase {
    const char* name;
    // How the link arrives: as the "tarn:" link through the URL scheme, or
    // handed to the running instance as it stands.
    bool throughScheme;
    // Whose account opens it: Bob's, Alice's (the owner), or none.
    enum class Account { Bob, Alice, None } account;
    bool offline;
    // The link; empty for Alice's share.
    QString link;
    const char* messageKey;
    // The informative text's key, or empty for the server's own reason.
    const char* informativeKey;
    // Whether reminder R1 is expected in the application's store once the alert has been shown.
    bool stored;
};

TEST_F(AppDelegateShareTest, OpeningAShareLinkAcceptsItOrSaysWhyNot)
{
    const std::vector<OpenCase> cases{
        {"a tarn: share link",
         true,
         OpenCase::Account::Bob,
         false,
         {},
         "Shared_Reminder_Added",
         "Shared_Reminder_In_Stack",
         true},
        {"the link handed over",
         false,
         OpenCase::Account::Bob,
         false,
         {},
         "Shared_Reminder_Added",
         "Shared_Reminder_In_Stack",
         true},
        {"without an account",
         true,
         OpenCase::Account::None,
         false,
         {},
         "iCloud_Share_Prompt_Title",
         "iCloud_Share_Prompt_Message_Mac",
         false},
        {"without a connection",
         false,
         OpenCase::Account::Bob,
         true,
         {},
         "iCloud_Share_Error_Title",
         "Error_Sync_Text_Connectivity",
         false},
        {"the owner's own share",
         true,
         OpenCase::Account::Alice,
         false,
         {},
         "iCloud_Share_Error_Title",
         "iCloud_Share_Error_Owner_Message",
         false},
        {"a link to no share", false, OpenCase::Account::Bob, false, Share::urlPrefix() + QStringLiteral("x/none"),
         "iCloud_Share_Error_Title", "", false},
        {"a tarn: link naming no share", true, OpenCase::Account::Bob, false, QStringLiteral("-"),
         "iCloud_Share_Error_Title", "", false},
    };
    // One launch serves all the cases. What differs between them is put in place at the start of
    // each round, and the delegate takes the new account through setCloudKitManager().
    launch();
    for (const OpenCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Without this, R1 accepted by an earlier case would still be there and a case that
        // expects no reminder would fail.
        EXPECT_TRUE(KTDatabase::sharedDatabase().clearRemindersFromStore());
        settle();
        switch (test.account) {
        case OpenCase::Account::Bob:
            delegate->setCloudKitManager(bob.sharedManager());
            break;
        case OpenCase::Account::Alice:
            delegate->setCloudKitManager(alice.sharedManager());
            break;
        case OpenCase::Account::None:
            delegate->setCloudKitManager(std::make_shared<KTNoAccountCloudKitManager>());
            break;
        }
        // The fault is set on Bob's device alone, which is enough because the offline case uses
        // his account.
        bob.faults().setNetworkDown(test.offline);
        const QString link = test.link.isEmpty() ? shareURL : test.link;
        // Presentations pile up over the cases, so each round compares with the count it started
        // from.
        const std::size_t shownBefore = alerts->presentations().size();
        if (test.throughScheme) {
            const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(link));
            delegate->getUrl(QStringLiteral("tarn:share?url=") + (link == QStringLiteral("-") ? QString() : encoded));
        } else {
            // The arguments are shaped like a command line, with the program's path first and the
            // link after it.
            delegate->handOverArguments({QStringLiteral("/usr/bin/tarn"), link});
        }
        EXPECT_TRUE(tests::runUntil([&] {
            pump();
            return alerts->presentations().size() > shownBefore;
        }));
        // Restored before the ASSERT below, which would leave the test at once and skip anything
        // placed after it.
        bob.faults().setNetworkDown(false);
        // The wait above ends at one or more new alerts. This check demands exactly one, so an
        // outcome reported twice fails.
        ASSERT_EQ(alerts->presentations().size(), shownBefore + 1);
        const platform::ui::Alert& alert = alerts->presentations().back().alert;
        EXPECT_EQ(alert.messageText(), Localized(QString::fromLatin1(test.messageKey)));
        // Where the case names no key, the wording comes from the server, so the check asks just
        // that some text is given.
        if (*test.informativeKey) {
            EXPECT_EQ(alert.informativeText(), Localized(QString::fromLatin1(test.informativeKey)));
        } else {
            EXPECT_FALSE(alert.informativeText().isEmpty());
        }
        const auto stored = KTReminderManager::sharedInstance().fetchReminderWithReminderID(QStringLiteral("R1"));
        EXPECT_EQ(stored != nullptr, test.stored);
        if (stored) {
            // An accepted reminder has to keep both the link it came from and its shared zone, not
            // merely its title.
            EXPECT_EQ(stored->shareURL(), shareURL);
            EXPECT_TRUE(stored->sharedZoneID());
        }
    }
}

TEST_F(AppDelegateShareTest, OnlyShareLinksAreTakenForShares)
{
    // shareURLArgument() is static, so the choice of arguments can be tested without launching.
    const auto shareLink = [](const QStringList& arguments) { return AppDelegate::shareURLArgument(arguments); };
    const QString link = Share::urlPrefix() + QStringLiteral("iCloud.test/abc");
    EXPECT_EQ(shareLink({QStringLiteral("tarn"), link}), link);
    // The value comes back decoded, equal to the link that was encoded into it.
    EXPECT_EQ(shareLink({QStringLiteral("tarn:share?url=") + QString::fromLatin1(QUrl::toPercentEncoding(link))}),
              link);
    // A reminder titled "share" stays a reminder; other arguments are no shares.
    EXPECT_EQ(shareLink({QStringLiteral("tarn://share?n=notes")}), std::nullopt);
    // An option and an ordinary web address whose path merely ends in "share" are both passed
    // over.
    EXPECT_EQ(shareLink({QStringLiteral("--reopen"), QStringLiteral("https://example.org/share")}), std::nullopt);
}

} // namespace
