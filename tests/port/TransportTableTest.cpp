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

// Each row is one text given to ParsePortRequest and what it must yield.
struct RequestCase {
    const char* text;
    const char* row;  // the row it names; "" for auto; nullptr when the text is refused
    // The argument expected after the colon; "" when the text has none.
    const char* argument;
};

class PortRequestTest : public ::testing::TestWithParam<RequestCase> {};

// A refused text must give no request and a non-empty error; an accepted one must match the row's
// name ("" when the request has no row, as for auto) and its argument.
TEST_P(PortRequestTest, NamesItsRowAndArgumentOrIsRefused) {
    const RequestCase& c = GetParam();
    std::string error;
    const std::optional<PortRequest> wanted = ParsePortRequest(c.text, error);
    if (c.row == nullptr) {
        EXPECT_FALSE(wanted.has_value());
        EXPECT_FALSE(error.empty());
        return;
    }
    ASSERT_TRUE(wanted.has_value()) << error;
    EXPECT_EQ(wanted->row == nullptr ? std::string() : std::string(wanted->row->name), c.row);
    EXPECT_EQ(wanted->argument, c.argument);
}

// A colon with nothing after it is refused; direct takes only hex with a 0x or 0X prefix inside
// 0x1 to 0xfffc, so 0x0, 0xfffd and a bare 278 are refused; none takes no argument.
INSTANTIATE_TEST_SUITE_P(
    Texts, PortRequestTest,
    ::testing::Values(RequestCase{"auto", "", ""}, RequestCase{"parport", "parport", ""},
                      RequestCase{"parport:/dev/parport1", "parport", "/dev/parport1"},
                      RequestCase{"parport:", nullptr, ""}, RequestCase{"direct", "direct", ""},
                      RequestCase{"direct:0x278", "direct", "0x278"},
                      RequestCase{"direct:0XD010", "direct", "0XD010"},
                      RequestCase{"direct:0x0", nullptr, ""}, RequestCase{"direct:0xfffd", nullptr, ""},
                      RequestCase{"direct:278", nullptr, ""}, RequestCase{"bridge", "bridge", ""},
                      RequestCase{"bridge:/dev/ttyACM0", "bridge", "/dev/ttyACM0"},
                      RequestCase{"bridge:", nullptr, ""}, RequestCase{"none", "none", ""},
                      RequestCase{"none:x", nullptr, ""}, RequestCase{"serial", nullptr, ""},
                      RequestCase{"", nullptr, ""}));

// The error lists every accepted form, from the rows, and quotes the text refused.
TEST(TransportTable, TheMessagesAreMadeFromTheRows) {
    std::string error;
    ParsePortRequest("printer", error);
    EXPECT_EQ(
        error,
        "--port takes auto, parport, parport:DEVICE, direct, direct:0xADDR, bridge, bridge:DEVICE or none, "
        "not 'printer'");
    // 0x10000 is past the top of the range, and the message states both bounds.
    ParsePortRequest("direct:0x10000", error);
    EXPECT_THAT(error, HasSubstr("from 0x1 to 0xfffc, not '0x10000'"));
}

// Auto's advice carries the hint for each transport it tries (lp group, cap_sys_rawio, dialout
// group); a named transport gets only its own, and none gets an empty string.
TEST(TransportTable, AdviceNamesWhatHelpsTheTransportsTried) {
    std::string error;
    const std::string automatic = PortAdvice(*ParsePortRequest("auto", error));
    EXPECT_THAT(automatic, HasSubstr("lp group"));
    EXPECT_THAT(automatic, HasSubstr("cap_sys_rawio"));
    EXPECT_THAT(automatic, HasSubstr("dialout group"));
    const std::string bridge = PortAdvice(*ParsePortRequest("bridge", error));
    EXPECT_THAT(bridge, HasSubstr("dialout group"));
    EXPECT_THAT(bridge, Not(HasSubstr("lp group")));
    const std::string direct = PortAdvice(*ParsePortRequest("direct", error));
    EXPECT_THAT(direct, HasSubstr("cap_sys_rawio"));
    EXPECT_THAT(direct, Not(HasSubstr("lp group")));
    EXPECT_EQ(PortAdvice(*ParsePortRequest("none", error)), "");
}

TEST(TransportTable, NoneOpensNothingAndAutoTriesTheParallelPortFirst) {
    std::string error;
    EXPECT_TRUE(ParsePortRequest("none", error)->OpensNothing());
    EXPECT_FALSE(ParsePortRequest("auto", error)->OpensNothing());
    // This assertion guards the three index reads below.
    ASSERT_GE(TransportTable().size(), 3u);
    EXPECT_EQ(TransportTable()[0], &ParportRow);
    EXPECT_EQ(TransportTable()[1], &DirectRow);
    EXPECT_EQ(TransportTable()[2], &BridgeRow) << "the bridge after the parallel port";
    // The bridge row must be marked as tried, matching the dialout hint in auto's advice.
    EXPECT_TRUE(BridgeRow.tried);
}

}  // namespace
}  // namespace lcd::testing
