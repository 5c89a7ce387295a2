// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>

#include "FakeKernel.h"

namespace lcd::testing {

// The machines most tests run on, as settings of the one fake kernel.

// No parallel-port driver and no right to direct I/O, so no window or command test can reach hardware.
class NoPortSystemCalls : public FakeKernel {
  public:
    NoPortSystemCalls() {
        parportDriverLoaded = false;
        baseAddresses.clear();
        iopermResult = -EPERM;
    }
};

// A kernel that knows the given parallel ports (name and base-addr text), each of which opens and takes
// every write; no right to direct I/O.
class KnownParportsSystemCalls : public FakeKernel {
  public:
    explicit KnownParportsSystemCalls(std::map<std::string, std::string> bases) {
        baseAddresses = std::move(bases);
        iopermResult = -EPERM;
    }
};

// A kernel that offers the parallel port at 0x378 as /dev/parport0.
class Parport0SystemCalls : public KnownParportsSystemCalls {
  public:
    Parport0SystemCalls()
        : KnownParportsSystemCalls(std::map<std::string, std::string>{{"parport0", "888\t1912\n"}}) {}
};

}  // namespace lcd::testing
