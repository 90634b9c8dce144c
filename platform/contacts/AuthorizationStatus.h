#pragma once

namespace platform::contacts {

// Whether this program may read the user's contacts. The numbers are those
// callers store and compare.
enum class AuthorizationStatus {
    NotDetermined = 0,
    // Refused by whoever administers the settings; the program cannot ask.
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

} // namespace platform::contacts
