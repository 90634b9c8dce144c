#pragma once

#include "model/KTDate.h"

#include "platform/defaults/UserDefaults.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The single keeper of the application's small persistent values: the user's
// settings (read and written through KTSettingsObject), the iCloud sync's
// change tokens, subscription identifiers and one-time flags, and the flags
// of the shell and the sharing screen. Every value is one key of the app
// group's suite "X9QK4WZ2RB.group.com.velmora.Quenlow".
//
// An absent value reads NO, 0 or nothing; writing nothing removes the key.
// Every setter writes its key to disk before it returns. Every member may be
// called from any thread at once.
class KTUserDefaults {
public:
    // The process-wide instance, made on first use and kept until the process ends.
    static KTUserDefaults& sharedInstance();

    // Opens the app group's suite; instances share one store.
    KTUserDefaults();
    // Opens another suite: a second device's defaults in one process.
    explicit KTUserDefaults(const QString& suiteName);
    KTUserDefaults(const KTUserDefaults&) = delete;
    KTUserDefaults& operator=(const KTUserDefaults&) = delete;

    platform::UserDefaults& defaults() { return _defaults; }

    // The user settings, for asking whether one is stored readably.
    enum class Setting {
        Snooze,
        iCloud,
        ShowInMenubar,
        StartAtLogin,
        DeleteCompleted,
        UseReturnKeyToSave,
        MorningHour,
        EveningHour,
        WhatsNew,
        QuitNotice,
    };
    // Whether the setting holds a value of its kind; false when it was never
    // written or its entry is damaged.
    bool holdsReadableValue(Setting setting) const;

    // User settings.
    // The KTSnoozeType of a plain snooze, as stored.
    std::uint64_t onGetSnoozeSetting() const;
    void onSetSnoozeSetting(std::uint64_t value);
    // iCloud sync: 0 off, any other value on.
    std::uint64_t onGetiCloudSetting() const;
    void onSetiCloudSetting(std::uint64_t value);
    bool onGetShowInMenubar() const;
    void onSetShowInMenubar(bool value);
    bool onGetStartAtLogin() const;
    void onSetStartAtLogin(bool value);
    bool onGetDeleteCompleted() const;
    void onSetDeleteCompleted(bool value);
    bool onGetUseReturnKeyToSave() const;
    void onSetUseReturnKeyToSave(bool value);
    // Hours as the preferences store them (1 to 24); 0 when never written.
    std::uint64_t onGetMorningHour() const;
    void onSetMorningHour(std::uint64_t value);
    std::uint64_t onGetEveningHour() const;
    void onSetEveningHour(std::uint64_t value);
    bool onGetWhatsNew() const;
    void onSetWhatsNew(bool value);

    // Sync state. Tokens are keyed archives made and read by the sync alone.
    std::optional<QByteArray> onGetPrivateDBToken() const;
    void onSetPrivateDBToken(const std::optional<QByteArray>& value);
    std::optional<QByteArray> onGetPrivateZoneToken() const;
    void onSetPrivateZoneToken(const std::optional<QByteArray>& value);
    std::optional<QByteArray> onGetSharedZoneToken() const;
    void onSetSharedZoneToken(const std::optional<QByteArray>& value);
    std::optional<QByteArray> onGetSharedDBToken() const;
    void onSetSharedDBToken(const std::optional<QByteArray>& value);
    std::optional<KTDate> onGetLastSyncDate() const;
    void onSetLastSyncDate(std::optional<KTDate> value);
    std::optional<QByteArray> onGetUseriCloudIdentityToken() const;
    void onSetUseriCloudIdentityToken(const std::optional<QByteArray>& value);
    bool onGetDidRunPrivateZoneMigration() const;
    void onSetDidRunPrivateZoneMigration(bool value);
    bool onGetDidClearCacheForTwoOh() const;
    void onSetDidClearCacheForTwoOh(bool value);
    std::optional<QString> onGetiCloudNotificationID() const;
    void onSetiCloudNotificationID(const std::optional<QString>& value);
    std::optional<QString> onGetiCloudSharesNotificationID() const;
    void onSetiCloudSharesNotificationID(const std::optional<QString>& value);

    // Application flags.
    bool onGetDidFinishTour() const;
    void onSetDidFinishTour(bool value);
    bool onGetShouldShowQuitNotice() const;
    void onSetShouldShowQuitNotice(bool value);
    bool onGetDidUpdateNotificationCache() const;
    void onSetDidUpdateNotificationCache(bool value);
    bool onGetPromptForContacts() const;
    void onSetPromptForContacts(bool value);
    bool onGetDidAcceptOrRejectNotificationSettings() const;
    void onSetDidAcceptOrRejectNotificationSettings(bool value);

private:
    std::uint64_t unsignedForKey(const QString& key) const;
    void setUnsigned(std::uint64_t value, const QString& key);

    platform::UserDefaults _defaults;
};
