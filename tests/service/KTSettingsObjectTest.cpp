/*
 * Checks the settings snapshot that sits between the application and the stored defaults. A
 * KTSettingsObject loads its values when it is constructed, its setters change memory, and save()
 * writes the values back; setDefaults() fills in first-run values where nothing readable is
 * stored. Start at login differs, because its setter switches the system's login item at once and
 * the flag follows the outcome. The tests share one defaults instance and one autostart entry, so
 * the fixture clears both around each test.
 */
#include "service/KTSettingsObject.h"
#include "service/KTUserDefaults.h"

#include "platform/core/Log.h"
#include "platform/loginitem/LoginItem.h"

#include "tests/service/support/LaunchHelperBundleScope.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <optional>
#include <thread>

namespace {

// Binding a reference does not read the string, so this line does not depend on the string having
// been initialised first.
const QString& kHelperIdentifier = tests::kLaunchHelperIdentifier;

// The eight settings of Values plus the what's-new and quit-notice flags. A key that setDefaults()
// or save() writes has to be listed here, or its value would carry over into the next test.
const char* const kStoredKeys[] = {
    "ktSnoozeSetting",   "ktCloudKitSetting", "ktMenubarVisibility", "ktAutoStartKey",      "ktDeleteCompletedKey",
    "ktReturnToSaveKey", "ktMorningHourKey",  "ktEveningHourKey",    "ktWhatsNewSwiping12", "ktQuitNoticeKey",
};

// The values a snapshot holds, to compare snapshots and stored settings at once.
struct Values {
    // valuesOf(), storedIn() and the constants fill this struct by position. Several neighbours
    // are bools, so a swapped pair would still compile; a new field has to go into all of them at
    // the same place.
    KTSnoozeType snoozeType;
    bool cloudKit;
    bool menubar;
    bool startAtLogin;
    bool deleteCompleted;
    bool returnToSave;
    std::uint64_t morningHour;
    std::uint64_t eveningHour;

    bool operator==(const Values&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Values.
void PrintTo(const Values& v, std::ostream* out)
{
    *out << "{snooze " << v.snoozeType << ", iCloud " << v.cloudKit << ", menubar " << v.menubar << ", login "
         << v.startAtLogin << ", delete " << v.deleteCompleted << ", return " << v.returnToSave << ", morning "
         << v.morningHour << ", evening " << v.eveningHour << "}";
}

Values valuesOf(const KTSettingsObject& s)
{
    return {s.snoozeType(),
            s.onGetCloudKitStatus(),
            s.showInMenubar(),
            s.startAtLogin(),
            s.shouldDeleteCompleted(),
            s.shouldUseReturnKeyToSave(),
            s.morningHour(),
            s.eveningHour()};
}

// The snooze number is cast as stored, without replacing unknown values as the snapshot does, so
// the two sides are comparable just for known snooze types. The iCloud setting is an integer of
// which any non-zero value means on.
Values storedIn(const KTUserDefaults& d)
{
    return {static_cast<KTSnoozeType>(d.onGetSnoozeSetting()),
            d.onGetiCloudSetting() != 0,
            d.onGetShowInMenubar(),
            d.onGetStartAtLogin(),
            d.onGetDeleteCompleted(),
            d.onGetUseReturnKeyToSave(),
            d.onGetMorningHour(),
            d.onGetEveningHour()};
}

// Start at login is false here because SetUp switches the login item off; with the helper enabled,
// the first run takes true instead.
const Values kFirstRun{KTSnoozeTypeNextDay, false, false, false, true, false, 8, 18};

// Every test starts without stored settings and without the login item; a
// test that needs the launch helper installs a bundle that holds it.
class KTSettingsObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* key : kStoredKeys) {
            _defaults.defaults().remove(QString::fromLatin1(key));
        }
        platform::LoginItem::setEnabled(kHelperIdentifier, false);
    }

