#pragma once

#include "platform/ui/layout/Term.h"
#include "platform/ui/layout/Variable.h"

#include <vector>

namespace platform::layout {

// A linear expression: a sum of terms plus a constant. Variables, terms and
// numbers convert to expressions, so that layouts read as arithmetic:
// `left + 2 * width - 10`. A variable may occur in several terms; they add up.
class Expression {
public:
    Expression(double constant = 0);
    Expression(const Variable& variable);
    Expression(const Term& term);
    Expression(std::vector<Term> terms, double constant);

    const std::vector<Term>& terms() const { return _terms; }
    double constant() const { return _constant; }
    // The expression at the variables' current values.
    double value() const;

private:
    std::vector<Term> _terms;
    double _constant;
};

Expression operator+(const Expression& left, const Expression& right);
Expression operator-(const Expression& left, const Expression& right);
Expression operator-(const Expression& expression);
Expression operator*(const Expression& expression, double factor);
Expression operator*(double factor, const Expression& expression);
Expression operator/(const Expression& expression, double divisor);

} // namespace platform::layout
