/*
 * Drives one long-lived Solver through random steps and, after each step, solves the same
 * constraints again in a new Solver. Both solvers write into the same Variable objects, so the
 * incremental result is measured before the fresh solver updates them. The comparison uses the
 * total violation per priority, not variable values, because different assignments can be equally
 * good. The lists of constraints and edits mirror what the incremental solver holds and are the
 * input for the fresh one.
 */
#include "platform/ui/layout/Solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace platform::layout;

// Twelve layouts of 400 steps make 4800 comparisons when nothing fails.
constexpr unsigned kLayouts = 12;
constexpr int kStepsPerLayout = 400;
constexpr int kMaxVariables = 7;
constexpr std::size_t kMaxConstraints = 10;
constexpr double kTolerance = 1.0e-5;
// Required stands twice among eight entries, so a quarter of the draws are required.
constexpr double kPriorities[] = {Strength::required, Strength::required, 751, 750, 500, 250, 50, 1};

using ErrorsByPriority = std::map<double, double, std::greater<>>;

struct Edit {
    // Solved values are read through this copy, so the test counts on copies of a Variable sharing
    // one value.
    Variable variable;
    double strength;
    double suggested;
};

double violation(const Constraint& constraint)
{
    // The constant stands on the right of the relation: x <= 20 at x = 25 gives 25 - 20 = 5, and
    // at x = 15 the negative difference becomes 0.
    double difference = -constraint.constant();
    for (const Term& term : constraint.terms()) {
        difference += term.value();
    }
    switch (constraint.relation()) {
    case Relation::LessOrEqual:
        return std::max(0.0, difference);
    case Relation::GreaterOrEqual:
        return std::max(0.0, -difference);
    case Relation::Equal:
        break;
    }
    return std::abs(difference);
}

// The violations at the variables' current values, summed per priority; the required ones must be none.
ErrorsByPriority errors(const std::vector<Constraint>& constraints, const std::vector<Edit>& edits)
{
    ErrorsByPriority result;
    for (const Constraint& constraint : constraints) {
        if (constraint.isRequired()) {
            EXPECT_LT(violation(constraint), kTolerance) << constraint.description();
        } else {
            // The lookup creates the entry even for a violation of zero, so both solvers yield the
            // same set of priorities.
            result[constraint.strength()] += violation(constraint);
        }
    }
    for (const Edit& edit : edits) {
        result[edit.strength] += std::abs(edit.variable.value() - edit.suggested);
    }
    return result;
}

// The map runs from the highest priority down, so a failure names the highest one that differs.
void expectSameOptimum(const ErrorsByPriority& incremental, const ErrorsByPriority& fresh)
{
    ASSERT_EQ(incremental.size(), fresh.size());
    for (const auto& [priority, error] : fresh) {
        ASSERT_NEAR(incremental.at(priority), error, kTolerance) << "priority " << priority;
    }
}

// One random layout, changed step by step, against the same constraints
// solved afresh after each step.
void changeRandomLayout(unsigned seed)
{
    std::mt19937 random(seed);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    const auto priority = [&] { return kPriorities[between(0, std::size(kPriorities) - 1)]; };

    std::vector<Variable> variables;
    const int variableCount = between(2, kMaxVariables);
    for (int i = 0; i < variableCount; ++i) {
        variables.emplace_back("v" + std::to_string(i));
    }
    Solver solver;
    std::vector<Constraint> constraints;
    std::vector<Edit> edits;
    for (const Variable& variable : variables) {
        if (between(0, 3) == 0) {
            // The cap turns a required draw into 999, because errors treats edits as wishes that
            // may be violated.
            const double strength = std::min(priority(), 999.0);
            solver.addEditVariable(variable, strength);
            edits.push_back({variable, strength, variable.value()});
        }
    }

    for (int step = 0; step < kStepsPerLayout; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const int action = between(0, 9);
        // Draws 0 to 4 add a constraint. An empty list makes every draw add one, and with ten
        // constraints the draws 0 to 4 fall through to removal.
        if ((action <= 4 && constraints.size() < kMaxConstraints) || constraints.empty()) {
            // Coefficients in thirds and halves make ties that only rounding tells apart.
            Expression expression = between(-50, 50);
            for (int term = between(1, 3); term > 0; --term) {
                const double coefficient = between(-3, 3) / static_cast<double>(between(1, 3));
                expression = expression + coefficient * variables[between(0, variableCount - 1)];
            }
            const Relation relations[] = {Relation::Equal, Relation::LessOrEqual, Relation::GreaterOrEqual};
            const Constraint constraint(expression, relations[between(0, 2)], priority());
            try {
                solver.addConstraint(constraint);
                // Reached only when the solver accepted the constraint; a rejected one stays out
                // of the list.
                constraints.push_back(constraint);
            } catch (const UnsatisfiableConstraint&) {
            }
        } else if (action <= 6) {
            const auto chosen = constraints.begin() + between(0, constraints.size() - 1);
            solver.removeConstraint(*chosen);
            constraints.erase(chosen);
        } else if (action <= 8) {
            const auto chosen = constraints.begin() + between(0, constraints.size() - 1);
            chosen->setConstant(between(-60, 60));
            // If the solver no longer holds the constraint after the change, the list drops it
            // too, or the fresh solver would get one more.
            if (!solver.hasConstraint(*chosen)) {
                constraints.erase(chosen);
            }
        } else if (!edits.empty()) {
            Edit& edit = edits[between(0, edits.size() - 1)];
            edit.suggested = between(-80, 80);
            solver.suggestValue(edit.variable, edit.suggested);
        }
        solver.updateVariables();
        const ErrorsByPriority incremental = errors(constraints, edits);

        Solver fresh;
        for (const Edit& edit : edits) {
            // An edit variable becomes a plain equality of the same strength here.
            fresh.addConstraint((edit.variable == edit.suggested) | edit.strength);
        }
        // Another insertion order must not change the optimum.
        std::vector<Constraint> shuffled = constraints;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        for (const Constraint& constraint : shuffled) {
            fresh.addConstraint(constraint);
        }
        fresh.updateVariables();
        // An ASSERT leaves only the function it stands in, so this wrapper is what ends the layout
        // at the first mismatch.
        ASSERT_NO_FATAL_FAILURE(expectSameOptimum(incremental, errors(constraints, edits)));
        // The variables now hold the fresh solution; the incremental solver writes its own again
        // before the next step.
        solver.updateVariables();
    }
}

// Random layouts changed step by step (constraints added, removed and given
// new constants, edit variables moved) end where the same constraints end
// when solved afresh: each priority is violated by the same total.
TEST(SolverConsistencyTest, IncrementalChangesReachTheOptimumOfSolvingAfresh)
{
    for (unsigned seed = 1; seed <= kLayouts; ++seed) {
        SCOPED_TRACE(testing::Message() << "layout " << seed);
        changeRandomLayout(seed);
    }
}

} // namespace
