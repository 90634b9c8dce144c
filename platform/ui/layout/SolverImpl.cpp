#include "platform/ui/layout/SolverImpl.h"

#include "platform/core/Log.h"
#include "platform/ui/layout/SolverError.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace platform::layout {

namespace {

// A restricted basic symbol this far below zero is infeasible and makes the dual simplex pivot.
constexpr double kFeasibilityTolerance = 1.0e-8;
// A new constraint whose artificial variable ends this close to zero holds, up to rounding.
constexpr double kSatisfiedTolerance = 1.0e-7;
// Ratios of the dual simplex this close are equal, and a lower priority decides.
constexpr double kTieTolerance = 1.0e-9;
// Bounds on the pivots of one optimisation: the smallest-index rule rules out
// cycling, the bound also the endless drift rounding might cause.
constexpr std::size_t kPivotLimitBase = 10000;
constexpr std::size_t kPivotLimitPerRow = 100;

constexpr const char* kBrokenConstraintMessage =
    "Unable to simultaneously satisfy constraints. Will attempt to recover by breaking constraint %@";
constexpr const char* kPivotLimitMessage = "Layout solver stopped after %lu pivots; the layout may be inexact";

// Whether the first component that differs by more than rounding is smaller.
bool lexicographicallyLess(const std::vector<double>& left, const std::vector<double>& right)
{
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i] < right[i] - kTieTolerance) {
            return true;
        }
        if (left[i] > right[i] + kTieTolerance) {
            return false;
        }
    }
    return false;
}

bool allDummies(const Row& row)
{
    return std::all_of(row.cells().begin(), row.cells().end(), [](const auto& cell) { return cell.first.isDummy(); });
}

} // namespace

SolverImpl::~SolverImpl()
{
    for (const auto& [key, record] : _records) {
        record.constraint.detach(this);
    }
}

void SolverImpl::addConstraint(const Constraint& constraint)
{
    if (add(constraint) == Outcome::Conflict) {
        throw UnsatisfiableConstraint(constraint);
    }
}

bool SolverImpl::addConstraintBreakingConflict(const Constraint& constraint)
{
    if (add(constraint) == Outcome::Conflict) {
        logBroken(constraint);
        return false;
    }
    return true;
}

void SolverImpl::removeConstraint(const Constraint& constraint)
{
    const auto found = _records.find(constraint._data.get());
    if (found == _records.end()) {
        throw UnknownConstraint(constraint);
    }
    remove(found);
}

bool SolverImpl::hasConstraint(const Constraint& constraint) const
{
    return _records.contains(constraint._data.get());
}

void SolverImpl::addEditVariable(const Variable& variable, double strength)
{
    if (hasEditVariable(variable)) {
        throw DuplicateEditVariable(variable);
    }
    if (Strength::clip(strength) >= Strength::required) {
        throw BadRequiredStrength(variable);
    }
    const Constraint constraint(variable - variable.value(), Relation::Equal, strength);
    // A constraint that is not required always fits.
    add(constraint);
    _edits.emplace(variable._data.get(), constraint);
}

void SolverImpl::removeEditVariable(const Variable& variable)
{
    const auto found = _edits.find(variable._data.get());
    if (found == _edits.end()) {
        throw UnknownEditVariable(variable);
    }
    remove(_records.find(found->second._data.get()));
    _edits.erase(found);
}

bool SolverImpl::hasEditVariable(const Variable& variable) const
{
    return _edits.contains(variable._data.get());
}

void SolverImpl::suggestValue(const Variable& variable, double value)
{
    const auto found = _edits.find(variable._data.get());
    if (found == _edits.end()) {
        throw UnknownEditVariable(variable);
    }
    found->second.setConstant(value);
}

void SolverImpl::updateVariables()
{
    for (auto& [key, entry] : _variables) {
        const auto basic = _rows.find(entry.symbol);
        entry.variable.setValue(basic == _rows.end() ? 0.0 : basic->second.constant());
    }
}

void SolverImpl::constantChanged(const Constraint& constraint)
{
    const auto found = _records.find(constraint._data.get());
    // A required constraint may stop fitting with the others: taking it out
    // and adding it again finds that out the way adding always does.
    if (constraint.isRequired()) {
        remove(found);
        if (add(constraint) == Outcome::Conflict) {
            logBroken(constraint);
        }
        return;
    }
    // A constraint that is not required always fits: the new constant only
    // moves its marker, which makes some rows infeasible but keeps the
    // objective optimal, the starting point of the dual simplex.
    Record& record = found->second;
    const double shift = record.markerShift * (constraint.constant() - record.constant);
    record.constant = constraint.constant();
    if (const auto basic = _rows.find(record.marker); basic != _rows.end()) {
        basic->second.addConstant(shift);
    } else {
        for (auto& [symbol, row] : _rows) {
            row.addConstant(-row.coefficientFor(record.marker) * shift);
        }
    }
    dualOptimize();
}

