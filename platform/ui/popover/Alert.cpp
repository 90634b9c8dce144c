/*
 * Collects an alert's buttons and hands the whole alert to the shared presenter, which shows it.
 */
#include "platform/ui/popover/Alert.h"

#include "platform/ui/popover/AlertPresenter.h"

namespace platform::ui {

int Alert::addButton(const QString& title)
{
    _buttonTitles.append(title);
    return static_cast<int>(_buttonTitles.size()) - 1;
}

void Alert::setCancelButton(std::optional<int> index)
{
    // Checked against the buttons added so far, so add them first: with two buttons, 1 is kept and
    // 2 clears the choice.
    if (index.has_value() && (*index < 0 || *index >= _buttonTitles.size())) {
        index.reset();
    }
    _cancelButton = index;
}

int Alert::runModal(QWidget* parent) const
{
    return AlertPresenter::shared().runModal(*this, parent);
}

void Alert::beginSheetModal(QWidget* window, std::function<void(int)> completion) const
{
    AlertPresenter::shared().beginSheetModal(*this, window, std::move(completion));
}

} // namespace platform::ui
