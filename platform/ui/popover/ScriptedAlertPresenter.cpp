#include "platform/ui/popover/ScriptedAlertPresenter.h"

#include <QCoreApplication>
#include <QTimer>

namespace platform::ui {

int ScriptedAlertPresenter::runModal(const Alert& alert, QWidget*)
{
    _presentations.push_back({alert, nullptr, false});
    return _nextAnswer();
}

void ScriptedAlertPresenter::beginSheetModal(const Alert& alert, QWidget* window, std::function<void(int)> completion)
{
    _presentations.push_back({alert, window, true});
    const int answer = _nextAnswer();
    QTimer::singleShot(0, QCoreApplication::instance(), [answer, completion = std::move(completion)] {
        if (completion) {
            completion(answer);
        }
    });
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
