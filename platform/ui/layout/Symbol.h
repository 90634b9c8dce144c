#pragma once

#include <cstdint>

namespace platform::layout {

// An unknown of the solver's tableau. External symbols stand for variables
// and may take any value; the others are restricted to values of zero or
// more: slacks of inequalities, errors of constraints that are not required,
// and dummies, which mark required equalities and always stay zero.
class Symbol {
public:
    enum class Kind { External, Slack, Error, Dummy };

    Symbol(std::uint64_t id, Kind kind)
        : _id(id)
        , _kind(kind)
    {
    }

    Kind kind() const { return _kind; }
    bool isExternal() const { return _kind == Kind::External; }
    bool isDummy() const { return _kind == Kind::Dummy; }
    // Whether the simplex may bring the symbol into the basis.
    bool isPivotable() const { return _kind == Kind::Slack || _kind == Kind::Error; }

    // Symbols order by creation, which keeps every choice of the solver
    // deterministic and gives the smallest-index rule its index.
    bool operator<(const Symbol& other) const { return _id < other._id; }
    bool operator==(const Symbol& other) const { return _id == other._id; }

private:
    std::uint64_t _id;
    Kind _kind;
};

} // namespace platform::layout
