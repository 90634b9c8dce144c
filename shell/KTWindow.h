#pragma once

#include <QWidget>

// The main window of dock mode, the application's only one of this class;
// KTHelpers finds it by its class to size the layouts by it.
class KTWindow : public QWidget {
    Q_OBJECT

public:
    explicit KTWindow(QWidget* parent = nullptr);
};
