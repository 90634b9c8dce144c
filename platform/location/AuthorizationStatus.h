#pragma once

namespace platform::location {

// Whether this program may learn where the user is. The numbers are those
// callers store and compare.
enum class AuthorizationStatus {
    // The system has not been asked yet.
    NotDetermined = 0,
    // The desktop offers no position service; the program cannot ask.
    Restricted = 1,
    // The position service refused this program.
    Denied = 2,
    Authorized = 3,
};

} // namespace platform::location
