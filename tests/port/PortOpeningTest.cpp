// SPDX-License-Identifier: GPL-3.0-or-later
// What a module on the port receives when the port opens: the register writes that reach the (stub)
// hardware go straight into the module model, which starts in the state the kernel's claim leaves.

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "BusTransactions.h"
#include "module/ModuleModel.h"
#include "port/PortSystemCalls.h"
#include "port/TDLPortIO.h"

namespace lcd::testing {
namespace {

// The module's pins, driven by the port's registers as they are written.
class Wire {
  public:
    explicit Wire(ModuleModel& module) : module_(module) {}
    void Write(const PortWrite& write) {
        LineGroup set = LineGroup::Data;
        const PinLevels levels = registers_.Write(write, set);
        module_.PinsSet(levels, set, now_ += 1000);
    }

  private:
    ModuleModel& module_;
    RegisterLevels registers_;
    std::int64_t now_ = 0;
};

// A kernel with /dev/parport0 at 0x378 whose register writes drive the given module.
class WiredToModule : public PortSystemCalls {
  public:
    explicit WiredToModule(Wire& wire) : wire_(wire) {}
    std::optional<std::vector<std::string>> ParportNames() override {
        return std::vector<std::string>{"parport0"};
    }
    std::optional<std::string> ReadTextFile(const std::string&) override { return "888\t1912\n"; }
    int Open(const std::string&) override { return 5; }
    int Ioctl(int, unsigned long request, void* argument) override {
        if (request == PPWDATA || request == PPWCONTROL) {
            const auto value = *static_cast<unsigned char*>(argument);
            wire_.Write(request == PPWDATA ? Data(value) : Control(value));
        }
        return 0;
    }
    void Close(int) override {}
    int Ioperm(unsigned long, unsigned long, bool) override { return -EPERM; }
    void Outw(std::uint16_t, std::uint16_t) override {}
    std::vector<std::string> SerialDevices() override { return {}; }
    std::unique_ptr<ByteLink> OpenSerial(const std::string& device, long) override {
        throw LinkError(device + ": no such device", ENOENT);
    }

  private:
    Wire& wire_;
};

// After parport_pc's probe the data register holds 0x04; after the claim the control register is 0x0C:
// E high, both controllers selected, D/I low (instruction).
void PutInClaimedState(Wire& wire) {
    wire.Write(Data(0x04));
    wire.Write(Control(0x0C));
}

TEST(PortOpening, NoControllerTakesAnythingWhenThePortOpens) {
    ModuleModel module;
    Wire wire(module);
    PutInClaimedState(wire);
    const ModuleSnapshot before = module.Snapshot();
    WiredToModule kernel(wire);
    TDLPortIO port(kernel);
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
    Wire wire(module);
    PutInClaimedState(wire);
    const ModuleSnapshot before = module.Snapshot();
    wire.Write(Control(0x09));
    EXPECT_EQ(module.Snapshot().latched.unknownInstructions, before.latched.unknownInstructions + 1);
}

}  // namespace
}  // namespace lcd::testing
