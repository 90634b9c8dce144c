/*
 * Drives the sharing screen against an embedded cloud server in a temporary folder and checks the
 * state shown, the server's records, the stored reminder and the requests to close. Cloud answers
 * wait for each account's manual scheduler, and animations for a manual clock and driver, so tests
 * step both: pump() runs everything, pumpScreenOnly() holds the server's answers back. A typical
 * test stores a reminder, runs the account check, opens the screen, presses a button and calls
 * expectState(). Both accounts work on the one local store of the base fixture, so a test that
 * switches from owner to participant first deletes the owner's copy.
 */
#include "sharing/KTShareViewController.h"

#include "sync/KTCloudKitManager.h"

#include "model/KTReminderKeys.h"
#include "platform/cloud/Container.h"
#include "platform/cloud/EmbeddedBackend.h"
#include "platform/cloud/FaultInjector.h"
#include "platform/cloud/ManualScheduler.h"
#include "platform/contacts/ContactsSettings.h"
#include "platform/strings/Localized.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/animation/ManualAnimationDriver.h"
#include "platform/ui/pasteboard/Pasteboard.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTBaseViewControllerDelegate.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTParticipantTableViewCell.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTWindow.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/service/support/ServiceFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/MouseEvents.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QUuid>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using namespace platform::cloud;

const auto kContainer = QStringLiteral("iCloud.test.Sharing");
// Bounds the loop in runUntilIdle(), so work that keeps scheduling more work cannot hang a test.
constexpr int kIdleRounds = 64;
// Each round moves the clock by 50, so one pump covers 12 × 50 = 600 of animation time. A fade
// that takes longer would still be under way when expectState() asks for full alpha.
constexpr int kSettleRounds = 12;
const QSizeF kWindowSize(480, 680);

// Counts the requests to close and leaves the screen alive, so a test can still read its share or
// its picker afterwards. Tests that go through several flows set the count back to zero
// themselves.
class RecordingOwner : public QObject, public KTBaseViewControllerDelegate {
public:
    void didDismissController(KTBaseViewController&) override { ++dismissals; }
    int dismissals = 0;
};

