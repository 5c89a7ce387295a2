// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include "RecordedBus.h"

namespace lcd::testing {

// The recorded bus as a GoogleTest fixture.
class BusFixture : public ::testing::Test, public RecordedBus {};

}  // namespace lcd::testing
