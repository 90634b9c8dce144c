/*
 * Builds layout constraints out of ordinary operators. Arithmetic on an anchor gives an
 * AnchorExpression, which collects a multiplier and a constant; a comparison then passes both
 * sides through relate to LayoutConstraint::make and returns the constraint, not a bool. Axis is
 * deduced from both sides, so relating a horizontal to a vertical anchor doesn't compile.
 */
#pragma once

#include "platform/ui/view/LayoutAttribute.h"
#include "platform/ui/view/LayoutConstraint.h"

namespace platform::ui {

class View;

// Empty tags: they serve only as template arguments that keep the axes apart.
struct HorizontalAxis {};
struct VerticalAxis {};
struct DimensionAxis {};

// One attribute of a view, to write constraints as relations:
// `view.widthAnchor() == 0.9 * parent.widthAnchor()`,
// `label.topAnchor() == card.topAnchor() + 20`, `bar.heightAnchor() == 3`.
// Anchors of one axis relate only to each other. Every relation makes a new,
// inactive constraint (LayoutConstraint::setActive).
template <typename Axis> class Anchor {
public:
    Anchor(View& view, Attribute attribute)
        : _view(&view)
        , _attribute(attribute)
    {
    }

    View& view() const { return *_view; }
    Attribute attribute() const { return _attribute; }

private:
    // Not owned, and a pointer so that anchors can be assigned; the view has to outlive the
    // anchor.
    View* _view;
    Attribute _attribute;
};

// `multiplier * anchor + constant`, the right side of a relation.
template <typename Axis> struct AnchorExpression {
    Anchor<Axis> anchor;
    double multiplier = 1;
    double constant = 0;
};

using XAnchor = Anchor<HorizontalAxis>;
using YAnchor = Anchor<VerticalAxis>;
using DimensionAnchor = Anchor<DimensionAxis>;

template <typename Axis> AnchorExpression<Axis> operator*(double multiplier, const Anchor<Axis>& anchor)
{
    return {anchor, multiplier, 0};
}

template <typename Axis> AnchorExpression<Axis> operator*(const Anchor<Axis>& anchor, double multiplier)
{
    return {anchor, multiplier, 0};
}

template <typename Axis> AnchorExpression<Axis> operator+(const Anchor<Axis>& anchor, double constant)
{
    return {anchor, 1, constant};
}

template <typename Axis> AnchorExpression<Axis> operator-(const Anchor<Axis>& anchor, double constant)
{
    return {anchor, 1, -constant};
}

// Constants add up while the multiplier stays: 0.9 * width + 20 - 5 ends as 0.9 and 15. No
// operator multiplies an expression, so 2 * (width + 3) doesn't compile.
template <typename Axis> AnchorExpression<Axis> operator+(const AnchorExpression<Axis>& expression, double constant)
{
    return {expression.anchor, expression.multiplier, expression.constant + constant};
}

template <typename Axis> AnchorExpression<Axis> operator-(const AnchorExpression<Axis>& expression, double constant)
{
    return {expression.anchor, expression.multiplier, expression.constant - constant};
}

template <typename Axis>
ConstraintPtr relate(const Anchor<Axis>& first, layout::Relation relation, const AnchorExpression<Axis>& second)
{
    return LayoutConstraint::make(first.view(), first.attribute(), relation, &second.anchor.view(),
                                  second.anchor.attribute(), second.multiplier, second.constant);
}

template <typename Axis> ConstraintPtr operator==(const Anchor<Axis>& first, const AnchorExpression<Axis>& second)
{
    return relate(first, layout::Relation::Equal, second);
}

template <typename Axis> ConstraintPtr operator<=(const Anchor<Axis>& first, const AnchorExpression<Axis>& second)
{
    return relate(first, layout::Relation::LessOrEqual, second);
}

template <typename Axis> ConstraintPtr operator>=(const Anchor<Axis>& first, const AnchorExpression<Axis>& second)
{
    return relate(first, layout::Relation::GreaterOrEqual, second);
}

template <typename Axis> ConstraintPtr operator==(const Anchor<Axis>& first, const Anchor<Axis>& second)
{
    // The defaults, multiplier 1 and constant 0, make a bare anchor an expression, and its type
    // picks the overload above instead of this one again.
    return first == AnchorExpression<Axis>{second};
}

template <typename Axis> ConstraintPtr operator<=(const Anchor<Axis>& first, const Anchor<Axis>& second)
{
    return first <= AnchorExpression<Axis>{second};
}

template <typename Axis> ConstraintPtr operator>=(const Anchor<Axis>& first, const Anchor<Axis>& second)
{
    return first >= AnchorExpression<Axis>{second};
}

// Only dimensions compare with a bare number: a position such as a top edge needs another anchor
// to be measured from.
ConstraintPtr operator==(const DimensionAnchor& dimension, double constant);
ConstraintPtr operator<=(const DimensionAnchor& dimension, double constant);
ConstraintPtr operator>=(const DimensionAnchor& dimension, double constant);

} // namespace platform::ui
