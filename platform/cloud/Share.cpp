/*
 * Makes share records and tells share links by their form. A share made from a root record takes a
 * random name in the root's zone and keeps the root's ID; the link and the participants stay empty
 * until setServerShareState replaces them together.
 */
#include "platform/cloud/Share.h"

#include <QUuid>

namespace platform::cloud {

namespace {

const auto kShareRecordType = QStringLiteral("cloudkit.share");
const auto kTitleKey = QStringLiteral("cloudkit.title");
const auto kURLPrefix = QStringLiteral("cloudshare://");

} // namespace

QString Share::shareRecordType()
{
    return kShareRecordType;
}

QString Share::titleKey()
{
    return kTitleKey;
}

QString Share::urlPrefix()
{
    return kURLPrefix;
}

bool Share::isShareURL(const QString& text)
{
    // The bare prefix with nothing behind it is not a link.
    return text.startsWith(kURLPrefix) && text.size() > kURLPrefix.size();
}

Share::Share(const Record& rootRecord)
    : Share(RecordID(QStringLiteral("Share-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                     rootRecord.recordID().zoneID()),
            rootRecord.recordID())
{
}

Share::Share(RecordID shareID, RecordID rootRecordID)
    : Record(kShareRecordType, std::move(shareID))
    , _rootRecordID(std::move(rootRecordID))
{
}

RecordPtr Share::copy() const
{
    // The copy constructor is private, which std::make_shared could not reach, so the copy is made
    // with new.
    return RecordPtr(new Share(*this));
}

std::optional<ShareParticipant> Share::owner() const
{
    // The first participant of type Owner wins; without one, as in a new share, the result is
    // nullopt.
    for (const ShareParticipant& participant : _participants) {
        if (participant.type == ParticipantType::Owner) {
            return participant;
        }
    }
    return std::nullopt;
}

void Share::setServerShareState(std::optional<QString> url, std::vector<ShareParticipant> participants,
                                std::optional<ShareParticipant> currentUserParticipant)
{
    _url = std::move(url);
    _participants = std::move(participants);
    _currentUserParticipant = std::move(currentUserParticipant);
}

} // namespace platform::cloud