// One device of one account on the embedded server shared by every account of the test.
class Account {
public:
    // Both accounts open the same server directory and differ by the record name in their profile.
    // The random defaults name keeps the settings of one account apart from those of the other and
    // of earlier runs.
    Account(const QString& serverDirectory, UserIdentity profile, const QString& zoneFile)
        : _defaults(QStringLiteral("share-account-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
        , _scheduler(std::make_shared<ManualScheduler>())
        , _faults(std::make_shared<FaultInjector>())
    {
        QString error;
        const QString account = profile.userRecordName;
        auto backend = EmbeddedBackend::open(
            serverDirectory, SqlBackend::Configuration{kContainer, {account, QStringLiteral("laptop"), profile}},
            &error);
        // gtest's fatal assertions cannot be used in a constructor, so a failure to open is
        // recorded with the backend's error text.
        EXPECT_TRUE(backend) << error.toStdString();
        _backend = std::move(backend);
        _container = Container::make(kContainer, _backend, _scheduler, _faults);
        KTCloudKitManager::Environment environment;
        environment.container = _container;
        environment.scheduler = _scheduler;
        environment.defaults = &_defaults;
        environment.zoneFilePath = zoneFile;
        _manager = KTCloudKitManager::make(std::move(environment));
    }

    KTCloudKitManager& manager() { return *_manager; }
    const std::shared_ptr<KTCloudKitManager>& sharedManager() const { return _manager; }
    FaultInjector& faults() { return *_faults; }

    // Finished work may schedule more, so it repeats until a pass reports that it ran nothing.
    void runUntilIdle()
    {
        for (int round = 0; round < kIdleRounds && _scheduler->runUntilIdle() > 0; ++round) {
        }
    }
    // The account check alone: the private zone stays unknown until someone asks.
    void checkAccount()
    {
        // The check is answered through the scheduler, so the access flag is read after that has
        // run. Without this call before open(), the screen asks for iCloud.
        _manager->checkAccount(nullptr);
        runUntilIdle();
        ASSERT_TRUE(_manager->hasiCloudAccess());
    }
    // On the server's own thread of this account, the test's.
    template <typename Work> auto onServer(Work work) { return work(*_backend); }
    // Asks the backend directly, past the container and its fault rules, so it can look at the
    // server while a rule is in force. Null stands for a failed lookup as well as for an absent
    // record.
    RecordPtr serverRecord(const RecordID& recordID, DatabaseScope scope = DatabaseScope::Private)
    {
        auto lookup = _backend->fetchRecords(scope, {recordID});
        if (!lookup.isSuccess() || !lookup.value().found.count(recordID)) {
            return nullptr;
        }
        return lookup.value().found.at(recordID);
    }

private:
    // The manager's environment holds a plain pointer to this object. Members are destroyed in
    // reverse order, so standing before the manager keeps it alive longer than this account's
    // reference to the manager.
    KTUserDefaults _defaults;
    std::shared_ptr<EmbeddedBackend> _backend;
    std::shared_ptr<ManualScheduler> _scheduler;
    std::shared_ptr<FaultInjector> _faults;
    std::shared_ptr<Container> _container;
    std::shared_ptr<KTCloudKitManager> _manager;
};

// An absent part and an empty one stay distinct here: nullopt leaves the field unset, while
// QString() sets it to an empty string. The title cases below use both.
UserIdentity person(const QString& account, std::optional<QString> given, std::optional<QString> family,
                    std::optional<QString> email = std::nullopt, std::optional<QString> phone = std::nullopt)
{
    UserIdentity identity;
    identity.userRecordName = account;
    identity.givenName = std::move(given);
    identity.familyName = std::move(family);
    identity.emailAddress = std::move(email);
    identity.phoneNumber = std::move(phone);
    return identity;
}

// The sharing screen in a window on a real store, against the embedded cloud
// server with two accounts: Anna Berg (alice) owns, Johanna Bergman (bob)
// takes part. The contacts come from the fixture address book, in which Anna
// has a photo and Johanna's photo data is corrupt.
class KTShareViewControllerTest : public tests::ServiceFixture {
protected:
    KTShareViewControllerTest()
        : alice(server.path(), person(QStringLiteral("alice"), QStringLiteral("Anna"), QStringLiteral("Berg")),
                server.filePath(QStringLiteral("alice-zone")))
        , bob(server.path(),
              person(QStringLiteral("bob"), QStringLiteral("Johanna"), QStringLiteral("Bergman"),
                     QStringLiteral("johanna@example.org")),
              server.filePath(QStringLiteral("bob-zone")))
        , contacts(std::make_unique<platform::contacts::ContactStore>(QStringLiteral(TARN_CONTACTS_FIXTURES) +
                                                                      QStringLiteral("/addressbook")))
        , defaults(QStringLiteral("share-screen-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        // The shared animator takes ownership of the driver; the raw pointer is kept so that the
        // pump functions can tick it, and is valid until the destructor replaces the driver.
        auto driver = std::make_unique<platform::ui::ManualAnimationDriver>();
        animationDriver = driver.get();
        platform::ui::Animator::shared().setDriver(std::move(driver));
        // Qt clamps a resize to the maximum size, so the limit is lifted to let open() give the
        // window the size a test asks for.
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // With access decided, the contacts prompt does not come before the participants list.
        // Tests of the prompt set NotDetermined first.
        platform::contacts::ContactsSettings::storeAuthorization(platform::contacts::AuthorizationStatus::Authorized);
        // The base fixture has just switched iCloud off; these tests start with it on.
        setICloud(true);
    }

    ~KTShareViewControllerTest() override
    {
        // The screen goes first, while the services and the driver still exist, then the work it
        // left on the main queue runs. The driver is taken out last because the animator is shared
        // beyond this test.
        screen.reset();
        tests::drainMainQueue();
        platform::ui::Animator::shared().setDriver(nullptr);
    }

    // Returns the reminder as read back from the store, not the object that was built. A shared
    // zone together with a given identifier makes a participant's copy, which must carry the ID of
    // the owner's record to refer to it.
    std::shared_ptr<KTReminderObject> storeReminder(const QString& title, std::optional<QByteArray> sharedZone = {},
                                                    const QString& identifier = QString())
    {
        tests::ReminderBuilder builder;
        builder.titled(title);
        if (!identifier.isEmpty()) {
            builder.withID(identifier);
        }
        auto made = builder.build();
        made->setSharedZoneID(sharedZone);
        manager->saveReminder(made, false);
        settle();
        return stored(made->reminderID());
    }

    // Opens the screen on a copy of the stored reminder, as the shell does.
    KTShareViewController& open(const std::shared_ptr<KTReminderObject>& reminder, Account& account,
                                const QSizeF& windowSize = kWindowSize)
    {
        current = &account;
        // The defaults belong to the fixture, not to the screen, so what one screen remembers
        // there, such as the answer to the contacts prompt, is found by the next one opened in the
        // same test.
        screen = std::make_unique<KTShareViewController>(reminder->copy(), account.sharedManager(), *manager,
                                                         KTSettingsObject::sharedSettings(), defaults, contacts);
        screen->setDelegate(&owner);
        window.resize(windowSize.toSize());
        window.show();
        KTView& root = *screen->view();
        platform::ui::View::of(*window.contentView()).addSubview(root);
        root.setFrame(QRectF(QPointF(), windowSize));
        screen->updateViewsForWindowResize();
        screen->container()->setAlpha(1);
        screen->animateContentInWithAnimation(false);
        // By the time open() returns, the first record fetch has been answered. A fault meant for
        // that fetch must therefore be added before the call.
        pump();
        return *screen;
    }

    // Runs the server's answers, the main queue and the animations until all is still.
    void pump()
    {
        // The order within a round matters: cloud answers put work on the main queue, the queue
        // may start animations, and the clock must move before the tick for them to progress. The
        // second drain runs what finished animations posted. Rounds repeat because that work may
        // send new requests to the server.
        for (int round = 0; round < kSettleRounds; ++round) {
            alice.runUntilIdle();
            bob.runUntilIdle();
            tests::drainMainQueue();
            clock.clock().advance(50);
            animationDriver->tick();
            tests::drainMainQueue();
        }
        settle();
        // A test may pump after it has reset the screen. Asking first whether the view is loaded
        // keeps this function from loading it as a side effect.
        if (screen && screen->isViewLoaded()) {
            screen->view()->layoutSubtreeIfNeeded();
        }
    }

    // The main queue and the animations only: the server's answers wait.
    void pumpScreenOnly()
    {
        // Neither account's scheduler runs here, so a request the screen has sent stays unanswered
        // however often this is called.
        for (int round = 0; round < kSettleRounds; ++round) {
            tests::drainMainQueue();
            clock.clock().advance(50);
            animationDriver->tick();
            tests::drainMainQueue();
        }
    }

    // Clicks the real widget, so the button must be visible, and pumps until the outcome has
    // settled. Tests that need the moment between click and answer call clickCentre() or the
    // handler themselves.
    void press(KTLargeButton* button)
    {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible());
        tests::clickCentre(*button);
        pump();
    }

    // Every view of the state, and no other, is shown at full alpha; every spinner has stopped.
    void expectState(KTShareViewState state)
    {
        // Fatal, because with the wrong state the checks of the single views below would fail one
        // after another and say nothing new.
        ASSERT_EQ(screen->shownState(), state);
        KTShareViewController& s = *screen;
        // Owner and participant share the list and its title and differ in the buttons: the owner
        // gets add and stop, a participant gets leave.
        const bool participants = state == KTShareViewStateParticipants || state == KTShareViewStateOwnerParticipants;
        const std::pair<QWidget*, bool> views[] = {
            {s.contactsRequestView(), state == KTShareViewStateContactsPrompt},
            {s.startSharingRequestView(), state == KTShareViewStateStartSharing},
            {s.errorState(), state == KTShareViewStateError},
            {s.icloudPrompt(), state == KTShareViewStateiCloudRequired},
            {s.startSharingButton(), state == KTShareViewStateStartSharing},
            {s.addButton(), state == KTShareViewStateOwnerParticipants},
            {s.stopSharingButton(), state == KTShareViewStateOwnerParticipants},
            {s.leaveShareButton(), state == KTShareViewStateParticipants},
            {s.scrollView(), participants},
            {s.shareTitle(), participants},
        };
        for (const auto& [view, visible] : views) {
            SCOPED_TRACE(view->metaObject()->className());
            EXPECT_EQ(view->isVisible(), visible);
            if (visible) {
                // A view caught in the middle of a fade is visible too; the alpha shows that the
                // fade has ended.
                EXPECT_DOUBLE_EQ(platform::ui::View::of(*view).alpha(), 1.0);
            }
        }
        // This spinner belongs to the loading state. The three below belong to button actions and
        // must have ended in whatever state is checked, the error state included.
        EXPECT_EQ(s.activityIndicator()->isVisible(), state == KTShareViewStateLoading);
        for (KTProgressIndicator* loader : {s.shareLoader(), s.stopLoader(), s.leaveLoader()}) {
            EXPECT_FALSE(loader->isVisible());
            EXPECT_FALSE(loader->isAnimating());
        }
    }

    // The record carries the reminder's own ID as its name, so the reminder must have one.
    RecordID privateRecordID(const std::shared_ptr<KTReminderObject>& reminder)
    {
        return RecordID(*reminder->reminderID(), RecordZoneID(KTCloudKitManager::privateZoneName()));
    }

    // Alice's screen shares the reminder; returns the share's link.
    QString shareAsAlice(const std::shared_ptr<KTReminderObject>& reminder)
    {
        // The account has to be known before the screen opens, or it would show the iCloud card
        // instead of the start button.
        alice.checkAccount();
        open(reminder, alice);
        press(screen->startSharingButton());
        EXPECT_EQ(screen->shownState(), KTShareViewStateOwnerParticipants);
        const QString url = screen->share() && screen->share()->url() ? *screen->share()->url() : QString();
        // Closes the owner's screen so that the test can open another in the same window. The link
        // was copied out before.
        screen.reset();
        return url;
    }

    // Gives null when the row has no cell of this type, so tests check the result before they use
    // it where a missing row is possible.
    KTParticipantTableViewCell* row(int index)
    {
        return dynamic_cast<KTParticipantTableViewCell*>(screen->participantsTableView()->viewAtColumn(0, index, true));
    }

    void saveScreenshot(const QString& name)
    {
        screen->view()->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    }

    // Declared before the accounts because their constructors open its path, and destroyed after
    // them for the same reason.
    QTemporaryDir server;
    Account alice;
    Account bob;
    Account* current = nullptr;
    KTContactsManager contacts;
    KTUserDefaults defaults;
    tests::ApplicationBundleScope bundle;
    platform::ui::ManualAnimationDriver* animationDriver = nullptr;
    KTWindow window;
    RecordingOwner owner;
    // Declared last, so it is destroyed before the accounts, the contacts and the defaults it was
    // built with.
    std::unique_ptr<KTShareViewController> screen;
};

TEST_F(KTShareViewControllerTest, NoAccountAsksForICloudUntilTheAccountAppears)
{
    auto reminder = storeReminder(QStringLiteral("Water the plants"));
    open(reminder, alice);
    // No account check has run yet, so the manager knows of no access although the account exists
    // on the server.
    expectState(KTShareViewStateiCloudRequired);
    EXPECT_FALSE(screen->icloudPrompt()->enableButton()->isVisible());
    saveScreenshot(QStringLiteral("share-icloud-required.png"));

    // The account check finds the account while the screen is open.
    alice.checkAccount();
    pump();
    // The screen was not opened again; it moved on by itself when the manager learned of the
    // account.
    expectState(KTShareViewStateStartSharing);
    EXPECT_EQ(screen->startSharingRequestView()->titleString(), QStringLiteral("Water the plants"));
    saveScreenshot(QStringLiteral("share-start.png"));
}

TEST_F(KTShareViewControllerTest, StartSharingSavesTheShareInThePrivateZoneAndShowsTheOwner)
{
    auto reminder = storeReminder(QStringLiteral("Plan the trip"));
    alice.checkAccount();
    open(reminder, alice);
    expectState(KTShareViewStateStartSharing);

    // An edit made elsewhere while the screen is open survives the screen's save.
    auto elsewhere = stored(reminder->reminderID());
    // The screen works on a copy taken before this edit, so its copy has no notes. Writing that
    // copy back as a whole would erase them, which the check of the notes after sharing would
    // catch.
    elsewhere->setNotes(QStringLiteral("Tickets first"));
    manager->updateReminder(elsewhere, true, false);
    settle();

    press(screen->startSharingButton());
    expectState(KTShareViewStateOwnerParticipants);
    ASSERT_TRUE(screen->share());
    ASSERT_TRUE(screen->share()->url());
    // The zone was learned first: record and share are in the private zone, never the default one.
    EXPECT_EQ(screen->share()->recordID().zoneID().zoneName(), KTCloudKitManager::privateZoneName());
    // Reads the record back from the server, so the link is shown to be saved there and not just
    // held by the screen.
    const RecordPtr onServer = alice.serverRecord(privateRecordID(reminder));
    ASSERT_TRUE(onServer);
    EXPECT_EQ(onServer->stringForKey(KTReminderKey::shareURL), screen->share()->url());
    EXPECT_EQ(onServer->integerForKey(KTReminderKey::shareParticipantsCanEdit), 1);

    const auto after = stored(reminder->reminderID());
    EXPECT_EQ(after->shareURL(), screen->share()->url());
    EXPECT_TRUE(after->shareParticipantsCanEdit());
    EXPECT_EQ(after->notes(), QStringLiteral("Tickets first"));

    ASSERT_EQ(screen->participantsTableView()->numberOfRows(), 1);
    KTParticipantTableViewCell* ownerRow = row(0);
    ASSERT_TRUE(ownerRow);
    EXPECT_EQ(ownerRow->cellTitle()->text(), QStringLiteral("Anna Berg"));
    // The expected text comes from the screen's own helpers, so the test checks that the row shows
    // it in capitals without fixing the localized wording.
    EXPECT_EQ(ownerRow->cellSubtitle()->text(),
              KTShareViewController::_allCapsStringForText(
                  *KTShareViewController::_subtitleForParticipant(screen->collaborators().front()))
                  .string());
    EXPECT_TRUE(ownerRow->cellSubtitle()->isVisible());
    // The count handed over includes the owner, so with one participant the line says that the
    // reminder is shared with nobody, although the list has a row.
    EXPECT_EQ(screen->shareSubtitle()->text(), KTShareViewController::formattedSubtitleStringWithCount(1).toUpper());
    EXPECT_EQ(screen->shareTitle()->string(), QStringLiteral("Plan the trip"));
    saveScreenshot(QStringLiteral("share-owner.png"));
}

TEST_F(KTShareViewControllerTest, StartPressedTwiceSavesOneShare)
{
    auto reminder = storeReminder(QStringLiteral("Book the hall"));
    alice.checkAccount();
    open(reminder, alice);
    // The handler is called twice with no pump between, so the second call arrives while the first
    // is still waiting for the server.
    screen->_onStartSharing();
    screen->_onStartSharing();
    pump();
    expectState(KTShareViewStateOwnerParticipants);
    const RecordPtr onServer = alice.serverRecord(privateRecordID(reminder));
    ASSERT_TRUE(onServer && onServer->share());
    // The record on the server names its share. A second share saved over the first could leave
    // the record and the screen pointing at different ones.
    EXPECT_EQ(*onServer->share(), screen->share()->recordID());
}

TEST_F(KTShareViewControllerTest, SharedWithTheUserShowsLeaveAndLeavingRemovesTheReminder)
{
    auto owned = storeReminder(QStringLiteral("Family dinner"));
    const QString url = shareAsAlice(owned);
    ASSERT_FALSE(url.isEmpty());
    // Both accounts use the same local store, and the participant's copy is about to take the same
    // ID, so the owner's copy has to go first.
    manager->deleteReminder(stored(owned->reminderID()), false);
    settle();

    // Bob accepts the link; his copy of the reminder names the owner's zone.
    bob.checkAccount();
    // The link is accepted straight on the server, so the screen meets a share that has already
    // been joined.
    const auto metadata = bob.onServer([&](SqlBackend& backend) { return backend.acceptShare(url); });
    ASSERT_TRUE(metadata.isSuccess());
    auto shared = storeReminder(QStringLiteral("Family dinner"), metadata.value().rootRecordID.zoneID().archive(),
                                *owned->reminderID());

    open(shared, bob);
    expectState(KTShareViewStateParticipants);
    ASSERT_EQ(screen->participantsTableView()->numberOfRows(), 2);
    EXPECT_EQ(screen->shareSubtitle()->text(), KTShareViewController::formattedSubtitleStringWithCount(2).toUpper());
    saveScreenshot(QStringLiteral("share-participant.png"));

    press(screen->leaveShareButton());
    EXPECT_EQ(owner.dismissals, 1);
    EXPECT_FALSE(stored(shared->reminderID()));
    // Read through the owner, in whose private database the share is kept.
    const RecordPtr share = alice.serverRecord(screen->share()->recordID());
    ASSERT_TRUE(share);
    auto participants = std::dynamic_pointer_cast<Share>(share)->participants();
    // Holds whether the server drops the participant's entry on leaving or keeps it with another
    // status.
    EXPECT_TRUE(std::none_of(participants.begin(), participants.end(), [](const ShareParticipant& p) {
        return p.userIdentity.userRecordName == QStringLiteral("bob") &&
               p.acceptanceStatus == ParticipantAcceptanceStatus::Accepted;
    }));
}

TEST_F(KTShareViewControllerTest, StopSharingWithSyncOnKeepsTheRecordAndWithSyncOffDeletesIt)
{
    for (const bool syncOn : {true, false}) {
        SCOPED_TRACE(syncOn ? "sync on" : "sync off");
        setICloud(syncOn);
        owner.dismissals = 0;
        auto reminder = storeReminder(QStringLiteral("Shared list"));
        alice.checkAccount();
        open(reminder, alice);
        press(screen->startSharingButton());
        expectState(KTShareViewStateOwnerParticipants);
        // Copied before the stop, since the lookup on the server afterwards needs the ID of a
        // share that has been deleted.
        const RecordID shareID = screen->share()->recordID();

        press(screen->stopSharingButton());
        EXPECT_EQ(owner.dismissals, 1);
        EXPECT_FALSE(alice.serverRecord(shareID));
        const RecordPtr record = alice.serverRecord(privateRecordID(reminder));
        // With sync on, the record is also the reminder's own synced copy, so it stays and loses
        // just its link. With sync off it is deleted along with the share. In both cases the local
        // reminder stays, without a link.
        if (syncOn) {
            ASSERT_TRUE(record);
            EXPECT_FALSE(record->stringForKey(KTReminderKey::shareURL));
        } else {
            EXPECT_FALSE(record);
        }
        EXPECT_FALSE(stored(reminder->reminderID())->shareURL());
        screen.reset();
    }
}

TEST_F(KTShareViewControllerTest, EveryFailureEndsItsSpinnerInTheErrorStateAndTheButtonStartsOver)
{
    // Each value names the request that is made to fail. The last three all start from a shared
    // reminder, and differ in whether the share or the reminder's record is hit.
    enum class Step { RecordFetch, ShareSave, StopShare, StopDeleteRecordSyncOff, StopSaveRecordSyncOn };
    struct Case {
        const char* name;
        Step step;
    };
    const Case cases[] = {
        {"record fetch", Step::RecordFetch},
        {"share save", Step::ShareSave},
        {"share deletion", Step::StopShare},
        {"record deletion with sync off", Step::StopDeleteRecordSyncOff},
        {"record save with sync on", Step::StopSaveRecordSyncOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sync setting decides whether stopping deletes the record or saves it without its
        // link, so the deletion case needs it off.
        setICloud(c.step != Step::StopDeleteRecordSyncOff);
        owner.dismissals = 0;
        auto reminder = storeReminder(QStringLiteral("Fragile"));
        alice.checkAccount();
        FaultInjector::Rule rule;
        rule.code = CloudErrorCode::PermissionFailure;
        if (c.step == Step::RecordFetch) {
            rule.request = FaultInjector::Request::FetchRecords;
            // Opening the screen sends the fetch, so this rule has to be in place before open().
            alice.faults().addRule(rule);
        }
        open(reminder, alice);
        if (c.step != Step::RecordFetch) {
            expectState(KTShareViewStateStartSharing);
            // The rule is added after the start state was reached, so loading succeeds and the
            // next write, the one that saves the share, fails.
            if (c.step == Step::ShareSave) {
                rule.request = FaultInjector::Request::ModifyRecords;
                alice.faults().addRule(rule);
            }
            press(screen->startSharingButton());
        }
        if (c.step == Step::StopShare || c.step == Step::StopDeleteRecordSyncOff ||
            c.step == Step::StopSaveRecordSyncOn) {
            expectState(KTShareViewStateOwnerParticipants);
            rule.request = FaultInjector::Request::ModifyRecords;
            // Without a record name the rule hits the deletion of the share itself. With the
            // reminder's ID it lets that pass and hits the request for the reminder's record.
            if (c.step != Step::StopShare) {
                // The share goes; the step after it fails.
                rule.recordName = *reminder->reminderID();
            }
            alice.faults().addRule(rule);
            press(screen->stopSharingButton());
        }
        expectState(KTShareViewStateError);
        // A failure keeps the screen open, since closing would take the error card away before it
        // could be read.
        EXPECT_EQ(owner.dismissals, 0);
        if (c.step == Step::RecordFetch) {
            saveScreenshot(QStringLiteral("share-error.png"));
        }

        // The error card's button forgets record and share and starts over.
        press(screen->errorState()->enableButton());
        EXPECT_NE(screen->shownState(), KTShareViewStateError);
        screen.reset();
        // One injector serves the whole loop, so a rule left in it could fail the next case at the
        // wrong step.
        alice.faults().removeAllRules();
    }
}

TEST_F(KTShareViewControllerTest, ContactsPromptIsShownOnceAndNoThanksGoesToTheParticipants)
{
    platform::contacts::ContactsSettings::storeAuthorization(platform::contacts::AuthorizationStatus::NotDetermined);
    auto reminder = storeReminder(QStringLiteral("Garden party"));
    shareAsAlice(reminder);
    // Sharing alone must not use up the prompt, or the screen opened next would have no reason to
    // show it.
    ASSERT_FALSE(defaults.onGetPromptForContacts());

    // The reminder is read again because the sharing screen saved the link to the store, and the
    // object made at the start does not have it.
    open(stored(reminder->reminderID()), alice);
    expectState(KTShareViewStateContactsPrompt);
    EXPECT_TRUE(screen->contactsRequestView()->dismissButton()->isVisible());
    EXPECT_TRUE(screen->contactsRequestView()->enableButton()->isVisible());
    saveScreenshot(QStringLiteral("share-contacts.png"));

    press(screen->contactsRequestView()->dismissButton());
    expectState(KTShareViewStateOwnerParticipants);
    EXPECT_TRUE(defaults.onGetPromptForContacts());

    screen.reset();
    // A new screen on the same defaults, where the prompt is now marked as answered, so it goes
    // straight to the list.
    open(stored(reminder->reminderID()), alice);
    expectState(KTShareViewStateOwnerParticipants);
}

TEST_F(KTShareViewControllerTest, EnableGrantsAccessAndTheRowsShowContactPhotosOrThePlaceholder)
{
    platform::contacts::ContactsSettings::storeAuthorization(platform::contacts::AuthorizationStatus::NotDetermined);
    auto owned = storeReminder(QStringLiteral("Book club"));
    const QString url = shareAsAlice(owned);
    bob.checkAccount();
    // A second accepted participant gives the list a row to compare with the owner's.
    ASSERT_TRUE(bob.onServer([&](SqlBackend& backend) { return backend.acceptShare(url); }).isSuccess());

    open(stored(owned->reminderID()), alice);
    expectState(KTShareViewStateContactsPrompt);
    press(screen->contactsRequestView()->enableButton());
    // The address book is read in real time, while pump() moves just the manual clock, so the
    // result is waited for, up to five seconds.
    ASSERT_TRUE(tests::runUntil([this] { return screen->contactResults().has_value(); }, 5s));
    pump();
    expectState(KTShareViewStateOwnerParticipants);
    // Rows made from here on find the contacts.
    screen->participantsTableView()->reloadData();
    ASSERT_EQ(screen->participantsTableView()->numberOfRows(), 2);

    // A loaded photo is recognised by its size, which is that of the thumbnail. The placeholder
    // has another size.
    const QSizeF photo(KTShareViewController::kThumbnailSide, KTShareViewController::kThumbnailSide);
    // Anna Berg's card has a photo; Johanna Bergman's photo data is corrupt.
    ASSERT_TRUE(tests::runUntil([&] { return row(0)->thumbnailView()->image().size() == photo; }, 5s));
    // Leaves time for a photo to arrive wrongly in the second row before the test asserts that
    // none has.
    tests::runFor(100ms);
    EXPECT_NE(row(1)->thumbnailView()->image().size(), photo);
    EXPECT_FALSE(row(1)->thumbnailView()->image().isNull());
    EXPECT_EQ(row(1)->cellTitle()->text(), QStringLiteral("Johanna Bergman"));
    // An accepted participant has nothing to report, so the line under the name is hidden; the
    // owner's row does show one.
    EXPECT_FALSE(row(1)->cellSubtitle()->isVisible());

    // Rows cannot be selected.
    tests::clickCentre(*row(1));
    EXPECT_EQ(screen->participantsTableView()->numberOfSelectedRows(), 0);
    saveScreenshot(QStringLiteral("share-participants-list.png"));
}

TEST_F(KTShareViewControllerTest, AddPeopleCopiesTheLinkOrMailsItWithoutAShellAndCloses)
{
    // A stand-in mail composer on the PATH that records its arguments, one a line.
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("arguments"));
    // The script takes the name of the program the picker starts, and its folder is put at the
    // front of PATH, so the lookup finds it before any installed composer.
    QFile script(bin.filePath(KTSharingServicePicker::kMailComposerProgram));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n").arg(log).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The variable holds for the whole process, so the old value is kept and put back at the end.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + path);

    // A shell would split this title, expand it or run parts of it. Found again as one unchanged
    // line in the log, it shows that the title was passed as a single argument.
    const QString title = QStringLiteral("Tea; rm -rf ~ $(reboot) \"quoted\"");
    auto reminder = storeReminder(title);
    alice.checkAccount();
    open(reminder, alice);
    press(screen->startSharingButton());
    const QString url = *screen->share()->url();

    screen->_onAddPeople();
    QMenu* menu = screen->sharingServicePicker()->menu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    // Closing the menu without a choice leaves the screen open.
    menu->hide();
    pump();
    EXPECT_EQ(owner.dismissals, 0);

    // Triggering the action is enough, even though the menu is hidden; the first entry copies the
    // link and then asks for the screen to be closed.
    menu->actions().at(0)->trigger();
    pump();
    EXPECT_EQ(platform::ui::Pasteboard::generalPasteboard().stringForType(platform::ui::Pasteboard::stringType), url);
    EXPECT_EQ(owner.dismissals, 1);

    ASSERT_TRUE(screen->sharingServicePicker()->performService(KTSharingServicePicker::Service::Mail));
    ASSERT_TRUE(tests::runUntil([&] { return QFile(log).size() > 0; }, 5s));
    // The script writes one line at a time, so a file that is no longer empty may still be
    // incomplete.
    tests::runFor(100ms);
    QFile arguments(log);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(arguments.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), title,
                                  QStringLiteral("--body"), url}));
    qputenv("PATH", path);
}

