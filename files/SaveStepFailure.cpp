// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveStepFailure.h"

#include <cstring>

namespace lcd {

SaveStepFailure::SaveStepFailure(int error) : std::runtime_error(std::strerror(error)) {}

}  // namespace lcd
