#pragma once

#include "platform/core/AuthorizationStatus.h"

namespace platform::contacts {

// Whether this program may read the user's contacts.
using AuthorizationStatus = platform::AuthorizationStatus;

} // namespace platform::contacts
