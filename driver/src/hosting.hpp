#pragma once

#include <filesystem>
#include <iosfwd>

#include "helper/result.hpp"

namespace vantor {

// Serves `output_path` with "python3 -m http.server -d <output_path>" (port 8000): prints the
// hosting line and, when this machine's address is known, the address to add in the viewer
// to `console`, followed by the address of the preview page when `preview` is set; when standard
// output is a terminal, then the QR code of the preview page's address with `preview`, else of
// the endpoint's (address_qr_text; 127.0.0.1 when only loopback is known). Then waits until
// the server ends, whatever its exit status. Fails with "Issues hosting server. Make sure python3
// is available. Error message: <I/O text>" when the server cannot be started, or when the path is
// not valid UTF-8.
vantor::helper::Result<void> host_output(const std::filesystem::path& output_path, bool preview,
                                         std::ostream& console);

}  // namespace vantor
