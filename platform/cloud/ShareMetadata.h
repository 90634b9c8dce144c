#pragma once

#include "platform/cloud/Record.h"
#include "platform/cloud/RecordID.h"
#include "platform/cloud/Share.h"
#include "platform/cloud/ShareParticipant.h"
#include "platform/cloud/UserIdentity.h"

#include <QString>

namespace platform::cloud {

// What a share's link tells the one who opened it: the share, its root
// record (once readable), the owner, and where the reader stands in it.
struct ShareMetadata {
    QString containerIdentifier;
    SharePtr share;
    RecordID rootRecordID{QString()};
    // The root record, when asked for and readable by the reader.
    RecordPtr rootRecord;
    UserIdentity ownerIdentity;
    ParticipantType participantType = ParticipantType::Unknown;
    ParticipantAcceptanceStatus participantStatus = ParticipantAcceptanceStatus::Unknown;
    ParticipantPermission participantPermission = ParticipantPermission::Unknown;
};

} // namespace platform::cloud
