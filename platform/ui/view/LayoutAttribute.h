#pragma once

namespace platform::ui {

// The edges, centres and dimensions of a view that constraints relate.
// Leading and trailing are the left and right edges in a left-to-right
// layout and the other way round in a right-to-left one.
enum class Attribute { Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY };

} // namespace platform::ui
