/*
 * Supplies the SQL text that creates the cloud's tables, the same for both dialects but for the
 * type of one binary column. Every CREATE carries IF NOT EXISTS and the counter row is inserted
 * with ON CONFLICT DO NOTHING, so a second run keeps the rows and the counter's value. For the
 * same reason a column changed in this text doesn't reach a table that already exists. No table
 * declares a foreign key: whoever deletes a zone must remove its rows in the other tables too.
 */
#include "platform/cloud/SqlSchema.h"

namespace platform::cloud {

namespace {

// BIGINT reads as an integer column in SQLite too; only the type of the
// stored values differs between the two stores.
const auto kTables = QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS counter (id BIGINT PRIMARY KEY CHECK (id = 1), value BIGINT NOT NULL);
INSERT INTO counter (id, value) VALUES (1, 0) ON CONFLICT (id) DO NOTHING;
CREATE TABLE IF NOT EXISTS accounts (name TEXT PRIMARY KEY, given_name TEXT, family_name TEXT, email TEXT,
    phone TEXT, status BIGINT NOT NULL, epoch BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS zones (owner TEXT NOT NULL, zone TEXT NOT NULL, seq BIGINT NOT NULL,
    state BIGINT NOT NULL, PRIMARY KEY (owner, zone));
CREATE TABLE IF NOT EXISTS records (owner TEXT NOT NULL, zone TEXT NOT NULL, name TEXT NOT NULL,
    type TEXT NOT NULL, fields $BLOB NOT NULL, seq BIGINT NOT NULL, created_seq BIGINT NOT NULL,
    device TEXT NOT NULL, share_name TEXT, share_key TEXT, created_at BIGINT NOT NULL,
    modified_at BIGINT NOT NULL, PRIMARY KEY (owner, zone, name));
CREATE INDEX IF NOT EXISTS records_by_seq ON records (owner, zone, seq);
CREATE TABLE IF NOT EXISTS tombstones (owner TEXT NOT NULL, zone TEXT NOT NULL, name TEXT NOT NULL,
    type TEXT NOT NULL, seq BIGINT NOT NULL, device TEXT NOT NULL, share_key TEXT,
    PRIMARY KEY (owner, zone, name));
CREATE INDEX IF NOT EXISTS tombstones_by_seq ON tombstones (owner, zone, seq);
CREATE TABLE IF NOT EXISTS shares (owner TEXT NOT NULL, zone TEXT NOT NULL, name TEXT NOT NULL,
    root_name TEXT NOT NULL, token TEXT NOT NULL UNIQUE, permission BIGINT NOT NULL,
    PRIMARY KEY (owner, zone, name));
CREATE TABLE IF NOT EXISTS participants (owner TEXT NOT NULL, zone TEXT NOT NULL, share_name TEXT NOT NULL,
    root_name TEXT NOT NULL, account TEXT NOT NULL, type BIGINT NOT NULL, acceptance BIGINT NOT NULL,
    permission BIGINT NOT NULL, seq BIGINT NOT NULL, device TEXT NOT NULL,
    PRIMARY KEY (owner, zone, share_name, account));
CREATE INDEX IF NOT EXISTS participants_by_account ON participants (account);
CREATE TABLE IF NOT EXISTS subscriptions (account TEXT NOT NULL, scope BIGINT NOT NULL, id TEXT NOT NULL,
    kind BIGINT NOT NULL, record_type TEXT NOT NULL, predicate TEXT NOT NULL, options BIGINT NOT NULL,
    desired_keys TEXT NOT NULL, content_available BIGINT NOT NULL, PRIMARY KEY (account, scope, id));
)SQL");

} // namespace

// The result holds several statements and no bound parameters, so it has to be run as a script,
// not as a single prepared statement.
QString SqlSchema::tables(Dialect dialect)
{
    // A copy, since replace() edits in place and the constant must keep its placeholder for the
    // next call.
    QString text = kTables;
    // $BLOB stands at records.fields: "fields $BLOB NOT NULL" becomes "fields BYTEA NOT NULL" for
    // PostgreSQL.
    return text.replace(QStringLiteral("$BLOB"),
                        dialect == Dialect::SQLite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA"));
}

} // namespace platform::cloud
