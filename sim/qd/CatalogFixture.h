// The fixture of the simulated relational catalogue: a readable text that describes the catalogue of one or more
// databases, parsed into a CatalogModel.
//
// Format, line by line; "#" starts a comment line, blank lines are ignored. Every other line is a record keyword
// followed by NAME=value fields; a value is a run without blanks or a double-quoted text in which "" stands for
// one quote. Fields in brackets may be left out.
//   database NAME [account=A]            starts a database; A (default SYSADM) is the account its sessions sign
//                                        on as, which SYSADM.SYSDBAUTH's USER column gives
//   tablespace id= name= [subspaces=]    a tablespace (ids may have gaps); SYSTEM (id 1) is added when missing
//   table id= owner= name= tablespace= [creator=]
//                                        a user table; the lines below up to the next table belong to it
//   column name= type= [width= scale= null=Y|N default= lob_tablespace= inline= store_with=]
//                                        a column of the table, ids counted from 1 in the order given;
//                                        lob_tablespace names a tablespace and store_with a column of the table
//   index id= name= columns=A,B [method=B|H|R owner= type= compress=Y|N tablespace= order=A|D]
//   segment id= [tag= loaded= rows= invalid=Y|N invalid_time=]
//   file name= group= segment= [type=T|L|H|V index= size= vset= fset=]
//                                        a segment file; H and V files name their index
//   range index= segment= type= [low= high=]
//                                        a row of SYSRANGES_<type> for a range index of the table
//   view owner= name= text= [creator=]   one row of a view's text; repeated lines of one view give SEQ 1, 2...
//   synonym name= owner= object= object_owner= [creator= public=0|1]
//   dbauth grantee= [dba= resource= scan=]      a SYSDBAUTH row ("y" held, blank not)
//   tabauth grantee= table= owner= [grantor= del= ndx= ins= sel= upd=]
//   qnuser account= tablespace=          an account's default tablespace (SYSQNUSERS)
//   subspace tablespace= number= vset= fset= group= [type=A|T|H|V|L vtf= atf=0-3 edc=D|Y|N max_ext= hold=
//            hold_special=]              a subspace of a tablespace (SYSARKSPACES; the defaults DEFAULT, 0, D, 0)
//   scale [tables= columns= accounts=]   adds generated tables SCALE_T<n> with their columns, and accounts
//                                        SCALE_A<n> with SYSDBAUTH rows
// The catalogue's own tables are added by the writer. A bad line is refused with its number as the error code
// (0: a check over the whole fixture, such as an unknown tablespace name or a duplicate id).
#pragma once

#include "platform/Result.h"
#include "sim/qd/CatalogModel.h"

#include <filesystem>
#include <string_view>

namespace qdsim {

platform::Result<CatalogModel> parseCatalogFixture(std::string_view text);
platform::Result<CatalogModel> loadCatalogFixture(const std::filesystem::path& path);

//! The sample catalogue of the tests and the demo: $HELMGATE_SOURCE/sim/sites/sample.qd, else the one beside the
//! sources this library was built from.
std::filesystem::path sampleCataloguePath();

} // namespace qdsim
