// tarn-cloud: looks into the embedded cloud server and acts as the server
// would (expires tokens, deletes zones, changes who takes part in a share),
// for manual tests and end-to-end scripts; and sets up a PostgreSQL server.
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/EmbeddedBackend.h"
#include "platform/cloud/PostgresAdministration.h"
#include "platform/cloud/PostgresPasswordFile.h"
#include "platform/cloud/Share.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <map>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace platform::cloud;

// Exit status for a malformed command line; a command that was understood but failed ends with 1,
// and success is 0.
constexpr int kUsageError = 2;
// openAs signs in under this device name, so what the tool writes can be told from the writes of
// other devices.
const auto kToolDevice = QStringLiteral("tarn-cloud");

const char* const kUsage = R"(usage: tarn-cloud [--directory DIR] [--container ID] COMMAND ARGUMENTS

On the embedded server (DIR and ID default to the profile's settings):
  zones ACCOUNT                         the account's zones
  records ACCOUNT ZONE                  the zone's records: name, type, change tag, values
  save ACCOUNT ZONE NAME TYPE KEY=VALUE...
                                        saves a record as the device "tarn-cloud";
                                        a value "#12" is an integer, "%1.5" a double,
                                        "@1700000000000" a date in milliseconds
  delete ACCOUNT ZONE NAME              deletes a record as the device "tarn-cloud"
  expire-tokens ACCOUNT                 every change token of the account expires
  delete-zone ACCOUNT ZONE              deletes the zone on the server
  participant ACCOUNT ZONE SHARE PARTICIPANT invite|accept|remove [read-only|read-write]
                                        sets one participant of the account's share
  status ACCOUNT available|restricted   sets the account's status

On a PostgreSQL server (the administrator's password from libpq's password file):
  postgres-install HOST PORT DATABASE ADMIN
  postgres-add-account HOST PORT DATABASE ADMIN ACCOUNT
                                        the account's password is read from standard input
  postgres-password HOST PORT DATABASE ACCOUNT
                                        keeps the password read from standard input in the
                                        profile's password file (mode 0600)
)";

// directory and container start from the profile's settings; main replaces them when the command
// line names others.
struct Options {
    QString directory;
    QString container;
    QStringList arguments;
};

// Results go to standard output, while errors, usage and the password prompt go to standard error,
// so a script can capture the results alone.
void print(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
}

// Returns the exit status as well, so a command can end with "return fail(...)".
int fail(const QString& message)
{
    std::fputs(qPrintable(QStringLiteral("tarn-cloud: ") + message + QLatin1Char('\n')), stderr);
    return 1;
}

// Turns the outcome of a backend call into an exit status: no error is 0, anything else is printed
// with its code and gives 1.
int failWith(const std::optional<CloudError>& error)
{
    if (!error) {
        return 0;
    }
    return fail(QStringLiteral("%1 (code %2)").arg(error->description()).arg(error->codeValue()));
}

