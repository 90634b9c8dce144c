#pragma once

#include "platform/ui/layout/Constraint.h"
#include "platform/ui/layout/SolverError.h"
#include "platform/ui/layout/Variable.h"

#include <memory>

namespace platform::layout {

class SolverImpl;

// An incremental solver of linear constraints (the Cassowary algorithm):
// required constraints always hold; the others are satisfied by priority,
// each priority before any lower one (Strength.h). Every change re-optimises
// from the current solution instead of solving afresh. Errors are thrown as
// the types of SolverError.h and leave the solver as it was. Used on one
// thread, with the constraints it holds.
class Solver {
public:
    Solver();
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    // Throws DuplicateConstraint when the constraint is already here, and
    // UnsatisfiableConstraint when it is required and conflicts with the
    // required constraints already here.
    void addConstraint(const Constraint& constraint);
    // The layout pass's way to add: a required constraint that conflicts with
    // the required ones already here is logged by its description and left
    // out, and the answer is false. Throws DuplicateConstraint as above.
    bool addConstraintBreakingConflict(const Constraint& constraint);
    // Throws UnknownConstraint when the constraint is not here.
    void removeConstraint(const Constraint& constraint);
    bool hasConstraint(const Constraint& constraint) const;

    // Lets suggestValue move the variable, against the other constraints, at
    // the strength; until the first suggestion the variable is held at its
    // current value. Throws DuplicateEditVariable when it is already an edit
    // variable, BadRequiredStrength when the strength is required.
    void addEditVariable(const Variable& variable, double strength);
    // Throws UnknownEditVariable when the variable is not an edit variable.
    void removeEditVariable(const Variable& variable);
    bool hasEditVariable(const Variable& variable) const;
    // Throws UnknownEditVariable when the variable is not an edit variable.
    void suggestValue(const Variable& variable, double value);

    // Writes the solution into every variable the solver's constraints use;
    // the variables keep their values until the next call.
    void updateVariables();

private:
    std::unique_ptr<SolverImpl> _impl;
};

} // namespace platform::layout
