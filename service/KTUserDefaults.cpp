/*
 * Gives each of the application's small stored values a typed getter and setter over one key of a
 * platform::UserDefaults suite, and keeps no copy of its own. The two halves of a pair share one
 * key constant and must agree on the kind of value, or what was written cannot be read back. The
 * snooze, the iCloud setting and the hours are unsigned and pass through unsignedForKey() and
 * setUnsigned(), and the last sync date travels as milliseconds. holdsReadableValue() answers what
 * the setting getters cannot: whether a 0 or a NO was stored or is merely the reading of an absent
 * entry.
 */
#include "service/KTUserDefaults.h"

#include "model/KTDatabase.h"

namespace {

// These strings are the names under which the settings lie on disk. Changing one makes the value
// stored under the old name read as absent, so the user's choice would be lost without any error.
const QString kSnoozeSettingKey = QStringLiteral("ktSnoozeSetting");
const QString kCloudKitSettingKey = QStringLiteral("ktCloudKitSetting");
const QString kMenubarVisibilityKey = QStringLiteral("ktMenubarVisibility");
const QString kAutoStartKey = QStringLiteral("ktAutoStartKey");
const QString kDeleteCompletedKey = QStringLiteral("ktDeleteCompletedKey");
const QString kReturnToSaveKey = QStringLiteral("ktReturnToSaveKey");
const QString kMorningHourKey = QStringLiteral("ktMorningHourKey");
const QString kEveningHourKey = QStringLiteral("ktEveningHourKey");
const QString kWhatsNewKey = QStringLiteral("ktWhatsNewSwiping12");

// The same holds for the sync's keys: under a new name a stored token or identifier reads as
// nothing, as if the sync had never kept one.
const QString kPrivateDBTokenKey = QStringLiteral("ktCloudKitPrivateDBChangeToken");
const QString kPrivateZoneTokenKey = QStringLiteral("ktCloudKitPrivateZoneChangeToken");
const QString kSharedZoneTokenKey = QStringLiteral("ktCloudKitSharedZoneChangeToken");
const QString kSharedDBTokenKey = QStringLiteral("ktCloudKitSharedDBChangeToken");
const QString kLastSyncDateKey = QStringLiteral("ktiCloudLastSyncDate");
const QString kIdentityTokenKey = QStringLiteral("ktUbiquityTokenKey");
const QString kPrivateZoneMigrationKey = QStringLiteral("ktPrivateZoneMigrationKey");
const QString kTwoPointOhCacheClearKey = QStringLiteral("ktTwoPointOhCacheClearKey");
const QString kSubscriptionIDKey = QStringLiteral("iCloudSubscriptionID");
const QString kSharesSubscriptionIDKey = QStringLiteral("iCloudSharesSubscriptionID");

// The prefix differs from the neighbouring keys, but to the store it is just a name. Evening it
// out would lose the flag for everyone who has finished the tour.
const QString kDidFinishTourKey = QStringLiteral("com.velmora.didFinishTour");
const QString kQuitNoticeKey = QStringLiteral("ktQuitNoticeKey");
const QString kNotificationCacheKey = QStringLiteral("ktUpdateNotificationCacheClearKey");
const QString kContactsPermissionKey = QStringLiteral("ktContactsPermissionKey");
const QString kNotificationSettingsKey = QStringLiteral("ktNotificationSettingsKey");

} // namespace

// C++ initialises a function-local static once even when several threads arrive together, so the
// first calls need no lock here.
KTUserDefaults& KTUserDefaults::sharedInstance()
{
    // Never destroyed, like the store: queues still running at exit read it.
    static KTUserDefaults* const instance = new KTUserDefaults();
    return *instance;
}

// The suite name is taken from KTDatabase rather than repeated, so the group identifier has one
// place to change.
KTUserDefaults::KTUserDefaults()
    : _defaults(KTDatabase::appGroupIdentifier())
{
}

// The keys are the same in whichever suite is opened; the suite name alone keeps the values of two
// devices apart.
KTUserDefaults::KTUserDefaults(const QString& suiteName)
    : _defaults(suiteName)
{
}

// Asks by kind, not just by presence, so a case must test the kind its getter reads: integers for
// the snooze, iCloud and the hours, bools for the others. A morning hour stored as 0 gives true
// here and one never written gives false, although onGetMorningHour() returns 0 for both.
bool KTUserDefaults::holdsReadableValue(Setting setting) const
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a Setting is added.
    switch (setting) {
    case Setting::Snooze:
        return _defaults.holdsInteger(kSnoozeSettingKey);
    // Although it acts as a switch, the iCloud setting is stored as an integer, hence the integer
    // question.
    case Setting::iCloud:
        return _defaults.holdsInteger(kCloudKitSettingKey);
    case Setting::ShowInMenubar:
        return _defaults.holdsBool(kMenubarVisibilityKey);
    case Setting::StartAtLogin:
        return _defaults.holdsBool(kAutoStartKey);
    case Setting::DeleteCompleted:
        return _defaults.holdsBool(kDeleteCompletedKey);
    case Setting::UseReturnKeyToSave:
        return _defaults.holdsBool(kReturnToSaveKey);
    case Setting::MorningHour:
        return _defaults.holdsInteger(kMorningHourKey);
    case Setting::EveningHour:
        return _defaults.holdsInteger(kEveningHourKey);
    case Setting::WhatsNew:
        return _defaults.holdsBool(kWhatsNewKey);
    case Setting::QuitNotice:
        return _defaults.holdsBool(kQuitNoticeKey);
    }
    // Reached just for a value outside the enumeration, such as one made by a cast; it counts as
    // not stored.
    return false;
}