    void TearDown() override
    {
        // Ends the installed bundle, if there is one, before the entry is cleaned up.
        _helperBundle.reset();
        const QString entry = entryPath();
        // A test may leave a directory in place of the entry file, and QFile::remove does not
        // delete directories. The plain removal afterwards handles the usual file and does nothing
        // harmful when the entry is already gone.
        if (QFileInfo(entry).isDir()) {
            QDir(entry).removeRecursively();
        }
        QFile::remove(entry);
    }

    // emplace() destroys a scope that is still held before it builds the new one, so a test may
    // call this repeatedly, as the first-run loop does.
    void installApplicationWithHelper() { _helperBundle.emplace(); }

    static QString entryPath() { return platform::LoginItem::entryPath(kHelperIdentifier).value_or(QString()); }

    // The shared instance outlives each test, which is why SetUp has to remove the stored keys.
    KTUserDefaults& _defaults = KTUserDefaults::sharedInstance();

private:
    std::optional<tests::LaunchHelperBundleScope> _helperBundle;
};

TEST_F(KTSettingsObjectTest, FirstRunValuesAreStoredAndTaken)
{
    for (const bool helperEnabled : {false, true}) {
        // The first pass has stored its values by now, and setDefaults() would keep them, so the
        // second pass has to clear them again.
        for (const char* key : kStoredKeys) {
            _defaults.defaults().remove(QString::fromLatin1(key));
        }
        // The helper has to be in place before the login item is switched on; without it,
        // switching on fails.
        installApplicationWithHelper();
        platform::LoginItem::setEnabled(kHelperIdentifier, helperEnabled);
        KTSettingsObject settings(_defaults);
        int notices = 0;
        // The registration is kept in a variable so that it lasts through setDefaults(). The count
        // of 0 below shows that first-run values are taken without notifying observers.
        const auto cloudKit =
            settings.addObserverForKey(KTSettingsKey::shouldUseCloudKit, [&](const QString&, auto) { ++notices; });

        settings.setDefaults();

        Values expected = kFirstRun;
        expected.startAtLogin = helperEnabled;
        EXPECT_EQ(valuesOf(settings), expected) << "helper enabled " << helperEnabled;
        EXPECT_EQ(storedIn(_defaults), expected) << "helper enabled " << helperEnabled;
        EXPECT_TRUE(_defaults.onGetWhatsNew());
        EXPECT_TRUE(_defaults.onGetShouldShowQuitNotice());
        EXPECT_EQ(notices, 0);
        // The login item is read, never switched.
        EXPECT_EQ(platform::LoginItem::isEnabled(kHelperIdentifier), helperEnabled);

        // A second defaults object and a fresh snapshot show that the values come back from
        // storage, not from the memory of the objects above.
        KTUserDefaults reopenedSuite;
        EXPECT_EQ(valuesOf(KTSettingsObject(reopenedSuite)), expected);
    }
}

TEST_F(KTSettingsObjectTest, FirstRunValuesNeverOverwriteSettingsThatStillRead)
{
    // Given the user's own settings, a first-run flag that no longer reads, and two damaged entries.
    _defaults.onSetSnoozeSetting(KTSnoozeTypeFifteenMinutes);
    _defaults.onSetiCloudSetting(1);
    _defaults.onSetShowInMenubar(true);
    _defaults.onSetStartAtLogin(true);
    _defaults.onSetDeleteCompleted(false);
    _defaults.onSetMorningHour(5);
    _defaults.onSetWhatsNew(false);
    _defaults.onSetShouldShowQuitNotice(false);
    // setString() takes the value first and the key second. These texts stand where a number and a
    // bool are expected, so they cannot be read as such.
    _defaults.defaults().setString(QStringLiteral("\x01garbled"), QStringLiteral("ktEveningHourKey"));
    _defaults.defaults().setString(QStringLiteral("maybe"), QStringLiteral("ktReturnToSaveKey"));
    _defaults.defaults().setString(QStringLiteral("\x01garbled"), QStringLiteral("com.velmora.didFinishTour"));
    // Confirms the precondition: the damaged flag reads as false, so setDefaults() cannot take the
    // tour for finished.
    ASSERT_FALSE(_defaults.onGetDidFinishTour());
    KTSettingsObject settings(_defaults);

    settings.setDefaults();

    // The first seven stored choices that still read survive, such as 5 for the morning. The
    // damaged evening hour falls back to 18 and the damaged return-key setting to false.
    const Values kept{KTSnoozeTypeFifteenMinutes, true, true, true, false, false, 5, 18};
    EXPECT_EQ(valuesOf(settings), kept);
    EXPECT_EQ(storedIn(_defaults), kept);
    EXPECT_FALSE(_defaults.onGetWhatsNew());
    EXPECT_FALSE(_defaults.onGetShouldShowQuitNotice());
    // Reading the value would not prove this, since a damaged entry and a stored false both read
    // as false.
    EXPECT_TRUE(_defaults.defaults().holdsBool(QStringLiteral("ktReturnToSaveKey"))) << "a damaged entry is mended";
}

