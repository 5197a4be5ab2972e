/*
 * Plays the script in a single call: it reads the words, refuses bad input with exit status 2 and
 * an existing database with 1, and adds the record only after every check has passed.
 */
#include "sim/engine/DatabaseCreateScript.h"

#include "sim/engine/Text.h"

namespace qnsim::handlers {

std::vector<std::string> createDatabaseScript(CommandContext& context, const std::vector<std::string_view>& words)
{
    bool journal = false;
    std::string name;
    // Starts after the script's own name. The option may stand before or after the database name,
    // and if several names are given the last one counts.
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "-j")
            journal = true;
        else if (words[i].starts_with("-"))
            return {"syscreate: unknown option " + std::string(words[i]), "HELMGATE: exit status 2"};
        else
            name = text::upper(words[i]);
    }
    if (name.empty())
        return {"syscreate: no database named", "HELMGATE: exit status 2"};
    if (context.model.find("database", name) != nullptr)
        return {"syscreate: dbcr_error: database " + name + " already exists", "HELMGATE: exit status 1"};
    Record database("database");
    database.set("NAME", name);
    database.set("JOURNALING", journal ? "YES" : "NO");
    context.model.records("database").push_back(std::move(database));
    return {"syscreate: creating database files for " + name, "syscreate: create table sysdbauth",
            "syscreate: database " + name + " created" + (journal ? " with journaling" : ""),
            "HELMGATE: exit status 0"};
}

} // namespace qnsim::handlers
