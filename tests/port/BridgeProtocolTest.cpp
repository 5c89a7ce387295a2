// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/BridgeProtocol.h"

#include <gtest/gtest.h>

namespace lcd::bridge {
namespace {

TEST(BridgeCrc, GivesTheCataloguesCheckValue) {
    const std::string text = "123456789";
    EXPECT_EQ(Crc(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())), 0x6F91);
}

}  // namespace
}  // namespace lcd::bridge
