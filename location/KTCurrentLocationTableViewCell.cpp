/*
 * Fills the row that stands for the user's own position. Its title and look are set while the
 * constraints are added, and its icon again when the mouse state changes.
 */
#include "location/KTCurrentLocationTableViewCell.h"

#include "location/KTLocationRowStyle.h"
#include "platform/strings/Localized.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTTextField.h"

namespace {

const auto kIconName = QStringLiteral("currentLocationIcon");

} // namespace

const QString KTCurrentLocationTableViewCell::kIdentifier = QStringLiteral("ktCurrentLocationCellId");

bool KTCurrentLocationTableViewCell::showsHoverState() const
{
    return true;
}

void KTCurrentLocationTableViewCell::updateViewForMouseState()
{
    // The base goes first so that the icon set here is the one that stays.
    KTParticipantTableViewCell::updateViewForMouseState();
    if (thumbnailView()) {
        KTLocationRowStyle::showIcon(*this, kIconName);
    }
}

void KTCurrentLocationTableViewCell::addConstraints()
{
    KTParticipantTableViewCell::addConstraints();
    setIdentifier(kIdentifier);
    onSetShowSubtitle(false);
    KTLocationRowStyle::apply(*this, kIconName);
    cellTitle()->setText(platform::Localized(QStringLiteral("Current_Location_Button_Title")));
}
