#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vantor {

// The extensions read as GOCAD: always, and only with --all-gocad-extensions (PLine, VSet,
// TSolid, Voxet, SGrid, Model3d and Well files of a GOCAD project).
inline constexpr std::array<std::string_view, 2> kGocadExtensions = {"ts", "gp"};
inline constexpr std::array<std::string_view, 7> kMoreGocadExtensions = {"pl", "vs", "so", "vo",
                                                                         "sg", "ml", "wl"};

// The reader a convertible file goes to.
enum class ReaderKind : unsigned char { Gocad, Obj };

// The reader for an exact, case-sensitive extension: "ts" and "gp" read as GOCAD, "obj" as
// Wavefront OBJ, and with `all_gocad_extensions` also "pl", "vs", "so", "vo", "sg", "ml", "wl" as
// GOCAD; nullopt for every other extension (such files are skipped).
std::optional<ReaderKind> reader_kind_for_extension(std::string_view extension,
                                                    bool all_gocad_extensions = false);

// The extension of a file name: the text after its last dot. nullopt when the name has no dot
// or its only dot is its first character (".obj" has none, "a.tar.gz" has "gz", "a." has "").
std::optional<std::string_view> file_extension(std::string_view file_name);

}  // namespace vantor
