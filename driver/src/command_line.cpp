/*
 * Declares the command-line options with CLI11, checks their texts and fills Args, or ends the run
 * with a message and an exit status. parse_command_line binds a local Args to the parser through
 * the describe functions, and parsing then writes into it. Texts are checked before they are
 * converted, so the conversions can rely on the form the checks accept. Help and version go to the
 * output stream with status 0, and a faulty command line goes to the error stream with status 2.
 */
#include "command_line.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "geometry/colouring/colour_table.hpp"

namespace vantor {

namespace {

constexpr const char* kDescription =
    "This CLI tool allows users to convert a given set of 3D files into a structure that is "
    "compatible with Orvela[AR]. Check out our blog for an in-depth tutorial: "
    "README.md#usage";

constexpr const char* kExamples =
    "Examples:\n"
    "  vantor -i models -o endpoint --keep-going\n"
    "      convert what can be converted and list what was skipped\n"
    "  vantor -i models -o endpoint --all-gocad-extensions\n"
    "      also convert the project's .pl, .vs, .so, .vo, .sg, .ml and .wl files\n"
    "  vantor -i models -o endpoint --target-platform android --all-objects\n"
    "      also convert the points, lines and wells that share a file with surfaces\n"
    "  vantor -i models -o endpoint --preview --start-server\n"
    "      check the endpoint in a browser at the printed .../preview/ address\n"
    "  vantor -i models -o endpoint --all-gocad-extensions --all-objects --solid-boundary \\\n"
    "         --mesh-lines --max-triangles 100000 --keep-going\n"
    "      models a phone shows well: solids as skins, lines and points as meshes\n"
    "  vantor -i models -o endpoint --all-gocad-extensions --color-by auto --grid-sections\n"
    "      every object in the colours of its property, voxets and SGrids with sections";

// Starts with a blank line because it is joined directly to the end of kExamples in the help
// footer.
constexpr const char* kFailureLine =
    "\n\nAfter an \"Error:\" line (and after a \"Skipped\" line when there is more to say than "
    "that -k converts the rest), a line says where and what next, e.g.\n"
    "  In wells/collars.pl, object W1 (PLine): --mesh-lines or --target-platform android "
    "converts it; -k converts the rest";

// "--target-platform WORD": the exact word of a platform, handed on as the enum's number,
// which the parser then reads into Args. The texts are those of a member check of the words.
CLI::Validator platform_word() {
  // Built from the platform table, so the message and the help list the words the parser accepts:
  // "{android,ios,both}".
  std::string words;
  for (TargetPlatform platform : kTargetPlatforms) {
    words += words.empty() ? "{" : ",";
    words += target_platform_text(platform);
  }
  words += '}';
  return CLI::Validator(
      [words](std::string& text) -> std::string {
        const std::optional<TargetPlatform> platform = target_platform_from_text(text);
        if (!platform) return text + " not in " + words;
        // "both" becomes "2", its position in the enum. A number typed by the user is refused,
        // because the word lookup comes first.
        text = std::to_string(static_cast<unsigned>(*platform));
        return {};
      },
      words);
}

// "--max-triangles N": a whole number from 1; a sign, a fraction or a number beyond 64 bits is
// refused rather than wrapped or rounded.
std::string check_triangle_budget(const std::string& text) {
  std::uint64_t value = 0;
  // Reading into an unsigned type refuses any sign, and a number beyond 64 bits sets an error.
  // "10.5" is read only up to the point, so the end test refuses it.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Zero is refused although Args uses it for "no limit"; that is had by leaving the option out.
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) {
    return "N must be a whole number from 1 to " +
           std::to_string(std::numeric_limits<std::uint64_t>::max()) + ", not " + text;
  }
  return {};
}

// "--line-radius R": a finite number above 0.
std::string check_radius(const std::string& text) {
  double value = 0;
  // from_chars also reads "inf" and "nan", hence the test for a finite number. An exponent such as
  // "1e-2" is accepted, a leading plus sign is not.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value <= 0) {
    return "R must be a number above 0, not " + text;
  }
  return {};
}

