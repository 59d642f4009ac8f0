#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "helper/result.hpp"
#include "parsers/gocad/parse_buffer.hpp"

namespace vantor::parsers::obj {

// One material of an MTL file, with the values a material starts with.
struct MtlMaterial {
  std::string name;
  std::array<float, 3> ambient{};
  std::array<float, 3> diffuse{};
  std::array<float, 3> specular{};
  float shininess = 0.0f;
  float dissolve = 1.0f;
  float refraction_index = 1.0f;
  std::optional<std::uint8_t> illum;
  std::string ambient_texture;
  std::string diffuse_texture;
  std::string specular_texture;
  std::string normal_texture;
  std::string shininess_texture;
  std::string dissolve_texture;
  // Every other keyword with the rest of its line (a later line replaces an earlier one).
  std::map<std::string, std::string> other_keys;
};

// The named materials of one MTL file in file order, and each name's index (the last material
// of a name wins).
struct MtlMaterials {
  std::vector<MtlMaterial> materials;
  std::unordered_map<std::string, std::size_t> index_of;
};

// Reads the MTL text of `buffer`. Materials without a name are dropped. Fails with ReadError
// (not UTF-8, a line longer than the buffer), InvalidObjectName ("newmtl" without a name),
// MaterialParseError (a value that does not convert or is not finite, a texture line without a
// name), or the I/O error.
vantor::helper::Result<MtlMaterials> read_mtl_materials(gocad::ParseBuffer& buffer);

// The same over text in memory.
vantor::helper::Result<MtlMaterials> read_mtl_text(std::string_view text);

// The MTL file at `path`. Fails with OpenFileFailed when it is missing, not a regular file
// (a folder, FIFO or device is never opened) or cannot be opened, else as above.
vantor::helper::Result<MtlMaterials> read_mtl_materials(const std::filesystem::path& path);

}  // namespace vantor::parsers::obj
