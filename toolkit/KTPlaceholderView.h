#pragma once

#include "platform/ui/view/View.h"

#include <QTextEdit>

// The placeholder shown over an empty KTTextView: a text view that is never
// editable and never takes a click or the focus; clicks reach what lies beneath.
class KTPlaceholderView : public QTextEdit, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTPlaceholderView(QWidget* parent = nullptr);

    void setString(const QString& string);
    QString string() const { return toPlainText(); }
    void setTextColor(const QColor& color);
};
