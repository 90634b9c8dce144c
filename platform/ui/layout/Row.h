#pragma once

#include "platform/ui/layout/Symbol.h"

#include <map>

namespace platform::layout {

// One linear form of the tableau, `constant + sum of coefficient * symbol`.
// As a row of the tableau it gives the value of its basic symbol; as an
// objective it is the quantity the simplex minimises. Coefficients that
// cancel to almost nothing are dropped, so a symbol is either in the row
// with a coefficient that counts, or not at all.
class Row {
public:
    explicit Row(double constant = 0);

    double constant() const { return _constant; }
    const std::map<Symbol, double>& cells() const { return _cells; }
    // Zero for a symbol not in the row.
    double coefficientFor(Symbol symbol) const;

    void addConstant(double delta) { _constant += delta; }
    void insert(Symbol symbol, double coefficient);
    // Adds the other row times the coefficient.
    void insert(const Row& other, double coefficient);
    void remove(Symbol symbol);
    void reverseSign();

    // Taking the row as the equation `0 = row`, rewrites it as the value of
    // the symbol, which leaves the cells. The symbol must be in the row.
    void solveFor(Symbol symbol);
    // Taking the row as `basic = row`, rewrites it as the value of subject.
    void solveFor(Symbol basic, Symbol subject);
    // Replaces the symbol, where it occurs, by the row it equals.
    void substitute(Symbol symbol, const Row& row);

private:
    std::map<Symbol, double> _cells;
    double _constant;
};

} // namespace platform::layout
