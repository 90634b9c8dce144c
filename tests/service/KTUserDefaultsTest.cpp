/*
 * Checks the typed getters and setters of KTUserDefaults against the keys they use and the text
 * they leave in the suite's file. Four tables pair a key with its getter and setter by kind of
 * value, and the tests loop over them; the last sync date has no table and is handled by hand. The
 * tests share the process-wide instance, so SetUp removes the keys before a test body runs. Values
 * are written through the setters, or straight into defaults() to plant a wrong kind, and read
 * back through the getters, the raw file, a second instance or another thread.
 */
#include "service/KTUserDefaults.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace {

using Flag = bool (KTUserDefaults::*)() const;
using SetFlag = void (KTUserDefaults::*)(bool);
using Number = std::uint64_t (KTUserDefaults::*)() const;
using SetNumber = void (KTUserDefaults::*)(std::uint64_t);
using Data = std::optional<QByteArray> (KTUserDefaults::*)() const;
using SetData = void (KTUserDefaults::*)(const std::optional<QByteArray>&);
using Text = std::optional<QString> (KTUserDefaults::*)() const;
using SetText = void (KTUserDefaults::*)(const std::optional<QString>&);

// The accessors are member pointers, not bound calls, so std::invoke needs the instance to work on
// as its second argument.
template <typename Get, typename Set> struct Value {
    const char* key;
    Get get;
    Set set;
};

// A row added to one of these tables is picked up by SetUp and by the loops in the tests, but the
// key count that SetUp asserts has to grow with it.
const Value<Flag, SetFlag> kFlags[] = {
    {"ktMenubarVisibility", &KTUserDefaults::onGetShowInMenubar, &KTUserDefaults::onSetShowInMenubar},
    {"ktAutoStartKey", &KTUserDefaults::onGetStartAtLogin, &KTUserDefaults::onSetStartAtLogin},
    {"ktDeleteCompletedKey", &KTUserDefaults::onGetDeleteCompleted, &KTUserDefaults::onSetDeleteCompleted},
    {"ktReturnToSaveKey", &KTUserDefaults::onGetUseReturnKeyToSave, &KTUserDefaults::onSetUseReturnKeyToSave},
    {"ktWhatsNewSwiping12", &KTUserDefaults::onGetWhatsNew, &KTUserDefaults::onSetWhatsNew},
    {"ktPrivateZoneMigrationKey", &KTUserDefaults::onGetDidRunPrivateZoneMigration,
     &KTUserDefaults::onSetDidRunPrivateZoneMigration},
    {"ktTwoPointOhCacheClearKey", &KTUserDefaults::onGetDidClearCacheForTwoOh,
     &KTUserDefaults::onSetDidClearCacheForTwoOh},
    {"com.velmora.didFinishTour", &KTUserDefaults::onGetDidFinishTour, &KTUserDefaults::onSetDidFinishTour},
    {"ktQuitNoticeKey", &KTUserDefaults::onGetShouldShowQuitNotice, &KTUserDefaults::onSetShouldShowQuitNotice},
    {"ktUpdateNotificationCacheClearKey", &KTUserDefaults::onGetDidUpdateNotificationCache,
     &KTUserDefaults::onSetDidUpdateNotificationCache},
    {"ktContactsPermissionKey", &KTUserDefaults::onGetPromptForContacts, &KTUserDefaults::onSetPromptForContacts},
    {"ktNotificationSettingsKey", &KTUserDefaults::onGetDidAcceptOrRejectNotificationSettings,
     &KTUserDefaults::onSetDidAcceptOrRejectNotificationSettings},
};

const Value<Number, SetNumber> kNumbers[] = {
    {"ktSnoozeSetting", &KTUserDefaults::onGetSnoozeSetting, &KTUserDefaults::onSetSnoozeSetting},
    {"ktCloudKitSetting", &KTUserDefaults::onGetiCloudSetting, &KTUserDefaults::onSetiCloudSetting},
    {"ktMorningHourKey", &KTUserDefaults::onGetMorningHour, &KTUserDefaults::onSetMorningHour},
    {"ktEveningHourKey", &KTUserDefaults::onGetEveningHour, &KTUserDefaults::onSetEveningHour},
};

