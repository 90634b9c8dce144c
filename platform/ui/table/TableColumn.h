#pragma once

#include <QString>

namespace platform::ui {

class TableView;

// One column of a table: an identifier the delegate tells columns apart by,
// and a width. Columns stand side by side from the table's left edge.
class TableColumn {
public:
    explicit TableColumn(const QString& identifier);

    QString identifier() const { return _identifier; }
    // 0, as at first: the column takes the table's width left of it. A new
    // width places the rows' cell views again.
    double width() const { return _width; }
    void setWidth(double width);

    // The table that holds the column, or null.
    TableView* tableView() const { return _tableView; }

private:
    friend class TableView;

    QString _identifier;
    double _width = 0;
    TableView* _tableView = nullptr;
};

} // namespace platform::ui
