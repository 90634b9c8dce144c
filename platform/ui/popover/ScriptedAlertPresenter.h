#pragma once

#include "platform/ui/popover/Alert.h"
#include "platform/ui/popover/AlertPresenter.h"

#include <QPointer>
#include <QWidget>

#include <deque>
#include <vector>

namespace platform::ui {

// A presenter for tests: records every alert and answers with the queued
// choices in order, or with the default (first) button once they run out.
// A sheet's completion runs from the event loop, as a real one would.
class ScriptedAlertPresenter : public AlertPresenter {
public:
    struct Presentation {
        Alert alert;
        // The sheet's window; null for a modal alert.
        QPointer<QWidget> window;
        bool sheet = false;
    };

    void enqueueAnswer(int buttonIndex) { _answers.push_back(buttonIndex); }
    // Before the next alert with a suppression box is answered, the box is
    // set to each state in turn, its handler told of every change.
    void enqueueSuppressionToggles(std::vector<bool> states) { _suppressionToggles.push_back(std::move(states)); }
    const std::vector<Presentation>& presentations() const { return _presentations; }

    int runModal(const Alert& alert, QWidget* parent) override;
    void beginSheetModal(const Alert& alert, QWidget* window, std::function<void(int)> completion) override;

private:
    int _nextAnswer();
    void _toggleSuppression(const Alert& alert);

    std::deque<int> _answers;
    std::deque<std::vector<bool>> _suppressionToggles;
    std::vector<Presentation> _presentations;
};

} // namespace platform::ui
