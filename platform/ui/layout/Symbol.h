#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform::layout {

// An unknown of the solver's tableau. External symbols stand for variables
// and may take any value; the others are restricted to values of zero or
// more: slacks of inequalities, errors of constraints that are not required,
// and dummies, which mark required equalities and always stay zero.
class Symbol {
public:
    enum class Kind : std::uint8_t { External, Slack, Error, Dummy };

    Symbol(std::uint64_t id, Kind kind)
        : _key(id << kKindBits | static_cast<std::uint64_t>(kind))
    {
    }

    Kind kind() const { return static_cast<Kind>(_key & kKindMask); }
    bool isExternal() const { return kind() == Kind::External; }
    bool isDummy() const { return kind() == Kind::Dummy; }
    // Whether the simplex may bring the symbol into the basis.
    bool isPivotable() const { return kind() == Kind::Slack || kind() == Kind::Error; }

    // Symbols order by creation, which keeps every choice of the solver
    // deterministic and gives the smallest-index rule its index.
    bool operator<(const Symbol& other) const { return _key < other._key; }
    bool operator==(const Symbol& other) const { return _key == other._key; }

    struct Hash {
        std::size_t operator()(const Symbol& symbol) const noexcept { return std::hash<std::uint64_t>()(symbol._key); }
    };

private:
    // The id stands above the kind, so that keys order as the ids do.
    static constexpr unsigned kKindBits = 2;
    static constexpr std::uint64_t kKindMask = (std::uint64_t{1} << kKindBits) - 1;

    std::uint64_t _key;
};

} // namespace platform::layout