// Unsigned values travel through the store's signed integers bit for bit,
// so every unsigned value written reads back unchanged.
std::uint64_t KTUserDefaults::unsignedForKey(const QString& key) const
{
    return static_cast<std::uint64_t>(_defaults.integerForKey(key));
}

void KTUserDefaults::setUnsigned(std::uint64_t value, const QString& key)
{
    // A value above the signed maximum becomes negative in the store: 18446744073709551615 is
    // written as -1, and the cast in unsignedForKey() turns -1 back into the same number.
    _defaults.setInteger(static_cast<std::int64_t>(value), key);
}

// Returns the raw number without checking that it is a KTSnoozeType;
// KTSettingsObject::snoozeType() is where an unknown value becomes the next-day snooze.
std::uint64_t KTUserDefaults::onGetSnoozeSetting() const
{
    return unsignedForKey(kSnoozeSettingKey);
}
void KTUserDefaults::onSetSnoozeSetting(std::uint64_t value)
{
    setUnsigned(value, kSnoozeSettingKey);
}

// Compare the result with 0, not with 1: a stored 2 means on as well.
std::uint64_t KTUserDefaults::onGetiCloudSetting() const
{
    return unsignedForKey(kCloudKitSettingKey);
}
void KTUserDefaults::onSetiCloudSetting(std::uint64_t value)
{
    setUnsigned(value, kCloudKitSettingKey);
}

bool KTUserDefaults::onGetShowInMenubar() const
{
    return _defaults.boolForKey(kMenubarVisibilityKey);
}
void KTUserDefaults::onSetShowInMenubar(bool value)
{
    _defaults.setBool(value, kMenubarVisibilityKey);
}

bool KTUserDefaults::onGetStartAtLogin() const
{
    return _defaults.boolForKey(kAutoStartKey);
}
// Records the flag and nothing more. The login item itself is switched by
// KTSettingsObject::onSetStartAtLogin(), whose outcome arrives here with its save().
void KTUserDefaults::onSetStartAtLogin(bool value)
{
    _defaults.setBool(value, kAutoStartKey);
}

bool KTUserDefaults::onGetDeleteCompleted() const
{
    return _defaults.boolForKey(kDeleteCompletedKey);
}
void KTUserDefaults::onSetDeleteCompleted(bool value)
{
    _defaults.setBool(value, kDeleteCompletedKey);
}

bool KTUserDefaults::onGetUseReturnKeyToSave() const
{
    return _defaults.boolForKey(kReturnToSaveKey);
}
void KTUserDefaults::onSetUseReturnKeyToSave(bool value)
{
    _defaults.setBool(value, kReturnToSaveKey);
}

// Passes on the 0 of an hour never written; KTSettingsObject replaces it with 8, or with 18 for
// the evening, when it loads.
std::uint64_t KTUserDefaults::onGetMorningHour() const
{
    return unsignedForKey(kMorningHourKey);
}
// The range of 1 to 24 is not checked here, so callers have to keep to it.
void KTUserDefaults::onSetMorningHour(std::uint64_t value)
{
    setUnsigned(value, kMorningHourKey);
}

std::uint64_t KTUserDefaults::onGetEveningHour() const
{
    return unsignedForKey(kEveningHourKey);
}
void KTUserDefaults::onSetEveningHour(std::uint64_t value)
{
    setUnsigned(value, kEveningHourKey);
}

// KTSettingsObject::save() leaves this flag out, so a change has to be written through the setter
// below.
bool KTUserDefaults::onGetWhatsNew() const
{
    return _defaults.boolForKey(kWhatsNewKey);
}
void KTUserDefaults::onSetWhatsNew(bool value)
{
    _defaults.setBool(value, kWhatsNewKey);
}

// The private and shared databases and zones have a token key each, so dropping one token with
// nullopt leaves the other three in place.
std::optional<QByteArray> KTUserDefaults::onGetPrivateDBToken() const
{
    return _defaults.dataForKey(kPrivateDBTokenKey);
}
void KTUserDefaults::onSetPrivateDBToken(const std::optional<QByteArray>& value)
{
    _defaults.setData(value, kPrivateDBTokenKey);
}

std::optional<QByteArray> KTUserDefaults::onGetPrivateZoneToken() const
{
    return _defaults.dataForKey(kPrivateZoneTokenKey);
}
void KTUserDefaults::onSetPrivateZoneToken(const std::optional<QByteArray>& value)
{
    _defaults.setData(value, kPrivateZoneTokenKey);
}

