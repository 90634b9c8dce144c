/*
 * Keeps a linear form as a constant plus a vector of cells sorted by symbol, and does the simplex
 * arithmetic on it. Lookups are binary searches and adding a row is a single merge, so every
 * change has to preserve the order. A pivot in SolverImpl chains two of the operations: it solves
 * the leaving row for the entering symbol, then substitutes the result into the rows that hold
 * that symbol.
 */
#include "platform/ui/layout/Row.h"

#include <algorithm>
#include <cmath>

namespace platform::layout {

namespace {

// Coefficients smaller than this are rounding left over from cancellation.
constexpr double kCoefficientTolerance = 1.0e-8;

bool negligible(double coefficient)
{
    return std::abs(coefficient) < kCoefficientTolerance;
}

bool cellBefore(const Row::Cell& cell, Symbol symbol)
{
    return cell.symbol < symbol;
}

} // namespace

Row::Row(double constant)
    : _constant(constant)
{
}

std::vector<Row::Cell>::iterator Row::find(Symbol symbol)
{
    const auto found = std::lower_bound(_cells.begin(), _cells.end(), symbol, cellBefore);
    return found != _cells.end() && found->symbol == symbol ? found : _cells.end();
}

std::vector<Row::Cell>::const_iterator Row::find(Symbol symbol) const
{
    const auto found = std::lower_bound(_cells.begin(), _cells.end(), symbol, cellBefore);
    return found != _cells.end() && found->symbol == symbol ? found : _cells.end();
}

double Row::coefficientFor(Symbol symbol) const
{
    const auto found = find(symbol);
    return found == _cells.end() ? 0.0 : found->coefficient;
}

bool Row::contains(Symbol symbol) const
{
    return find(symbol) != _cells.end();
}

void Row::insert(Symbol symbol, double coefficient)
{
    // The search result doubles as the insertion point, which keeps the cells sorted.
    const auto place = std::lower_bound(_cells.begin(), _cells.end(), symbol, cellBefore);
    if (place != _cells.end() && place->symbol == symbol) {
        place->coefficient += coefficient;
        // An exact test against zero would miss rounding: 0.1 + 0.2 - 0.3 leaves about 5.6e-17,
        // which counts as cancelled here.
        if (negligible(place->coefficient)) {
            _cells.erase(place);
        }
    } else if (!negligible(coefficient)) {
        _cells.insert(place, Cell{symbol, coefficient});
    }
}

// Adding 1 + 3a twice to 5 - 6a gives the constant 7 and records a as left. Changes are appended,
// so a caller reusing the record clears it first.
void Row::insert(const Row& other, double coefficient, Changes* changes)
{
    _constant += other._constant * coefficient;
    // Both rows are ordered by symbol: one merge, no search per cell.
    std::vector<Cell> merged;
    merged.reserve(_cells.size() + other._cells.size());
    auto mine = _cells.begin();
    auto theirs = other._cells.begin();
    while (mine != _cells.end() || theirs != other._cells.end()) {
        if (theirs == other._cells.end() || (mine != _cells.end() && mine->symbol < theirs->symbol)) {
            merged.push_back(*mine++);
            continue;
        }
        const double added = theirs->coefficient * coefficient;
        if (mine != _cells.end() && mine->symbol == theirs->symbol) {
            const double sum = mine->coefficient + added;
            if (!negligible(sum)) {
                merged.push_back(Cell{mine->symbol, sum});
            } else if (changes) {
                changes->left.push_back(mine->symbol);
            }
            ++mine;
        } else if (!negligible(added)) {
            merged.push_back(Cell{theirs->symbol, added});
            if (changes) {
                changes->entered.push_back(theirs->symbol);
            }
        }
        ++theirs;
    }
    _cells.swap(merged);
}

void Row::remove(Symbol symbol)
{
    if (const auto found = find(symbol); found != _cells.end()) {
        _cells.erase(found);
    }
}

void Row::reverseSign()
{
    _constant = -_constant;
    for (Cell& cell : _cells) {
        cell.coefficient = -cell.coefficient;
    }
}

// Dividing by the negated coefficient moves the symbol across the equation: 0 = 6 + 2x - 3y has
// the factor -0.5 and becomes x = -3 + 1.5y.
void Row::solveFor(Symbol symbol)
{
    const auto found = find(symbol);
    const double factor = -1.0 / found->coefficient;
    _cells.erase(found);
    _constant *= factor;
    for (Cell& cell : _cells) {
        cell.coefficient *= factor;
    }
}

// Moving basic to the right side gives the `0 = row` form: b = 4 + 2s becomes 0 = 4 + 2s - b, then
// s = -2 + 0.5b.
void Row::solveFor(Symbol basic, Symbol subject)
{
    insert(basic, -1.0);
    solveFor(subject);
}

bool Row::substitute(Symbol symbol, const Row& row, Changes* changes)
{
    const auto found = find(symbol);
    if (found == _cells.end()) {
        return false;
    }
    // Read before the erase, which invalidates the iterator.
    const double coefficient = found->coefficient;
    _cells.erase(found);
    insert(row, coefficient, changes);
    return true;
}

} // namespace platform::layout
