#pragma once

#include "toolkit/KTImageView.h"
#include "toolkit/KTParticipantTableViewCell.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"

// The first row of the location picker's list: the current-location icon
// and "Current_Location_Button_Title". Made with make<>().
class KTCurrentLocationTableViewCell : public KTParticipantTableViewCell {
    Q_OBJECT

public:
    static const QString kIdentifier;
    static constexpr double kHeight = 34;

    KTCurrentLocationTableViewCell() = default;

    bool showsHoverState() const override;
    // The base's colours, then the icon's light variant while hovered.
    void updateViewForMouseState() override;

protected:
    void addConstraints() override;
};
