// SPDX-License-Identifier: GPL-3.0-or-later
// What a module on the port receives when the port opens: the register writes that reach the (stub)
// hardware go straight into the module model, which starts in the state the kernel's claim leaves.

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "port/PortRegisters.h"
#include "port/PortSystemCalls.h"
#include "port/TDLPortIO.h"
#include "module/ModuleModel.h"

namespace lcd::testing {
namespace {

// A kernel with /dev/parport0 at 0x378 whose register writes drive the given module.
class WiredToModule : public PortSystemCalls {
  public:
    explicit WiredToModule(ModuleModel& module) : module_(module) {}
    std::optional<std::vector<std::string>> ParportNames() override {
        return std::vector<std::string>{"parport0"};
    }
    std::optional<std::string> ReadTextFile(const std::string&) override { return "888\t1912\n"; }
    int Open(const std::string&) override { return 5; }
    int Ioctl(int, unsigned long request, void* argument) override {
        if (request == PPWDATA || request == PPWCONTROL) {
            const auto value = *static_cast<unsigned char*>(argument);
            module_.PortWritten(request == PPWDATA ? DataRegister : ControlRegister, value, now_ += 1000);
        }
        return 0;
    }
    void Close(int) override {}
    int Ioperm(unsigned long, unsigned long, bool) override { return -EPERM; }
    void Outw(std::uint16_t, std::uint16_t) override {}

  private:
    ModuleModel& module_;
    std::int64_t now_ = 0;
};

// After parport_pc's probe the data register holds 0x04; after the claim the control register is 0x0C:
// E high, both controllers selected, D/I low (instruction).
void PutInClaimedState(ModuleModel& module) {
    module.PortWritten(DataRegister, 0x04, 1000);
    module.PortWritten(ControlRegister, 0x0C, 2000);
}

TEST(PortOpening, NoControllerTakesAnythingWhenThePortOpens) {
    ModuleModel module;
    PutInClaimedState(module);
    const ModuleSnapshot before = module.Snapshot();
    WiredToModule wire(module);
    TDLPortIO port(wire);
    port.OpenDriver();
    ASSERT_TRUE(port.ActiveHW());
    const ModuleSnapshot after = module.Snapshot();
    EXPECT_EQ(after.stepCount, before.stepCount + 4) << "the opening writes reached the module";
    EXPECT_EQ(after.controllers, before.controllers);
    EXPECT_EQ(after.latched.unknownInstructions, before.latched.unknownInstructions);
}

TEST(PortOpening, WithoutTheIdleStateTheFirstInstructionWriteLatchesAStrayByte) {
    // The first write of any instruction, control 0x09, lowers E while both controllers are selected:
    // both take the 0x04 on the data lines, which is no instruction they know.
    ModuleModel module;
    PutInClaimedState(module);
    const ModuleSnapshot before = module.Snapshot();
    module.PortWritten(ControlRegister, 0x09, 3000);
    EXPECT_EQ(module.Snapshot().latched.unknownInstructions, before.latched.unknownInstructions + 1);
}

}  // namespace
}  // namespace lcd::testing
