#include "service/KTSettingsObject.h"

#include "service/KTUserDefaults.h"

#include "platform/core/Log.h"
#include "platform/loginitem/LoginItem.h"

namespace {

const QString kLaunchHelperIdentifier = QStringLiteral("com.velmora.Quenlow.TarnLaunchHelper");
const QString kLogAddLoginItemFailed = QStringLiteral("SMLoginItemSetEnabled(..., true) failed");
const QString kLogRemoveLoginItemFailed = QStringLiteral("SMLoginItemSetEnabled(..., false) failed");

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

std::uint64_t hourOrDefault(std::uint64_t stored, std::uint64_t fallback)
{
    return stored == kUnsetHour ? fallback : stored;
}

} // namespace

KTSettingsObject& KTSettingsObject::sharedSettings()
{
    static KTSettingsObject settings(KTUserDefaults::sharedInstance());
    return settings;
}

KTSettingsObject::KTSettingsObject(KTUserDefaults& defaults)
    : _defaults(defaults)
    , _snoozeType(knownSnoozeType(defaults.onGetSnoozeSetting()))
    , _shouldUseCloudKit(defaults.onGetiCloudSetting() != kCloudKitOff)
    , _showInMenubar(defaults.onGetShowInMenubar())
    , _startAtLogin(defaults.onGetStartAtLogin())
    , _shouldDeleteCompleted(defaults.onGetDeleteCompleted())
    , _shouldUseReturnKeyToSave(defaults.onGetUseReturnKeyToSave())
    , _morningHour(hourOrDefault(defaults.onGetMorningHour(), kDefaultMorningHour))
    , _eveningHour(hourOrDefault(defaults.onGetEveningHour(), kDefaultEveningHour))
{
}

void KTSettingsObject::setDefaults()
{
    const bool launchesAtLogin = _shouldLaunchAtLogin();
    _defaults.onSetSnoozeSetting(KTSnoozeTypeNextDay);
    _defaults.onSetWhatsNew(true);
    _defaults.onSetShouldShowQuitNotice(true);
    _defaults.onSetShowInMenubar(false);
    _defaults.onSetDeleteCompleted(true);
    _defaults.onSetUseReturnKeyToSave(false);
    _defaults.onSetMorningHour(kDefaultMorningHour);
    _defaults.onSetEveningHour(kDefaultEveningHour);
    _defaults.onSetStartAtLogin(launchesAtLogin);
    _defaults.onSetiCloudSetting(kCloudKitOff);

    _snoozeType = KTSnoozeTypeNextDay;
    _shouldUseCloudKit = false;
    _showInMenubar = false;
    _startAtLogin = launchesAtLogin;
    _shouldDeleteCompleted = true;
    _shouldUseReturnKeyToSave = false;
    _morningHour = kDefaultMorningHour;
    _eveningHour = kDefaultEveningHour;
}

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
void KTSettingsObject::setSnoozeType(KTSnoozeType value)
{
    _snoozeType = knownSnoozeType(value);
}

bool KTSettingsObject::onGetCloudKitStatus() const
{
    return _shouldUseCloudKit;
}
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

bool KTSettingsObject::_shouldLaunchAtLogin()
{
    return platform::LoginItem::isEnabled(kLaunchHelperIdentifier);
}
