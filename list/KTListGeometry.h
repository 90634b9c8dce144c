#pragma once

// The list's shared measures: reminder rows and the selection are a fixed
// share of the list's content width, headings a smaller one, all centred.
class KTListGeometry {
public:
    // ceil(0.86 x width).
    static double rowWidth(double containerWidth);
    // ceil((width - rowWidth) / 2).
    static double rowX(double containerWidth);
    // ceil(0.82 x width).
    static double headingWidth(double containerWidth);
    static double headingX(double containerWidth);
    // The width the texts of a reminder row wrap at: the row less the
    // accent well and the topic picture.
    static double textWidth(double containerWidth);
};
