// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace lcd {

// What a person can do to reach the parallel port, in one place: the openers' reasons quote the piece
// that fits their failure, and the rows' advice is made of them.
inline constexpr std::string_view JoinLpGroupAdvice =
    "join the lp group (sudo usermod -aG lp $USER, then log in again)";
inline constexpr std::string_view LoadPpdevAdvice = "load the ppdev module (sudo modprobe ppdev)";
inline constexpr std::string_view LoadParportDriverAdvice =
    "load the parallel-port driver (sudo modprobe parport_pc ppdev)";
inline constexpr std::string_view AllowDirectIoAdvice =
    "allow direct I/O with sudo setcap cap_sys_rawio+ep on this program (a kernel locked down by Secure "
    "Boot refuses it even then)";
inline constexpr std::string_view SppModeAdvice = "set the port to SPP/normal mode in the BIOS";
inline constexpr std::string_view UsbAdapterAdvice = "A USB printer adapter cannot drive the display's pins.";

// The text first, with its first letter in upper case.
std::string AsSentence(std::string_view text);

}  // namespace lcd
