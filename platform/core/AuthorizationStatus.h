#pragma once

#include <QString>

#include <optional>

namespace platform {

// Whether this program may use something the user guards (contacts, the
// position), as the system last answered. The numbers are those callers
// store and compare.
enum class AuthorizationStatus {
    // The system has not been asked yet.
    NotDetermined = 0,
    // Refused by whoever administers the system, or there is nothing to ask; the program cannot ask.
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

// The status as a setting stores it: "authorized", "denied" or "restricted"; nothing while not determined.
inline std::optional<QString> authorizationStatusText(AuthorizationStatus status)
{
    switch (status) {
    case AuthorizationStatus::NotDetermined:
        return std::nullopt;
    case AuthorizationStatus::Restricted:
        return QStringLiteral("restricted");
    case AuthorizationStatus::Denied:
        return QStringLiteral("denied");
    case AuthorizationStatus::Authorized:
        return QStringLiteral("authorized");
    }
    return QStringLiteral("denied");
}

// The stored text read back; any other text reads as denied, so that a damaged setting never grants access.
inline AuthorizationStatus authorizationStatusFromText(const std::optional<QString>& text)
{
    if (!text) {
        return AuthorizationStatus::NotDetermined;
    }
    for (const AuthorizationStatus status : {AuthorizationStatus::Authorized, AuthorizationStatus::Restricted}) {
        if (*text == authorizationStatusText(status)) {
            return status;
        }
    }
    return AuthorizationStatus::Denied;
}

} // namespace platform
