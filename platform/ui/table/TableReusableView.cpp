/*
 * Supplies the common base of pooled views, with a reuse hook that is empty until overridden.
 */
#include "platform/ui/table/TableReusableView.h"

namespace platform::ui {

TableReusableView::TableReusableView(QWidget* parent)
    : QWidget(parent)
    , View(this)
{
}

TableReusableView::~TableReusableView() = default;

void TableReusableView::prepareForReuse() {}

} // namespace platform::ui
