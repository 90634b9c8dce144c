/*
 * Builds the solver's exceptions: each puts the constraint's description or the variable's name
 * into the message, and keeps the object itself as a member so that a handler can get at it.
 */
#include "platform/ui/layout/SolverError.h"

namespace platform::layout {

DuplicateConstraint::DuplicateConstraint(const Constraint& constraint)
    : SolverError("duplicate constraint: " + constraint.description())
    , _constraint(constraint)
{
}

UnknownConstraint::UnknownConstraint(const Constraint& constraint)
    : SolverError("unknown constraint: " + constraint.description())
    , _constraint(constraint)
{
}

// SolverImpl throws this after the failed add has released the constraint's variables and
// optimised again.
UnsatisfiableConstraint::UnsatisfiableConstraint(const Constraint& constraint)
    : SolverError("unsatisfiable constraint: " + constraint.description())
    , _constraint(constraint)
{
}

DuplicateEditVariable::DuplicateEditVariable(const Variable& variable)
    : SolverError("duplicate edit variable: " + variable.name())
    , _variable(variable)
{
}

UnknownEditVariable::UnknownEditVariable(const Variable& variable)
    : SolverError("unknown edit variable: " + variable.name())
    , _variable(variable)
{
}

// Thrown before the edit constraint is built, once the clipped strength reaches the required one.
BadRequiredStrength::BadRequiredStrength(const Variable& variable)
    : SolverError("an edit variable cannot be required: " + variable.name())
    , _variable(variable)
{
}

} // namespace platform::layout
