#pragma once

#include "platform/core/Observable.h"

#include <QString>

#include <atomic>
#include <cstdint>

class KTUserDefaults;

// How a plain snooze moves a reminder; the preferences popup's row equals the value.
enum KTSnoozeType : std::uint64_t {
    KTSnoozeTypeNextDay = 0,       // the next day at the due time (the morning hour without one)
    KTSnoozeTypeOneHour = 1,       // now plus one hour
    KTSnoozeTypeFifteenMinutes = 2 // now plus 15 minutes
};

// Layout class of the window the screens are shown in; the main window
// derives it from its width, the menu-bar panel is always Small.
enum KTWindowLayoutMode : std::uint64_t {
    KTWindowLayoutModeSmall = 0,
    KTWindowLayoutModeMedium = 1,
    KTWindowLayoutModeLarge = 2,
    KTWindowLayoutModeExtraLarge = 3,
};

// The keys under which the observable settings announce their changes.
namespace KTSettingsKey {
inline const QString shouldUseCloudKit = QStringLiteral("shouldUseCloudKit");
inline const QString windowLayoutMode = QStringLiteral("windowLayoutMode");
} // namespace KTSettingsKey

// The in-memory snapshot of the user's settings, loaded from KTUserDefaults
// when made, changed by the preferences and the tour, written back as a
// whole by save(). Every value may be read and set from any thread.
//
// setShouldUseCloudKit() and setWindowLayoutMode() announce every call to
// observers of their keys (KTSettingsKey), on the setter's thread, also when
// the value stays the same; the other setters announce nothing.
class KTSettingsObject : public platform::Observable {
public:
    // The process-wide snapshot of KTUserDefaults::sharedInstance(), made on first use.
    static KTSettingsObject& sharedSettings();

    // Loads every stored setting from the defaults; the layout mode starts Small.
    explicit KTSettingsObject(KTUserDefaults& defaults);

    KTUserDefaults& defaults() const { return _defaults; }

    // Writes the first-run values to the defaults where a setting is missing
    // or damaged (one that still reads is kept) and takes the stored values
    // into the snapshot without announcements; a missing start at login
    // follows the login item as it stands, which it does not switch.
    void setDefaults();
    // Writes the eight stored settings to the defaults (never the what's-new flag).
    void save();

    // Always one of the three types: an unknown value, stored or set, is the
    // next-day snooze, so a plain snooze always moves a reminder.
    KTSnoozeType snoozeType() const;
    void setSnoozeType(KTSnoozeType value);

    // Whether iCloud sync is switched on.
    bool onGetCloudKitStatus() const;
    void setShouldUseCloudKit(bool value);

    KTWindowLayoutMode windowLayoutMode() const;
    void setWindowLayoutMode(KTWindowLayoutMode value);

    bool showInMenubar() const;
    void setShowInMenubar(bool value);

    bool startAtLogin() const;
    // Switches the login item at once (a failure is logged), then takes as
    // the flag what the login item reports, which is the value asked for
    // only when the switch worked; the flag reaches the defaults with the
    // next save().
    void onSetStartAtLogin(bool value);

    bool shouldDeleteCompleted() const;
    void setShouldDeleteCompleted(bool value);

    bool shouldUseReturnKeyToSave() const;
    void setShouldUseReturnKeyToSave(bool value);

    // Hours as the preferences store them, 1 to 24; a stored 0 loads as 8 and
    // 18. Calendar arithmetic takes them through KTDateHelper::calendarHour().
    std::uint64_t morningHour() const;
    void setMorningHour(std::uint64_t value);
    std::uint64_t eveningHour() const;
    void setEveningHour(std::uint64_t value);

private:
    void _takeStoredValues();
    void _setLaunchOnLogin(bool value);
    void _addLoginItem();
    void _removeLoginItem();
    static bool _shouldLaunchAtLogin();

    KTUserDefaults& _defaults;
    std::atomic<KTSnoozeType> _snoozeType{KTSnoozeTypeNextDay};
    std::atomic<bool> _shouldUseCloudKit{false};
    std::atomic<KTWindowLayoutMode> _windowLayoutMode{KTWindowLayoutModeSmall};
    std::atomic<bool> _showInMenubar{false};
    std::atomic<bool> _startAtLogin{false};
    std::atomic<bool> _shouldDeleteCompleted{false};
    std::atomic<bool> _shouldUseReturnKeyToSave{false};
    std::atomic<std::uint64_t> _morningHour{0};
    std::atomic<std::uint64_t> _eveningHour{0};
};
