/*
 * Makes constraints that tie a dimension anchor to a plain number; the three operators differ only
 * in the relation they pass on.
 */
#include "platform/ui/view/Anchor.h"

namespace platform::ui {

namespace {

// There is no second view, so null is passed for it, with multiplier 1 and the attribute repeated:
// heightAnchor() == 3 gives the constant 3.
ConstraintPtr relateToConstant(const DimensionAnchor& dimension, layout::Relation relation, double constant)
{
    return LayoutConstraint::make(dimension.view(), dimension.attribute(), relation, nullptr, dimension.attribute(), 1,
                                  constant);
}

} // namespace

ConstraintPtr operator==(const DimensionAnchor& dimension, double constant)
{
    return relateToConstant(dimension, layout::Relation::Equal, constant);
}

ConstraintPtr operator<=(const DimensionAnchor& dimension, double constant)
{
    return relateToConstant(dimension, layout::Relation::LessOrEqual, constant);
}

ConstraintPtr operator>=(const DimensionAnchor& dimension, double constant)
{
    return relateToConstant(dimension, layout::Relation::GreaterOrEqual, constant);
}

} // namespace platform::ui
