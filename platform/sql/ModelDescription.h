#pragma once

#include "platform/sql/Migrator.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace platform::sql {

// The description of a store's entities, read from a JSON resource:
//   {"name": ..., "entities": [{"name": ..., "indexes": [[attribute, ...]],
//     "attributes": [{"name": ..., "type": ..., "since": version}]}]}
// Each entity is a table of the same name, each attribute a column.
// Attribute types: string, integer, double, boolean, date, binary,
// integerArray. "since" is the model version that added the attribute
// (1 when absent); the model's version is the highest of them. Moving a store
// from an older version adds the newer columns in place.
class ModelDescription {
public:
    struct Attribute {
        QString name;
        QString type;
        std::int64_t since = 1;
    };

    struct Entity {
        QString name;
        std::vector<Attribute> attributes;
        std::vector<std::vector<QString>> indexes;

        std::set<QString> attributeNames() const;
    };

    static std::optional<ModelDescription> load(const QString& path, QString* error);

    const QString& name() const { return _name; }
    std::int64_t version() const { return _version; }
    const Entity* entity(const QString& name) const;

    // The steps that create every table of version 1 and add each later
    // version's columns; run them with Migrator::migrate.
    Migrator migrator() const;
    // Adds, in place and in one transaction, every column and index of the
    // model that the file's tables lack although its version says current
    // (a file written by another program, or edited by hand); rows stay as
    // they are. False with the reason in error when that fails.
    bool addMissingColumns(Connection& connection, QString* error) const;

    // The entity's table as it stands at the given version (tests build
    // older store files with it).
    QString createTableSql(const Entity& entity, std::int64_t version) const;

private:
    QString _name;
    std::int64_t _version = 0;
    std::vector<Entity> _entities;
};

} // namespace platform::sql