TEST_F(KTShareViewControllerTest, CountLineAndRowTitles)
{
    // The line counts the others, not the owner: five participants give 5 − 1 = 4 people. Zero
    // stays zero, because subtracting from an unsigned zero would wrap to a huge number, and two
    // participants give the singular "1 person".
    struct CountCase {
        std::size_t participants;
        QString expected;
    };
    for (const auto& c :
         {CountCase{0, QStringLiteral("Shared with 0 people")}, CountCase{1, QStringLiteral("Shared with 0 people")},
          CountCase{2, QStringLiteral("Shared with 1 person")}, CountCase{5, QStringLiteral("Shared with 4 people")}}) {
        EXPECT_EQ(KTShareViewController::formattedSubtitleStringWithCount(c.participants), c.expected)
            << c.participants;
    }

    struct TitleCase {
        const char* name;
        UserIdentity identity;
        QString expected;
    };
    const auto none = std::nullopt;
    // The title is the name, made of whichever parts exist, then the e-mail address, then the
    // phone number. An empty string counts as absent, so the case with empty name and e-mail falls
    // through to the phone number. With nothing at all the title is empty.
    const TitleCase titles[] = {
        {"full name", person("a", QStringLiteral("Anna"), QStringLiteral("Berg"), QStringLiteral("a@example.org")),
         QStringLiteral("Anna Berg")},
        {"given name only", person("a", QStringLiteral("Anna"), none, QStringLiteral("a@example.org")),
         QStringLiteral("Anna")},
        {"family name only", person("a", none, QStringLiteral("Berg")), QStringLiteral("Berg")},
        {"e-mail without name", person("a", none, none, QStringLiteral("a@example.org"), QStringLiteral("+46 1")),
         QStringLiteral("a@example.org")},
        {"empty name and e-mail", person("a", QString(), QString(), QString(), QStringLiteral("+46 1")),
         QStringLiteral("+46 1")},
        {"phone only", person("a", none, none, none, QStringLiteral("+46 1")), QStringLiteral("+46 1")},
        {"nothing", person("a", none, none), QString()},
    };
    for (const auto& c : titles) {
        ShareParticipant participant;
        participant.userIdentity = c.identity;
        EXPECT_EQ(KTShareViewController::_titleForParticipant(participant), c.expected) << c.name;
    }

    ShareParticipant member;
    member.type = ParticipantType::PrivateUser;
    member.acceptanceStatus = ParticipantAcceptanceStatus::Pending;
    EXPECT_EQ(KTShareViewController::_subtitleForParticipant(member),
              platform::Localized(QStringLiteral("iCloud_Sharing_Status_Pending")));
    // The status is still pending here, so this also shows that being the owner takes precedence
    // over the acceptance status.
    member.type = ParticipantType::Owner;
    EXPECT_EQ(KTShareViewController::_subtitleForParticipant(member),
              platform::Localized(QStringLiteral("iCloud_Sharing_Status_Owner")));
    member.type = ParticipantType::PrivateUser;
    // A status for which there is no text yields no subtitle instead of a wrong one.
    member.acceptanceStatus = static_cast<ParticipantAcceptanceStatus>(7);
    EXPECT_FALSE(KTShareViewController::_subtitleForParticipant(member));
}

} // namespace

