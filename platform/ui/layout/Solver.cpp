/*
 * Forwards each call unchanged to the SolverImpl it owns, which holds the tableau and does the
 * solving, so users of the header don't depend on either.
 */
#include "platform/ui/layout/Solver.h"

#include "platform/ui/layout/SolverImpl.h"

namespace platform::layout {

Solver::Solver()
    : _impl(std::make_unique<SolverImpl>())
{
}

// Defaulted here rather than in the header, because unique_ptr can only delete SolverImpl where
// its type is complete.
Solver::~Solver() = default;

void Solver::addConstraint(const Constraint& constraint)
{
    _impl->addConstraint(constraint);
}

bool Solver::addConstraintBreakingConflict(const Constraint& constraint)
{
    return _impl->addConstraintBreakingConflict(constraint);
}

void Solver::removeConstraint(const Constraint& constraint)
{
    _impl->removeConstraint(constraint);
}

bool Solver::hasConstraint(const Constraint& constraint) const
{
    return _impl->hasConstraint(constraint);
}

void Solver::addEditVariable(const Variable& variable, double strength)
{
    _impl->addEditVariable(variable, strength);
}

void Solver::removeEditVariable(const Variable& variable)
{
    _impl->removeEditVariable(variable);
}

bool Solver::hasEditVariable(const Variable& variable) const
{
    return _impl->hasEditVariable(variable);
}

void Solver::suggestValue(const Variable& variable, double value)
{
    _impl->suggestValue(variable, value);
}

// Only reads the tableau: a variable with a row gets that row's constant, one without gets zero.
void Solver::updateVariables()
{
    _impl->updateVariables();
}

} // namespace platform::layout
