# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the firmware's variables (.data and .bss) reach the serial rings, which the linker places at
# fixed addresses without checking what lies below them. Run with -DNM=<avr-nm> -DELF=<firmware.elf>.
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
# .bss comes last of them: the firmware keeps nothing in .noinit.
if(NOT symbols MATCHES "([0-9a-f]+) [A-Za-z] __bss_end")
    message(FATAL_ERROR "${ELF}: no __bss_end symbol to tell where the variables end")
endif()
math(EXPR variables_end "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
# The transmit ring starts at SRAM 0x380 (firmware/layout.h), 0x800380 in the ELF's data addresses.
if(variables_end GREATER 0x800380)
    message(FATAL_ERROR "${ELF}: the variables end at ${variables_end}, past the transmit ring at 0x800380: "
                        "shrink them or move the rings (firmware/layout.h and bridge/CMakeLists.txt)")
endif()