// Marks each value with its type, using the prefixes parseValue reads: the integer 12 prints as
// #12, the text 12 as "12". The quotes are for display only; parseValue would keep them as part of
// the text.
QString describe(const RecordValue& value)
{
    if (const auto* text = std::get_if<QString>(&value)) {
        return QLatin1Char('"') + *text + QLatin1Char('"');
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return QLatin1Char('#') + QString::number(*integer);
    }
    if (const auto* number = std::get_if<double>(&value)) {
        // 17 significant digits are enough to read the same double back; 0.1 therefore prints as
        // %0.10000000000000001.
        return QLatin1Char('%') + QString::number(*number, 'g', 17);
    }
    if (const auto* date = std::get_if<Date>(&value)) {
        return QLatin1Char('@') + QString::number(date->milliseconds());
    }
    // The one remaining type is a list of integers, printed like [1,2]. std::get throws on any
    // other, so a type added to RecordValue needs its own branch above. parseValue has no form for
    // lists and would take "[1,2]" as text.
    QStringList elements;
    for (std::int64_t element : std::get<std::vector<std::int64_t>>(value)) {
        elements.append(QString::number(element));
    }
    return QLatin1Char('[') + elements.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The first character picks the type: "#12" is the integer 12, while "12" is text. A prefix
// followed by something that isn't a number, as in "#x", gives nothing instead of falling back to
// text, so a text that starts with one of the three marks cannot be entered.
std::optional<RecordValue> parseValue(const QString& text)
{
    bool ok = true;
    if (text.startsWith(QLatin1Char('#'))) {
        const qlonglong integer = text.mid(1).toLongLong(&ok);
        return ok ? std::optional<RecordValue>(static_cast<std::int64_t>(integer)) : std::nullopt;
    }
    if (text.startsWith(QLatin1Char('%'))) {
        const double number = text.mid(1).toDouble(&ok);
        return ok ? std::optional<RecordValue>(number) : std::nullopt;
    }
    if (text.startsWith(QLatin1Char('@'))) {
        const qlonglong milliseconds = text.mid(1).toLongLong(&ok);
        return ok ? std::optional<RecordValue>(Date(milliseconds)) : std::nullopt;
    }
    return RecordValue(text);
}

// Reads one line. On a terminal it prompts and hides the typing; from a pipe it does neither, so
// scripts can feed the password in.
QString readPassword()
{
    termios saved{};
    // The settings must have been read successfully before they are changed, since the same copy
    // restores them below.
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fputs("password: ", stderr);
        termios quiet = saved;
        // Only the echo is turned off; line editing keeps working while the password is typed.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The Enter that ended the password was not echoed, so the cursor is moved to a new line
        // here.
        std::fputs("\n", stderr);
    }
    return password;
}

// Opens the embedded store as the given account on the tool's device. The identity carries just
// the record name, which is the account name again; names, email and phone stay unset. A failure
// is already printed here, so callers only return 1 on null.
std::unique_ptr<EmbeddedBackend> openAs(const Options& options, const QString& account)
{
    QString error;
    auto backend = EmbeddedBackend::open(
        options.directory,
        SqlBackend::Configuration{options.container, {account, kToolDevice, {account, {}, {}, {}, {}}}}, &error);
    if (!backend) {
        fail(error);
    }
    return backend;
}

// Like the other commands it indexes its arguments without checking, because main has compared
// their number with the command table first.
int zones(const Options& options, const QStringList& arguments)
{
    auto backend = openAs(options, arguments[0]);
    if (!backend) {
        return 1;
    }
    auto zoneIDs = backend->fetchAllRecordZones(DatabaseScope::Private);
    if (!zoneIDs.isSuccess()) {
        return failWith(zoneIDs.error());
    }
    for (const RecordZoneID& zoneID : zoneIDs.value()) {
        print(zoneID.zoneName());
    }
    return 0;
}

int records(const Options& options, const QStringList& arguments)
{
    auto backend = openAs(options, arguments[0]);
    if (!backend) {
        return 1;
    }
    // With no earlier change token to start from, the records are read as the changes of the zone.
    auto changes = backend->fetchZoneChanges(DatabaseScope::Private, RecordZoneID(arguments[1]), std::nullopt, 0);
    if (!changes.isSuccess()) {
        return failWith(changes.error());
    }
    for (const RecordPtr& record : changes.value().changed) {
        QStringList values;
        for (const auto& [key, value] : record->values()) {
            values.append(key + QLatin1Char('=') + describe(value));
        }
        // Columns are separated by tabs and values by spaces. A record without a change tag leaves
        // its column empty, so the values stay in the fourth.
        print(QStringList{record->recordID().recordName(), record->recordType(),
                          record->recordChangeTag().value_or(QString()), values.join(QLatin1Char(' '))}
                  .join(QLatin1Char('\t')));
    }
    return 0;
}

