#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace platform::notifications {

// One user notification: what it shows, when it is due and what the
// application keeps with it. A plain value, copied freely between threads.
class UserNotification {
public:
    // How the user answered a delivered notification.
    enum class ActivationType {
        None = 0,
        ContentsClicked = 1,
        ActionButtonClicked = 2,
    };

    using UserInfo = std::map<QString, QString>;

    // Names the notification: scheduling or delivering another with the same
    // identifier replaces it. The centre gives one to a notification without.
    const QString& identifier() const { return _identifier; }
    void setIdentifier(const QString& identifier) { _identifier = identifier; }

    const QString& title() const { return _title; }
    void setTitle(const QString& title) { _title = title; }

    const QString& subtitle() const { return _subtitle; }
    void setSubtitle(const QString& subtitle) { _subtitle = subtitle; }

    const QString& informativeText() const { return _informativeText; }
    void setInformativeText(const QString& text) { _informativeText = text; }

    // When a scheduled notification is due, in milliseconds since the Unix
    // epoch (UTC); without one it is due at once.
    std::optional<std::int64_t> deliveryDate() const { return _deliveryDate; }
    void setDeliveryDate(std::optional<std::int64_t> date) { _deliveryDate = date; }

    // Whether presenting it plays the desktop's default notification sound.
    bool playsSound() const { return _playsSound; }
    void setPlaysSound(bool playsSound) { _playsSound = playsSound; }

    bool hasActionButton() const { return _hasActionButton; }
    void setHasActionButton(bool hasActionButton) { _hasActionButton = hasActionButton; }

    const QString& actionButtonTitle() const { return _actionButtonTitle; }
    void setActionButtonTitle(const QString& title) { _actionButtonTitle = title; }

    const UserInfo& userInfo() const { return _userInfo; }
    void setUserInfo(UserInfo userInfo) { _userInfo = std::move(userInfo); }
    // The user-info value of the key, or nothing.
    std::optional<QString> userInfoValue(const QString& key) const;

    // Set by the centre on the copy it hands to the delegate's activation call.
    ActivationType activationType() const { return _activationType; }
    void setActivationType(ActivationType type) { _activationType = type; }

    // A push from a remote service rather than a notification of this
    // program: delivered silently, never presented or listed as delivered.
    bool isRemote() const { return _remote; }
    void setRemote(bool remote) { _remote = remote; }

    bool operator==(const UserNotification&) const = default;

private:
    QString _identifier;
    QString _title;
    QString _subtitle;
    QString _informativeText;
    std::optional<std::int64_t> _deliveryDate;
    bool _playsSound = false;
    bool _hasActionButton = false;
    QString _actionButtonTitle;
    UserInfo _userInfo;
    ActivationType _activationType = ActivationType::None;
    bool _remote = false;
};

} // namespace platform::notifications