// Options that make models a phone can show; without them every output stays as it is.
void describe_phone_options(CLI::App& app, Args& args) {
  // The option writes straight into Args, and the check sees the text first, so a refused number
  // is never converted.
  app.add_option("--max-triangles", args.max_triangles,
                 "Simplify every object of more than N triangles to at most N (the parts of an "
                 "object share N); one \"Simplified\" line per object. Phones show about "
                 "100000 well")
      ->type_name("N")
      ->check(CLI::Validator(check_triangle_budget, "", "triangle budget"));
  app.add_flag("--solid-boundary", args.solid_boundary,
               "Write a TSolid as its outer surface (the faces of one tetrahedron only), for "
               "both targets");
  // The pointer is kept because --line-radius depends on this flag: given alone, the radius is
  // refused instead of silently having no effect.
  CLI::Option* mesh_lines =
      app.add_flag("--mesh-lines", args.mesh_lines,
                   "Write every PLine as tubes and every VSet as small octahedra, triangle "
                   "meshes that both targets show");
  app.add_option("--line-radius", args.line_radius,
                 "Radius of the tubes and markers of --mesh-lines, in model units. Defaults to "
                 "0.5 % of each object's bounding-box diagonal (of its layer's for a lone point)")
      ->type_name("R")
      ->check(CLI::Validator(check_radius, "", "radius"))
      ->needs(mesh_lines);
}

