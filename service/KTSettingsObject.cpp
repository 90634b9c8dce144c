/*
 * Holds the user's settings in memory on top of a KTUserDefaults store. Values are loaded at
 * construction, setters change the memory copy, and save() writes them back, so a change is not
 * stored until save() runs. setDefaults() works the other way: it fills gaps in the store and then
 * reloads. Starting at login is the exception among the setters, since it switches the system's
 * login item at once.
 */
#include "service/KTSettingsObject.h"

#include "service/KTUserDefaults.h"

#include "platform/core/Log.h"
#include "platform/loginitem/LoginItem.h"

namespace {

// Enabling, disabling and querying must use this same identifier, otherwise the flag read back
// would describe another login item.
const QString kLaunchHelperIdentifier = QStringLiteral("com.velmora.Quenlow.TarnLaunchHelper");
const QString kLogAddLoginItemFailed = QStringLiteral("SMLoginItemSetEnabled(..., true) failed");
const QString kLogRemoveLoginItemFailed = QStringLiteral("SMLoginItemSetEnabled(..., false) failed");

// Zero in the store is reserved for an hour that was not set, which is why hourOrDefault replaces
// it.
constexpr std::uint64_t kUnsetHour = 0;
constexpr std::uint64_t kDefaultMorningHour = 8;
constexpr std::uint64_t kDefaultEveningHour = 18;
constexpr std::uint64_t kCloudKitOff = 0;
constexpr std::uint64_t kCloudKitOn = 1;

// An unknown type would leave a snoozed reminder without a new alert time.
KTSnoozeType knownSnoozeType(std::uint64_t value)
{
    switch (value) {
    case KTSnoozeTypeOneHour:
        return KTSnoozeTypeOneHour;
    case KTSnoozeTypeFifteenMinutes:
        return KTSnoozeTypeFifteenMinutes;
    default:
        return KTSnoozeTypeNextDay;
    }
}

// A stored 0 with fallback 8 gives 8; a stored 7 gives 7.
std::uint64_t hourOrDefault(std::uint64_t stored, std::uint64_t fallback)
{
    return stored == kUnsetHour ? fallback : stored;
}

} // namespace

// Created on the first call; the language guarantees that a local static is initialised once even
// if several threads arrive together.
KTSettingsObject& KTSettingsObject::sharedSettings()
{
    // Never destroyed, like the store: queues still running at exit read it.
    static KTSettingsObject* const settings = new KTSettingsObject(KTUserDefaults::sharedInstance());
    return *settings;
}

// Keeps a reference, not a copy, so the store must outlive this object.
KTSettingsObject::KTSettingsObject(KTUserDefaults& defaults)
    : _defaults(defaults)
{
    _takeStoredValues();
}

// Assigns the members directly instead of using the setters, so loading announces no change and
// does not touch the login item. It also overwrites changes that were not saved.
void KTSettingsObject::_takeStoredValues()
{
    _snoozeType = knownSnoozeType(_defaults.onGetSnoozeSetting());
    // Every value except 0 counts as on, while save() writes just 0 or 1.
    _shouldUseCloudKit = _defaults.onGetiCloudSetting() != kCloudKitOff;
    _showInMenubar = _defaults.onGetShowInMenubar();
    _startAtLogin = _defaults.onGetStartAtLogin();
    _shouldDeleteCompleted = _defaults.onGetDeleteCompleted();
    _shouldUseReturnKeyToSave = _defaults.onGetUseReturnKeyToSave();
    _morningHour = hourOrDefault(_defaults.onGetMorningHour(), kDefaultMorningHour);
    _eveningHour = hourOrDefault(_defaults.onGetEveningHour(), kDefaultEveningHour);
}

void KTSettingsObject::setDefaults()
{
    using Setting = KTUserDefaults::Setting;
    // A first run can also be a damaged first-run flag: a setting the user
    // chose and that still reads is kept, only missing or damaged ones get
    // their first-run value.
    const auto missing = [this](Setting setting) { return !_defaults.holdsReadableValue(setting); };
    if (missing(Setting::Snooze)) {
        _defaults.onSetSnoozeSetting(KTSnoozeTypeNextDay);
    }
    // This setting and the quit notice have no member in this class; they are given a first value
    // in the store and nothing more.
    if (missing(Setting::WhatsNew)) {
        _defaults.onSetWhatsNew(true);
    }
    if (missing(Setting::QuitNotice)) {
        _defaults.onSetShouldShowQuitNotice(true);
    }
    if (missing(Setting::ShowInMenubar)) {
        _defaults.onSetShowInMenubar(false);
    }
    if (missing(Setting::DeleteCompleted)) {
        _defaults.onSetDeleteCompleted(true);
    }
    if (missing(Setting::UseReturnKeyToSave)) {
        _defaults.onSetUseReturnKeyToSave(false);
    }
    if (missing(Setting::MorningHour)) {
        _defaults.onSetMorningHour(kDefaultMorningHour);
    }
    if (missing(Setting::EveningHour)) {
        _defaults.onSetEveningHour(kDefaultEveningHour);
    }
    // Asks the system instead of assuming false, so a login item that is already enabled is
    // recorded as such.
    if (missing(Setting::StartAtLogin)) {
        _defaults.onSetStartAtLogin(_shouldLaunchAtLogin());
    }
    if (missing(Setting::iCloud)) {
        _defaults.onSetiCloudSetting(kCloudKitOff);
    }
    // The writes above went to the store alone; without this reload the members would keep their
    // old values.
    _takeStoredValues();
}

