#include "platform/ui/view/ShadowImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <numeric>
#include <vector>

namespace platform::ui {

namespace {

// Three box blurs in a row come within a few percent of a Gaussian.
constexpr int kBoxPasses = 3;
// The blur radius is read as twice the deviation of the Gaussian, and the
// shadow spreads over three deviations.
constexpr double kDeviationPerBlurRadius = 0.5;
constexpr double kSpreadInDeviations = 3;
// Enough for the few shadow styles a window shows at once.
constexpr std::size_t kKeptBlurs = 8;

// The box widths whose passes together blur like a Gaussian of the deviation.
std::vector<int> boxRadii(double deviation)
{
    const double ideal = std::sqrt(12 * deviation * deviation / kBoxPasses + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const double wanted =
        (12 * deviation * deviation - kBoxPasses * lower * lower - 4 * kBoxPasses * lower - 3 * kBoxPasses) /
        (-4 * lower - 4);
    const int lowerPasses = static_cast<int>(std::round(wanted));
    std::vector<int> radii;
    for (int pass = 0; pass < kBoxPasses; ++pass) {
        radii.push_back(((pass < lowerPasses ? lower : upper) - 1) / 2);
    }
    return radii;
}

// One box blur along rows (or columns) of an 8-bit alpha image, by a running sum.
void boxBlur(QImage& image, int radius, bool horizontal)
{
    if (radius <= 0) {
        return;
    }
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int lines = horizontal ? image.height() : image.width();
    const int length = horizontal ? image.width() : image.height();
    const qsizetype lineStep = horizontal ? stride : 1;
    const qsizetype pixelStep = horizontal ? 1 : stride;
    const int window = 2 * radius + 1;
    std::vector<int> source(static_cast<std::size_t>(length));
    for (int line = 0; line < lines; ++line) {
        uchar* const first = bits + line * lineStep;
        for (int i = 0; i < length; ++i) {
            source[static_cast<std::size_t>(i)] = first[i * pixelStep];
        }
        auto at = [&](int index) { return index < 0 || index >= length ? 0 : source[static_cast<std::size_t>(index)]; };
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += at(i);
        }
        for (int i = 0; i < length; ++i) {
            first[i * pixelStep] = static_cast<uchar>(sum / window);
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
}

void blur(QImage& mask, const std::vector<int>& radii)
{
    for (const int radius : radii) {
        boxBlur(mask, radius, true);
        boxBlur(mask, radius, false);
    }
}

// How far one pixel's value travels over all passes along one direction.
int reach(const std::vector<int>& radii)
{
    return std::accumulate(radii.begin(), radii.end(), 0,
                           [](int sum, int radius) { return sum + std::max(0, radius); });
}

// The view's rounded bounds, opaque, inside the margin.
QImage roundedMask(QSize viewSize, int margin, double cornerRadius)
{
    QImage mask(viewSize + QSize(2 * margin, 2 * margin), QImage::Format_Alpha8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(QPointF(margin, margin), QSizeF(viewSize)), cornerRadius, cornerRadius);
    return mask;
}

QImage colourised(const QImage& mask, const QColor& color)
{
    QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
    return image;
}

// Lines (columns or rows) first to last, all equal.
struct Run {
    int first = 0;
    int last = 0;
};

// The columns around the middle one that equal it, in every row.
Run equalColumnsAroundMiddle(const QImage& mask)
{
    const int middle = mask.width() / 2;
    Run run{0, mask.width() - 1};
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        const uchar value = line[middle];
        int first = middle;
        while (first > run.first && line[first - 1] == value) {
            --first;
        }
        int last = middle;
        while (last < run.last && line[last + 1] == value) {
            ++last;
        }
        run = {first, last};
    }
    return run;
}

// The rows around the middle one that equal it.
Run equalRowsAroundMiddle(const QImage& mask)
{
    const int middle = mask.height() / 2;
    const auto bytes = static_cast<std::size_t>(mask.width());
    const auto equal = [&](int row) {
        return std::memcmp(mask.constScanLine(row), mask.constScanLine(middle), bytes) == 0;
    };
    Run run{middle, middle};
    while (run.first > 0 && equal(run.first - 1)) {
        --run.first;
    }
    while (run.last < mask.height() - 1 && equal(run.last + 1)) {
        ++run.last;
    }
    return run;
}

// Where a run of equal lines is cut down along one direction. Each pass of
// a box blur of radius r leaves the lines of a run equal but r in from either
// end, and away from its ends it blurs as if the run were any longer or
// shorter. So a run cut to 2 * reach + 1 lines blurs to one middle line that
// stands for all the lines taken out, and repeating that line as often puts
// back exactly the blur of the whole.
struct Cut {
    // The first line taken out of the mask, and how many.
    int keptEnd = 0;
    int removed = 0;
    // The blurred line that stands for the removed ones.
    int repeated = 0;

    Cut(const Run& run, int length, int reach)
        : keptEnd(length)
    {
        const int kept = 2 * reach + 1;
        const int runLength = run.last - run.first + 1;
        if (runLength > kept) {
            keptEnd = run.first + kept;
            removed = runLength - kept;
            repeated = run.first + reach;
        }
    }

    // The mask's line that a line of the cut mask comes from.
    int maskLine(int cutLine) const { return cutLine < keptEnd ? cutLine : cutLine + removed; }
    // The cut blur's line that a line of the whole blur equals.
    int blurredLine(int line) const
    {
        if (removed == 0 || line <= repeated) {
            return line;
        }
        return line <= repeated + removed ? repeated : line - removed;
    }
};

QImage cut(const QImage& mask, const Cut& columns, const Cut& rows)
{
    QImage result(mask.width() - columns.removed, mask.height() - rows.removed, QImage::Format_Alpha8);
    const auto head = static_cast<std::size_t>(std::min(columns.keptEnd, result.width()));
    const auto tail = static_cast<std::size_t>(result.width()) - head;
    for (int y = 0; y < result.height(); ++y) {
        const uchar* source = mask.constScanLine(rows.maskLine(y));
        uchar* target = result.scanLine(y);
        std::memcpy(target, source, head);
        std::memcpy(target + head, source + head + static_cast<std::size_t>(columns.removed), tail);
    }
    return result;
}

QImage uncut(const QImage& blurred, QSize size, const Cut& columns, const Cut& rows)
{
    QImage result(size, QImage::Format_Alpha8);
    const auto width = static_cast<std::size_t>(size.width());
    const auto head = static_cast<std::size_t>(columns.removed == 0 ? size.width() : columns.repeated + 1);
    const auto removed = static_cast<std::size_t>(columns.removed);
    for (int y = 0; y < size.height(); ++y) {
        const uchar* source = blurred.constScanLine(rows.blurredLine(y));
        uchar* target = result.scanLine(y);
        std::memcpy(target, source, head);
        if (removed > 0) {
            std::memset(target + head, source[head - 1], removed);
            std::memcpy(target + head + removed, source + head, width - head - removed);
        }
    }
    return result;
}

struct KeptBlur {
    double blurRadius;
    QImage mask;
    QImage blurred;
};

std::deque<KeptBlur>& keptBlurs()
{
    static std::deque<KeptBlur> blurs;
    return blurs;
}

int& blurs()
{
    static int count = 0;
    return count;
}

// The most recently used first.
QImage keptBlur(const QImage& mask, double blurRadius)
{
    std::deque<KeptBlur>& kept = keptBlurs();
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const KeptBlur& entry) {
        return entry.blurRadius == blurRadius && entry.mask == mask;
    });
    if (found != kept.end()) {
        std::rotate(kept.begin(), found, found + 1);
        return kept.front().blurred;
    }
    QImage blurred = mask.copy();
    blur(blurred, boxRadii(blurRadius * kDeviationPerBlurRadius));
    ++blurs();
    kept.push_front({blurRadius, mask, blurred});
    if (kept.size() > kKeptBlurs) {
        kept.pop_back();
    }
    return blurred;
}

} // namespace

