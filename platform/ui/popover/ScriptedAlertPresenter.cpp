/*
 * Answers alerts from queues instead of a user. Both entry points record the alert, play the next
 * list of suppression states and only then take an answer, so the suppression handler has run
 * before the caller learns the choice. A modal call returns the answer; a sheet hands it to its
 * completion later.
 */
#include "platform/ui/popover/ScriptedAlertPresenter.h"

#include <QCoreApplication>
#include <QTimer>

namespace platform::ui {

int ScriptedAlertPresenter::runModal(const Alert& alert, QWidget*)
{
    _presentations.push_back({alert, nullptr, false});
    _toggleSuppression(alert);
    return _nextAnswer();
}

void ScriptedAlertPresenter::beginSheetModal(const Alert& alert, QWidget* window, std::function<void(int)> completion)
{
    _presentations.push_back({alert, window, true});
    _toggleSuppression(alert);
    const int answer = _nextAnswer();
    // The answer was taken above, so sheets begun in a row keep the queue's order whenever their
    // completions run.
    QTimer::singleShot(0, QCoreApplication::instance(), [answer, completion = std::move(completion)] {
        if (completion) {
            completion(answer);
        }
    });
}

void ScriptedAlertPresenter::_toggleSuppression(const Alert& alert)
{
    if (!alert.showsSuppressionButton() || _suppressionToggles.empty()) {
        return;
    }
    const std::vector<bool> states = std::move(_suppressionToggles.front());
    _suppressionToggles.pop_front();
    // The box starts unchecked: the states true, true, false call the handler with true, then
    // false.
    bool checked = false;
    for (const bool state : states) {
        // A real check box reports only changes.
        if (state != checked && alert.suppressionHandler()) {
            alert.suppressionHandler()(state);
        }
        checked = state;
    }
}

int ScriptedAlertPresenter::_nextAnswer()
{
    if (_answers.empty()) {
        return 0;
    }
    const int answer = _answers.front();
    _answers.pop_front();
    return answer;
}

} // namespace platform::ui