// Writes each setting that _takeStoredValues loads. The window layout mode is in neither, so it
// lasts only as long as this object.
void KTSettingsObject::save()
{
    _defaults.onSetiCloudSetting(onGetCloudKitStatus() ? kCloudKitOn : kCloudKitOff);
    _defaults.onSetSnoozeSetting(snoozeType());
    _defaults.onSetShowInMenubar(showInMenubar());
    _defaults.onSetStartAtLogin(startAtLogin());
    _defaults.onSetDeleteCompleted(shouldDeleteCompleted());
    _defaults.onSetUseReturnKeyToSave(shouldUseReturnKeyToSave());
    _defaults.onSetMorningHour(morningHour());
    _defaults.onSetEveningHour(eveningHour());
}

KTSnoozeType KTSettingsObject::snoozeType() const
{
    return _snoozeType;
}
// Goes through the same filter as loading, so the member holds one of three known types; other
// values become next day.
void KTSettingsObject::setSnoozeType(KTSnoozeType value)
{
    _snoozeType = knownSnoozeType(value);
}

bool KTSettingsObject::onGetCloudKitStatus() const
{
    return _shouldUseCloudKit;
}
// The two calls must enclose the assignment so that observers can tell the old value from the new
// one.
void KTSettingsObject::setShouldUseCloudKit(bool value)
{
    willChangeValueForKey(KTSettingsKey::shouldUseCloudKit);
    _shouldUseCloudKit = value;
    didChangeValueForKey(KTSettingsKey::shouldUseCloudKit);
}

KTWindowLayoutMode KTSettingsObject::windowLayoutMode() const
{
    return _windowLayoutMode;
}
void KTSettingsObject::setWindowLayoutMode(KTWindowLayoutMode value)
{
    willChangeValueForKey(KTSettingsKey::windowLayoutMode);
    _windowLayoutMode = value;
    didChangeValueForKey(KTSettingsKey::windowLayoutMode);
}

bool KTSettingsObject::showInMenubar() const
{
    return _showInMenubar;
}
void KTSettingsObject::setShowInMenubar(bool value)
{
    _showInMenubar = value;
}

bool KTSettingsObject::startAtLogin() const
{
    return _startAtLogin;
}
// If enabling fails, the query afterwards reports the item as off and the flag becomes false,
// despite the true that was passed in. The stored setting follows at the next save().
void KTSettingsObject::onSetStartAtLogin(bool value)
{
    _setLaunchOnLogin(value);
    // A switch that failed must not read as done: the flag is what the
    // login item now is.
    _startAtLogin = _shouldLaunchAtLogin();
}

bool KTSettingsObject::shouldDeleteCompleted() const
{
    return _shouldDeleteCompleted;
}
void KTSettingsObject::setShouldDeleteCompleted(bool value)
{
    _shouldDeleteCompleted = value;
}

bool KTSettingsObject::shouldUseReturnKeyToSave() const
{
    return _shouldUseReturnKeyToSave;
}
void KTSettingsObject::setShouldUseReturnKeyToSave(bool value)
{
    _shouldUseReturnKeyToSave = value;
}

std::uint64_t KTSettingsObject::morningHour() const
{
    return _morningHour;
}
// KTReminderManager::advanceToNextDayWithDueDate reads this hour when it snoozes a reminder that
// has no due date, so a new value counts from the next such snooze, even before save().
void KTSettingsObject::setMorningHour(std::uint64_t value)
{
    _morningHour = value;
}

std::uint64_t KTSettingsObject::eveningHour() const
{
    return _eveningHour;
}
void KTSettingsObject::setEveningHour(std::uint64_t value)
{
    _eveningHour = value;
}

void KTSettingsObject::_setLaunchOnLogin(bool value)
{
    if (value) {
        _addLoginItem();
    } else {
        _removeLoginItem();
    }
}

// A failure is logged and not returned; onSetStartAtLogin learns of it by querying the state
// afterwards.
void KTSettingsObject::_addLoginItem()
{
    if (!platform::LoginItem::setEnabled(kLaunchHelperIdentifier, true)) {
        platform::Log::write(kLogAddLoginItemFailed);
    }
}

void KTSettingsObject::_removeLoginItem()
{
    if (!platform::LoginItem::setEnabled(kLaunchHelperIdentifier, false)) {
        platform::Log::write(kLogRemoveLoginItemFailed);
    }
}

// Reports the login item's actual state, which can differ from _startAtLogin if it was changed
// elsewhere.
bool KTSettingsObject::_shouldLaunchAtLogin()
{
    return platform::LoginItem::isEnabled(kLaunchHelperIdentifier);
}
