#pragma once

#include "platform/core/AuthorizationStatus.h"

namespace platform::location {

// Whether this program may learn where the user is: restricted when the
// desktop offers no position service, denied when the service refused.
using AuthorizationStatus = platform::AuthorizationStatus;

} // namespace platform::location
