#pragma once

#include "platform/ui/layout/Expression.h"
#include "platform/ui/layout/Strength.h"
#include "platform/ui/layout/Term.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::layout {

class SolverImpl;

enum class Relation { LessOrEqual, Equal, GreaterOrEqual };

// A linear relation among variables at a strength, read as
// `terms relation constant`: building `left + 8 <= right` keeps the variables
// on the left (left - right) and moves the number to the right (-8).
// A constraint is a shared object: copies are the same constraint, compared
// by identity. Its constant may change at any time; every solver holding the
// constraint then re-solves incrementally. Used on one thread with its solvers.
class Constraint {
public:
    // `expression relation 0`; the strength is brought into the priority scale.
    Constraint(const Expression& expression, Relation relation, double strength = Strength::required);
    // A new constraint with the other's relation and constant at this strength.
    Constraint(const Constraint& other, double strength);

    // Each variable once, with the sum of its coefficients; none with zero.
    const std::vector<Term>& terms() const;
    Relation relation() const;
    double strength() const;
    bool isRequired() const { return strength() >= Strength::required; }

    double constant() const;
    // Changes the constant and re-solves the solvers holding the constraint.
    // A required constraint that no longer fits with the others is logged
    // and left out of that solver, as when it is added (Solver.h).
    void setConstant(double constant);

    // The relation in the variables' names, with the priority when not required.
    std::string description() const;

    bool operator==(const Constraint& other) const { return _data == other._data; }

private:
    struct Data;

    void attach(SolverImpl* solver) const;
    void detach(SolverImpl* solver) const;

    std::shared_ptr<Data> _data;

    friend class SolverImpl;
};

Constraint operator==(const Expression& left, const Expression& right);
Constraint operator<=(const Expression& left, const Expression& right);
Constraint operator>=(const Expression& left, const Expression& right);
// The constraint at another strength: `(width >= 100) | Strength::defaultLow`.
Constraint operator|(const Constraint& constraint, double strength);

} // namespace platform::layout
