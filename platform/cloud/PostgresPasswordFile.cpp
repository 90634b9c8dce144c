/*
 * Keeps passwords in the file format libpq reads, one line per host, port, database and user.
 * store() rebuilds the whole contents in memory, writes them to a temporary file beside the target
 * and renames it into place, so a reader sees either the old file or the new one.
 */
#include "platform/cloud/PostgresPasswordFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::cloud {

namespace {

const auto kFileName = QStringLiteral("cloud.pgpass");

// Backslashes go first, or those added before colons would be doubled: a:b\c becomes a\:b\\c.
QString escaped(const QString& field)
{
    QString text = field;
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return text;
}

// write() may take only part of the data, so it is called until all is out.
bool writeAll(int fd, const QByteArray& data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t count = ::write(fd, data.constData() + written, data.size() - written);
        if (count <= 0) {
            return false;
        }
        written += count;
    }
    return true;
}

} // namespace

QString PostgresPasswordFile::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(kFileName);
}

bool PostgresPasswordFile::store(const QString& path, const PostgresConnection& connection, const QString& password)
{
    // Ends in a colon, so the line of user "desk" does not match that of "desk2".
    const QString prefix = escaped(connection.host) + QLatin1Char(':') + QString::number(connection.port) +
                           QLatin1Char(':') + escaped(connection.database) + QLatin1Char(':') +
                           escaped(connection.user) + QLatin1Char(':');
    QByteArray contents;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : existing.readAll().split('\n')) {
            if (!line.isEmpty() && !QString::fromUtf8(line).startsWith(prefix)) {
                contents += line + '\n';
            }
        }
    }
    contents += (prefix + escaped(password)).toUtf8() + '\n';

    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".new"));
    ::unlink(temporary.constData());
    // O_EXCL insists on a file made here, not one or a link already in place.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // fchmod undoes what the umask may have taken away; fsync puts the data on disk before the
    // rename makes it count.
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, contents) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace platform::cloud
