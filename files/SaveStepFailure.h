// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace lcd {

// A step of a save that failed, with the system's reason (or one of our own). SaveFileAtomically turns it
// into the message that names the file; the steps themselves do not know which names the person gave.
class SaveStepFailure : public std::runtime_error {
  public:
    explicit SaveStepFailure(int error);
    explicit SaveStepFailure(const std::string& reason) : std::runtime_error(reason) {}
};

}  // namespace lcd