std::optional<QByteArray> KTUserDefaults::onGetSharedZoneToken() const
{
    return _defaults.dataForKey(kSharedZoneTokenKey);
}
void KTUserDefaults::onSetSharedZoneToken(const std::optional<QByteArray>& value)
{
    _defaults.setData(value, kSharedZoneTokenKey);
}

std::optional<QByteArray> KTUserDefaults::onGetSharedDBToken() const
{
    return _defaults.dataForKey(kSharedDBTokenKey);
}
void KTUserDefaults::onSetSharedDBToken(const std::optional<QByteArray>& value)
{
    _defaults.setData(value, kSharedDBTokenKey);
}

std::optional<KTDate> KTUserDefaults::onGetLastSyncDate() const
{
    // An absent date has to stay nullopt: turned into KTDate(0) it would pass for a real sync at
    // that moment.
    const std::optional<std::int64_t> date = _defaults.dateForKey(kLastSyncDateKey);
    return date ? std::optional<KTDate>(KTDate(*date)) : std::nullopt;
}
void KTUserDefaults::onSetLastSyncDate(std::optional<KTDate> value)
{
    // Writes milliseconds because the getter builds its KTDate from the same unit.
    _defaults.setDate(value ? std::optional<std::int64_t>(value->milliseconds()) : std::nullopt, kLastSyncDateKey);
}

std::optional<QByteArray> KTUserDefaults::onGetUseriCloudIdentityToken() const
{
    return _defaults.dataForKey(kIdentityTokenKey);
}
void KTUserDefaults::onSetUseriCloudIdentityToken(const std::optional<QByteArray>& value)
{
    _defaults.setData(value, kIdentityTokenKey);
}

// An absent flag reads NO, so one-time work that depends on it counts as not yet done until the
// setter has been called.
bool KTUserDefaults::onGetDidRunPrivateZoneMigration() const
{
    return _defaults.boolForKey(kPrivateZoneMigrationKey);
}
void KTUserDefaults::onSetDidRunPrivateZoneMigration(bool value)
{
    _defaults.setBool(value, kPrivateZoneMigrationKey);
}

bool KTUserDefaults::onGetDidClearCacheForTwoOh() const
{
    return _defaults.boolForKey(kTwoPointOhCacheClearKey);
}
void KTUserDefaults::onSetDidClearCacheForTwoOh(bool value)
{
    _defaults.setBool(value, kTwoPointOhCacheClearKey);
}

std::optional<QString> KTUserDefaults::onGetiCloudNotificationID() const
{
    return _defaults.stringForKey(kSubscriptionIDKey);
}
void KTUserDefaults::onSetiCloudNotificationID(const std::optional<QString>& value)
{
    _defaults.setString(value, kSubscriptionIDKey);
}

std::optional<QString> KTUserDefaults::onGetiCloudSharesNotificationID() const
{
    return _defaults.stringForKey(kSharesSubscriptionIDKey);
}
void KTUserDefaults::onSetiCloudSharesNotificationID(const std::optional<QString>& value)
{
    _defaults.setString(value, kSharesSubscriptionIDKey);
}

bool KTUserDefaults::onGetDidFinishTour() const
{
    return _defaults.boolForKey(kDidFinishTourKey);
}
void KTUserDefaults::onSetDidFinishTour(bool value)
{
    _defaults.setBool(value, kDidFinishTourKey);
}

// This flag is listed in Setting, so holdsReadableValue() can tell a stored NO from one never
// written. The other application flags are not listed and read NO in both cases.
bool KTUserDefaults::onGetShouldShowQuitNotice() const
{
    return _defaults.boolForKey(kQuitNoticeKey);
}
void KTUserDefaults::onSetShouldShowQuitNotice(bool value)
{
    _defaults.setBool(value, kQuitNoticeKey);
}

bool KTUserDefaults::onGetDidUpdateNotificationCache() const
{
    return _defaults.boolForKey(kNotificationCacheKey);
}
void KTUserDefaults::onSetDidUpdateNotificationCache(bool value)
{
    _defaults.setBool(value, kNotificationCacheKey);
}

// YES means that the user has answered the sharing screen's contacts card, not that the card
// should be shown: KTShareViewController sets it on either answer and shows the card only while it
// reads NO.
bool KTUserDefaults::onGetPromptForContacts() const
{
    return _defaults.boolForKey(kContactsPermissionKey);
}
void KTUserDefaults::onSetPromptForContacts(bool value)
{
    _defaults.setBool(value, kContactsPermissionKey);
}

bool KTUserDefaults::onGetDidAcceptOrRejectNotificationSettings() const
{
    return _defaults.boolForKey(kNotificationSettingsKey);
}
void KTUserDefaults::onSetDidAcceptOrRejectNotificationSettings(bool value)
{
    _defaults.setBool(value, kNotificationSettingsKey);
}