SolverImpl::Outcome SolverImpl::add(const Constraint& constraint)
{
    if (hasConstraint(constraint)) {
        throw DuplicateConstraint(constraint);
    }
    Row row;
    Record record = createRow(constraint, row);
    std::optional<Symbol> subject = chooseSubject(row, record);
    bool satisfied = true;
    if (!subject && allDummies(row)) {
        // Only required equalities are left: the constraint repeats them when
        // the constant agrees, and contradicts them otherwise.
        if (std::abs(row.constant()) < kSatisfiedTolerance) {
            subject = record.marker;
        } else {
            satisfied = false;
        }
    }
    if (subject) {
        row.solveFor(*subject);
        substitute(*subject, row);
        _rows.emplace(*subject, std::move(row));
    } else if (satisfied) {
        satisfied = addWithArtificialVariable(std::move(row));
    }
    if (!satisfied) {
        releaseVariables(constraint);
        optimize(mainObjective());
        return Outcome::Conflict;
    }
    _records.emplace(constraint._data.get(), std::move(record));
    constraint.attach(this);
    optimize(mainObjective());
    return Outcome::Added;
}

void SolverImpl::remove(Records::iterator found)
{
    const Record record = std::move(found->second);
    _records.erase(found);
    record.constraint.detach(this);
    removeErrors(record);
    // With the marker basic, its row is the only one the constraint is part
    // of; dropping it leaves the tableau of the other constraints.
    if (const auto basic = _rows.find(record.marker); basic != _rows.end()) {
        _rows.erase(basic);
    } else if (const auto leaving = leavingRowForMarker(record.marker); leaving != _rows.end()) {
        const Symbol basicSymbol = leaving->first;
        Row row = std::move(leaving->second);
        _rows.erase(leaving);
        row.solveFor(basicSymbol, record.marker);
        substitute(record.marker, row);
    }
    releaseVariables(record.constraint);
    optimize(mainObjective());
}

void SolverImpl::logBroken(const Constraint& constraint) const
{
    Log::write(QString::fromLatin1(kBrokenConstraintMessage), QString::fromStdString(constraint.description()));
}

SolverImpl::Record SolverImpl::createRow(const Constraint& constraint, Row& row)
{
    // The row starts as the constraint's `terms - constant`, in the current
    // parametric symbols, and is then turned into `row >= 0` or `row == 0`.
    row = Row(0.0 - constraint.constant());
    for (const Term& term : constraint.terms()) {
        const Symbol symbol = useVariable(term.variable());
        if (const auto basic = _rows.find(symbol); basic != _rows.end()) {
            row.insert(basic->second, term.coefficient());
        } else {
            row.insert(symbol, term.coefficient());
        }
    }
    const double sign = constraint.relation() == Relation::LessOrEqual ? -1.0 : 1.0;
    if (sign < 0) {
        row.reverseSign();
    }

    const bool required = constraint.isRequired();
    std::optional<Symbol> marker;
    std::optional<Symbol> other;
    double markerCoefficient = -1.0;
    if (constraint.relation() != Relation::Equal) {
        marker = newSymbol(Symbol::Kind::Slack);
        if (!required) {
            other = newSymbol(Symbol::Kind::Error);
        }
    } else if (required) {
        marker = newSymbol(Symbol::Kind::Dummy);
        markerCoefficient = 1.0;
    } else {
        marker = newSymbol(Symbol::Kind::Error);
        other = newSymbol(Symbol::Kind::Error);
    }
    row.insert(*marker, markerCoefficient);
    if (other) {
        row.insert(*other, 1.0);
    }
    if (!required) {
        Level& level = _objective[constraint.strength()];
        ++level.constraints;
        level.row.insert(*other, 1.0);
        if (marker->kind() == Symbol::Kind::Error) {
            level.row.insert(*marker, 1.0);
        }
    }
    // The equation may be scaled by -1; a row with a constant of zero or
    // more can take a restricted subject and stay feasible.
    if (row.constant() < 0) {
        row.reverseSign();
    }
    return Record{constraint, *marker, other, sign / markerCoefficient, constraint.constant()};
}

