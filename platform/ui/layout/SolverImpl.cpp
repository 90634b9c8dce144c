#include "platform/ui/layout/SolverImpl.h"

#include "platform/core/Log.h"
#include "platform/ui/layout/SolverError.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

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
    return std::all_of(row.cells().begin(), row.cells().end(),
                       [](const Row::Cell& cell) { return cell.symbol.isDummy(); });
}

// Of two candidate rows, the one with the smaller ratio, the older one on a tie.
bool tighter(double ratio, Symbol basic, double bestRatio, const std::optional<Symbol>& best)
{
    return ratio < bestRatio || (best && ratio == bestRatio && basic < *best);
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
    } else if (const auto column = _columns.find(record.marker); column != _columns.end()) {
        for (const Symbol symbol : column->second) {
            Row& row = _rows.at(symbol);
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
        insertRow(*subject, std::move(row));
    } else if (satisfied) {
        satisfied = addWithArtificialVariable(std::move(row));
    }
    if (!satisfied) {
        releaseVariables(constraint);
        optimizeObjective();
        return Outcome::Conflict;
    }
    _records.emplace(constraint._data.get(), std::move(record));
    constraint.attach(this);
    optimizeObjective();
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
    if (_rows.contains(record.marker)) {
        takeRow(record.marker);
    } else if (const std::optional<Symbol> leaving = leavingRowForMarker(record.marker)) {
        Row row = takeRow(*leaving);
        row.solveFor(*leaving, record.marker);
        substitute(record.marker, row);
    }
    releaseVariables(record.constraint);
    optimizeObjective();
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
        // New errors enter the objective with positive coefficients: they
        // lower nothing, so an optimal objective stays optimal.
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
    for (const Row::Cell& cell : row.cells()) {
        if (cell.symbol.isExternal()) {
            return cell.symbol;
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
    insertRow(artificial, std::move(row));
    optimize({&*_artificial});
    const bool satisfied = _artificial->constant() < kSatisfiedTolerance;
    _artificial.reset();

    if (_rows.contains(artificial)) {
        Row basicRow = takeRow(artificial);
        if (!satisfied) {
            return false;
        }
        // Still basic at zero: another symbol of its row takes its place. A
        // row of dummies alone only says that zero is zero, and goes.
        const auto entering = std::find_if(basicRow.cells().begin(), basicRow.cells().end(),
                                           [](const Row::Cell& cell) { return cell.symbol.isPivotable(); });
        if (entering != basicRow.cells().end()) {
            const Symbol subject = entering->symbol;
            basicRow.solveFor(artificial, subject);
            substitute(subject, basicRow);
            insertRow(subject, std::move(basicRow));
        }
    }
    if (const auto column = _columns.find(artificial); column != _columns.end()) {
        for (const Symbol basic : column->second) {
            _rows.at(basic).remove(artificial);
        }
        _columns.erase(column);
    }
    for (auto& [priority, level] : _objective) {
        if (level.row.contains(artificial)) {
            level.row.remove(artificial);
            _objectiveChanged = true;
        }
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
        _objectiveChanged = true;
    }
    if (--level->second.constraints == 0) {
        _objective.erase(level);
    }
}

std::optional<Symbol> SolverImpl::leavingRowForMarker(Symbol marker) const
{
    // The row whose pivot keeps every restricted row feasible once the
    // marker's row is gone: the tightest with a negative coefficient, else
    // the tightest with a positive one, else a row of a variable.
    std::optional<Symbol> negative;
    std::optional<Symbol> positive;
    std::optional<Symbol> unrestricted;
    double negativeRatio = std::numeric_limits<double>::infinity();
    double positiveRatio = std::numeric_limits<double>::infinity();
    const auto column = _columns.find(marker);
    if (column == _columns.end()) {
        return std::nullopt;
    }
    for (const Symbol basic : column->second) {
        const Row& row = _rows.at(basic);
        const double coefficient = row.coefficientFor(marker);
        if (basic.isExternal()) {
            if (!unrestricted || basic < *unrestricted) {
                unrestricted = basic;
            }
        } else if (coefficient < 0) {
            const double ratio = -row.constant() / coefficient;
            if (tighter(ratio, basic, negativeRatio, negative)) {
                negativeRatio = ratio;
                negative = basic;
            }
        } else {
            const double ratio = row.constant() / coefficient;
            if (tighter(ratio, basic, positiveRatio, positive)) {
                positiveRatio = ratio;
                positive = basic;
            }
        }
    }
    if (negative) {
        return negative;
    }
    return positive ? positive : unrestricted;
}

void SolverImpl::optimizeObjective()
{
    if (_objectiveChanged && optimize(mainObjective())) {
        _objectiveChanged = false;
    }
}

bool SolverImpl::optimize(const std::vector<Row*>& objective)
{
    const std::size_t limit = pivotLimit();
    for (std::size_t pivots = 0;; ++pivots) {
        const std::optional<Symbol> entering = enteringSymbol(objective);
        if (!entering) {
            return true;
        }
        if (pivots == limit) {
            Log::write(QString::fromLatin1(kPivotLimitMessage), pivots);
            return false;
        }
        const std::optional<Symbol> leaving = leavingRow(*entering);
        // An objective of symbols that are never negative cannot fall
        // without bound; only rounding could get here.
        if (!leaving) {
            return false;
        }
        pivot(*leaving, *entering);
    }
}

void SolverImpl::dualOptimize()
{
    const std::vector<Row*> objective = mainObjective();
    const std::size_t limit = pivotLimit();
    for (std::size_t pivots = 0;; ++pivots) {
        // The oldest infeasible row leaves first.
        std::optional<Symbol> leaving;
        for (const auto& [basic, row] : _rows) {
            if (!basic.isExternal() && row.constant() < -kFeasibilityTolerance && (!leaving || basic < *leaving)) {
                leaving = basic;
            }
        }
        if (!leaving) {
            return;
        }
        if (pivots == limit) {
            Log::write(QString::fromLatin1(kPivotLimitMessage), pivots);
            return;
        }
        const std::optional<Symbol> entering = dualEnteringSymbol(_rows.at(*leaving), objective);
        // Every infeasible row of a constraint that is not required has an
        // error to enter; only rounding could get here.
        if (!entering) {
            return;
        }
        pivot(*leaving, *entering);
    }
}

std::optional<Symbol> SolverImpl::enteringSymbol(const std::vector<Row*>& objective) const
{
    // A symbol lowers the objective when its coefficient is negative at the
    // highest priority where it has one; the smallest such symbol enters.
    std::optional<Symbol> entering;
    for (auto level = objective.begin(); level != objective.end(); ++level) {
        // Cells are ordered: the first that qualifies is the level's smallest.
        for (const Row::Cell& cell : (*level)->cells()) {
            if (entering && !(cell.symbol < *entering)) {
                break;
            }
            if (!(cell.coefficient < 0) || !cell.symbol.isPivotable()) {
                continue;
            }
            const bool decidedAbove =
                std::any_of(objective.begin(), level, [&](const Row* higher) { return higher->contains(cell.symbol); });
            if (!decidedAbove) {
                entering = cell.symbol;
                break;
            }
        }
    }
    return entering;
}

std::optional<Symbol> SolverImpl::leavingRow(Symbol entering) const
{
    std::optional<Symbol> leaving;
    double smallest = std::numeric_limits<double>::infinity();
    const auto column = _columns.find(entering);
    if (column == _columns.end()) {
        return std::nullopt;
    }
    for (const Symbol basic : column->second) {
        if (basic.isExternal()) {
            continue;
        }
        const Row& row = _rows.at(basic);
        const double coefficient = row.coefficientFor(entering);
        if (coefficient < 0) {
            const double ratio = -row.constant() / coefficient;
            if (tighter(ratio, basic, smallest, leaving)) {
                smallest = ratio;
                leaving = basic;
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

void SolverImpl::pivot(Symbol leaving, Symbol entering)
{
    Row row = takeRow(leaving);
    row.solveFor(leaving, entering);
    substitute(entering, row);
    insertRow(entering, std::move(row));
}

void SolverImpl::substitute(Symbol symbol, const Row& row)
{
    if (auto column = _columns.find(symbol); column != _columns.end()) {
        // The symbol leaves every row it is in, so its column goes whole.
        const std::vector<Symbol> basics = std::move(column->second);
        _columns.erase(column);
        for (const Symbol basic : basics) {
            _changes.entered.clear();
            _changes.left.clear();
            _rows.at(basic).substitute(symbol, row, &_changes);
            for (const Symbol entered : _changes.entered) {
                _columns[entered].push_back(basic);
            }
            for (const Symbol left : _changes.left) {
                forgetCell(left, basic);
            }
        }
    }
    for (auto& [priority, level] : _objective) {
        if (level.row.substitute(symbol, row)) {
            _objectiveChanged = true;
        }
    }
    if (_artificial) {
        _artificial->substitute(symbol, row);
    }
}

void SolverImpl::insertRow(Symbol basic, Row row)
{
    for (const Row::Cell& cell : row.cells()) {
        _columns[cell.symbol].push_back(basic);
    }
    _rows.emplace(basic, std::move(row));
}

Row SolverImpl::takeRow(Symbol basic)
{
    const auto found = _rows.find(basic);
    Row row = std::move(found->second);
    _rows.erase(found);
    for (const Row::Cell& cell : row.cells()) {
        forgetCell(cell.symbol, basic);
    }
    return row;
}

void SolverImpl::forgetCell(Symbol parametric, Symbol basic)
{
    const auto column = _columns.find(parametric);
    std::vector<Symbol>& basics = column->second;
    const auto found = std::find(basics.begin(), basics.end(), basic);
    *found = basics.back();
    basics.pop_back();
    if (basics.empty()) {
        _columns.erase(column);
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