namespace {

TEST_F(KTShareViewControllerTest, AtADesktopFontTheOwnersListFitsItsCard)
{
    // The application font holds for the whole process, so it is kept and restored on the last
    // line.
    const QFont previous = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    auto reminder = storeReminder(QStringLiteral("Pick up the birthday cake from the bakery on the corner of the "
                                                 "market square before noon on Saturday, and the candles too"));
    alice.checkAccount();
    // Smaller than the usual 480 by 680, so that the long title and the two buttons compete for
    // room.
    open(reminder, alice, QSizeF(420, 600));
    press(screen->startSharingButton());
    expectState(KTShareViewStateOwnerParticipants);
    tests::drainMainQueue();
    screen->view()->layoutSubtreeIfNeeded();

    QWidget* card = screen->cardView();
    const QRect bounds = card->rect();
    // Translates into the card's coordinates, so widgets with different parents can be compared
    // with each other and with the card's bounds.
    const auto frameInCard = [card](QWidget* widget) { return QRect(widget->mapTo(card, QPoint()), widget->size()); };
    // The title's beginning shows, cut after three lines.
    EXPECT_TRUE(screen->shareTitle()->string().startsWith(QStringLiteral("Pick up the birthday cake")));
    EXPECT_TRUE(screen->shareTitle()->string().endsWith(QChar(0x2026)));
    const QFontMetricsF lines(screen->shareTitle()->font());
    // Three lines rounded up, plus two pixels of slack. With a line spacing of 17.5, for example,
    // 52.5 becomes 53 and the limit is 55.
    EXPECT_LE(screen->shareTitle()->height(), std::ceil(3 * lines.lineSpacing()) + 2);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{screen->shareTitle(), screen->shareSubtitle(), screen->scrollView(),
                                         screen->addButton(), screen->stopSharingButton()}) {
        SCOPED_TRACE(widget->metaObject()->className());
        EXPECT_TRUE(bounds.contains(frameInCard(widget)));
    }
    // The count line is as high as its text; the buttons' titles fit and the buttons do not overlap.
    EXPECT_GE(screen->shareSubtitle()->height(), QFontMetrics(screen->shareSubtitle()->font()).height());
    // QRect::right() is the last column inside the rectangle, so a button at 20 with a width of
    // 100 ends at 119, and one that starts at 120 passes.
    EXPECT_LE(frameInCard(screen->addButton()).right(), frameInCard(screen->stopSharingButton()).left());
    for (KTLargeButton* button : {screen->addButton(), screen->stopSharingButton()}) {
        // The title may carry a font of its own; otherwise the button's applies. Its kerning is
        // added as letter spacing, because the measured width would otherwise come out different
        // from the drawn one.
        QFont font = button->attributedTitle().font().value_or(button->font());
        font.setLetterSpacing(QFont::AbsoluteSpacing, button->attributedTitle().kerning());
        EXPECT_LT(QFontMetricsF(font).horizontalAdvance(button->attributedTitle().string()), button->width());
    }
    KTParticipantTableViewCell* ownerRow = row(0);
    ASSERT_TRUE(ownerRow);
    // A label at least as wide as its size hint has room for its whole text.
    EXPECT_GE(ownerRow->cellTitle()->width(), ownerRow->cellTitle()->sizeHint().width());
    EXPECT_GE(ownerRow->cellSubtitle()->width(), ownerRow->cellSubtitle()->sizeHint().width());
    saveScreenshot(QStringLiteral("share-owner-desktop-font.png"));
    QApplication::setFont(previous);
}

} // namespace