std::optional<Symbol> SolverImpl::chooseSubject(const Row& row, const Record& record) const
{
    for (const auto& [symbol, coefficient] : row.cells()) {
        if (symbol.isExternal()) {
            return symbol;
        }
    }
    // The constraint's own slack or error occurs in no other row, so it can
    // become basic without touching them; its value is the row's constant,
    // which is not negative, when its coefficient is.
    if (record.marker.isPivotable() && row.coefficientFor(record.marker) < 0) {
        return record.marker;
    }
    if (record.other && row.coefficientFor(*record.other) < 0) {
        return record.other;
    }
    return std::nullopt;
}

bool SolverImpl::addWithArtificialVariable(Row row)
{
    // First phase: an artificial variable stands for the row, and the simplex
    // drives it down; it reaches zero exactly when the constraint can hold.
    const Symbol artificial = newSymbol(Symbol::Kind::Slack);
    _artificial = row;
    _rows.emplace(artificial, std::move(row));
    optimize({&*_artificial});
    const bool satisfied = _artificial->constant() < kSatisfiedTolerance;
    _artificial.reset();

    if (const auto basic = _rows.find(artificial); basic != _rows.end()) {
        Row basicRow = std::move(basic->second);
        _rows.erase(basic);
        if (!satisfied) {
            return false;
        }
        // Still basic at zero: another symbol of its row takes its place. A
        // row of dummies alone only says that zero is zero, and goes.
        const auto entering = std::find_if(basicRow.cells().begin(), basicRow.cells().end(),
                                           [](const auto& cell) { return cell.first.isPivotable(); });
        if (entering != basicRow.cells().end()) {
            const Symbol subject = entering->first;
            basicRow.solveFor(artificial, subject);
            substitute(subject, basicRow);
            _rows.emplace(subject, std::move(basicRow));
        }
    }
    for (auto& [symbol, other] : _rows) {
        other.remove(artificial);
    }
    for (auto& [priority, level] : _objective) {
        level.row.remove(artificial);
    }
    return true;
}

void SolverImpl::removeErrors(const Record& record)
{
    if (record.constraint.isRequired()) {
        return;
    }
    const auto level = _objective.find(record.constraint.strength());
    for (const std::optional<Symbol>& error : {std::optional(record.marker), record.other}) {
        if (!error || error->kind() != Symbol::Kind::Error) {
            continue;
        }
        if (const auto basic = _rows.find(*error); basic != _rows.end()) {
            level->second.row.insert(basic->second, -1.0);
        } else {
            level->second.row.insert(*error, -1.0);
        }
    }
    if (--level->second.constraints == 0) {
        _objective.erase(level);
    }
}

SolverImpl::Rows::iterator SolverImpl::leavingRowForMarker(Symbol marker)
{
    // The row whose pivot keeps every restricted row feasible once the
    // marker's row is gone: the tightest with a negative coefficient, else
    // the tightest with a positive one, else a row of a variable.
    auto negative = _rows.end();
    auto positive = _rows.end();
    auto unrestricted = _rows.end();
    double negativeRatio = std::numeric_limits<double>::infinity();
    double positiveRatio = std::numeric_limits<double>::infinity();
    for (auto it = _rows.begin(); it != _rows.end(); ++it) {
        const double coefficient = it->second.coefficientFor(marker);
        if (coefficient == 0) {
            continue;
        }
        if (it->first.isExternal()) {
            if (unrestricted == _rows.end()) {
                unrestricted = it;
            }
        } else if (coefficient < 0) {
            const double ratio = -it->second.constant() / coefficient;
            if (ratio < negativeRatio) {
                negativeRatio = ratio;
                negative = it;
            }
        } else {
            const double ratio = it->second.constant() / coefficient;
            if (ratio < positiveRatio) {
                positiveRatio = ratio;
                positive = it;
            }
        }
    }
    if (negative != _rows.end()) {
        return negative;
    }
    return positive != _rows.end() ? positive : unrestricted;
}

void SolverImpl::optimize(const std::vector<Row*>& objective)
{
    const std::size_t limit = pivotLimit();
    for (std::size_t pivots = 0;; ++pivots) {
        const std::optional<Symbol> entering = enteringSymbol(objective);
        if (!entering) {
            return;
        }
        if (pivots == limit) {
            Log::write(QString::fromLatin1(kPivotLimitMessage), pivots);
            return;
        }
        const auto leaving = leavingRow(*entering);
        // An objective of symbols that are never negative cannot fall
        // without bound; only rounding could get here.
        if (leaving == _rows.end()) {
            return;
        }
        pivot(leaving, *entering);
    }
}