TEST_F(KTSettingsObjectTest, StoredValuesLoadWithDefaultsForUnsetHoursAndUnknownSnoozes)
{
    // A stored 0 means that no hour was set and gives 8 or 18. The values from 1 to 24 are taken
    // as they are, so midnight is 24, not 0.
    const struct {
        std::uint64_t storedHour;
        std::uint64_t morning;
        std::uint64_t evening;
    } hours[] = {{0, 8, 18}, {1, 1, 1}, {13, 13, 13}, {24, 24, 24}};
    for (const auto& c : hours) {
        _defaults.onSetMorningHour(c.storedHour);
        _defaults.onSetEveningHour(c.storedHour);
        // Built anew in each pass because the stored hours are read on construction.
        const KTSettingsObject settings(_defaults);
        EXPECT_EQ(settings.morningHour(), c.morning) << c.storedHour;
        EXPECT_EQ(settings.eveningHour(), c.evening) << c.storedHour;
    }

    const struct {
        std::uint64_t stored;
        KTSnoozeType loaded;
    } snoozes[] = {
        {0, KTSnoozeTypeNextDay},
        {1, KTSnoozeTypeOneHour},
        {2, KTSnoozeTypeFifteenMinutes},
        {3, KTSnoozeTypeNextDay},
        {std::numeric_limits<std::uint64_t>::max(), KTSnoozeTypeNextDay},
    };
    for (const auto& c : snoozes) {
        _defaults.onSetSnoozeSetting(c.stored);
        KTSettingsObject settings(_defaults);
        EXPECT_EQ(settings.snoozeType(), c.loaded) << c.stored;
        // The setter receives the raw number as well and must replace unknown types just as
        // loading does: 3 becomes next day on both paths.
        settings.setSnoozeType(static_cast<KTSnoozeType>(c.stored));
        EXPECT_EQ(settings.snoozeType(), c.loaded) << c.stored;
    }

    for (const std::uint64_t stored : {std::uint64_t{1}, std::uint64_t{5}}) {
        _defaults.onSetiCloudSetting(stored);
        EXPECT_TRUE(KTSettingsObject(_defaults).onGetCloudKitStatus()) << stored;
    }
}

