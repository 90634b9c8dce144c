#pragma once

#include "platform/cloud/UserIdentity.h"

#include <cstdint>

namespace platform::cloud {

enum class ParticipantType : std::int64_t { Unknown = 0, Owner = 1, PrivateUser = 3, PublicUser = 4 };
enum class ParticipantAcceptanceStatus : std::int64_t { Unknown = 0, Pending = 1, Accepted = 2, Removed = 3 };
enum class ParticipantPermission : std::int64_t { Unknown = 0, None = 1, ReadOnly = 2, ReadWrite = 3 };

// One person of a share: the owner, or someone invited or who joined by
// the share's link, with how far they have come in accepting it.
struct ShareParticipant {
    UserIdentity userIdentity;
    ParticipantType type = ParticipantType::Unknown;
    ParticipantAcceptanceStatus acceptanceStatus = ParticipantAcceptanceStatus::Unknown;
    ParticipantPermission permission = ParticipantPermission::Unknown;

    bool operator==(const ShareParticipant&) const = default;
};

} // namespace platform::cloud
