#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The ways to hand a share's link to people: copy it to the clipboard, or
// start a mail to them with the desktop's mail composer. A menu pops up
// under a view; a chosen service is performed, then reported. A menu closed
// without a choice reports nothing. Main thread only.
class KTSharingServicePicker : public QObject {
    Q_OBJECT

public:
    enum class Service { CopyLink, Mail };
    // Receives the service chosen, once it was performed.
    using ChoiceHandler = std::function<void(Service service)>;

    // The program started for a mail, found on the PATH.
    static const QString kMailComposerProgram;

    // The link to hand over, and the subject of a mail.
    KTSharingServicePicker(QString url, QString subject);
    ~KTSharingServicePicker() override;

    void setChoiceHandler(ChoiceHandler handler) { _handler = std::move(handler); }
    // Pops the menu up above the view's top edge.
    void showRelativeToView(QWidget& view);
    // The menu of the last showRelativeToView; null before.
    QMenu* menu() const { return _menu.get(); }

    // Copies the link (the desktop's clipboard), or starts the mail composer
    // with the subject and the link as the body, without a shell, each as
    // one argument. False when it could not be done: no composer installed.
    bool performService(Service service) const;

private:
    QString _url;
    QString _subject;
    ChoiceHandler _handler;
    std::unique_ptr<QMenu> _menu;
};