// The same archive bytes are written to these keys one after another; the tests do not look inside
// a token.
const Value<Data, SetData> kData[] = {
    {"ktCloudKitPrivateDBChangeToken", &KTUserDefaults::onGetPrivateDBToken, &KTUserDefaults::onSetPrivateDBToken},
    {"ktCloudKitPrivateZoneChangeToken", &KTUserDefaults::onGetPrivateZoneToken,
     &KTUserDefaults::onSetPrivateZoneToken},
    {"ktCloudKitSharedZoneChangeToken", &KTUserDefaults::onGetSharedZoneToken, &KTUserDefaults::onSetSharedZoneToken},
    {"ktCloudKitSharedDBChangeToken", &KTUserDefaults::onGetSharedDBToken, &KTUserDefaults::onSetSharedDBToken},
    {"ktUbiquityTokenKey", &KTUserDefaults::onGetUseriCloudIdentityToken,
     &KTUserDefaults::onSetUseriCloudIdentityToken},
};

const Value<Text, SetText> kTexts[] = {
    {"iCloudSubscriptionID", &KTUserDefaults::onGetiCloudNotificationID, &KTUserDefaults::onSetiCloudNotificationID},
    {"iCloudSharesSubscriptionID", &KTUserDefaults::onGetiCloudSharesNotificationID,
     &KTUserDefaults::onSetiCloudSharesNotificationID},
};

const char* const kLastSyncDateKey = "ktiCloudLastSyncDate";

// A keyed archive is opaque bytes: any byte, also NUL and line breaks.
const QByteArray kArchive = QByteArray("bplist00\0\x01\xff\n[General]\r\n=", 21);

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Every test starts from a suite without any of the keys.
class KTUserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The date's key belongs to no table, so it is put in first by hand; otherwise a date left
        // by one test would be found by the next.
        std::vector<const char*> keys{kLastSyncDateKey};
        for (const auto& v : kFlags) {
            keys.push_back(v.key);
        }
        for (const auto& v : kNumbers) {
            keys.push_back(v.key);
        }
        for (const auto& v : kData) {
            keys.push_back(v.key);
        }
        for (const auto& v : kTexts) {
            keys.push_back(v.key);
        }
        // One date, 12 flags, 4 numbers, 5 data values and 2 texts make 24. A fatal failure in
        // SetUp keeps the test body from running, so a changed table is noticed before anything is
        // removed. Entries are counted, not distinct names.
        ASSERT_EQ(keys.size(), 24u);
        for (const char* name : keys) {
            _defaults.defaults().remove(key(name));
        }
    }

    // The key's raw value in the suite's file, or nothing when the file lacks it.
    std::optional<QString> onDisk(const char* name) const
    {
        // Without a file path the name is empty, the open fails and the result is the same as for
        // a missing key.
        QFile file(_defaults.defaults().filePath().value_or(QString()));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            return std::nullopt;
        }
        // The equals sign belongs to the prefix, so a key that merely begins with this name does
        // not match. For ktMorningHourKey the line "ktMorningHourKey=18" gives "18". Section
        // headers are not looked at, and the first match wins.
        const QString prefix = key(name) + u'=';
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            if (line.startsWith(prefix)) {
                return line.mid(prefix.size());
            }
        }
        return std::nullopt;
    }

    // Shared by the tests of the process: what one of them writes stays in the suite until the
    // next SetUp, as there is no clean-up afterwards.
    KTUserDefaults& _defaults = KTUserDefaults::sharedInstance();
};

