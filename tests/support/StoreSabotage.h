#pragma once

#include "platform/sql/Connection.h"

#include <gtest/gtest.h>

#include <QString>

namespace tests {

// Makes the store file fail every write of a reminder with the title, as a
// full disk or a damaged file would, through a second connection's triggers.
inline void refuseWritesOfTitle(const QString& storePath, const QString& title)
{
    QString error;
    auto saboteur = platform::sql::Connection::open(storePath, &error);
    ASSERT_TRUE(saboteur) << error.toStdString();
    for (const char* event : {"INSERT", "UPDATE"}) {
        // Triggers take no bound values; the title is a test's own literal, quoted.
        QString quoted = title;
        quoted.replace(u'\'', QStringLiteral("''"));
        auto statement = saboteur->prepare(
            QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON ReminderEntity WHEN NEW.title = '%2' "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                .arg(QString::fromLatin1(event), quoted));
        ASSERT_TRUE(statement.execute()) << saboteur->errorMessage().toStdString();
    }
}

} // namespace tests
