#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// What the custom repeat popover tells the editor.
class KTRepeatPopoverViewControllerDelegate {
public:
    virtual ~KTRepeatPopoverViewControllerDelegate() = default;

    // After every update of the popover, the first one when it opens: the
    // reminder's repeat fields as they now stand.
    virtual void didSelectRepeatInterval(std::uint64_t interval, const std::optional<std::vector<std::int64_t>>& ordinals,
                                         std::uint64_t repeatType) = 0;
};