TEST_F(KTSettingsObjectTest, SaveWritesAllEightSettingsAndReopeningReadsThem)
{
    KTSettingsObject settings(_defaults);
    settings.setDefaults();
    // Not part of the snapshot, so save() must leave it false rather than bring back the first-run
    // true.
    _defaults.onSetWhatsNew(false);
    // Stored values changed behind the snapshot's back are overwritten.
    _defaults.onSetMorningHour(3);
    _defaults.onSetShowInMenubar(true);

    settings.setSnoozeType(KTSnoozeTypeOneHour);
    settings.save();

    // The morning hour is 8 again and the menu bar off, because save() writes the whole snapshot
    // and not just the snooze type that was changed.
    Values expected = kFirstRun;
    expected.snoozeType = KTSnoozeTypeOneHour;
    EXPECT_EQ(storedIn(_defaults), expected);
    EXPECT_FALSE(_defaults.onGetWhatsNew());

    // Differs from the stored values in each field except start at login, whose setter would also
    // switch the login item. A field that save() forgot would therefore show up.
    const Values changed{KTSnoozeTypeFifteenMinutes, true, true, false, false, true, 24, 1};
    settings.setSnoozeType(changed.snoozeType);
    settings.setShouldUseCloudKit(changed.cloudKit);
    settings.setShowInMenubar(changed.menubar);
    settings.setShouldDeleteCompleted(changed.deleteCompleted);
    settings.setShouldUseReturnKeyToSave(changed.returnToSave);
    settings.setMorningHour(changed.morningHour);
    settings.setEveningHour(changed.eveningHour);
    EXPECT_EQ(storedIn(_defaults), expected) << "nothing is stored before save";
    settings.save();

    EXPECT_EQ(_defaults.onGetiCloudSetting(), 1u);
    KTUserDefaults reopenedSuite;
    EXPECT_EQ(valuesOf(KTSettingsObject(reopenedSuite)), changed);
}

TEST_F(KTSettingsObjectTest, TheStartAtLoginSwitchWritesAndRemovesTheAutostartEntry)
{
    installApplicationWithHelper();
    KTSettingsObject settings(_defaults);
    ASSERT_FALSE(QFileInfo::exists(entryPath()));

    // Acts at once on the system: the autostart entry exists before save() is called, while the
    // stored flag still has its old value.
    settings.onSetStartAtLogin(true);

    EXPECT_TRUE(settings.startAtLogin());
    EXPECT_TRUE(QFileInfo(entryPath()).isFile());
    EXPECT_TRUE(platform::LoginItem::isEnabled(kHelperIdentifier));
    EXPECT_FALSE(_defaults.onGetStartAtLogin()) << "the flag is stored by save alone";
    settings.save();
    EXPECT_TRUE(_defaults.onGetStartAtLogin());

    settings.onSetStartAtLogin(false);

    EXPECT_FALSE(settings.startAtLogin());
    EXPECT_FALSE(QFileInfo::exists(entryPath()));
    EXPECT_TRUE(_defaults.onGetStartAtLogin()) << "the flag is stored by save alone";
}

TEST_F(KTSettingsObjectTest, AFailedSwitchIsLoggedAndTheFlagFollowsTheLoginItem)
{
    KTSettingsObject settings(_defaults);
    {
        // No launch helper in the main bundle.
        platform::Log::Capture log;
        // The switch fails without a helper, so the flag stays false instead of taking the
        // requested true, and save() then stores what is really in effect.
        settings.onSetStartAtLogin(true);
        EXPECT_TRUE(log.contains(QStringLiteral("SMLoginItemSetEnabled(..., true) failed")));
        EXPECT_FALSE(settings.startAtLogin()) << "nothing starts at login";
        EXPECT_FALSE(QFileInfo::exists(entryPath()));
        settings.save();
        EXPECT_FALSE(_defaults.onGetStartAtLogin());
    }
    {
        // An entry that cannot be removed.
        QDir().mkpath(entryPath() + QStringLiteral("/keep"));
        // The entry's path now holds a directory with a child, which cannot be removed like a
        // file. The capture has to begin before the switch to catch its message.
        platform::Log::Capture log;
        settings.onSetStartAtLogin(false);
        EXPECT_TRUE(log.contains(QStringLiteral("SMLoginItemSetEnabled(..., false) failed")));
        EXPECT_FALSE(settings.startAtLogin());
    }
}

