#pragma once

#include "platform/cloud/Record.h"
#include "platform/cloud/ShareParticipant.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform::cloud {

class Share;
using SharePtr = std::shared_ptr<Share>;

// A share: a record of its own type, in the zone of the record it shares
// (its root record), that lets others see and change that record. Saved
// together with its root record; the server then gives it a link, makes its
// owner a participant and points the root record at it.
class Share final : public Record {
public:
    // The record type of every share.
    static QString shareRecordType();
    // The key of the share's title.
    static QString titleKey();
    // What every share's link begins with.
    static QString urlPrefix();
    // Whether the text has the form of a share's link (whether it leads to a
    // share only the server can say).
    static bool isShareURL(const QString& text);

    // A new share of the root record, under a fresh name in the root's zone.
    explicit Share(const Record& rootRecord);
    // A share as the server holds it. Used by the layer.
    Share(RecordID shareID, RecordID rootRecordID);

    RecordPtr copy() const override;
    bool isShare() const override { return true; }

    const RecordID& rootRecordID() const { return _rootRecordID; }
    // The link others open to join; set once the share is saved.
    const std::optional<QString>& url() const { return _url; }
    // What anyone with the link may do; None keeps the share to invited people.
    ParticipantPermission publicPermission() const { return _publicPermission; }
    void setPublicPermission(ParticipantPermission permission) { _publicPermission = permission; }
    const std::vector<ShareParticipant>& participants() const { return _participants; }
    std::optional<ShareParticipant> owner() const;
    // The signed-in user's own entry, when the user takes part.
    const std::optional<ShareParticipant>& currentUserParticipant() const { return _currentUserParticipant; }

    // The server's view of the share. Called by the layer.
    void setServerShareState(std::optional<QString> url, std::vector<ShareParticipant> participants,
                             std::optional<ShareParticipant> currentUserParticipant);

private:
    Share(const Share&) = default;

    RecordID _rootRecordID;
    std::optional<QString> _url;
    ParticipantPermission _publicPermission = ParticipantPermission::None;
    std::vector<ShareParticipant> _participants;
    std::optional<ShareParticipant> _currentUserParticipant;
};

} // namespace platform::cloud
