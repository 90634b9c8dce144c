#include "platform/ui/popover/DialogAlertPresenter.h"

#include "platform/ui/popover/Alert.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace platform::ui {

namespace {

constexpr const char* kIndexProperty = "alertButtonIndex";
constexpr const char* kImplicitButtonTitle = "OK";
// The box guesses the informative text's format and offers no setter for it.
constexpr const char* kInformativeLabelName = "qt_msgbox_informativelabel";

QMessageBox::Icon iconFor(AlertStyle style)
{
    switch (style) {
    case AlertStyle::Warning:
        return QMessageBox::Warning;
    case AlertStyle::Informational:
        return QMessageBox::Information;
    case AlertStyle::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QMessageBox* DialogAlertPresenter::makeBox(const Alert& alert, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(alert.messageText());
    box->setInformativeText(alert.informativeText());
    if (auto* informative = box->findChild<QLabel*>(QString::fromLatin1(kInformativeLabelName))) {
        informative->setTextFormat(Qt::PlainText);
    }
    box->setIcon(iconFor(alert.alertStyle()));
    QStringList titles = alert.buttonTitles();
    if (titles.isEmpty()) {
        titles.append(QString::fromLatin1(kImplicitButtonTitle));
    }
    for (int index = 0; index < titles.size(); ++index) {
        // One role for all keeps the buttons in the order they were added.
        QPushButton* button = box->addButton(titles.at(index), QMessageBox::ActionRole);
        button->setProperty(kIndexProperty, index);
        if (index == 0) {
            box->setDefaultButton(button);
        }
        if (alert.cancelButton() == index) {
            box->setEscapeButton(button);
        }
    }
    // With several buttons and no cancel button, Escape must choose nothing.
    if (!alert.cancelButton().has_value() && titles.size() > 1) {
        box->setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    }
    box->setProperty(kIndexProperty, alert.cancelButton().value_or(0));
    if (alert.showsSuppressionButton()) {
        auto* check = new QCheckBox(alert.suppressionButtonTitle(), box);
        box->setCheckBox(check);
        if (alert.suppressionHandler()) {
            QObject::connect(check, &QCheckBox::toggled, box, alert.suppressionHandler());
        }
    }
    return box;
}

int DialogAlertPresenter::chosenIndex(const QMessageBox& box)
{
    // A box closed by the window manager counts as cancelled, or as the default without a cancel button.
    const QAbstractButton* clicked = box.clickedButton();
    const QObject* source = clicked != nullptr ? static_cast<const QObject*>(clicked) : &box;
    return source->property(kIndexProperty).toInt();
}

int DialogAlertPresenter::runModal(const Alert& alert, QWidget* parent)
{
    // The parent may go while the box runs its own event loop, and take the box with it.
    QPointer<QMessageBox> box = makeBox(alert, parent);
    box->exec();
    if (box.isNull()) {
        return alert.cancelButton().value_or(0);
    }
    const int index = chosenIndex(*box);
    delete box;
    return index;
}

void DialogAlertPresenter::beginSheetModal(const Alert& alert, QWidget* window, std::function<void(int)> completion)
{
    QMessageBox* box = makeBox(alert, window);
    box->setWindowModality(window != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, [box, completion = std::move(completion)](int) {
        if (completion) {
            completion(chosenIndex(*box));
        }
    });
    box->open();
}

} // namespace platform::ui
