#pragma once

#include "platform/ui/layout/Constraint.h"
#include "platform/ui/view/LayoutAttribute.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class LayoutEngine;
class View;

// A relation between attributes of one or two views,
// `first.attribute relation multiplier * second.attribute + constant`, or
// `first.attribute relation constant` without a second view, at a priority
// on the solver's scale (layout::Strength). Made inactive; while active the
// views it names hold it, and it takes part in the layout of their window
// whenever both are in the same window. Its constant may change at any time:
// the window re-solves incrementally and lays out on a later turn of the main
// queue, or at once through View::layoutSubtreeIfNeeded; within an animation
// group the frames that follow animate. A required constraint that conflicts
// with the others is logged and broken, never a crash: left out when it
// comes in, held as near its new constant as the others allow when that
// changes. Main thread only.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    static std::shared_ptr<LayoutConstraint> make(View& first, Attribute firstAttribute, layout::Relation relation,
                                                  View* second, Attribute secondAttribute, double multiplier = 1,
                                                  double constant = 0);
    ~LayoutConstraint();
    LayoutConstraint(const LayoutConstraint&) = delete;
    LayoutConstraint& operator=(const LayoutConstraint&) = delete;

    // Null once the view is gone; the constraint is then inactive for good.
    View* firstItem() const { return *_first; }
    Attribute firstAttribute() const { return _firstAttribute; }
    View* secondItem() const { return _second ? *_second : nullptr; }
    Attribute secondAttribute() const { return _secondAttribute; }
    layout::Relation relation() const { return _constraint.relation(); }
    double multiplier() const { return _multiplier; }

    double constant() const { return _constant; }
    void setConstant(double constant);
    double priority() const { return _constraint.strength(); }
    void setPriority(double priority);

    bool isActive() const { return _active; }
    // Activating hands the first view's placement to the constraints
    // (View::setPlacedByFrame(false)), as a view it constrains is laid out by them.
    void setActive(bool active);
    static void activate(std::initializer_list<std::shared_ptr<LayoutConstraint>> constraints);
    static void deactivate(std::initializer_list<std::shared_ptr<LayoutConstraint>> constraints);

    // The relation in the views' variable names, as the layout logs it.
    std::string description() const;

private:
    LayoutConstraint(View& first, Attribute firstAttribute, View* second, Attribute secondAttribute, double multiplier,
                     double constant, layout::Constraint constraint);

    // Activation without the hand-over of placement, for a view's own
    // constraints (its placement and content size).
    void setEngaged(bool engaged);
    // Puts the constraint into the layout of its views' window, or takes it
    // out when they are apart, inactive or gone.
    void updateInstallation();
    // Takes the constraint out of its layout and puts it back where it now belongs.
    void reinstall();
    void forgetView(const View& view);
    bool itemsAlive() const { return *_first && (!_second || *_second); }

    // The views' handles, which they clear when they go.
    std::shared_ptr<View*> _first;
    Attribute _firstAttribute;
    std::shared_ptr<View*> _second;
    Attribute _secondAttribute;
    double _multiplier;
    double _constant;
    // The relation as made, its constant kept current.
    layout::Constraint _constraint;
    // Once the constant of a required constraint changes in a layout, the
    // layout holds the relation against a variable instead, kept at the
    // constant just below required: the solver takes a change of a required
    // constant by taking the constraint out and in again, but a change of a
    // weaker one incrementally.
    struct Movable {
        layout::Variable constant;
        layout::Constraint relation;
        layout::Constraint hold;
    };
    std::optional<Movable> _movable;
    bool _active = false;
    // A view's own placement or content-size constraint, which it re-makes when it moves.
    bool _internal = false;
    std::weak_ptr<LayoutEngine> _engine;

    friend class LayoutEngine;
    friend class View;
};

using ConstraintPtr = std::shared_ptr<LayoutConstraint>;

} // namespace platform::ui
