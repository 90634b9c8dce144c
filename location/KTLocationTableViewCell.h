#pragma once

#include "platform/location/LocalSearchCompletion.h"
#include "platform/location/MapItem.h"
#include "platform/ui/text/AttributedString.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTParticipantTableViewCell.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"

#include <QString>

#include <optional>

// A suggestion or a search result in the location picker's list: the map
// marker, the place's name (a suggestion's matched part in demi-bold) and
// its address below, each on one line cut at the tail. Made with make<>().
class KTLocationTableViewCell : public KTParticipantTableViewCell {
    Q_OBJECT

public:
    static const QString kIdentifier;
    static constexpr double kHeight = 58;

    KTLocationTableViewCell() = default;

    const std::optional<platform::location::LocalSearchCompletion>& localSearchCompletion() const
    {
        return _localSearchCompletion;
    }
    // Stores the suggestion and shows it: its title with the highlight
    // ranges (cut to the title) in demi-bold, its subtitle below.
    void onSetLocalSearchCompletion(const platform::location::LocalSearchCompletion& completion);
    const std::optional<platform::location::MapItem>& mapItem() const { return _mapItem; }
    // Stores the result and shows it: its name, and its address lines joined with ", ".
    void onSetMapItem(const platform::location::MapItem& mapItem);

    // The title as shown before it is cut to the row's width.
    const platform::ui::AttributedString& attributedTitle() const { return _title; }
    const QString& subtitle() const { return _subtitle; }

    bool showsHoverState() const override;
    // The base's colours with the subtitle kept clear, then the icon's light variant while hovered.
    void updateViewForMouseState() override;

protected:
    void addConstraints() override;
    void layoutSubviews() override;

private:
    void _configureForSearchCompletion();
    void _configureForMapItem();
    void _showTexts();

    std::optional<platform::location::LocalSearchCompletion> _localSearchCompletion;
    std::optional<platform::location::MapItem> _mapItem;
    platform::ui::AttributedString _title;
    QString _subtitle;
};
