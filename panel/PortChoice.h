// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "port/Transports.h"

namespace lcd {

class Dialogs;
class PortSystemCalls;

// Which transports StartDriver tries. With several parallel ports and none at the usual address, the
// person says once which one the display hangs on, and that choice is kept; a cancel leaves it open, and
// the error box then says why no port opened.
class PortChoice {
  public:
    PortRequest RequestToOpen(PortSystemCalls& calls, Dialogs& dialogs);

  private:
    std::string chosenParport_;
};

}  // namespace lcd