int ShadowImage::margin(double blurRadius)
{
    return static_cast<int>(std::ceil(kSpreadInDeviations * blurRadius * kDeviationPerBlurRadius)) + 1;
}

QImage ShadowImage::render(QSize viewSize, double cornerRadius, const QColor& color, double blurRadius)
{
    if (viewSize.isEmpty()) {
        return {};
    }
    const QImage mask = roundedMask(viewSize, margin(blurRadius), cornerRadius);
    const int blurReach = reach(boxRadii(blurRadius * kDeviationPerBlurRadius));
    // The cuts come from the mask as drawn, so the picture stays exact whatever
    // the corners look like.
    const Cut columns(equalColumnsAroundMiddle(mask), mask.width(), blurReach);
    const Cut rows(equalRowsAroundMiddle(mask), mask.height(), blurReach);
    const QImage blurred = keptBlur(cut(mask, columns, rows), blurRadius);
    return colourised(uncut(blurred, mask.size(), columns, rows), color);
}

QImage ShadowImage::renderUncached(QSize viewSize, double cornerRadius, const QColor& color, double blurRadius)
{
    if (viewSize.isEmpty()) {
        return {};
    }
    QImage mask = roundedMask(viewSize, margin(blurRadius), cornerRadius);
    blur(mask, boxRadii(blurRadius * kDeviationPerBlurRadius));
    return colourised(mask, color);
}

int ShadowImage::blurCount()
{
    return blurs();
}

} // namespace platform::ui