TEST_F(KTSettingsObjectTest, OnlyTheSyncSwitchAndTheLayoutModeAnnounceEverySet)
{
    KTSettingsObject settings(_defaults);
    EXPECT_EQ(settings.windowLayoutMode(), KTWindowLayoutModeSmall);
    QStringList heard;
    const auto record = [&](const QString& key, platform::Observable::Change change) {
        heard.append(key +
                     (change == platform::Observable::Change::Will ? QStringLiteral(" will") : QStringLiteral(" did")));
    };
    // Keeps the registrations until the test ends; record and the objects it refers to are
    // declared earlier and so are destroyed later.
    std::vector<platform::Registration> registrations;
    for (const char* key : {"shouldUseCloudKit", "windowLayoutMode", "snoozeType", "showInMenubar", "startAtLogin",
                            "shouldDeleteCompleted", "shouldUseReturnKeyToSave", "morningHour", "eveningHour"}) {
        registrations.push_back(settings.addObserverForKey(QString::fromLatin1(key), record));
    }
    bool seenOnDid = false;
    registrations.push_back(
        settings.addObserverForKey(KTSettingsKey::windowLayoutMode, [&](const QString&, auto change) {
            if (change == platform::Observable::Change::Did) {
                // Shows that the new mode can already be read when the "did" notice arrives, so an
                // observer may query the object instead of needing the value passed to it.
                seenOnDid = settings.windowLayoutMode() == KTWindowLayoutModeLarge;
            }
        }));

    // iCloud is off already, and both calls are still announced: notices mark a set, not a change.
    // Two sets of each of the two keys, with "will" and "did" for each, make the eight entries
    // below, and the other setters add none.
    settings.setShouldUseCloudKit(false);
    settings.setShouldUseCloudKit(false);
    settings.setWindowLayoutMode(KTWindowLayoutModeLarge);
    settings.setWindowLayoutMode(KTWindowLayoutModeLarge);
    settings.setSnoozeType(KTSnoozeTypeOneHour);
    settings.setShowInMenubar(true);
    settings.setShouldDeleteCompleted(false);
    settings.setShouldUseReturnKeyToSave(true);
    settings.setMorningHour(9);
    settings.setEveningHour(20);

    EXPECT_EQ(heard, (QStringList{"shouldUseCloudKit will", "shouldUseCloudKit did", "shouldUseCloudKit will",
                                  "shouldUseCloudKit did", "windowLayoutMode will", "windowLayoutMode did",
                                  "windowLayoutMode will", "windowLayoutMode did"}));
    EXPECT_TRUE(seenOnDid);
}

TEST_F(KTSettingsObjectTest, ValuesSetOnOneThreadAreReadOnAnother)
{
    KTSettingsObject settings(_defaults);
    int notices = 0;
    const auto registration =
        settings.addObserverForKey(KTSettingsKey::shouldUseCloudKit, [&](const QString&, auto) { ++notices; });
    std::thread setter([&] {
        for (int i = 0; i < 500; ++i) {
            settings.setShouldUseCloudKit(i % 2 == 0);
            // Cycles through the valid hours 1 to 24, so the reader can check the range. The last
            // pass has i = 499, and 499 % 24 + 1 gives the 20 expected at the end.
            settings.setMorningHour(static_cast<std::uint64_t>(i % 24 + 1));
        }
        // The loop ends on an odd i and so on false; this set makes the final value differ from
        // the loop's last one.
        settings.setShouldUseCloudKit(true);
    });
    for (int i = 0; i < 500; ++i) {
        const std::uint64_t hour = settings.morningHour();
        // Holds even before the setter's first write, because an unset morning hour loads as 8.
        EXPECT_TRUE(hour >= 1 && hour <= 24) << hour;
        // The result is not needed; the call is there to read the flag while the other thread
        // writes it.
        settings.onGetCloudKitStatus();
    }
    // The final values and the plain int counter are read after the join, when the setter thread
    // has finished.
    setter.join();

    EXPECT_TRUE(settings.onGetCloudKitStatus());
    EXPECT_EQ(settings.morningHour(), 20u);
    // 500 sets in the loop and one after it, each announced with a "will" and a "did", make 1002
    // notices.
    EXPECT_EQ(notices, 2 * 501);
}

} // namespace
