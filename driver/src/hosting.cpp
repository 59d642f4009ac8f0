#include "hosting.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "address_qr.hpp"
#include "path_text.hpp"
#include "platform/child_process.hpp"
#include "platform/local_address.hpp"
#include "platform/terminal.hpp"

namespace vantor {

using vantor::helper::ErrorReport;
using vantor::helper::Result;

namespace {

// The console is standard output.
constexpr int kConsoleFd = 1;

}  // namespace

Result<void> host_output(const std::filesystem::path& output_path, bool preview,
                         std::ostream& console) {
  VANTOR_TRY(std::string folder, path_text(output_path));
  const std::optional<std::string> address = platform::own_ipv4_address();
  console << "\nStarting up server and hosting " << folder << " ...\n";
  if (address) {
    console << "Manually add \"http://" << *address
            << ":8000\" to your endpoints in Orvela[AR] to access your models now.\n";
  }
  if (preview) {
    // The server listens on every interface: this machine's own browser reaches it as localhost.
    console << "Open \"http://" << address.value_or("localhost")
            << ":8000/preview/\" in a browser to preview the endpoint.\n";
  }
  // A phone's camera reads the address off the screen: only for someone at a terminal.
  if (platform::is_terminal(kConsoleFd)) {
    const std::string host = address.value_or("127.0.0.1");
    const std::string url = "http://" + host + (preview ? ":8000/preview/" : ":8000");
    console << address_qr_text(url, host.starts_with("127."),
                               platform::terminal_columns(kConsoleFd));
  }
  // The server may run for hours: the user must see the address before it starts.
  console.flush();
  // Its exit status does not matter: a server that stops at once (port taken) is no failure.
  std::vector<std::string> python = platform::python_command();
  const std::string program = python.front();
  python.erase(python.begin());
  python.insert(python.end(), {"-m", "http.server", "-d", folder});
  const Result<int> status = platform::run_discarding_output(program, python);
  if (!status) {
    return ErrorReport::message(
        "Issues hosting server. Make sure python3 is available. Error message: " +
        status.error().display());
  }
  return {};
}

}  // namespace vantor
