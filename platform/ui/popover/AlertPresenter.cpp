/*
 * Holds the process's one presenter in a static slot that shared() fills with the dialog presenter
 * whenever it finds it empty.
 */
#include "platform/ui/popover/AlertPresenter.h"

#include "platform/ui/popover/DialogAlertPresenter.h"

namespace platform::ui {

namespace {

std::unique_ptr<AlertPresenter>& installed()
{
    static std::unique_ptr<AlertPresenter> presenter;
    return presenter;
}

} // namespace

AlertPresenter::~AlertPresenter() = default;

AlertPresenter& AlertPresenter::shared()
{
    auto& presenter = installed();
    if (presenter == nullptr) {
        presenter = std::make_unique<DialogAlertPresenter>();
    }
    return *presenter;
}

void AlertPresenter::install(std::unique_ptr<AlertPresenter> presenter)
{
    // Destroys the former presenter, so references obtained from shared() end here.
    installed() = std::move(presenter);
}

} // namespace platform::ui
