// Names of the relational catalogue looked up by id: tablespace names by their id, the column names of one table by
// column id, the column names of every table by owner, table and column id. Ids have gaps (a dropped tablespace)
// and column ids repeat from table to table, so a name is never found by its position in a reply.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

//! Name by key; the key is the values that come before the name in a row, joined by catalogueKey.
using CatalogueNames = std::map<std::string, std::string, std::less<>>;

//! The key of a row's leading values ("4"; "SYSADM", "EMPLOYEES", "6").
std::string catalogueKey(std::initializer_list<std::string_view> parts);

//! Adds a reply row (its leading values, then the name); a row of one value adds nothing.
void addCatalogueName(CatalogueNames& names, const std::vector<std::string>& row);

//! The name of the key; empty when there is none.
std::string catalogueName(const CatalogueNames& names, std::initializer_list<std::string_view> key);

} // namespace arkadmin
