#pragma once

#include <memory>
#include <string>

namespace platform::layout {

// An unknown of a layout: a shared handle, so copies name the same unknown.
// Two handles are the same variable only when they share their state
// (equals); operator== between variables builds a constraint instead (see
// Constraint.h). The value is what the solver last wrote, or what was set.
class Variable {
public:
    explicit Variable(std::string name = {});

    // The name constraints use when they describe themselves in logs.
    const std::string& name() const;

    double value() const;
    void setValue(double value);

    bool equals(const Variable& other) const { return _data == other._data; }

private:
    struct Data {
        std::string name;
        double value = 0;
    };

    std::shared_ptr<Data> _data;

    friend class SolverImpl;
};

} // namespace platform::layout
