#pragma once

#include "platform/ui/layout/Constraint.h"
#include "platform/ui/layout/Row.h"
#include "platform/ui/layout/Symbol.h"
#include "platform/ui/layout/Variable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform::layout {

// The tableau behind Solver, whose header states the contract. Rows keep
// every basic symbol as a form of the parametric ones, which are zero; the
// rows of restricted basic symbols never go below zero between calls. The
// objective has one row per priority, minimised in order of priority.
// Columns index the rows by the parametric symbols in them, so that a pivot
// touches the rows that hold its symbol and no others.
class SolverImpl {
public:
    SolverImpl() = default;
    ~SolverImpl();
    SolverImpl(const SolverImpl&) = delete;
    SolverImpl& operator=(const SolverImpl&) = delete;

    void addConstraint(const Constraint& constraint);
    bool addConstraintBreakingConflict(const Constraint& constraint);
    void removeConstraint(const Constraint& constraint);
    bool hasConstraint(const Constraint& constraint) const;

    void addEditVariable(const Variable& variable, double strength);
    void removeEditVariable(const Variable& variable);
    bool hasEditVariable(const Variable& variable) const;
    void suggestValue(const Variable& variable, double value);

    void updateVariables();

    // Told by a constraint of this solver that its constant changed.
    void constantChanged(const Constraint& constraint);

private:
    // A constraint as the tableau holds it. The marker identifies its row
    // for removal; other is the second error of an equality or the error of
    // an inequality that is not required. A change of the constant by d
    // moves the marker by markerShift * d.
    struct Record {
        Constraint constraint;
        Symbol marker;
        std::optional<Symbol> other;
        double markerShift;
        double constant;
    };

    struct VariableEntry {
        Variable variable;
        Symbol symbol;
        int uses;
    };

    // The errors of one priority, summed, with the number of constraints they belong to.
    struct Level {
        Row row;
        int constraints = 0;
    };

    using Records = std::unordered_map<const Constraint::Data*, Record>;
    using Rows = std::unordered_map<Symbol, Row, Symbol::Hash>;
    // For each parametric symbol, the basic symbols whose rows hold it, in no order.
    using Columns = std::unordered_map<Symbol, std::vector<Symbol>, Symbol::Hash>;

    enum class Outcome { Added, Conflict };

    Outcome add(const Constraint& constraint);
    void remove(Records::iterator found);
    void logBroken(const Constraint& constraint) const;

    Record createRow(const Constraint& constraint, Row& row);
    std::optional<Symbol> chooseSubject(const Row& row, const Record& record) const;
    bool addWithArtificialVariable(Row row);
    void removeErrors(const Record& record);
    std::optional<Symbol> leavingRowForMarker(Symbol marker) const;

    // Optimises the main objective unless it is known to be optimal.
    void optimizeObjective();
    // Answers whether it reached the optimum.
    bool optimize(const std::vector<Row*>& objective);
    void dualOptimize();
    std::optional<Symbol> enteringSymbol(const std::vector<Row*>& objective) const;
    std::optional<Symbol> leavingRow(Symbol entering) const;
    std::optional<Symbol> dualEnteringSymbol(const Row& row, const std::vector<Row*>& objective) const;
    void pivot(Symbol leaving, Symbol entering);
    void substitute(Symbol symbol, const Row& row);

    void insertRow(Symbol basic, Row row);
    Row takeRow(Symbol basic);
    void forgetCell(Symbol parametric, Symbol basic);
    std::vector<Row*> mainObjective();
    std::size_t pivotLimit() const;

    Symbol newSymbol(Symbol::Kind kind);
    Symbol useVariable(const Variable& variable);
    void releaseVariables(const Constraint& constraint);

    Records _records;
    std::unordered_map<const Variable::Data*, VariableEntry> _variables;
    std::unordered_map<const Variable::Data*, Constraint> _edits;
    Rows _rows;
    Columns _columns;
    // Scratch for the cells a substitution changes.
    Row::Changes _changes;
    std::map<double, Level, std::greater<>> _objective;
    // False while the objective is known to be at its optimum.
    bool _objectiveChanged = false;
    // The objective of the first phase while a constraint is added through an artificial variable.
    std::optional<Row> _artificial;
    std::uint64_t _nextSymbolId = 1;
};

} // namespace platform::layout