// A whole text read as one finite number.
std::optional<double> finite_number(std::string_view text) {
  double value = 0;
  // The whole text has to be used up, so "0.5x", " 1" and an empty text all give nothing. The
  // range and section parsers rely on this to refuse stray characters.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// "--color-by NAME[,NAME...]": names without blanks at their ends, none empty.
std::string check_property_names(const std::string& text) {
  // The option splits its text at commas before this check, so "porosity, age" arrives as
  // "porosity" and " age", and the second is refused. Blanks inside a name are fine. The quotes in
  // the message make the outer blanks visible.
  if (text.empty() || text.front() == ' ' || text.back() == ' ') {
    return "NAME must be a property name, not \"" + text + "\"";
  }
  return {};
}

// "--color-map NAME": one of the maps we hold.
std::string check_map_name(const std::string& text) {
  // Uses the same lookup as the colour step, which dereferences the result for a command-line map
  // without testing it again. The names are listed only on failure.
  if (vantor::geometry::named_colour_table(text) != nullptr) return {};
  std::string names;
  for (std::string_view name : vantor::geometry::colour_table_names()) {
    names += names.empty() ? "" : ", ";
    names += name;
  }
  return text + " is not a colour map; the maps are " + names;
}

// "--color-range LOW:HIGH": two finite numbers, LOW below HIGH.
std::optional<ColourRange> colour_range(std::string_view text) {
  // Split at the first colon. "-5:10" gives -5 and 10; "0:1:2" leaves "1:2" for the upper end,
  // which is not a number, so the whole text is refused.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<double> low = finite_number(text.substr(0, colon));
  const std::optional<double> high = finite_number(text.substr(colon + 1));
  // Equal ends are refused too, since a range of no width cannot be spread over a colour map.
  if (!low || !high || !(*low < *high)) return std::nullopt;
  return ColourRange{*low, *high};
}

// Parses the text only to judge it. The option's callback parses it again to store it, so both
// follow the same rules.
std::string check_colour_range(const std::string& text) {
  if (colour_range(text)) return {};
  return "LOW:HIGH must be two numbers with LOW below HIGH, not " + text;
}

// "--grid-sections [SPEC]": AXIS=FRACTION items, e.g. "u=0.5,w=0.25"; no text takes the three
// middle planes.
std::optional<std::vector<SectionPlane>> section_planes(std::string_view text) {
  // Tested only before the loop. An empty item later on, as after the last comma of "u=0.5,", is
  // an error and not a request for the middle planes.
  if (text.empty()) return std::vector<SectionPlane>{{'u', 0.5}, {'v', 0.5}, {'w', 0.5}};
  std::vector<SectionPlane> planes;
  while (true) {
    // Without a further comma, substr takes the rest of the text, and the same test ends the loop
    // once that item is stored. "u=0.5,w=0.25" makes two rounds and gives two planes.
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    // The shortest item is an axis, "=" and one digit. The length is tested first so that the two
    // characters can be read. Axis letters are lower case only.
    if (item.size() < 3 || item[1] != '=' || (item[0] != 'u' && item[0] != 'v' && item[0] != 'w')) {
      return std::nullopt;
    }
    const std::optional<double> fraction = finite_number(item.substr(2));
    // Both ends are allowed: 0 is the first node layer of the axis and 1 the last.
    if (!fraction || *fraction < 0 || *fraction > 1) return std::nullopt;
    // Repeated axes are kept in the order given, so "w=0.25,w=0.75" cuts two planes across w.
    planes.push_back({item[0], *fraction});
    if (comma == std::string_view::npos) return planes;
    text.remove_prefix(comma + 1);
  }
}

// Options that colour objects by their properties; without them every output stays as it is.
void describe_colour_options(CLI::App& app, Args& args) {
  // Kept as the option the other three depend on: a map, a range or sections without --color-by
  // are refused, as they would change nothing.
  CLI::Option* color_by =
      app.add_option("--color-by", args.color_by,
                     "Colour every object by the first of these properties it holds (a PVRTX or "
                     "PATOM column, a Voxet or SGrid property), as a colour-ramp texture "
                     "for both targets; \"elevation\" is the vertex z, \"auto\" the property "
                     "the file paints with, else its first. Voxets and SGrids become the faces "
                     "of their live cells. One \"Colored\" line per object")
          ->type_name("NAME[,NAME...]")
          ->delimiter(',')
          ->check(CLI::Validator(check_property_names, "", "property names"));
  app.add_option("--color-map", args.color_map,
                 "The colour map of every coloured object, instead of the file's own or the "
                 "default (viridis; a categorical palette for up to 64 whole-number values): "
                 "viridis, cividis, magma, inferno, plasma, turbo or gray")
      ->type_name("NAME")
      ->check(CLI::Validator(check_map_name, "", "colour map"))
      ->needs(color_by);
  // Stored through a callback because LOW:HIGH is one text for two numbers. Args is captured by
  // reference and must still exist when parsing runs.
  app.add_option_function<std::string>(
         "--color-range",
         [&args](const std::string& text) { args.color_range = colour_range(text); },
         "The values at the two ends of the colour map, instead of the file's clips or the "
         "2nd to 98th percentile of each object's values; values beyond them clamp")
      ->type_name("LOW:HIGH")
      ->check(CLI::Validator(check_colour_range, "", "value range"))
      ->needs(color_by);
  // The dereference holds because the check below runs before the callback and refuses whatever
  // section_planes cannot read. The text may be left out, and the callback then gets the default
  // planes.
  app.add_option_function<std::string>(
         "--grid-sections",
         [&args](const std::string& text) { args.grid_sections = *section_planes(text); },
         "Add planes through every coloured voxet and SGrid, each a part of the object: "
         "AXIS=FRACTION items of the axes u, v, w (e.g. u=0.5,w=0.25,w=0.75); without SPEC the "
         "three middle planes")
      ->type_name("[SPEC]")
      ->expected(0, 1)
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            if (section_planes(text)) return {};
            return "SPEC must be AXIS=FRACTION items (u, v or w; 0 to 1), not " + text;
          },
          "", "section planes"))
      ->needs(color_by);
}

// How much a run says on the console; without them it says what it says now.
void describe_message_options(CLI::App& app, Args& args) {
  // Kept so that --verbose can exclude it; giving both is a parse error, which is how Args never
  // has the two set together.
  CLI::Option* quiet = app.add_flag(
      "-q,--quiet", args.quiet,
      "Leave out the notices about single files and objects (\"Not converted\", \"No geometry\", "
      "\"Simplified\", \"Colored\", files without extension...); errors, "
      "\"Skipped\" lines and the summary stay");
  app.add_flag("-v,--verbose", args.verbose,
               "Also print the warnings met in each file and object on standard error, as "
               "\"Warning: FILE, object NAME: MESSAGE\"")
      ->excludes(quiet);
}

