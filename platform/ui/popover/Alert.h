#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace platform::ui {

enum class AlertStyle { Warning, Informational, Critical };

// The contents of a question to the user: a message, an informative text
// below it, the buttons in the order added and a style. The first button is
// the default one (Return); one button may be the cancel button (Escape).
// Presented through the installed AlertPresenter. Texts are shown as plain text.
class Alert {
public:
    QString messageText() const { return _messageText; }
    void setMessageText(const QString& text) { _messageText = text; }

    QString informativeText() const { return _informativeText; }
    void setInformativeText(const QString& text) { _informativeText = text; }

    AlertStyle alertStyle() const { return _alertStyle; }
    void setAlertStyle(AlertStyle style) { _alertStyle = style; }

    // Returns the new button's index, 0 for the first.
    int addButton(const QString& title);
    QStringList buttonTitles() const { return _buttonTitles; }

    // The button Escape chooses; none unless set. An index out of range clears it.
    std::optional<int> cancelButton() const { return _cancelButton; }
    void setCancelButton(std::optional<int> index);

    // A check box below the texts ("do not show this again"), off at first.
    // The handler hears each toggle as it happens, before any button is chosen.
    bool showsSuppressionButton() const { return _showsSuppressionButton; }
    void setShowsSuppressionButton(bool shows) { _showsSuppressionButton = shows; }
    QString suppressionButtonTitle() const { return _suppressionButtonTitle; }
    void setSuppressionButtonTitle(const QString& title) { _suppressionButtonTitle = title; }
    const std::function<void(bool checked)>& suppressionHandler() const { return _suppressionHandler; }
    void setSuppressionHandler(std::function<void(bool checked)> handler) { _suppressionHandler = std::move(handler); }

    // Blocks until the user chooses; returns the chosen button's index.
    int runModal(QWidget* parent = nullptr) const;
    // Shows the alert on the window and returns at once; the completion gets
    // the chosen button's index, once, later on the main thread.
    void beginSheetModal(QWidget* window, std::function<void(int)> completion) const;

private:
    QString _messageText;
    QString _informativeText;
    AlertStyle _alertStyle = AlertStyle::Warning;
    QStringList _buttonTitles;
    std::optional<int> _cancelButton;
    bool _showsSuppressionButton = false;
    QString _suppressionButtonTitle;
    std::function<void(bool checked)> _suppressionHandler;
};

} // namespace platform::ui
