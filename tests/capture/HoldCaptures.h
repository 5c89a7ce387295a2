// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The hold-time captures of tests/data/captures (make_hold_captures.py there lays them out): Set Y 0, Set
// page 0 and 0xFF, all to the left controller, every limit of the write cycle kept, the lines changing
// 20 ns after each fall of E; read at 1 GHz, at 25 MHz (40 ns samples) and at 24 MHz, where that change
// shows in the very sample in which E falls. And the same writes with a 5 ns hold, which at 1 GHz breaks
// both holds: the byte changes after all three falls, D/I after the last two, the select after the last.
// Every one of them latches one Set Y, one Set page and one data byte, and shows, both halves taken as on
// and their RAM blank, column 0 lit over rows 0-7.

#include <string>
#include <vector>

namespace lcd::testing {

inline const std::string HoldCaptureFolder = LCD_CAPTURE_FIXTURES;

struct HoldCapture {
    const char* name;
    const char* file;    // in HoldCaptureFolder
    const char* format;  // replay's --format; "" to tell it by the content
    // The summary's timing lines.
    std::vector<std::string> timing;
    // What replay --strict says on standard error; empty when it passes.
    std::string strictFailure;
};

inline const HoldCapture HoldCaptures[] = {
    {"Hold20nsAt1GHz",
     "hold-20ns.vcd",
     "vcd",
     {"Timing: every write cycle kept to the controller's minimum times"},
     ""},
    {"Hold20nsAt25MHz",
     "hold-20ns.vcd",
     "vcd:downsample=40",
     {"Timing: every time measured kept to the controller's minimum; hold times not checked: 40 ns samples "
      "are "
      "longer than the 10 ns limit"},
     ""},
    {"Hold20nsAt24MHz",
     "hold-20ns-24MHz.sr",
     "",
     {"Timing: every time measured kept to the controller's minimum; hold times not checked: 41.7 ns samples "
      "are longer than the 10 ns limit"},
     ""},
    // E falls at 2010, 3050 and 4090 ns; each hold ends 5 ns later.
    {"Hold5nsAt1GHz",
     "hold-5ns.vcd",
     "vcd",
     {"Timing: data hold after E fell lasted 5 ns where 10 ns is the minimum, 3 times, first at 2.015 µs",
      "Timing: D/I and select hold after E fell lasted 5 ns where 10 ns is the minimum, 2 times, first at "
      "3.055 µs"},
     "--strict: data hold after E fell too short 3 times; D/I and select hold after E fell too short 2 "
     "times"},
    {"Hold5nsAt25MHz",
     "hold-5ns.vcd",
     "vcd:downsample=40",
     {"Timing: every time measured kept to the controller's minimum; hold times not checked: 40 ns samples "
      "are "
      "longer than the 10 ns limit"},
     ""},
};

}  // namespace lcd::testing
