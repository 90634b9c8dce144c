#pragma once

#include "platform/ui/layout/Constraint.h"
#include "platform/ui/layout/Variable.h"

#include <stdexcept>

namespace platform::layout {

// What the solver throws when it is asked for something it cannot do. The
// solver is left as it was before the call.
class SolverError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The constraint is already in the solver.
class DuplicateConstraint : public SolverError {
public:
    explicit DuplicateConstraint(const Constraint& constraint);
    const Constraint& constraint() const { return _constraint; }

private:
    Constraint _constraint;
};

// The constraint is not in the solver.
class UnknownConstraint : public SolverError {
public:
    explicit UnknownConstraint(const Constraint& constraint);
    const Constraint& constraint() const { return _constraint; }

private:
    Constraint _constraint;
};

// The required constraint cannot hold together with the required ones already in the solver.
class UnsatisfiableConstraint : public SolverError {
public:
    explicit UnsatisfiableConstraint(const Constraint& constraint);
    const Constraint& constraint() const { return _constraint; }

private:
    Constraint _constraint;
};

// The variable is already an edit variable of the solver.
class DuplicateEditVariable : public SolverError {
public:
    explicit DuplicateEditVariable(const Variable& variable);
    const Variable& variable() const { return _variable; }

private:
    Variable _variable;
};

// The variable is not an edit variable of the solver.
class UnknownEditVariable : public SolverError {
public:
    explicit UnknownEditVariable(const Variable& variable);
    const Variable& variable() const { return _variable; }

private:
    Variable _variable;
};

// An edit variable was asked for at the required strength, which suggestions could never move.
class BadRequiredStrength : public SolverError {
public:
    explicit BadRequiredStrength(const Variable& variable);
    const Variable& variable() const { return _variable; }

private:
    Variable _variable;
};

} // namespace platform::layout
