#include "platform/ui/layout/Row.h"

#include <cmath>

namespace platform::layout {

namespace {

// Coefficients smaller than this are rounding left over from cancellation.
constexpr double kCoefficientTolerance = 1.0e-8;

} // namespace

Row::Row(double constant)
    : _constant(constant)
{
}

double Row::coefficientFor(Symbol symbol) const
{
    const auto found = _cells.find(symbol);
    return found == _cells.end() ? 0.0 : found->second;
}

void Row::insert(Symbol symbol, double coefficient)
{
    const auto [cell, inserted] = _cells.try_emplace(symbol, coefficient);
    if (!inserted) {
        cell->second += coefficient;
    }
    if (std::abs(cell->second) < kCoefficientTolerance) {
        _cells.erase(cell);
    }
}

void Row::insert(const Row& other, double coefficient)
{
    _constant += other._constant * coefficient;
    for (const auto& [symbol, otherCoefficient] : other._cells) {
        insert(symbol, otherCoefficient * coefficient);
    }
}

void Row::remove(Symbol symbol)
{
    _cells.erase(symbol);
}

void Row::reverseSign()
{
    _constant = -_constant;
    for (auto& cell : _cells) {
        cell.second = -cell.second;
    }
}

void Row::solveFor(Symbol symbol)
{
    const auto found = _cells.find(symbol);
    const double factor = -1.0 / found->second;
    _cells.erase(found);
    _constant *= factor;
    for (auto& cell : _cells) {
        cell.second *= factor;
    }
}

void Row::solveFor(Symbol basic, Symbol subject)
{
    insert(basic, -1.0);
    solveFor(subject);
}

void Row::substitute(Symbol symbol, const Row& row)
{
    const auto found = _cells.find(symbol);
    if (found == _cells.end()) {
        return;
    }
    const double coefficient = found->second;
    _cells.erase(found);
    insert(row, coefficient);
}

} // namespace platform::layout
