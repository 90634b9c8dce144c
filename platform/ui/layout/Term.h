#pragma once

#include "platform/ui/layout/Variable.h"

namespace platform::layout {

// A variable times a coefficient, one summand of an expression.
class Term {
public:
    Term(const Variable& variable, double coefficient = 1)
        : _variable(variable)
        , _coefficient(coefficient)
    {
    }

    const Variable& variable() const { return _variable; }
    double coefficient() const { return _coefficient; }
    // The term at the variable's current value.
    double value() const { return _coefficient * _variable.value(); }

private:
    Variable _variable;
    double _coefficient;
};

} // namespace platform::layout
