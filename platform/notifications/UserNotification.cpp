/*
 * Looks up a user-info value without adding the key, so a missing key differs from an empty value.
 */
#include "platform/notifications/UserNotification.h"

namespace platform::notifications {

std::optional<QString> UserNotification::userInfoValue(const QString& key) const
{
    const auto found = _userInfo.find(key);
    if (found == _userInfo.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace platform::notifications
