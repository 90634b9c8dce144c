#pragma once

#include "platform/ui/view/View.h"

#include <QLineEdit>

// The search field of the list's search bar: a one-line field with a
// magnifier in front and a clear button while it holds text.
class KTSearchTextField : public QLineEdit, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTSearchTextField(QWidget* parent = nullptr);
};
