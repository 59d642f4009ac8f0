#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "helper/result.hpp"
#include "parsers/gocad/gocad_type.hpp"
#include "parsers/object_header.hpp"

namespace vantor::parsers::gocad {

// Lists the objects of the GOCAD file `dir / file_name` that `requested` selects, in file
// order, each with name, colour, metadata, property declarations, region colours, property
// styles and painted variable, byte range and type. The members of group objects (HomogeneousGroup,
// HeterogeneousGroup), at any depth, are listed as objects; a member without ZPOSITIVE takes its
// group's, and a member without a colour of its own takes that of the innermost group whose HEADER
// colours its type (as header_colour picks the key; a group colour that does not parse is passed
// over with a WARN). Objects whose first line names a type this reader does not know (Model3d, ...)
// are skipped with a WARN. Type words match in any ASCII case. A listed object whose HEADER gives
// no name is named after the file: the first such object the file's stem, the n-th `{stem}_{n}`,
// counting the nameless objects of known type whether `requested` lists them or not, so that an
// object's name does not depend on the kinds asked for.
// Fails when the file cannot be opened or read (ParserError::InvalidFile, I/O error), with "Gocad
// file ends with incomplete geometry." when the file ends inside an object or group, with
// "Gocad group has unbalanced BEGIN_MEMBERS/END_MEMBERS." when a group's members are not
// enclosed by that pair, or with the first header error of any listed object. With
// `passed_over`, the types of the objects of known type that `requested` does not select are
// appended to it in file order (their headers are not read).
vantor::helper::Result<ObjectHeaderList> read_object_headers(
    const std::filesystem::path& dir, std::string_view file_name, RequestedKind requested,
    std::vector<GocadType>* passed_over = nullptr);

// The same scan over a file's bytes held in memory; nameless objects keep an empty name.
vantor::helper::Result<ObjectHeaderList> read_object_headers(std::string_view text,
                                                             RequestedKind requested);

}  // namespace vantor::parsers::gocad
