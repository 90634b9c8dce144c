/*
 * Turns a badge text into a launcher-entry signal on D-Bus. Each setBadgeLabel() stores the text
 * and sends the full state at once: the leading number, whether to show it, and the URI that
 * identifies the application. The signal is sent without waiting for any reply.
 */
#include "platform/application/DockTile.h"

#include <QCryptographicHash>
#include <QDBusMessage>
#include <QVariantMap>

#include <optional>

namespace platform {

namespace {

const QString kInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString kUpdateSignal = QStringLiteral("Update");
const QString kPathPrefix = QStringLiteral("/com/canonical/unity/launcherentry/");
const QString kUriPrefix = QStringLiteral("application://");
const QString kCountKey = QStringLiteral("count");
const QString kCountVisibleKey = QStringLiteral("count-visible");

// The count a label stands for: its leading digits, when it has any.
std::optional<qint64> countOf(const QString& label)
{
    // isDigit() also accepts digits of other scripts, hence the ASCII check. "12 new" gives 12;
    // "new" leaves an empty string, which fails to convert, as does a number too large for 64
    // bits.
    qsizetype digits = 0;
    while (digits < label.size() && label.at(digits).isDigit() && label.at(digits).unicode() < 0x80) {
        ++digits;
    }
    bool ok = false;
    const qint64 count = label.left(digits).toLongLong(&ok);
    return ok ? std::optional<qint64>(count) : std::nullopt;
}

} // namespace

DockTile::DockTile(const QString& desktopFileName)
    : DockTile(desktopFileName, QDBusConnection::sessionBus())
{
}

DockTile::DockTile(const QString& desktopFileName, const QDBusConnection& connection)
    : _connection(connection)
    , _desktopFileName(desktopFileName)
{
}

void DockTile::setBadgeLabel(const QString& label)
{
    _badgeLabel = label;
    announce();
}

QString DockTile::objectPath(const QString& desktopFileName)
{
    // An object path element allows letters and digits only; docks match on
    // the URI, so any stable token of it will do.
    const QByteArray digest =
        QCryptographicHash::hash(applicationUri(desktopFileName).toUtf8(), QCryptographicHash::Md5).toHex();
    return kPathPrefix + QString::fromLatin1(digest);
}

QString DockTile::applicationUri(const QString& desktopFileName)
{
    return kUriPrefix + desktopFileName;
}

void DockTile::announce() const
{
    if (_desktopFileName.isEmpty() || !_connection.isConnected()) {
        return;
    }
    const std::optional<qint64> count = countOf(_badgeLabel);
    // Both keys go out each time, so a label without a number clears an earlier badge. The count
    // is explicitly 64-bit because the D-Bus type follows from the C++ type.
    const QVariantMap properties{
        {kCountKey, QVariant::fromValue<qint64>(count.value_or(0))},
        {kCountVisibleKey, count.has_value()},
    };
    QDBusMessage message = QDBusMessage::createSignal(objectPath(_desktopFileName), kInterface, kUpdateSignal);
    message << applicationUri(_desktopFileName) << properties;
    _connection.send(message);
}

} // namespace platform