TEST_F(KTUserDefaultsTest, TheSuiteIsTheAppGroups)
{
    EXPECT_EQ(_defaults.defaults().suiteName(), QStringLiteral("X9QK4WZ2RB.group.com.velmora.Quenlow"));
    EXPECT_EQ(&KTUserDefaults::sharedInstance(), &_defaults);
}

TEST_F(KTUserDefaultsTest, AbsentValuesReadNoZeroOrNothing)
{
    // Flags and numbers have no absent state of their own: a missing key reads as false or 0.
    // Data, texts and the date report it as nullopt.
    for (const auto& v : kFlags) {
        EXPECT_FALSE(std::invoke(v.get, _defaults)) << v.key;
    }
    for (const auto& v : kNumbers) {
        EXPECT_EQ(std::invoke(v.get, _defaults), 0u) << v.key;
    }
    for (const auto& v : kData) {
        EXPECT_EQ(std::invoke(v.get, _defaults), std::nullopt) << v.key;
    }
    for (const auto& v : kTexts) {
        EXPECT_EQ(std::invoke(v.get, _defaults), std::nullopt) << v.key;
    }
    EXPECT_EQ(_defaults.onGetLastSyncDate(), std::nullopt);
}

TEST_F(KTUserDefaultsTest, EachValueIsOnDiskUnderItsKeyWhenTheSetterReturns)
{
    for (const auto& v : kFlags) {
        std::invoke(v.set, _defaults, true);
        EXPECT_TRUE(std::invoke(v.get, _defaults)) << v.key;
        EXPECT_EQ(onDisk(v.key), QStringLiteral("true")) << v.key;
        std::invoke(v.set, _defaults, false);
        EXPECT_FALSE(std::invoke(v.get, _defaults)) << v.key;
        // False has to be written out, not expressed by removing the key. The getter gives false
        // in both cases, so only the file tells them apart.
        EXPECT_EQ(onDisk(v.key), QStringLiteral("false")) << v.key;
    }
    for (const auto& v : kNumbers) {
        // The largest value, 18446744073709551615, does not fit a signed 64-bit integer and is not
        // exact as a double, so a detour through either type would show here.
        for (const std::uint64_t number : {std::uint64_t{24}, std::numeric_limits<std::uint64_t>::max()}) {
            std::invoke(v.set, _defaults, number);
            EXPECT_EQ(std::invoke(v.get, _defaults), number) << v.key;
        }
        std::invoke(v.set, _defaults, 18);
        EXPECT_EQ(onDisk(v.key), QStringLiteral("18")) << v.key;
    }
    for (const auto& v : kData) {
        std::invoke(v.set, _defaults, kArchive);
        EXPECT_EQ(std::invoke(v.get, _defaults), kArchive) << v.key;
        // Only the start of the stored form is compared, since the bytes after it are escaped in
        // the file; the getter above has already compared the whole content.
        EXPECT_TRUE(onDisk(v.key).value_or(QString()).startsWith(QStringLiteral("@ByteArray("))) << v.key;
    }
    for (const auto& v : kTexts) {
        std::invoke(v.set, _defaults, QStringLiteral("subscription-1"));
        EXPECT_EQ(std::invoke(v.get, _defaults), QStringLiteral("subscription-1")) << v.key;
        EXPECT_EQ(onDisk(v.key), QStringLiteral("subscription-1")) << v.key;
    }
    // The 123 milliseconds at the end matter: a date cut to whole seconds would come back as
    // 1772445600000 and fail the comparison.
    const KTDate date(1772445600123);
    _defaults.onSetLastSyncDate(date);
    EXPECT_EQ(_defaults.onGetLastSyncDate(), date);
    EXPECT_TRUE(onDisk(kLastSyncDateKey).value_or(QString()).startsWith(QStringLiteral("@DateTime(")));
}

