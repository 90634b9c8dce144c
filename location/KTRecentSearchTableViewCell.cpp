/*
 * Fills a recent-search row: the base class builds and colours it, then KTLocationRowStyle
 * supplies the icon, shown again after each mouse-state update.
 */
#include "location/KTRecentSearchTableViewCell.h"

#include "location/KTLocationRowStyle.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTTextField.h"

namespace {

const auto kIconName = QStringLiteral("recentSearchIcon");
// The icon sits a little below the row's middle.
constexpr double kIconDrop = 1;

} // namespace

const QString KTRecentSearchTableViewCell::kIdentifier = QStringLiteral("ktRecentSearchCellId");

void KTRecentSearchTableViewCell::onSetRecentSearch(const QString& recentSearch)
{
    _recentSearch = recentSearch;
    cellTitle()->setText(recentSearch);
}

bool KTRecentSearchTableViewCell::showsHoverState() const
{
    return true;
}

void KTRecentSearchTableViewCell::updateViewForMouseState()
{
    KTParticipantTableViewCell::updateViewForMouseState();
    // The icon view may be absent here; then only the base's colours change.
    if (thumbnailView()) {
        KTLocationRowStyle::showIcon(*this, kIconName);
    }
}

void KTRecentSearchTableViewCell::addConstraints()
{
    // Runs first: the lines below use the icon and title views directly.
    KTParticipantTableViewCell::addConstraints();
    setIdentifier(kIdentifier);
    onSetShowSubtitle(false);
    KTLocationRowStyle::apply(*this, kIconName);
    thumbnailView()->centerYConstraint()->setConstant(kIconDrop);
    // Searched text such as "<b>" appears literally, not as markup.
    cellTitle()->setTextFormat(Qt::PlainText);
}
