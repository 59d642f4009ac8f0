#pragma once

#include <iosfwd>

#include "args.hpp"
#include "helper/result.hpp"

namespace vantor {

// One whole run for parsed arguments: creates <output>/api, walks the input folder and
// converts what it finds, writes the endpoint description and, on request, serves the output
// folder until the server ends. Progress lines go to `console`. Fails with the message that
// ends the run (exit status 1); what was written before stays.
vantor::helper::Result<void> run_conversion(const Args& args, std::ostream& console);

}  // namespace vantor