TEST_F(KTUserDefaultsTest, WritingNothingRemovesTheKey)
{
    for (const auto& v : kData) {
        // The value is stored first so that there is a key to remove; on the empty suite left by
        // SetUp, writing nothing would pass without doing anything.
        std::invoke(v.set, _defaults, kArchive);
        std::invoke(v.set, _defaults, std::nullopt);
        EXPECT_EQ(std::invoke(v.get, _defaults), std::nullopt) << v.key;
        // The getter alone is not enough, because it also returns nullopt for a value of another
        // kind that is still stored.
        EXPECT_FALSE(_defaults.defaults().containsKey(key(v.key))) << v.key;
    }
    for (const auto& v : kTexts) {
        std::invoke(v.set, _defaults, QStringLiteral("subscription-1"));
        std::invoke(v.set, _defaults, std::nullopt);
        EXPECT_EQ(std::invoke(v.get, _defaults), std::nullopt) << v.key;
        EXPECT_FALSE(_defaults.defaults().containsKey(key(v.key))) << v.key;
    }
    _defaults.onSetLastSyncDate(KTDate(1772445600123));
    _defaults.onSetLastSyncDate(std::nullopt);
    EXPECT_EQ(_defaults.onGetLastSyncDate(), std::nullopt);
    EXPECT_FALSE(_defaults.defaults().containsKey(key(kLastSyncDateKey)));
}

TEST_F(KTUserDefaultsTest, AValueOfAnotherKindReadsAsAbsent)
{
    // Written through defaults(), past the typed setters, which could not store bytes under a text
    // key.
    _defaults.defaults().setData(kArchive, key("iCloudSubscriptionID"));
    EXPECT_EQ(_defaults.onGetiCloudNotificationID(), std::nullopt);

    _defaults.defaults().setString(QStringLiteral("token"), key("ktCloudKitPrivateDBChangeToken"));
    EXPECT_EQ(_defaults.onGetPrivateDBToken(), std::nullopt);

    _defaults.defaults().setString(QStringLiteral("yesterday"), key(kLastSyncDateKey));
    EXPECT_EQ(_defaults.onGetLastSyncDate(), std::nullopt);

    // A number has no nullopt to fall back on, so text that is not a number reads as 0, just like
    // a missing key.
    _defaults.defaults().setString(QStringLiteral("eight"), key("ktMorningHourKey"));
    EXPECT_EQ(_defaults.onGetMorningHour(), 0u);
}

TEST_F(KTUserDefaultsTest, AnotherInstanceAndAnotherThreadReadWhatWasWritten)
{
    _defaults.onSetMorningHour(7);
    _defaults.onSetPrivateZoneToken(kArchive);

    // A separate object beside the shared one, so it can only see values that have left the
    // instance that wrote them.
    KTUserDefaults reopened;
    EXPECT_EQ(reopened.onGetMorningHour(), 7u);
    EXPECT_EQ(reopened.onGetPrivateZoneToken(), kArchive);

    // The flag is set after the last hour, so a reader that sees the flag must also find hour 24.
    std::thread writer([] {
        for (std::uint64_t hour = 1; hour <= 24; ++hour) {
            KTUserDefaults::sharedInstance().onSetEveningHour(hour);
        }
        KTUserDefaults::sharedInstance().onSetDidRunPrivateZoneMigration(true);
    });
    std::uint64_t lastSeen = 0;
    // Relies on SetUp having removed the flag; a leftover true would end the loop at once. There
    // is no time limit, so the loop ends only when the flag becomes visible.
    while (!_defaults.onGetDidRunPrivateZoneMigration()) {
        const std::uint64_t hour = _defaults.onGetEveningHour();
        // Hours may repeat or be skipped but not go back: 0, 3, 3, 9 passes, 9 followed by 3
        // fails. The check must stay non-fatal, because returning from here would destroy a thread
        // that is not yet joined, which terminates the process.
        EXPECT_GE(hour, lastSeen);
        lastSeen = hour;
    }
    writer.join();
    EXPECT_EQ(_defaults.onGetEveningHour(), 24u);
}

} // namespace
