/*
 * Builds linear expressions by value: each operator returns a new one and leaves its operands
 * unchanged. Subtraction and division come down to addition and scaling. Terms are neither merged
 * nor dropped on the way, so x + x keeps two terms, and x * 0 keeps one with coefficient 0.
 */
#include "platform/ui/layout/Expression.h"

#include <utility>

namespace platform::layout {

Expression::Expression(double constant)
    : _constant(constant)
{
}

Expression::Expression(const Variable& variable)
    : Expression(Term(variable))
{
}

Expression::Expression(const Term& term)
    : _terms{term}
    , _constant(0)
{
}

Expression::Expression(std::vector<Term> terms, double constant)
    : _terms(std::move(terms))
    , _constant(constant)
{
}

double Expression::value() const
{
    double result = _constant;
    for (const Term& term : _terms) {
        result += term.value();
    }
    return result;
}

Expression operator+(const Expression& left, const Expression& right)
{
    std::vector<Term> terms = left.terms();
    terms.insert(terms.end(), right.terms().begin(), right.terms().end());
    return Expression(std::move(terms), left.constant() + right.constant());
}

// The right side is scaled by -1, constant included, and appended: (x + 5) - (y + 2) becomes x - y
// + 3.
Expression operator-(const Expression& left, const Expression& right)
{
    return left + -right;
}

Expression operator-(const Expression& expression)
{
    return expression * -1.0;
}

Expression operator*(const Expression& expression, double factor)
{
    std::vector<Term> terms;
    terms.reserve(expression.terms().size());
    for (const Term& term : expression.terms()) {
        terms.emplace_back(term.variable(), term.coefficient() * factor);
    }
    return Expression(std::move(terms), expression.constant() * factor);
}

Expression operator*(double factor, const Expression& expression)
{
    return expression * factor;
}

// Scales by the reciprocal: (x + 8) / 4 becomes 0.25x + 2.
Expression operator/(const Expression& expression, double divisor)
{
    return expression * (1.0 / divisor);
}

} // namespace platform::layout
