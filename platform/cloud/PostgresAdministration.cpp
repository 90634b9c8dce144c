/*
 * Prepares a PostgreSQL database for the cloud and adds accounts to it, leaving the server to
 * enforce who sees which rows. installSchema() runs the role, table and rule scripts in one
 * transaction and stores a database id; createAccount() builds on the shared role and the accounts
 * table this leaves behind. The rules compare a row's owner or participant with session_user, so
 * an account's login role and its name in the accounts table have to be the same text. Both
 * methods use the one session opened by connect() and return the first error, or nothing once the
 * commit went through.
 */
#include "platform/cloud/PostgresAdministration.h"

#include "platform/cloud/SqlSchema.h"

#include <QRegularExpression>
#include <QUuid>

#include <libpq-fe.h>

namespace platform::cloud {

namespace {

// kRoles and kRules spell this name out inside their SQL, so a change here has to be made there as
// well. createAccount() puts it into a statement unquoted, which works because it is a plain
// lower-case identifier.
const auto kClientRole = QStringLiteral("cloud_clients");

// The role every account belongs to; nobody else may use the schema.
const auto kRoles = QStringLiteral(R"SQL(
SET client_min_messages = warning;
DO $$ BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'cloud_clients') THEN
        CREATE ROLE cloud_clients NOLOGIN;
    END IF;
END $$;
REVOKE ALL ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO cloud_clients;
)SQL");

// The rules over the tables: which rows a role reads and writes, decided on
// the server: its own, and those of the shares it takes part in.
// session_user is the connected account, also inside the functions that
// run with their owner's rights.
const auto kRules = QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION cloud_sees_share(o TEXT, z TEXT, s TEXT) RETURNS BOOLEAN
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public AS
    $$ SELECT EXISTS (SELECT 1 FROM participants p WHERE p.owner = o AND p.zone = z AND p.share_name = s
                      AND p.account = session_user AND p.acceptance = 2) $$;
CREATE OR REPLACE FUNCTION cloud_writes_share(o TEXT, z TEXT, s TEXT) RETURNS BOOLEAN
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public AS
    $$ SELECT EXISTS (SELECT 1 FROM participants p WHERE p.owner = o AND p.zone = z AND p.share_name = s
                      AND p.account = session_user AND p.acceptance = 2 AND p.permission = 3) $$;
CREATE OR REPLACE FUNCTION cloud_was_in_share(o TEXT, z TEXT, s TEXT) RETURNS BOOLEAN
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public AS
    $$ SELECT EXISTS (SELECT 1 FROM participants p WHERE p.owner = o AND p.zone = z AND p.share_name = s
                      AND p.account = session_user) $$;
CREATE OR REPLACE FUNCTION cloud_sees_zone(o TEXT, z TEXT) RETURNS BOOLEAN
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public AS
    $$ SELECT EXISTS (SELECT 1 FROM participants p WHERE p.owner = o AND p.zone = z
                      AND p.account = session_user AND p.acceptance = 2) $$;
CREATE OR REPLACE FUNCTION cloud_knows_account(a TEXT) RETURNS BOOLEAN
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public AS
    $$ SELECT a = session_user OR EXISTS (
           SELECT 1 FROM participants p JOIN participants q ON q.owner = p.owner AND q.zone = p.zone
               AND q.share_name = p.share_name
           WHERE p.account = session_user AND q.account = a) $$;
CREATE OR REPLACE FUNCTION cloud_share_by_token(t TEXT) RETURNS TABLE (owner TEXT, zone TEXT, name TEXT,
        root_name TEXT, permission BIGINT, given_name TEXT, family_name TEXT, email TEXT, phone TEXT)
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public AS
    $$ SELECT s.owner, s.zone, s.name, s.root_name, s.permission, a.given_name, a.family_name, a.email, a.phone
       FROM shares s LEFT JOIN accounts a ON a.name = s.owner WHERE s.token = t $$;
CREATE OR REPLACE FUNCTION cloud_join_share(t TEXT, sequence BIGINT, device TEXT) RETURNS VOID
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
DECLARE
    target shares%ROWTYPE;
    standing BIGINT;
BEGIN
    SELECT * INTO target FROM shares WHERE token = t;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'no such share' USING ERRCODE = 'no_data_found';
    END IF;
    IF target.owner = session_user THEN
        RAISE EXCEPTION 'the owner cannot accept the own share' USING ERRCODE = 'insufficient_privilege';
    END IF;
    SELECT acceptance INTO standing FROM participants
        WHERE owner = target.owner AND zone = target.zone AND share_name = target.name AND account = session_user;
    IF standing IS DISTINCT FROM 1 AND standing IS DISTINCT FROM 2 AND target.permission = 1 THEN
        RAISE EXCEPTION 'the share is for invited participants' USING ERRCODE = 'insufficient_privilege';
    END IF;
    INSERT INTO participants (owner, zone, share_name, root_name, account, type, acceptance, permission, seq, device)
        VALUES (target.owner, target.zone, target.name, target.root_name, session_user, 4, 2, target.permission,
                sequence, device)
        ON CONFLICT (owner, zone, share_name, account) DO UPDATE SET acceptance = 2, seq = excluded.seq,
            device = excluded.device,
            permission = CASE WHEN participants.type = 4 THEN excluded.permission ELSE participants.permission END;
END $$;
CREATE OR REPLACE FUNCTION cloud_leave_share(o TEXT, z TEXT, s TEXT, sequence BIGINT, device TEXT) RETURNS VOID
    LANGUAGE sql SECURITY DEFINER SET search_path = public AS
    $$ UPDATE participants SET acceptance = 3, seq = sequence, device = cloud_leave_share.device
       WHERE owner = o AND zone = z AND share_name = s AND account = session_user AND owner <> session_user $$;
REVOKE ALL ON FUNCTION cloud_sees_share, cloud_writes_share, cloud_was_in_share, cloud_sees_zone,
    cloud_knows_account, cloud_share_by_token, cloud_join_share, cloud_leave_share FROM PUBLIC;
GRANT EXECUTE ON FUNCTION cloud_sees_share, cloud_writes_share, cloud_was_in_share, cloud_sees_zone,
    cloud_knows_account, cloud_share_by_token, cloud_join_share, cloud_leave_share TO cloud_clients;

GRANT SELECT ON meta TO cloud_clients;
GRANT SELECT, UPDATE ON counter TO cloud_clients;
GRANT SELECT ON accounts TO cloud_clients;
GRANT UPDATE (epoch, status) ON accounts TO cloud_clients;
GRANT SELECT, INSERT, UPDATE, DELETE ON zones, records, tombstones, shares, participants, subscriptions
    TO cloud_clients;

ALTER TABLE accounts ENABLE ROW LEVEL SECURITY;
ALTER TABLE zones ENABLE ROW LEVEL SECURITY;
ALTER TABLE records ENABLE ROW LEVEL SECURITY;
ALTER TABLE tombstones ENABLE ROW LEVEL SECURITY;
ALTER TABLE shares ENABLE ROW LEVEL SECURITY;
ALTER TABLE participants ENABLE ROW LEVEL SECURITY;
ALTER TABLE subscriptions ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS accounts_read ON accounts;
CREATE POLICY accounts_read ON accounts FOR SELECT USING (cloud_knows_account(name));
DROP POLICY IF EXISTS accounts_own ON accounts;
CREATE POLICY accounts_own ON accounts FOR UPDATE USING (name = session_user) WITH CHECK (name = session_user);

DROP POLICY IF EXISTS zones_read ON zones;
CREATE POLICY zones_read ON zones FOR SELECT USING (owner = session_user OR cloud_sees_zone(owner, zone));
DROP POLICY IF EXISTS zones_own ON zones;
CREATE POLICY zones_own ON zones FOR ALL USING (owner = session_user) WITH CHECK (owner = session_user);

DROP POLICY IF EXISTS records_read ON records;
CREATE POLICY records_read ON records FOR SELECT
    USING (owner = session_user OR cloud_sees_share(owner, zone, share_key));
DROP POLICY IF EXISTS records_insert ON records;
CREATE POLICY records_insert ON records FOR INSERT WITH CHECK (owner = session_user);
DROP POLICY IF EXISTS records_update ON records;
CREATE POLICY records_update ON records FOR UPDATE
    USING (owner = session_user OR cloud_writes_share(owner, zone, share_key))
    WITH CHECK (owner = session_user OR cloud_writes_share(owner, zone, share_key));
DROP POLICY IF EXISTS records_delete ON records;
CREATE POLICY records_delete ON records FOR DELETE USING (owner = session_user);

DROP POLICY IF EXISTS tombstones_read ON tombstones;
CREATE POLICY tombstones_read ON tombstones FOR SELECT
    USING (owner = session_user OR cloud_was_in_share(owner, zone, share_key));
DROP POLICY IF EXISTS tombstones_own ON tombstones;
CREATE POLICY tombstones_own ON tombstones FOR ALL USING (owner = session_user) WITH CHECK (owner = session_user);

DROP POLICY IF EXISTS shares_read ON shares;
CREATE POLICY shares_read ON shares FOR SELECT USING (owner = session_user OR cloud_sees_share(owner, zone, name));
DROP POLICY IF EXISTS shares_own ON shares;
CREATE POLICY shares_own ON shares FOR ALL USING (owner = session_user) WITH CHECK (owner = session_user);

DROP POLICY IF EXISTS participants_read ON participants;
CREATE POLICY participants_read ON participants FOR SELECT
    USING (owner = session_user OR account = session_user OR cloud_sees_share(owner, zone, share_name));
DROP POLICY IF EXISTS participants_own ON participants;
CREATE POLICY participants_own ON participants FOR ALL USING (owner = session_user)
    WITH CHECK (owner = session_user);

DROP POLICY IF EXISTS subscriptions_own ON subscriptions;
CREATE POLICY subscriptions_own ON subscriptions FOR ALL USING (account = session_user)
    WITH CHECK (account = session_user);
)SQL");

} // namespace

