#pragma once

#include "platform/ui/table/TableReusableView.h"

namespace platform::ui {

enum class SelectionHighlightStyle {
    // The row view fills itself with the highlight colour while selected.
    Regular,
    // The row view draws nothing of its own; a subclass may draw the selection.
    None,
};

// The view behind one row of a table, holding the row's cell views. It is
// told whether its row is selected and draws the table's highlight.
class TableRowView : public TableReusableView {
    Q_OBJECT

public:
    explicit TableRowView(QWidget* parent = nullptr);
    ~TableRowView() override;

    bool isSelected() const { return _selected; }
    // Overrides call the base first; it repaints the row.
    virtual void setSelected(bool selected);

    SelectionHighlightStyle selectionHighlightStyle() const { return _highlightStyle; }
    void setSelectionHighlightStyle(SelectionHighlightStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _selected = false;
    SelectionHighlightStyle _highlightStyle = SelectionHighlightStyle::Regular;
};

} // namespace platform::ui
