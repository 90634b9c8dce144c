/*
 * Builds constraints from linear expressions and passes changes of their constant on to the
 * solvers holding them. The comparison operators subtract the right side from the left; the
 * constructor then merges the terms and moves the number across. Copies share one data block,
 * whose solver list is kept by attach() and detach(), so a change made through one copy reaches
 * each solver listed there.
 */
#include "platform/ui/layout/Constraint.h"

#include "platform/ui/layout/SolverImpl.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace platform::layout {

struct Constraint::Data {
    std::vector<Term> terms;
    double constant = 0;
    Relation relation = Relation::Equal;
    double strength = Strength::required;
    std::vector<SolverImpl*> solvers;
};

namespace {

// Adds up the coefficients of equal variables in order of first appearance: 2x + y - 2x leaves
// just y. Zeros are dropped at the end, because a later term can still change a sum that is zero
// midway.
std::vector<Term> mergedTerms(const std::vector<Term>& terms)
{
    std::vector<Term> merged;
    for (const Term& term : terms) {
        const auto same = std::find_if(merged.begin(), merged.end(), [&](const Term& existing) {
            return existing.variable().equals(term.variable());
        });
        if (same == merged.end()) {
            merged.push_back(term);
        } else {
            *same = Term(term.variable(), same->coefficient() + term.coefficient());
        }
    }
    std::erase_if(merged, [](const Term& term) { return term.coefficient() == 0; });
    return merged;
}

const char* symbolOf(Relation relation)
{
    switch (relation) {
    case Relation::LessOrEqual:
        return "<=";
    case Relation::GreaterOrEqual:
        return ">=";
    case Relation::Equal:
        break;
    }
    return "==";
}

} // namespace

Constraint::Constraint(const Expression& expression, Relation relation, double strength)
    : _data(std::make_shared<Data>())
{
    _data->terms = mergedTerms(expression.terms());
    // Subtracting from 0.0 instead of negating keeps a zero constant from becoming -0, which
    // description() would print with its sign.
    _data->constant = 0.0 - expression.constant();
    _data->relation = relation;
    _data->strength = Strength::clip(strength);
}

// The constant is negated here because the main constructor negates it again: 10 goes in as -10
// and is stored as 10. The new constraint has its own data and starts without solvers.
Constraint::Constraint(const Constraint& other, double strength)
    : Constraint(Expression(other.terms(), -other.constant()), other.relation(), strength)
{
}

const std::vector<Term>& Constraint::terms() const
{
    return _data->terms;
}

Relation Constraint::relation() const
{
    return _data->relation;
}

double Constraint::strength() const
{
    return _data->strength;
}

double Constraint::constant() const
{
    return _data->constant;
}

void Constraint::setConstant(double constant)
{
    if (constant == _data->constant) {
        return;
    }
    // Stored before the solvers are told, so that constant() already gives the new value while
    // they re-solve.
    _data->constant = constant;
    // A solver may leave the constraint out while it re-solves, which detaches it.
    const std::vector<SolverImpl*> solvers = _data->solvers;
    for (SolverImpl* solver : solvers) {
        solver->constantChanged(*this);
    }
}

// The first term carries at most a minus sign, later ones a spaced sign, and a coefficient of 1 is
// left out, as in "left - 2 * right <= 10". Without terms the left side reads 0.
std::string Constraint::description() const
{
    std::ostringstream text;
    bool first = true;
    for (const Term& term : _data->terms) {
        const double coefficient = term.coefficient();
        if (first) {
            text << (coefficient < 0 ? "-" : "");
        } else {
            text << (coefficient < 0 ? " - " : " + ");
        }
        if (std::abs(coefficient) != 1) {
            text << std::abs(coefficient) << " * ";
        }
        const std::string& name = term.variable().name();
        text << (name.empty() ? "(unnamed)" : name);
        first = false;
    }
    if (first) {
        text << 0;
    }
    text << ' ' << symbolOf(_data->relation) << ' ' << _data->constant;
    if (!isRequired()) {
        text << " (priority " << _data->strength << ')';
    }
    return text.str();
}

void Constraint::attach(SolverImpl* solver) const
{
    _data->solvers.push_back(solver);
}

// Removes every entry of the solver, and does nothing when it has none.
void Constraint::detach(SolverImpl* solver) const
{
    std::erase(_data->solvers, solver);
}

Constraint operator==(const Expression& left, const Expression& right)
{
    return Constraint(left - right, Relation::Equal);
}

Constraint operator<=(const Expression& left, const Expression& right)
{
    return Constraint(left - right, Relation::LessOrEqual);
}

Constraint operator>=(const Expression& left, const Expression& right)
{
    return Constraint(left - right, Relation::GreaterOrEqual);
}

Constraint operator|(const Constraint& constraint, double strength)
{
    return Constraint(constraint, strength);
}

} // namespace platform::layout
