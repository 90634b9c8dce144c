/*
 * Builds a popup menu for passing on a share link and turns a click in it into a call of
 * performService. The stored handler hears of the service only if that call returned true. The
 * handler is read at click time, so it has to be set before the user chooses, not before the menu
 * is shown.
 */
#include "sharing/KTSharingServicePicker.h"

#include "platform/strings/Localized.h"
#include "platform/ui/pasteboard/Pasteboard.h"
#include "platform/workspace/Workspace.h"

#include <QStandardPaths>
#include <QWidget>

namespace {

const QString kCopyLinkKey = QStringLiteral("Share_Copy_Link_Action");
const QString kMailKey = QStringLiteral("Share_Mail_Action");

} // namespace

const QString KTSharingServicePicker::kMailComposerProgram = QStringLiteral("xdg-email");

KTSharingServicePicker::KTSharingServicePicker(QString url, QString subject)
    : _url(std::move(url))
    , _subject(std::move(subject))
{
}

KTSharingServicePicker::~KTSharingServicePicker() = default;

void KTSharingServicePicker::showRelativeToView(QWidget& view)
{
    // Assigning deletes the menu of an earlier call, so a pointer taken from menu() lasts only
    // until the next call.
    _menu = std::make_unique<QMenu>();
    const auto add = [this](const QString& key, Service service) {
        QAction* action = _menu->addAction(platform::Localized(key));
        connect(action, &QAction::triggered, this, [this, service] {
            if (performService(service) && _handler) {
                _handler(service);
            }
        });
        return action;
    };
    add(kCopyLinkKey, Service::CopyLink);
    QAction* mail = add(kMailKey, Service::Mail);
    // The composer is looked up again in performService, because it may have gone since the menu
    // was built.
    mail->setEnabled(!QStandardPaths::findExecutable(kMailComposerProgram).isEmpty());
    const QSize size = _menu->sizeHint();
    // Centres the menu with its bottom on the view's top edge: a 120 by 60 menu over a view 200
    // wide starts at (40, -60) in the view's coordinates.
    _menu->popup(view.mapToGlobal(QPoint((view.width() - size.width()) / 2, -size.height())));
}

bool KTSharingServicePicker::performService(Service service) const
{
    switch (service) {
    case Service::CopyLink:
        // The type is declared before the string is set; a negative result skips setString and
        // makes the whole call return false.
        return platform::ui::Pasteboard::generalPasteboard().declareTypes({platform::ui::Pasteboard::stringType},
                                                                          nullptr) >= 0 &&
               platform::ui::Pasteboard::generalPasteboard().setString(_url, platform::ui::Pasteboard::stringType);
    case Service::Mail: {
        const QString program = QStandardPaths::findExecutable(kMailComposerProgram);
        if (program.isEmpty()) {
            return false;
        }
        return platform::Workspace::launchApplication(
            program, {QStringLiteral("--utf8"), QStringLiteral("--subject"), _subject, QStringLiteral("--body"), _url});
    }
    }
    return false;
}
