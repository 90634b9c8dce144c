#pragma once

#include "platform/ui/view/View.h"

#include <QString>
#include <QWidget>

namespace platform::ui {

// A view a table keeps in a reuse pool by its identifier once its row has
// left the visible rectangle, and hands out again from makeView(). Main thread only.
class TableReusableView : public QWidget, public View {
    Q_OBJECT

public:
    explicit TableReusableView(QWidget* parent = nullptr);
    ~TableReusableView() override;

    // Empty: the view is not reused, and goes when its row leaves the visible rectangle.
    QString identifier() const { return _identifier; }
    void setIdentifier(const QString& identifier) { _identifier = identifier; }

    // Runs when the table takes the view out of its pool for another row,
    // before anyone fills it; does nothing by default.
    virtual void prepareForReuse();

private:
    QString _identifier;
};

} // namespace platform::ui
