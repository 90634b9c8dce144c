#pragma once

#include "platform/ui/view/View.h"

#include <QLabel>

// The label of the rows, cards and screens: plain text that cannot be edited
// or selected, on a clear background.
class KTTextField : public QLabel, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTTextField(QWidget* parent = nullptr);
};