// The record is complete before the store is opened, so a malformed pair ends the command with
// nothing written.
int save(const Options& options, const QStringList& arguments)
{
    auto record = std::make_shared<Record>(arguments[3], RecordID(arguments[2], RecordZoneID(arguments[1])));
    // The pairs follow account, zone, name and type. With none given the list is empty and the
    // record is saved without values.
    for (const QString& pair : arguments.mid(4)) {
        // Splits at the first equals sign, so "a=b=c" sets a to "b=c". "=x" (position 0) and "x"
        // (position -1) are refused, as the key would be empty or missing; "a=" sets an empty
        // text.
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const auto value = equals > 0 ? parseValue(pair.mid(equals + 1)) : std::nullopt;
        if (!value) {
            return fail(QStringLiteral("Not a KEY=VALUE pair: %1").arg(pair));
        }
        record->setObject(pair.left(equals), *value);
    }
    auto backend = openAs(options, arguments[0]);
    if (!backend) {
        return 1;
    }
    auto result = backend->modifyRecords(DatabaseScope::Private, {record}, {}, SavePolicy::ChangedKeys, true);
    if (!result.isSuccess()) {
        return failWith(result.error());
    }
    // A call that succeeds as a whole can still carry an error for a single record. One record was
    // sent, so the first error found is the command's result.
    for (const auto& [recordID, error] : result.value().itemErrors) {
        return failWith(error);
    }
    // Reached only when no item error was found; front() needs the saved record to be there. The
    // new change tag is the command's output.
    print(result.value().saved.front()->recordChangeTag().value_or(QString()));
    return 0;
}

int deleteRecord(const Options& options, const QStringList& arguments)
{
    auto backend = openAs(options, arguments[0]);
    if (!backend) {
        return 1;
    }
    // The same call as in save, with nothing to save and one identifier to delete.
    auto result =
        backend->modifyRecords(DatabaseScope::Private, {}, {RecordID(arguments[2], RecordZoneID(arguments[1]))},
                               SavePolicy::IfServerRecordUnchanged, true);
    if (!result.isSuccess()) {
        return failWith(result.error());
    }
    // As in save, a refusal of this one record comes back beside a successful call.
    for (const auto& [recordID, error] : result.value().itemErrors) {
        return failWith(error);
    }
    return 0;
}

int expireTokens(const Options& options, const QStringList& arguments)
{
    auto backend = openAs(options, arguments[0]);
    // openAs has printed its own error, so a null backend only needs the status 1.
    return backend ? failWith(backend->expireChangeTokens()) : 1;
}

int deleteZone(const Options& options, const QStringList& arguments)
{
    auto backend = openAs(options, arguments[0]);
    return backend ? failWith(backend->deleteZoneOnServer(RecordZoneID(arguments[1]))) : 1;
}

// Arguments are account, zone, share, participant, action and an optional permission. The account
// is the share's owner, under whom the store is opened; the participant is the one being changed.
int participant(const Options& options, const QStringList& arguments)
{
    const std::map<QString, ParticipantAcceptanceStatus> statuses{
        {QStringLiteral("invite"), ParticipantAcceptanceStatus::Pending},
        {QStringLiteral("accept"), ParticipantAcceptanceStatus::Accepted},
        {QStringLiteral("remove"), ParticipantAcceptanceStatus::Removed}};
    const auto status = statuses.find(arguments[4]);
    // value() returns the default when there is no sixth argument, so "invite" alone grants
    // read-write.
    const QString permission = arguments.value(5, QStringLiteral("read-write"));
    // Both words are checked before the store is opened, and the lookup result is used only after
    // this test.
    if (status == statuses.end() ||
        (permission != QStringLiteral("read-only") && permission != QStringLiteral("read-write"))) {
        std::fputs(kUsage, stderr);
        return kUsageError;
    }
    auto backend = openAs(options, arguments[0]);
    if (!backend) {
        return 1;
    }
    return failWith(
        backend->setParticipant(RecordID(arguments[2], RecordZoneID(arguments[1])), arguments[3], status->second,
                                permission == QStringLiteral("read-only") ? ParticipantPermission::ReadOnly
                                                                          : ParticipantPermission::ReadWrite));
}

int status(const Options& options, const QStringList& arguments)
{
    // Checked up front, so the choice below can treat whatever isn't "available" as restricted.
    const QString& value = arguments[1];
    if (value != QStringLiteral("available") && value != QStringLiteral("restricted")) {
        std::fputs(kUsage, stderr);
        return kUsageError;
    }
    auto backend = openAs(options, arguments[0]);
    if (!backend) {
        return 1;
    }
    return failWith(backend->setAccountStatus(value == QStringLiteral("available") ? AccountStatus::Available
                                                                                   : AccountStatus::Restricted));
}