// One letter and up to 62 more characters make 63, the longest identifier PostgreSQL keeps by
// default; a longer role name would be cut and no longer equal the name stored in accounts. The
// prefix pg_ is reserved by PostgreSQL for its own roles, and the shared role must not become
// somebody's login. So "desk_2" passes, while "2desk", "Desk", "pg_desk" and "cloud_clients" do
// not.
bool PostgresAdministration::isValidAccountName(const QString& account)
{
    static const QRegularExpression name(QStringLiteral("^[a-z][a-z0-9_]{0,62}$"));
    return name.match(account).hasMatch() && !account.startsWith(QStringLiteral("pg_")) && account != kClientRole;
}

// Returns null when the server cannot be reached or refuses the login; the reason is then in
// *error, which PostgresSession::open() writes without a null check.
std::unique_ptr<PostgresAdministration> PostgresAdministration::connect(const PostgresConnection& connection,
                                                                        QString* error)
{
    auto session = PostgresSession::open(connection, error);
    if (!session) {
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<PostgresAdministration>(new PostgresAdministration(std::move(session)));
}

PostgresAdministration::PostgresAdministration(std::unique_ptr<PostgresSession> session)
    : _session(std::move(session))
{
}

// The scripts depend on one another: the rules grant rights to the role made by the first and name
// the tables made by the second. PostgreSQL can roll back DDL, so a failure at any step leaves the
// database as it was. On a repeated run the policies are dropped and created anew, but other
// sessions see that only at the commit, so there is no moment at which a table stands without
// them.
std::optional<CloudError> PostgresAdministration::installSchema()
{
    // Nothing was opened when BEGIN fails, so there is nothing to roll back.
    if (auto error = _session->exec(QStringLiteral("BEGIN"))) {
        return error;
    }
    // Besides making the role, this raises client_min_messages to warning for the session, which
    // silences the notices that DROP POLICY IF EXISTS gives when there is no policy to drop.
    std::optional<CloudError> error = _session->exec(kRoles);
    if (!error) {
        // Has to come before the rules, because PostgreSQL by default checks the body of an
        // SQL-language function when it is created and the tables must exist by then.
        error = _session->exec(SqlSchema::tables(SqlSchema::Dialect::PostgreSQL));
    }
    // The rules grade access by the participant row. With acceptance 2 and permission 1 an account
    // reads the share's records; updating them takes permission 3 as well; inserting and deleting
    // records stay with the owner. Tombstones ask only for a participant row, whatever its
    // acceptance, so an account that left a share (acceptance 3) can still read which of its
    // records were deleted.
    if (!error) {
        // The helper functions are SECURITY DEFINER so that their look into participants runs with
        // their owner's rights. The policy participants_read calls cloud_sees_share, which reads
        // participants itself; run with the caller's rights, that read would set off the same
        // policy again. Their fixed search_path keeps a caller's own setting from changing which
        // tables they find.
        error = _session->exec(kRules);
    }
    if (!error) {
        // A new id is drawn on each run, but the conflict clause keeps the one already stored, so
        // the database holds on to its first id.
        error = _session->run(QStringLiteral("INSERT INTO meta (key, value) VALUES ('database_id', $1) "
                                             "ON CONFLICT (key) DO NOTHING"),
                              {QUuid::createUuid().toString(QUuid::WithoutBraces)});
    }
    if (!error) {
        error = _session->commit();
    }
    // Also reached when the commit itself failed; the session is then free for another
    // transaction.
    if (error) {
        _session->rollback();
    }
    return error;
}

// The login role and the accounts row come into being together or not at all, since CREATE ROLE
// takes part in the transaction. Roles belong to the whole server but accounts to this database,
// so a name already taken as a role fails even if this database has no such account.
std::optional<CloudError> PostgresAdministration::createAccount(const QString& account, const QString& password,
                                                                const UserIdentity& profile)
{
    // Checked before anything is sent, because the name becomes both a role and the value the row
    // rules compare.
    if (!isValidAccountName(account)) {
        return CloudError(CloudErrorCode::InvalidArguments, QStringLiteral("Not an account name: %1").arg(account));
    }
    const QByteArray user = account.toUtf8();
    // The verifier is computed on this side, so the password itself does not travel in the
    // statement or end up in a server log. Naming the method keeps the result independent of the
    // server's password_encryption setting. The returned buffer belongs to libpq and is freed
    // below.
    char* verifier =
        PQencryptPasswordConn(_session->handle(), password.toUtf8().constData(), user.constData(), "scram-sha-256");
    if (!verifier) {
        return CloudError(CloudErrorCode::ServiceUnavailable, QStringLiteral("The password cannot be encrypted"));
    }
    // CREATE ROLE takes no $1 parameters, so both texts are quoted by libpq and set into the
    // statement. Escaping needs the live connection because it depends on the connection's
    // encoding and settings.
    char* literal = PQescapeLiteral(_session->handle(), verifier, std::strlen(verifier));
    char* identifier = PQescapeIdentifier(_session->handle(), user.constData(), user.size());
    // One arg() call fills all three places in a single pass, so a percent sign inside one text is
    // not taken for the place of another.
    const QString createRole = QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 IN ROLE %3")
                                   .arg(QString::fromUtf8(identifier), QString::fromUtf8(literal), kClientRole);
    // The statement holds its own copies by now, and memory handed out by libpq must go back
    // through PQfreemem.
    PQfreemem(identifier);
    PQfreemem(literal);
    PQfreemem(verifier);
    if (auto error = _session->exec(QStringLiteral("BEGIN"))) {
        return error;
    }
    // Goes first, so a role name that is taken stops the work before the accounts table is
    // touched.
    std::optional<CloudError> error = _session->exec(createRole);
    if (!error) {
        // Keeps a detail the profile does not have apart from one given as an empty text: the
        // first goes as a default-built sql::Value, the second as a string.
        auto value = [](const std::optional<QString>& text) { return text ? sql::Value(*text) : sql::Value(); };
        // Status starts at 1 and epoch at 0. These are the two columns of accounts that the rules
        // later let the account update in its own row; the name and profile stay as written here.
        error =
            _session->run(QStringLiteral("INSERT INTO accounts (name, given_name, family_name, email, phone, status, "
                                         "epoch) VALUES ($1, $2, $3, $4, $5, 1, 0)"),
                          {account, value(profile.givenName), value(profile.familyName), value(profile.emailAddress),
                           value(profile.phoneNumber)});
    }
    if (!error) {
        error = _session->commit();
    }
    // Takes the new role back along with the row, so the same call can be tried again without
    // meeting a half-made account.
    if (error) {
        _session->rollback();
    }
    return error;
}

} // namespace platform::cloud
