#pragma once

#include "toolkit/KTView.h"

// A KTView whose coordinates start at the top left. Widget coordinates
// already grow downwards, so it is a KTView under the name the editor's
// scrolling content uses.
class KTFlippedView : public KTView {
    Q_OBJECT

public:
    explicit KTFlippedView(QWidget* parent = nullptr);

    bool isFlipped() const { return true; }
};
