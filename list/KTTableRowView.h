#pragma once

#include "platform/ui/table/TableRowView.h"

#include <QRectF>

// The view behind every row of the list: it draws the selection, a rounded
// band a little larger than the reminder row, centred in the list's
// content width. Main thread only.
class KTTableRowView : public platform::ui::TableRowView {
public:
    static const QString kIdentifier;

    explicit KTTableRowView(QWidget* parent = nullptr);

    // The row's index, set by the list; the drawing does not depend on it.
    int row() const { return _row; }
    void setRow(int row) { _row = row; }

    // Where the selection is drawn, for a row view of the height.
    static QRectF selectionRect(double height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _row = 0;
};