void SolverImpl::dualOptimize()
{
    const std::vector<Row*> objective = mainObjective();
    const std::size_t limit = pivotLimit();
    for (std::size_t pivots = 0;; ++pivots) {
        const auto leaving = std::find_if(_rows.begin(), _rows.end(), [](const auto& entry) {
            return !entry.first.isExternal() && entry.second.constant() < -kFeasibilityTolerance;
        });
        if (leaving == _rows.end()) {
            return;
        }
        if (pivots == limit) {
            Log::write(QString::fromLatin1(kPivotLimitMessage), pivots);
            return;
        }
        const std::optional<Symbol> entering = dualEnteringSymbol(leaving->second, objective);
        // Every infeasible row of a constraint that is not required has an
        // error to enter; only rounding could get here.
        if (!entering) {
            return;
        }
        pivot(leaving, *entering);
    }
}

std::optional<Symbol> SolverImpl::enteringSymbol(const std::vector<Row*>& objective) const
{
    // A symbol lowers the objective when its coefficient is negative at the
    // highest priority where it has one; the smallest such symbol enters.
    std::optional<Symbol> entering;
    std::set<Symbol> decided;
    for (const Row* level : objective) {
        for (const auto& [symbol, coefficient] : level->cells()) {
            if (coefficient < 0 && symbol.isPivotable() && !decided.contains(symbol) &&
                (!entering || symbol < *entering)) {
                entering = symbol;
            }
        }
        for (const auto& cell : level->cells()) {
            decided.insert(cell.first);
        }
    }
    return entering;
}

SolverImpl::Rows::iterator SolverImpl::leavingRow(Symbol entering)
{
    auto leaving = _rows.end();
    double smallest = std::numeric_limits<double>::infinity();
    for (auto it = _rows.begin(); it != _rows.end(); ++it) {
        if (it->first.isExternal()) {
            continue;
        }
        const double coefficient = it->second.coefficientFor(entering);
        if (coefficient < 0) {
            const double ratio = -it->second.constant() / coefficient;
            if (ratio < smallest) {
                smallest = ratio;
                leaving = it;
            }
        }
    }
    return leaving;
}

std::optional<Symbol> SolverImpl::dualEnteringSymbol(const Row& row, const std::vector<Row*>& objective) const
{
    // The symbol whose objective coefficients, divided by its coefficient in
    // the row, are smallest priority by priority: entering it keeps every
    // other coefficient of the objective from turning negative.
    std::optional<Symbol> entering;
    std::vector<double> smallest;
    for (const auto& [symbol, coefficient] : row.cells()) {
        if (coefficient <= 0 || !symbol.isPivotable()) {
            continue;
        }
        std::vector<double> ratios;
        ratios.reserve(objective.size());
        for (const Row* level : objective) {
            ratios.push_back(level->coefficientFor(symbol) / coefficient);
        }
        if (!entering || lexicographicallyLess(ratios, smallest)) {
            entering = symbol;
            smallest = std::move(ratios);
        }
    }
    return entering;
}

void SolverImpl::pivot(Rows::iterator leaving, Symbol entering)
{
    const Symbol basic = leaving->first;
    Row row = std::move(leaving->second);
    _rows.erase(leaving);
    row.solveFor(basic, entering);
    substitute(entering, row);
    _rows.emplace(entering, std::move(row));
}

void SolverImpl::substitute(Symbol symbol, const Row& row)
{
    for (auto& [basic, other] : _rows) {
        other.substitute(symbol, row);
    }
    for (auto& [priority, level] : _objective) {
        level.row.substitute(symbol, row);
    }
    if (_artificial) {
        _artificial->substitute(symbol, row);
    }
}

std::vector<Row*> SolverImpl::mainObjective()
{
    std::vector<Row*> objective;
    objective.reserve(_objective.size());
    for (auto& [priority, level] : _objective) {
        objective.push_back(&level.row);
    }
    return objective;
}

std::size_t SolverImpl::pivotLimit() const
{
    return kPivotLimitBase + kPivotLimitPerRow * _rows.size();
}

Symbol SolverImpl::newSymbol(Symbol::Kind kind)
{
    return Symbol(_nextSymbolId++, kind);
}

Symbol SolverImpl::useVariable(const Variable& variable)
{
    auto found = _variables.find(variable._data.get());
    if (found == _variables.end()) {
        found = _variables.emplace(variable._data.get(), VariableEntry{variable, newSymbol(Symbol::Kind::External), 0})
                    .first;
    }
    ++found->second.uses;
    return found->second.symbol;
}

void SolverImpl::releaseVariables(const Constraint& constraint)
{
    for (const Term& term : constraint.terms()) {
        const auto found = _variables.find(term.variable()._data.get());
        if (--found->second.uses == 0) {
            _variables.erase(found);
        }
    }
}

} // namespace platform::layout