// Binds the options to fields of `args` by reference, so `args` has to outlive the parse. An
// option left out leaves its field at the default written in Args.
void describe_options(CLI::App& app, Args& args, std::string_view version) {
  app.description(kDescription);
  // This flag ends parsing with an exception that parse_command_line turns into the version line.
  app.set_version_flag("-V,--version", std::string(version));
  // Required, as is the output path below. Only its presence is checked here, not whether the
  // folder exists.
  app.add_option("-i,--input-path", args.input_path,
                 "Input folder where to look for geometries of interest")
      ->option_text("INPUT_PATH")
      ->required();
  // A transform instead of a check, because the word has to be replaced by its number before
  // conversion. The default is given as a word so that the help shows "both" and not a number.
  app.add_option("--target-platform", args.target_platform,
                 "Target platform for this new endpoint. By default, Android and iOS will both "
                 "be supported")
      ->type_name("TARGET_PLATFORM")
      ->transform(platform_word())
      ->default_str(std::string(target_platform_text(args.target_platform)));
  app.add_option("-o,--output-path", args.output_path,
                 "Output path that will hold all converted files and JSON information. This "
                 "folder will need to be hosted")
      ->option_text("OUTPUT_PATH")
      ->required();
  app.add_flag("--start-server", args.start_server,
               "Defines if a http server should be started immediately using python. Defaults "
               "to false");
  app.add_flag("-k,--keep-going", args.keep_going,
               "Skip a file or object that cannot be converted (one \"Skipped\" line each on "
               "standard error), convert the rest and describe what converted; the exit status "
               "is 1 when anything was skipped");
  app.add_flag("--all-gocad-extensions", args.all_gocad_extensions,
               "Also read GOCAD files ending in .pl, .vs, .so, .vo, .sg, .ml and .wl");
  app.add_flag("--all-objects", args.all_objects,
               "Convert every object of a GOCAD file in file order, whatever kinds it mixes; by "
               "default a file holding TSurfs converts only those (a \"Not converted\" line "
               "names the others)");
  app.add_flag("--preview", args.preview,
               "Also write a browser page into OUTPUT_PATH/preview/ that shows the endpoint as "
               "each phone loads it (layers, models, triangle counts); open it through the "
               "server, e.g. with --start-server");
  app.add_flag("--clean", args.clean,
               "Before converting, remove the api/, featurefiles/ and preview/ folders an "
               "earlier run left in OUTPUT_PATH, and nothing else (links as links); refused "
               "when OUTPUT_PATH holds other files but no endpoint");
  // The range starts at 1, so 0 cannot be typed; it stays the mark for "not given", which takes
  // the processor count.
  app.add_option("-j,--jobs", args.jobs,
                 "Number of threads that convert; the output is the same for every number. "
                 "Defaults to the number of processors this process may use")
      ->type_name("N")
      ->check(CLI::Range(1u, kMaxJobs));
  describe_phone_options(app, args);
  describe_colour_options(app, args);
  describe_message_options(app, args);
  app.footer(std::string(kExamples) + kFailureLine);
}

// The parser's message; for missing options, one line per option left out, as the parser
// stops at the first.
std::string error_text(const CLI::App& app, const CLI::ParseError& error) {
  // Other errors concern one option or word, and the parser's own text is enough.
  if (dynamic_cast<const CLI::RequiredError*>(&error) == nullptr) {
    return std::string(error.what()) + '\n';
  }
  std::string text;
  // With neither path given, this yields "--input-path is required" and "--output-path is
  // required", so the user can mend both at once.
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_required() && option->count() == 0) {
      text += option->get_name() + " is required\n";
    }
  }
  // The same error type can be raised when no single option is missing; the parser's message then
  // keeps the output from being empty.
  return text.empty() ? std::string(error.what()) + '\n' : text;
}

}  // namespace

// Does not exit the process itself. The result holds either the arguments, or no arguments and the
// status to end with, so the caller has to test for arguments first.
CommandLine parse_command_line(int argc, const char* const* argv, std::string_view version,
                               std::ostream& out, std::ostream& err) {
  CLI::App app{"", "vantor"};
  Args args;
  describe_options(app, args, version);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Help and version arrive as exceptions derived from ParseError. Their handlers must stand
    // before the general one, or asking for help would end as an error with status 2.
    out << app.help();
    return {std::nullopt, 0};
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << '\n';
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& e) {
    // The message comes first, then the usage line and the hint, all on the error stream, so
    // redirected output stays free of them.
    err << error_text(app, e) << CLI::Formatter().make_usage(&app, app.get_name())
        << "Run with --help for more information.\n";
    return {std::nullopt, 2};
  }
  return {args, 0};
}

}  // namespace vantor
