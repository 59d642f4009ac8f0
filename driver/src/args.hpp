#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// Which viewer formats a run writes; the numeric order is part of the contract.
enum class TargetPlatform : unsigned char { Android, Ios, Both };

inline constexpr TargetPlatform kTargetPlatforms[] = {TargetPlatform::Android, TargetPlatform::Ios,
                                                      TargetPlatform::Both};

// The command-line word of a platform: "android", "ios" or "both".
std::string_view target_platform_text(TargetPlatform platform);

// The platform named by an exact, case-sensitive command-line word; nullopt for any other.
std::optional<TargetPlatform> target_platform_from_text(std::string_view text);

// True when the platform takes the USD ASCII file (ios, both).
constexpr bool writes_usd(TargetPlatform platform) { return platform != TargetPlatform::Android; }

// True when the platform takes the OBJ and MTL files (android, both).
constexpr bool writes_obj(TargetPlatform platform) { return platform != TargetPlatform::Ios; }

// One plane of --grid-sections: the node layer at `fraction` (0 to 1) of axis u, v or w.
struct SectionPlane {
  char axis = 'u';
  double fraction = 0.5;

  friend bool operator==(const SectionPlane&, const SectionPlane&) = default;
};

// The value range of --color-range.
struct ColourRange {
  double low = 0.0;
  double high = 1.0;
};

// The parsed command line.
struct Args {
  std::filesystem::path input_path;
  TargetPlatform target_platform = TargetPlatform::Both;
  std::filesystem::path output_path;
  bool start_server = false;
  // Skip a failing file or object, convert the rest, and end with exit status 1.
  bool keep_going = false;
  // Also read GOCAD's own extensions pl, vs, so, vo, sg and ml.
  bool all_gocad_extensions = false;
  // Convert every object of a GOCAD file, not only its TSurfs.
  bool all_objects = false;
  // Write the browser preview page into <output>/preview/.
  bool preview = false;
  // Remove the api/, featurefiles/ and preview/ folders of an earlier run before converting.
  bool clean = false;
  // Threads that convert (-j); 0 takes the number of processors the process may use.
  unsigned jobs = 0;
  // Meshes a phone can show (phone_step.hpp): a solid as its outer skin, lines as tubes and
  // points as markers of `line_radius` (0: from the object's size, layer_markers.hpp), and at most
  // `max_triangles` triangles per object (0: no limit).
  bool solid_boundary = false;
  bool mesh_lines = false;
  double line_radius = 0.0;
  std::uint64_t max_triangles = 0;
  // Colour by property (colour_step.hpp): the property names tried in order ("elevation" for the
  // vertex z, "auto" for the one the file paints with); empty for no colouring. A map and a
  // range given here win over those of the file.
  std::vector<std::string> color_by;
  std::string color_map;
  std::optional<ColourRange> color_range;
  // Planes through every coloured voxet and SGrid; empty for none.
  std::vector<SectionPlane> grid_sections;
  // Leave out the notices about single files and objects (-q), or print the warnings of each
  // file and object (-v); never both.
  bool quiet = false;
  bool verbose = false;
};

// True when the run colours objects by a property (--color-by).
inline bool colours_by_property(const Args& args) { return !args.color_by.empty(); }

// The most threads -j accepts.
inline constexpr unsigned kMaxJobs = 1024;

}  // namespace vantor
