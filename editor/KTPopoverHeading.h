#pragma once

#include "toolkit/KTTextField.h"

// The heading of a popover's row: the localized text of its key in capitals,
// the application font at 11 points demi-bold, purple.
class KTPopoverHeading : public KTTextField {
    Q_OBJECT

public:
    KTPopoverHeading(const QString& key, Qt::Alignment alignment, QWidget* parent = nullptr);
};