// The postgres commands all begin with HOST PORT DATABASE, which this relies on. The user is
// passed separately, as it is the administrator for some and the account for another. The password
// isn't part of it, only the path of the file that keeps it.
PostgresConnection postgresConnection(const QStringList& arguments, const QString& user)
{
    return PostgresConnection{arguments[0], arguments[1].toInt(), arguments[2], user,
                              PostgresPasswordFile::defaultPath()};
}

// Needs no Options, as it works on a server and not in the embedded directory; the parameter is
// there to fit the command table.
int postgresInstall(const Options&, const QStringList& arguments)
{
    QString error;
    auto administration = PostgresAdministration::connect(postgresConnection(arguments, arguments[3]), &error);
    return administration ? failWith(administration->installSchema()) : fail(error);
}

// Connects as the administrator first, so the new account's password is asked for only once the
// connection stands.
int postgresAddAccount(const Options&, const QStringList& arguments)
{
    QString error;
    auto administration = PostgresAdministration::connect(postgresConnection(arguments, arguments[3]), &error);
    if (!administration) {
        return fail(error);
    }
    // The record name equals the account name; the other fields stay unset.
    UserIdentity profile;
    profile.userRecordName = arguments[4];
    return failWith(administration->createAccount(arguments[4], readPassword(), profile));
}

// Contacts no server: the connection only describes what the password is for. The fourth argument
// is the account here, not an administrator.
int postgresPassword(const Options&, const QStringList& arguments)
{
    const PostgresConnection connection = postgresConnection(arguments, arguments[3]);
    if (!PostgresPasswordFile::store(connection.passwordFile, connection, readPassword())) {
        return fail(QStringLiteral("The password file %1 cannot be written").arg(connection.passwordFile));
    }
    return 0;
}

// The limits count the words after the command's name, both ends included.
struct Command {
    int minimumArguments;
    int maximumArguments;
    std::function<int(const Options&, const QStringList&)> run;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const CloudSettings settings = CloudSettings::current();
    // The settings come first and the loop below overrides them, so a repeated option keeps its
    // last value.
    Options options{settings.directory, settings.defaultContainerIdentifier, {}};
    // Options come in pairs and only before the command; the first word without "--" ends the
    // loop. A lone "--directory" is left in the list, matches no command and ends in the usage
    // text.
    while (arguments.size() >= 2 && arguments[0].startsWith(QStringLiteral("--"))) {
        const QString option = arguments.takeFirst();
        const QString value = arguments.takeFirst();
        if (option == QStringLiteral("--directory")) {
            options.directory = value;
        } else if (option == QStringLiteral("--container")) {
            options.container = value;
        } else {
            std::fputs(kUsage, stderr);
            return kUsageError;
        }
    }
    // For save the pairs are optional, hence a minimum of 4 and a generous maximum; participant
    // takes 5 words, or 6 with a permission.
    const std::map<QString, Command> commands{
        {QStringLiteral("zones"), {1, 1, zones}},
        {QStringLiteral("records"), {2, 2, records}},
        {QStringLiteral("save"), {4, 1000, save}},
        {QStringLiteral("delete"), {3, 3, deleteRecord}},
        {QStringLiteral("expire-tokens"), {1, 1, expireTokens}},
        {QStringLiteral("delete-zone"), {2, 2, deleteZone}},
        {QStringLiteral("participant"), {5, 6, participant}},
        {QStringLiteral("status"), {2, 2, status}},
        {QStringLiteral("postgres-install"), {4, 4, postgresInstall}},
        {QStringLiteral("postgres-add-account"), {5, 5, postgresAddAccount}},
        {QStringLiteral("postgres-password"), {4, 4, postgresPassword}},
    };
    // An empty command line counts as an unknown command, which avoids reading arguments[0] from
    // an empty list.
    const auto command = arguments.isEmpty() ? commands.end() : commands.find(arguments[0]);
    // The test for end() must come first, since the others read the entry found. The name itself
    // is taken off the count: "zones A" has size 2 and one argument.
    if (command == commands.end() || arguments.size() - 1 < command->second.minimumArguments ||
        arguments.size() - 1 > command->second.maximumArguments) {
        std::fputs(kUsage, stderr);
        return kUsageError;
    }
    // Drops the command's name, so that arguments[0] in a command is the first word after it.
    return command->second.run(options, arguments.mid(1));
}