namespace {

TEST_F(KTShareViewControllerTest, OnlyARealChangeOfICloudAccessStartsOver)
{
    auto reminder = storeReminder(QStringLiteral("Call the plumber"));
    alice.checkAccount();
    open(reminder, alice);
    expectState(KTShareViewStateStartSharing);

    // A flow started again would fetch the record anew and meet this fault.
    FaultInjector::Rule rule;
    rule.request = FaultInjector::Request::FetchRecords;
    rule.code = CloudErrorCode::PermissionFailure;
    // Added after the screen has loaded, so its first fetch has passed and just a second one would
    // fail.
    alice.faults().addRule(rule);
    alice.checkAccount();
    pump();
    // The second account check found the same access as before, so the screen stays where it was;
    // a restart would have ended in the error state.
    expectState(KTShareViewStateStartSharing);
}

TEST_F(KTShareViewControllerTest, QuickSecondPressesOfStopAndLeaveDoNothing)
{
    auto owned = storeReminder(QStringLiteral("Quick hands"));
    alice.checkAccount();
    open(owned, alice);
    press(screen->startSharingButton());
    const QString url = *screen->share()->url();
    // Both presses land while the spinner is still fading in.
    tests::clickCentre(*screen->stopSharingButton());
    // The handler is called directly, since a second click might not reach a button that is
    // already fading out.
    screen->_onStopSharing();
    pump();
    // A second run of the stop would ask for the screen to be closed again or fail on a share that
    // is gone.
    EXPECT_EQ(owner.dismissals, 1);
    EXPECT_FALSE(stored(owned->reminderID())->shareURL());
    screen.reset();

    // The first reminder is no longer shared, so the leave half needs a new one, shared by the
    // owner and joined by the participant.
    auto again = storeReminder(QStringLiteral("Quick hands, shared"));
    const QString link = shareAsAlice(again);
    bob.checkAccount();
    const auto metadata = bob.onServer([&](SqlBackend& backend) { return backend.acceptShare(link); });
    ASSERT_TRUE(metadata.isSuccess());
    manager->deleteReminder(stored(again->reminderID()), false);
    settle();
    auto shared = storeReminder(QStringLiteral("Quick hands, shared"), metadata.value().rootRecordID.zoneID().archive(),
                                *again->reminderID());
    open(shared, bob);
    // The stop above has already counted one request to close.
    owner.dismissals = 0;
    tests::clickCentre(*screen->leaveShareButton());
    screen->_onLeaveShare();
    pump();
    EXPECT_EQ(owner.dismissals, 1);
    EXPECT_FALSE(stored(shared->reminderID()));
}

TEST_F(KTShareViewControllerTest, EnableAfterAccessWasDecidedElsewhereOnlyRecordsTheAnswer)
{
    platform::contacts::ContactsSettings::storeAuthorization(platform::contacts::AuthorizationStatus::NotDetermined);
    auto reminder = storeReminder(QStringLiteral("Picnic"));
    shareAsAlice(reminder);
    open(stored(reminder->reminderID()), alice);
    expectState(KTShareViewStateContactsPrompt);

    // The status changes while the prompt is on screen, so the button is pressed when there is no
    // question left to ask the system.
    platform::contacts::ContactsSettings::storeAuthorization(platform::contacts::AuthorizationStatus::Denied);
    press(screen->contactsRequestView()->enableButton());
    // The press neither moves the screen on nor fetches contacts; it just marks the prompt as
    // answered, so contactResults() stays empty.
    expectState(KTShareViewStateContactsPrompt);
    EXPECT_TRUE(defaults.onGetPromptForContacts());
    EXPECT_FALSE(screen->contactResults());
}

} // namespace

