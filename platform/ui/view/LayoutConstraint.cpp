/*
 * Ties a relation between view attributes to the solver of the window its views share. Whether the
 * constraint is active decides if the views hold it; which engine it sits in is derived from that
 * and from the views' windows by updateInstallation(). New constants and priorities reach an
 * engine only while there is one, and are otherwise stored for the next installation. A change of
 * the form the solver holds starts by removing the old one, because the engine picks what to take
 * out from the constraint's current fields.
 */
#include "platform/ui/view/LayoutConstraint.h"

#include "platform/ui/layout/Strength.h"
#include "platform/ui/view/LayoutEngine.h"
#include "platform/ui/view/View.h"

#include <QWidget>

namespace platform::ui {

namespace {

// Above every priority the views use, below required.
constexpr double kHeldConstantStrength = layout::Strength::required - 1;

} // namespace

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(View& first, Attribute firstAttribute,
                                                         layout::Relation relation, View* second,
                                                         Attribute secondAttribute, double multiplier, double constant)
{
    const layout::Expression right = second ? second->expression(secondAttribute) * multiplier : layout::Expression();
    // All terms go to the left side: width == 2 * height + 10 is stored as width - 2 * height - 10
    // == 0.
    layout::Constraint constraint(first.expression(firstAttribute) - right - constant, relation);
    return std::shared_ptr<LayoutConstraint>(new LayoutConstraint(first, firstAttribute, second, secondAttribute,
                                                                  multiplier, constant, std::move(constraint)));
}

LayoutConstraint::LayoutConstraint(View& first, Attribute firstAttribute, View* second, Attribute secondAttribute,
                                   double multiplier, double constant, layout::Constraint constraint)
    : _first(first._handle)
    , _firstAttribute(firstAttribute)
    , _second(second ? second->_handle : nullptr)
    , _secondAttribute(secondAttribute)
    , _multiplier(multiplier)
    , _constant(constant)
    , _constraint(std::move(constraint))
{
}

LayoutConstraint::~LayoutConstraint()
{
    // setEngaged(false) cannot be used here, as shared_from_this() throws once the last reference
    // is gone.
    if (const auto engine = _engine.lock()) {
        engine->remove(*this);
    }
}

void LayoutConstraint::setConstant(double constant)
{
    if (constant == _constant) {
        return;
    }
    _constant = constant;
    const auto engine = _engine.lock();
    if (engine && !_movable && _constraint.isRequired()) {
        // Must come before _movable is filled: until then remove() takes out the plain form, which
        // is the one the solver was given.
        engine->remove(*this);
        _constraint.setConstant(constant);
        layout::Variable held(_constraint.description() + " (constant)");
        held.setValue(constant);
        // When width == 100 changes to 150, the solver gets width - held == 0 together with held
        // == 150 just below required. If other required constraints keep the width at 100, held
        // gives way to 100 and the relation itself still stands.
        _movable.emplace(
            Movable{held, layout::Constraint(layout::Expression(_constraint.terms(), 0) - held, _constraint.relation()),
                    (held == constant) | kHeldConstantStrength});
        engine->add(*this);
        engine->constantChanged(*this);
        return;
    }
    _constraint.setConstant(constant);
    // From the second change on, only the hold moves and the relation stays in the solver
    // untouched.
    if (_movable) {
        _movable->hold.setConstant(constant);
    }
    if (engine) {
        engine->constantChanged(*this);
    }
}

void LayoutConstraint::setPriority(double priority)
{
    const double strength = layout::Strength::clip(priority);
    if (strength == _constraint.strength()) {
        return;
    }
    const auto engine = _engine.lock();
    if (engine) {
        engine->remove(*this);
    }
    // Dropped only after the removal above, which needs it to find both forms. The constant is not
    // lost, as _constraint is kept current too.
    _movable.reset();
    _constraint = layout::Constraint(_constraint, strength);
    if (engine) {
        engine->add(*this);
    }
}

void LayoutConstraint::setActive(bool active)
{
    // Only a real change from inactive to active hands over the placement, so a repeated call
    // leaves the first view's placement as it is.
    if (active && !_active && itemsAlive()) {
        firstItem()->setPlacedByFrame(false);
    }
    setEngaged(active);
}

void LayoutConstraint::activate(std::initializer_list<std::shared_ptr<LayoutConstraint>> constraints)
{
    for (const auto& constraint : constraints) {
        constraint->setActive(true);
    }
}

void LayoutConstraint::deactivate(std::initializer_list<std::shared_ptr<LayoutConstraint>> constraints)
{
    for (const auto& constraint : constraints) {
        constraint->setActive(false);
    }
}

std::string LayoutConstraint::description() const
{
    return _constraint.description();
}

void LayoutConstraint::setEngaged(bool engaged)
{
    // Activation is refused once a view is gone, but deactivation still goes through.
    if (engaged == _active || (engaged && !itemsAlive())) {
        return;
    }
    // The views' lists may hold the last references.
    const auto self = shared_from_this();
    View* first = firstItem();
    View* second = secondItem();
    _active = engaged;
    if (engaged) {
        first->attach(self);
        if (second && second != first) {
            second->attach(self);
        }
        updateInstallation();
    } else {
        // With _active already false this finds no target and takes the constraint out of its
        // engine before the views let go of it.
        updateInstallation();
        if (first) {
            first->detach(*this);
        }
        if (second && second != first) {
            second->detach(*this);
        }
    }
}

void LayoutConstraint::updateInstallation()
{
    View* first = firstItem();
    View* second = secondItem();
    std::shared_ptr<LayoutEngine> target;
    // itemsAlive() is tested first because the window comparison dereferences the views. With the
    // views in different windows the target stays null, and the constraint remains active but
    // outside any layout.
    if (_active && itemsAlive() && (!second || second->hostWidget()->window() == first->hostWidget()->window())) {
        target = first->windowEngine();
    }
    const auto current = _engine.lock();
    if (current == target) {
        return;
    }
    if (current) {
        _engine.reset();
        current->remove(*this);
    }
    if (target) {
        _engine = target;
        first->join(target);
        if (second) {
            second->join(target);
        }
        target->add(*this);
    }
}

void LayoutConstraint::reinstall()
{
    // Forgetting the engine first makes updateInstallation() add the constraint again even when
    // the target is the same engine, where it would otherwise return early.
    if (const auto current = _engine.lock()) {
        _engine.reset();
        current->remove(*this);
    }
    updateInstallation();
}

void LayoutConstraint::forgetView(const View& view)
{
    const auto self = shared_from_this();
    // Cleared first so that updateInstallation() takes the constraint out. The view passed in is
    // not told to detach, only the other one.
    _active = false;
    updateInstallation();
    for (View* other : {firstItem(), secondItem()}) {
        if (other && other != &view) {
            other->detach(*this);
        }
    }
}

} // namespace platform::ui
