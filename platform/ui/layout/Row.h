#pragma once

#include "platform/ui/layout/Symbol.h"

#include <vector>

namespace platform::layout {

// One linear form of the tableau, `constant + sum of coefficient * symbol`.
// As a row of the tableau it gives the value of its basic symbol; as an
// objective it is the quantity the simplex minimises. Coefficients that
// cancel to almost nothing are dropped, so a symbol is either in the row
// with a coefficient that counts, or not at all.
class Row {
public:
    struct Cell {
        Symbol symbol;
        double coefficient;
    };

    // What one change did to the row's symbols: those it brought in and
    // those it cancelled out, for whoever indexes rows by symbol.
    struct Changes {
        std::vector<Symbol> entered;
        std::vector<Symbol> left;
    };

    explicit Row(double constant = 0);

    double constant() const { return _constant; }
    // One cell per symbol, ordered by symbol.
    const std::vector<Cell>& cells() const { return _cells; }
    // Zero for a symbol not in the row.
    double coefficientFor(Symbol symbol) const;
    bool contains(Symbol symbol) const;

    void addConstant(double delta) { _constant += delta; }
    void insert(Symbol symbol, double coefficient);
    // Adds the other row times the coefficient; records the symbols that
    // entered or left when given changes to record them in.
    void insert(const Row& other, double coefficient, Changes* changes = nullptr);
    void remove(Symbol symbol);
    void reverseSign();

    // Taking the row as the equation `0 = row`, rewrites it as the value of
    // the symbol, which leaves the cells. The symbol must be in the row.
    void solveFor(Symbol symbol);
    // Taking the row as `basic = row`, rewrites it as the value of subject.
    void solveFor(Symbol basic, Symbol subject);
    // Replaces the symbol, where it occurs, by the row it equals; answers
    // whether it occurred. The symbol's own leaving is not recorded.
    bool substitute(Symbol symbol, const Row& row, Changes* changes = nullptr);

private:
    std::vector<Cell>::iterator find(Symbol symbol);
    std::vector<Cell>::const_iterator find(Symbol symbol) const;

    std::vector<Cell> _cells;
    double _constant;
};

} // namespace platform::layout
