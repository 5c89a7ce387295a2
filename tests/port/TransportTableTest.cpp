// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "port/BridgeTransport.h"
#include "port/ParallelPort.h"
#include "port/Transports.h"

namespace lcd::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct SpecCase {
    const char* text;
    const char* row;  // the row it names; "" for auto; nullptr when the text is refused
    const char* argument;
};

class PortSpecTest : public ::testing::TestWithParam<SpecCase> {};

TEST_P(PortSpecTest, NamesItsRowAndArgumentOrIsRefused) {
    const SpecCase& c = GetParam();
    std::string error;
    const std::optional<PortSpec> spec = ParsePortSpec(c.text, error);
    if (c.row == nullptr) {
        EXPECT_FALSE(spec.has_value());
        EXPECT_FALSE(error.empty());
        return;
    }
    ASSERT_TRUE(spec.has_value()) << error;
    EXPECT_EQ(spec->row == nullptr ? std::string() : std::string(spec->row->name), c.row);
    EXPECT_EQ(spec->argument, c.argument);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PortSpecTest,
    ::testing::Values(
        SpecCase{"auto", "", ""}, SpecCase{"parport", "parport", ""},
        SpecCase{"parport:/dev/parport1", "parport", "/dev/parport1"}, SpecCase{"parport:", nullptr, ""},
        SpecCase{"direct", "direct", ""}, SpecCase{"direct:0x278", "direct", "0x278"},
        SpecCase{"direct:0XD010", "direct", "0XD010"}, SpecCase{"direct:0x0", nullptr, ""},
        SpecCase{"direct:0xfffd", nullptr, ""}, SpecCase{"direct:278", nullptr, ""},
        SpecCase{"bridge", "bridge", ""}, SpecCase{"bridge:/dev/ttyACM0", "bridge", "/dev/ttyACM0"},
        SpecCase{"bridge:", nullptr, ""}, SpecCase{"none", "none", ""}, SpecCase{"none:x", nullptr, ""},
        SpecCase{"serial", nullptr, ""}, SpecCase{"", nullptr, ""}));

TEST(TransportTable, TheMessagesAreMadeFromTheRows) {
    std::string error;
    ParsePortSpec("printer", error);
    EXPECT_EQ(
        error,
        "--port takes auto, parport, parport:DEVICE, direct, direct:0xADDR, bridge, bridge:DEVICE or none, "
        "not 'printer'");
    ParsePortSpec("direct:0x10000", error);
    EXPECT_THAT(error, HasSubstr("from 0x1 to 0xfffc, not '0x10000'"));
}

TEST(TransportTable, AdviceNamesWhatHelpsTheTransportsTried) {
    std::string error;
    const std::string automatic = PortAdvice(*ParsePortSpec("auto", error));
    EXPECT_THAT(automatic, HasSubstr("lp group"));
    EXPECT_THAT(automatic, HasSubstr("cap_sys_rawio"));
    EXPECT_THAT(automatic, HasSubstr("dialout group"));
    const std::string bridge = PortAdvice(*ParsePortSpec("bridge", error));
    EXPECT_THAT(bridge, HasSubstr("dialout group"));
    EXPECT_THAT(bridge, Not(HasSubstr("lp group")));
    const std::string direct = PortAdvice(*ParsePortSpec("direct", error));
    EXPECT_THAT(direct, HasSubstr("cap_sys_rawio"));
    EXPECT_THAT(direct, Not(HasSubstr("lp group")));
    EXPECT_EQ(PortAdvice(*ParsePortSpec("none", error)), "");
}

TEST(TransportTable, NoneOpensNothingAndAutoTriesTheParallelPortFirst) {
    std::string error;
    EXPECT_TRUE(ParsePortSpec("none", error)->OpensNothing());
    EXPECT_FALSE(ParsePortSpec("auto", error)->OpensNothing());
    ASSERT_GE(TransportTable().size(), 3u);
    EXPECT_EQ(TransportTable()[0], &ParportRow);
    EXPECT_EQ(TransportTable()[1], &DirectRow);
    EXPECT_EQ(TransportTable()[2], &BridgeRow) << "the bridge after the parallel port";
    EXPECT_TRUE(BridgeRow.tried);
}

}  // namespace
}  // namespace lcd::testing
