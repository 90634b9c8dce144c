#pragma once

#include "toolkit/KTImageView.h"
#include "toolkit/KTParticipantTableViewCell.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"

#include <QString>

// A recent search in the location picker's list: the recent-search icon
// and the text searched. Made with make<>().
class KTRecentSearchTableViewCell : public KTParticipantTableViewCell {
    Q_OBJECT

public:
    static const QString kIdentifier;
    static constexpr double kHeight = 34;

    KTRecentSearchTableViewCell() = default;

    const QString& recentSearch() const { return _recentSearch; }
    // Stores the text and shows it as the title.
    void onSetRecentSearch(const QString& recentSearch);

    bool showsHoverState() const override;
    // The base's colours, then the icon's light variant while hovered.
    void updateViewForMouseState() override;

protected:
    void addConstraints() override;

private:
    QString _recentSearch;
};
