/*
 * Sets the title's height in the row on each layout pass, by rewriting the constant of its
 * vertical centre constraint.
 */
#include "toolkit/KTParticipantTableViewCell.h"

#include "toolkit/KTImageView.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"

#include <cmath>

namespace {

constexpr double kTitleOffset = 2;

} // namespace

void KTParticipantTableViewCell::layoutSubviews()
{
    KTBaseThumbnailTableViewCell::layoutSubviews();
    const platform::ui::ConstraintPtr centre = cellTitle()->centerYConstraint();
    if (!showSubtitle()) {
        centre->setConstant(-kTitleOffset);
        return;
    }
    // Heights the fields need without any limit.
    const double title = cellTitle()->sizeHint().height();
    const double subtitle = cellSubtitle()->sizeHint().height();
    // With a title 16 high and a subtitle 14 high, (8 + 14) / 2 is 11 and the constant is 2 - 11 =
    // -9, which is 9 points above the middle.
    centre->setConstant(kTitleOffset - std::floor(static_cast<float>((title / 2 + subtitle) / 2)));
}
