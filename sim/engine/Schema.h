// The kinds of objects in the site model: the fixture section that holds each, the XML element of its records,
// the key field, the fields a brief and a full listing show, and the fields a fixture may set. Field lists are
// written as blank-separated names so that the table reads like the replies.
#pragma once

#include "sim/engine/Text.h"

#include <span>
#include <string_view>
#include <vector>

namespace qnsim {

struct KindSchema
{
    std::string_view kind;         //!< fixture section name and Record kind ("account")
    std::string_view element;      //!< XML record element ("ACCTINFO"); empty: never listed
    std::string_view root;         //!< XML root of a listing ("ACCOUNTS")
    std::string_view keyField;     //!< the field the section header names; empty: no key
    std::string_view parentKind;   //!< a child section belongs to the latest record of this kind
    std::string_view briefFields;  //!< shown without /FULL
    std::string_view fullFields;   //!< shown with /FULL
    std::string_view storedFields; //!< fields a fixture may set besides the full list (never shown as such)
    text::Case keyCase = text::Case::Insensitive;

    std::vector<std::string_view> brief() const { return text::words(briefFields); }
    std::vector<std::string_view> full() const { return text::words(fullFields); }
    //! Whether a fixture may give the field.
    bool allows(std::string_view field) const;
};

std::span<const KindSchema> kindSchemas();
//! The schema of a kind; the kind must exist (assert).
const KindSchema& schemaOf(std::string_view kind);
const KindSchema* findSchema(std::string_view kind);

} // namespace qnsim
