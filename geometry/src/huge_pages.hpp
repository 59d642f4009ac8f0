#pragma once

// The huge-page hint lives in helper/huge_pages.hpp; this name stays only for s_grid.cpp,
// which is being restructured on another branch. Drop it once that file includes the helper.
#include "helper/huge_pages.hpp"

namespace vantor::geometry::detail {
using helper::advise_huge_pages;
}  // namespace vantor::geometry::detail
