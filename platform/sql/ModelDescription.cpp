/*
 * Reads a data model from JSON and turns it into SQLite tables, columns and indexes. load checks
 * names, types and versions first, because the SQL built later puts the names straight into its
 * text. From the loaded model, migrator builds one step per version, while addMissingColumns
 * compares the real tables with the model and fills the gaps. Both go through the same helpers for
 * columns and indexes, so a table comes out with the same column definitions either way.
 */
#include "platform/sql/ModelDescription.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <map>

namespace platform::sql {

namespace {

// The keys are also the list of types that load accepts, so a new attribute type starts here.
// Booleans and dates share INTEGER and integerArray is TEXT: the column type alone does not tell
// which attribute type was meant.
const std::map<QString, QString>& columnTypes()
{
    static const std::map<QString, QString> types = {
        {QStringLiteral("string"), QStringLiteral("TEXT")},
        {QStringLiteral("integer"), QStringLiteral("INTEGER")},
        {QStringLiteral("double"), QStringLiteral("REAL")},
        {QStringLiteral("boolean"), QStringLiteral("INTEGER")},
        {QStringLiteral("date"), QStringLiteral("INTEGER")},
        {QStringLiteral("binary"), QStringLiteral("BLOB")},
        {QStringLiteral("integerArray"), QStringLiteral("TEXT")},
    };
    return types;
}

// Names become SQL identifiers; only plain ones are accepted, so nothing in
// the resource can change what a statement does.
bool isPlainIdentifier(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

// Lets a name that is an SQL keyword, such as "order", serve as a table or column. Quotes inside
// the name are not doubled, so it must have passed isPlainIdentifier.
QString quoted(const QString& identifier)
{
    return u'"' + identifier + u'"';
}

QString columnDefinition(const ModelDescription::Attribute& attribute)
{
    // at() throws on an unknown type; load has already rejected those, but an Attribute built by
    // hand has not been checked.
    return quoted(attribute.name) + u' ' + columnTypes().at(attribute.type);
}

bool addColumn(Connection& connection, const ModelDescription::Entity& entity,
               const ModelDescription::Attribute& attribute)
{
    // Rows already in the table read NULL in the new column, as no default is given.
    return connection.exec(
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(entity.name), columnDefinition(attribute)));
}

// Returns false in every case, so a caller can report and return in one statement.
bool fail(QString* error, const QString& reason)
{
    if (error) {
        *error = reason;
    }
    return false;
}

// Creates the indexes whose columns all exist at the given version. It can run again after each
// version, since indexes made earlier are left alone.
bool createIndexes(Connection& connection, const ModelDescription::Entity& entity, std::int64_t version)
{
    const std::set<QString> present = [&] {
        std::set<QString> names;
        for (const auto& attribute : entity.attributes) {
            if (attribute.since <= version) {
                names.insert(attribute.name);
            }
        }
        return names;
    }();
    for (const auto& index : entity.indexes) {
        // An index over attributes from versions 1 and 3 is passed over at versions 1 and 2 and
        // created at 3. Creating it sooner would fail on the missing column.
        if (!std::all_of(index.begin(), index.end(), [&](const QString& key) { return present.contains(key); })) {
            continue;
        }
        QStringList columns;
        for (const QString& key : index) {
            columns << quoted(key);
        }
        // The name comes from the table and its keys: entity Note with keys folder and date gives
        // "Note_folder_date". IF NOT EXISTS goes by this name, so a changed key list normally
        // leads to a new index, and the old one stays.
        const QString name = quoted(entity.name + u'_' + QStringList(index.begin(), index.end()).join(u'_'));
        if (!connection.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                 .arg(name, quoted(entity.name), columns.join(u", ")))) {
            return false;
        }
    }
    return true;
}

} // namespace

// The set has the form that Predicate::toSql takes as its keys. The "_pk" column comes from
// createTableSql and is not added here.
std::set<QString> ModelDescription::Entity::attributeNames() const
{
    std::set<QString> names;
    for (const auto& attribute : attributes) {
        names.insert(attribute.name);
    }
    return names;
}

