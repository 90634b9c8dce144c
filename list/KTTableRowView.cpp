/*
 * Paints a rounded band behind a selected row, then lets the base class paint. The band is worked
 * out afresh at each paint from the list's width and the view's height.
 */
#include "list/KTTableRowView.h"

#include "list/KTListGeometry.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTHelpers.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kCornerRadius = 7;
// The band reaches this far beyond the reminder row on the left, the right and the top.
constexpr double kOutset = 4;
// Has to equal the row spacing in KTTableViewCell.cpp, or the band no longer fits the card.
constexpr double kRowSpacing = 12;

const QString kSelectionColor = QStringLiteral("#9A96B6");

} // namespace

const QString KTTableRowView::kIdentifier = QStringLiteral("tableViewRowViewId");

KTTableRowView::KTTableRowView(QWidget* parent)
    : TableRowView(parent)
{
    setIdentifier(kIdentifier);
    setSelectionHighlightStyle(platform::ui::SelectionHighlightStyle::None);
}

QRectF KTTableRowView::selectionRect(double height)
{
    const double containerWidth = KTHelpers::widthForListContainer();
    const double rowWidth = KTListGeometry::rowWidth(containerWidth);
    // With a container of 500, a row width of 460 and a height of 80, x is 20 - 4 = 16, the width
    // 468 and the height 67 + 8 = 75.
    return QRectF(std::ceil((containerWidth - rowWidth) / 2) - kOutset, 0, rowWidth + 2 * kOutset,
                  std::floor(height - kRowSpacing - 1) + 2 * kOutset);
}

void KTTableRowView::paintEvent(QPaintEvent* event)
{
    if (isSelected()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(selectionRect(height()), kCornerRadius, kCornerRadius);
        painter.fillPath(path, KTColor::colorFromHexString(kSelectionColor));
    }
    TableRowView::paintEvent(event);
}
