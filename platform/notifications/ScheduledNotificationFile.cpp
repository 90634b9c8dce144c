#include "platform/notifications/ScheduledNotificationFile.h"

#include "platform/core/Log.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <sys/stat.h>

namespace platform::notifications {

namespace {

constexpr auto kFileName = "scheduled-notifications.json";
constexpr mode_t kFileMode = 0600;

constexpr auto kNotificationsKey = "notifications";
constexpr auto kIdentifierKey = "identifier";
constexpr auto kTitleKey = "title";
constexpr auto kSubtitleKey = "subtitle";
constexpr auto kInformativeTextKey = "informativeText";
constexpr auto kDeliveryDateKey = "deliveryDate";
constexpr auto kPlaysSoundKey = "playsSound";
constexpr auto kHasActionButtonKey = "hasActionButton";
constexpr auto kActionButtonTitleKey = "actionButtonTitle";
constexpr auto kUserInfoKey = "userInfo";

constexpr auto kUnreadableMessage = "UserNotificationCenter: ignoring the unreadable scheduled notifications in %@: %@";
constexpr auto kSkippedEntryMessage = "UserNotificationCenter: skipping a scheduled notification without identifier "
                                      "in %@";
constexpr auto kWriteFailedMessage = "UserNotificationCenter: could not save the scheduled notifications to %@: %@";

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

QJsonObject toJson(const UserNotification& notification)
{
    QJsonObject userInfo;
    for (const auto& [name, value] : notification.userInfo()) {
        userInfo.insert(name, value);
    }
    QJsonObject object{
        {key(kIdentifierKey), notification.identifier()},
        {key(kTitleKey), notification.title()},
        {key(kSubtitleKey), notification.subtitle()},
        {key(kInformativeTextKey), notification.informativeText()},
        {key(kPlaysSoundKey), notification.playsSound()},
        {key(kHasActionButtonKey), notification.hasActionButton()},
        {key(kActionButtonTitleKey), notification.actionButtonTitle()},
        {key(kUserInfoKey), userInfo},
    };
    if (const std::optional<std::int64_t> date = notification.deliveryDate()) {
        object.insert(key(kDeliveryDateKey), static_cast<qint64>(*date));
    }
    return object;
}

std::optional<UserNotification> fromJson(const QJsonObject& object)
{
    const QString identifier = object.value(key(kIdentifierKey)).toString();
    if (identifier.isEmpty()) {
        return std::nullopt;
    }
    UserNotification notification;
    notification.setIdentifier(identifier);
    notification.setTitle(object.value(key(kTitleKey)).toString());
    notification.setSubtitle(object.value(key(kSubtitleKey)).toString());
    notification.setInformativeText(object.value(key(kInformativeTextKey)).toString());
    notification.setPlaysSound(object.value(key(kPlaysSoundKey)).toBool());
    notification.setHasActionButton(object.value(key(kHasActionButtonKey)).toBool());
    notification.setActionButtonTitle(object.value(key(kActionButtonTitleKey)).toString());
    const QJsonValue date = object.value(key(kDeliveryDateKey));
    if (date.isDouble()) {
        notification.setDeliveryDate(date.toInteger());
    }
    UserNotification::UserInfo userInfo;
    const QJsonObject info = object.value(key(kUserInfoKey)).toObject();
    for (auto entry = info.begin(); entry != info.end(); ++entry) {
        if (entry.value().isString()) {
            userInfo.emplace(entry.key(), entry.value().toString());
        }
    }
    notification.setUserInfo(std::move(userInfo));
    return notification;
}

} // namespace

ScheduledNotificationFile::ScheduledNotificationFile(const QString& directory)
    : _directory(directory)
    , _path(QDir(directory).filePath(key(kFileName)))
{
}

std::vector<UserNotification> ScheduledNotificationFile::read() const
{
    QFile file(_path);
    if (!file.exists()) {
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Log::write(key(kUnreadableMessage), _path, file.errorString());
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        !document.object().value(key(kNotificationsKey)).isArray()) {
        Log::write(key(kUnreadableMessage), _path,
                   error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a list"));
        return {};
    }
    std::vector<UserNotification> notifications;
    for (const QJsonValue& entry : document.object().value(key(kNotificationsKey)).toArray()) {
        if (std::optional<UserNotification> notification = fromJson(entry.toObject())) {
            notifications.push_back(std::move(*notification));
        } else {
            Log::write(key(kSkippedEntryMessage), _path);
        }
    }
    return notifications;
}

bool ScheduledNotificationFile::write(const std::vector<UserNotification>& notifications) const
{
    QJsonArray entries;
    for (const UserNotification& notification : notifications) {
        entries.append(toJson(notification));
    }
    const QJsonObject document{{key(kNotificationsKey), entries}};

    if (!QDir().mkpath(_directory)) {
        Log::write(key(kWriteFailedMessage), _path, QStringLiteral("the folder cannot be made"));
        return false;
    }
    QSaveFile file(_path);
    // The temporary file is restricted before anything is written to it, so
    // the contents are never readable by others, not even for a moment.
    const bool written = file.open(QIODevice::WriteOnly) && ::fchmod(file.handle(), kFileMode) == 0 &&
                         file.write(QJsonDocument(document).toJson(QJsonDocument::Compact)) >= 0 && file.commit();
    if (!written) {
        Log::write(key(kWriteFailedMessage), _path, file.errorString());
        file.cancelWriting();
    }
    return written;
}

} // namespace platform::notifications