std::optional<ModelDescription> ModelDescription::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("Cannot read the data model %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        fail(error, QStringLiteral("The data model %1 is not valid: %2").arg(path, parseError.errorString()));
        return std::nullopt;
    }
    ModelDescription model;
    const QJsonObject root = document.object();
    model._name = root.value(u"name").toString();
    for (const QJsonValue& entityValue : root.value(u"entities").toArray()) {
        const QJsonObject entityObject = entityValue.toObject();
        Entity entity;
        entity.name = entityObject.value(u"name").toString();
        // A missing or non-string name reads as an empty string and is refused here too.
        if (!isPlainIdentifier(entity.name)) {
            fail(error,
                 QStringLiteral("The data model names an entity '%1' that is not a plain name").arg(entity.name));
            return std::nullopt;
        }
        std::set<QString> seen;
        for (const QJsonValue& attributeValue : entityObject.value(u"attributes").toArray()) {
            const QJsonObject attributeObject = attributeValue.toObject();
            // A "since" that is absent or not an integer counts as 1; 0 and negative numbers are
            // kept and refused by the check below.
            Attribute attribute{attributeObject.value(u"name").toString(), attributeObject.value(u"type").toString(),
                                attributeObject.value(u"since").toInteger(1)};
            // The insert comes last, so it runs for otherwise valid attributes and fails on a name
            // the entity already has.
            if (!isPlainIdentifier(attribute.name) || !columnTypes().contains(attribute.type) || attribute.since < 1 ||
                !seen.insert(attribute.name).second) {
                fail(error, QStringLiteral("The data model's attribute '%1' of %2 is not valid")
                                .arg(attribute.name, entity.name));
                return std::nullopt;
            }
            // The model's version is the highest "since" in all entities: 1, 3 and 2 give 3.
            model._version = std::max(model._version, attribute.since);
            entity.attributes.push_back(attribute);
        }
        for (const QJsonValue& indexValue : entityObject.value(u"indexes").toArray()) {
            std::vector<QString> index;
            for (const QJsonValue& key : indexValue.toArray()) {
                index.push_back(key.toString());
            }
            // The attributes must have been read before the indexes, because seen is what the keys
            // are checked against. An empty key list is refused, as it would give an index without
            // columns.
            if (index.empty() ||
                !std::all_of(index.begin(), index.end(), [&](const QString& key) { return seen.contains(key); })) {
                fail(error, QStringLiteral("The data model has an index of %1 on unknown attributes").arg(entity.name));
                return std::nullopt;
            }
            entity.indexes.push_back(index);
        }
        model._entities.push_back(std::move(entity));
    }
    if (model._entities.empty()) {
        fail(error, QStringLiteral("The data model %1 has no entities").arg(path));
        return std::nullopt;
    }
    return model;
}

// The pointer leads into the model's own list and must not outlive the model; null means that no
// entity has this name.
const ModelDescription::Entity* ModelDescription::entity(const QString& name) const
{
    for (const auto& entity : _entities) {
        if (entity.name == name) {
            return &entity;
        }
    }
    return nullptr;
}

QString ModelDescription::createTableSql(const Entity& entity, std::int64_t version) const
{
    // An INTEGER PRIMARY KEY is SQLite's row id under another name, so Connection::lastInsertRowId
    // returns the "_pk" of a new row.
    QStringList columns{QStringLiteral("\"_pk\" INTEGER PRIMARY KEY")};
    for (const auto& attribute : entity.attributes) {
        if (attribute.since <= version) {
            columns << columnDefinition(attribute);
        }
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(entity.name), columns.join(u", "));
}

bool ModelDescription::addMissingColumns(Connection& connection, QString* error) const
{
    // Saves the reason before the rollback can replace it, and is also right when begin itself
    // failed, since rollback does nothing outside a transaction.
    auto failed = [&] {
        const QString reason = connection.errorMessage();
        connection.rollback();
        return fail(error, QStringLiteral("Adding the model's missing columns failed: %1").arg(reason));
    };
    if (!connection.begin()) {
        return failed();
    }
    for (const auto& entity : _entities) {
        const std::set<QString> present = connection.columnNames(entity.name);
        // A table has at least one column, so no names means no table; it is then created whole at
        // the current version.
        if (present.empty()) {
            if (!connection.exec(createTableSql(entity, _version))) {
                return failed();
            }
        } else {
            for (const auto& attribute : entity.attributes) {
                if (!present.contains(attribute.name) && !addColumn(connection, entity, attribute)) {
                    return failed();
                }
            }
        }
        // Runs after the columns are in place, since an index may need one that was just added.
        if (!createIndexes(connection, entity, _version)) {
            return failed();
        }
    }
    return connection.commit() || failed();
}

Migrator ModelDescription::migrator() const
{
    std::vector<Migrator::Step> steps;
    // Versions without new attributes get a step too: with attributes from 1 and 3, step 2 adds no
    // column but still moves the file to version 2.
    for (std::int64_t version = 1; version <= _version; ++version) {
        // The step keeps a pointer to this model, so the model must stay alive and in place for as
        // long as the returned Migrator can run.
        steps.push_back({version, [this, version](Connection& connection) {
                             for (const auto& entity : _entities) {
                                 if (version == 1) {
                                     // Each entity gets its table here, even one whose attributes
                                     // all come later. It then starts with "_pk" alone, and later
                                     // steps have a table to extend.
                                     if (!connection.exec(createTableSql(entity, 1))) {
                                         return false;
                                     }
                                 } else {
                                     for (const auto& attribute : entity.attributes) {
                                         if (attribute.since == version && !addColumn(connection, entity, attribute)) {
                                             return false;
                                         }
                                     }
                                 }
                                 if (!createIndexes(connection, entity, version)) {
                                     return false;
                                 }
                             }
                             return true;
                         }});
    }
    return Migrator(std::move(steps));
}

} // namespace platform::sql
