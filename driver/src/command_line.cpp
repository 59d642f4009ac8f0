#include "command_line.hpp"

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <vector>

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
    "      also convert the project's .pl, .vs, .so, .vo, .sg and .ml files\n"
    "  vantor -i models -o endpoint --preview --start-server\n"
    "      check the endpoint in a browser at the printed .../preview/ address";

struct RawArgs {
  std::string input_path;
  std::string target_platform = "both";
  std::string output_path;
  bool start_server = false;
  bool keep_going = false;
  bool all_gocad_extensions = false;
  bool preview = false;
  unsigned jobs = 0;
};

std::vector<std::string> platform_words() {
  std::vector<std::string> words;
  for (TargetPlatform platform : kTargetPlatforms) {
    words.emplace_back(target_platform_text(platform));
  }
  return words;
}

void describe_options(CLI::App& app, RawArgs& raw) {
  app.description(kDescription);
  app.set_version_flag("-V,--version", "vantor 0.2.0");
  app.add_option("-i,--input-path", raw.input_path,
                 "Input folder where to look for geometries of interest")
      ->option_text("INPUT_PATH")
      ->required();
  app.add_option("--target-platform", raw.target_platform,
                 "Target platform for this new endpoint. By default, Android and iOS will both "
                 "be supported")
      ->type_name("TARGET_PLATFORM")
      ->check(CLI::IsMember(platform_words()))
      ->capture_default_str();
  app.add_option("-o,--output-path", raw.output_path,
                 "Output path that will hold all converted files and JSON information. This "
                 "folder will need to be hosted")
      ->option_text("OUTPUT_PATH")
      ->required();
  app.add_flag("--start-server", raw.start_server,
               "Defines if a http server should be started immediately using python. Defaults "
               "to false");
  app.add_flag("-k,--keep-going", raw.keep_going,
               "Skip a file or object that cannot be converted (one \"Skipped\" line each on "
               "standard error), convert the rest and describe what converted; the exit status "
               "is 1 when anything was skipped");
  app.add_flag("--all-gocad-extensions", raw.all_gocad_extensions,
               "Also read GOCAD files ending in .pl, .vs, .so, .vo, .sg and .ml");
  app.add_flag("--preview", raw.preview,
               "Also write a browser page into OUTPUT_PATH/preview/ that shows the endpoint as "
               "each phone loads it (layers, models, triangle counts); open it through the "
               "server, e.g. with --start-server");
  app.add_option("-j,--jobs", raw.jobs,
                 "Number of threads that convert; the output is the same for every number. "
                 "Defaults to the number of processors this process may use")
      ->type_name("N")
      ->check(CLI::Range(1u, kMaxJobs));
  app.footer(kExamples);
}

// The parser's message; for missing options, one line per option left out, as the parser
// stops at the first.
std::string error_text(const CLI::App& app, const CLI::ParseError& error) {
  if (dynamic_cast<const CLI::RequiredError*>(&error) == nullptr) {
    return std::string(error.what()) + '\n';
  }
  std::string text;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_required() && option->count() == 0) {
      text += option->get_name() + " is required\n";
    }
  }
  return text.empty() ? std::string(error.what()) + '\n' : text;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv, std::ostream& out,
                               std::ostream& err) {
  CLI::App app{"", "vantor"};
  RawArgs raw;
  describe_options(app, raw);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return {std::nullopt, 0};
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << '\n';
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& e) {
    err << error_text(app, e) << CLI::Formatter().make_usage(&app, app.get_name())
        << "Run with --help for more information.\n";
    return {std::nullopt, 2};
  }
  // The parser already checked the platform word against the same list.
  Args args;
  args.input_path = raw.input_path;
  args.target_platform =
      target_platform_from_text(raw.target_platform).value_or(TargetPlatform::Both);
  args.output_path = raw.output_path;
  args.start_server = raw.start_server;
  args.keep_going = raw.keep_going;
  args.all_gocad_extensions = raw.all_gocad_extensions;
  args.preview = raw.preview;
  args.jobs = raw.jobs;
  return {args, 0};
}

}  // namespace vantor