namespace {

TEST_F(KTShareViewControllerTest, SpinnersRunWhileTheServerHasNotAnswered)
{
    auto reminder = storeReminder(QStringLiteral("Renew the passport"));
    alice.checkAccount();
    // Repeats the steps of open() by hand, because open() ends with a pump that would let the
    // server answer and end the loading state.
    screen = std::make_unique<KTShareViewController>(reminder->copy(), alice.sharedManager(), *manager,
                                                     KTSettingsObject::sharedSettings(), defaults, contacts);
    screen->setDelegate(&owner);
    window.resize(kWindowSize.toSize());
    window.show();
    platform::ui::View::of(*window.contentView()).addSubview(*screen->view());
    screen->view()->setFrame(QRectF(QPointF(), kWindowSize));
    screen->updateViewsForWindowResize();
    screen->container()->setAlpha(1);
    screen->animateContentInWithAnimation(false);
    pumpScreenOnly();
    expectState(KTShareViewStateLoading);
    EXPECT_TRUE(screen->activityIndicator()->isAnimating());
    const QPoint spinner = screen->activityIndicator()->geometry().center();
    const QPoint card = screen->cardView()->rect().center();
    // Integer centres of rectangles with even and odd sizes can differ by one on each axis, so a
    // total distance of two still counts as centred.
    EXPECT_LE((spinner - card).manhattanLength(), 2);
    saveScreenshot(QStringLiteral("share-loading.png"));

    // Now the schedulers run, the held record fetch is answered and loading ends.
    pump();
    expectState(KTShareViewStateStartSharing);
    EXPECT_FALSE(screen->activityIndicator()->isVisible());

    // Start hands over to its spinner, which runs until the share is saved.
    tests::clickCentre(*screen->startSharingButton());
    pumpScreenOnly();
    EXPECT_TRUE(screen->shareLoader()->isVisible());
    EXPECT_TRUE(screen->shareLoader()->isAnimating());
    // The button gives way to its spinner while the save is pending, which also leaves nothing to
    // click a second time.
    EXPECT_FALSE(screen->startSharingButton()->isVisible());
    saveScreenshot(QStringLiteral("share-starting.png"));
    pump();
    expectState(KTShareViewStateOwnerParticipants);
}

} // namespace
