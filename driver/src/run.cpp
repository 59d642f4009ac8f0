#include "run.hpp"

#include <ostream>
#include <system_error>

#include "conversion_run.hpp"
#include "description.hpp"
#include "hosting.hpp"
#include "walk.hpp"

namespace vantor {

using vantor::helper::ErrorReport;
using vantor::helper::Result;

Result<void> run_conversion(const Args& args, std::ostream& console) {
  ConversionRun run;
  run.args = args;
  run.console = &console;
  run.feature_files_folder = args.output_path / "featurefiles" / "0";

  const std::filesystem::path api_folder = args.output_path / "api";
  std::error_code ec;
  std::filesystem::create_directories(api_folder, ec);
  if (ec) return ErrorReport::io(ec);
  run.description_path = api_folder / "features";

  VANTOR_TRY_VOID(push_directory(run, args.input_path));
  console << "Starting conversion process ...\n";
  VANTOR_TRY_VOID(walk(run));
  console << "Successfully converted " << run.geometry_counter
          << " geometries and wrote JSON file.\n";

  VANTOR_TRY(const std::string description, describe(run.features));
  VANTOR_TRY_VOID(write_description(run.description_path, description));

  if (args.start_server) VANTOR_TRY_VOID(host_output(args.output_path, console));
  return {};
}

}  // namespace vantor
