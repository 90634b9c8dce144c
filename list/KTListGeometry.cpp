/*
 * Splits a container width into centred rows and headings; everything derives from the width
 * passed in, and no state is kept.
 */
#include "list/KTListGeometry.h"

#include <cmath>

namespace {

constexpr double kRowShare = 0.86;
constexpr double kHeadingShare = 0.82;
constexpr double kAccentWellWidth = 44;
constexpr double kPictureWidth = 60;

} // namespace

double KTListGeometry::rowWidth(double containerWidth)
{
    return std::ceil(kRowShare * containerWidth);
}

double KTListGeometry::rowX(double containerWidth)
{
    return std::ceil((containerWidth - rowWidth(containerWidth)) / 2);
}

double KTListGeometry::headingWidth(double containerWidth)
{
    return std::ceil(kHeadingShare * containerWidth);
}

double KTListGeometry::headingX(double containerWidth)
{
    return std::ceil((containerWidth - headingWidth(containerWidth)) / 2);
}

double KTListGeometry::textWidth(double containerWidth)
{
    // For a width of 501 the row is 431 and the text 431 - 44 - 60 = 327; rounding down keeps it
    // inside the row.
    return std::floor(rowWidth(containerWidth) - kAccentWellWidth - kPictureWidth);
}
