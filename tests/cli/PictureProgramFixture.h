// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of lcdctl's pictures share: a small picture drawn by hand whose display picture is known
// at a glance, and a scratch folder to run lcdctl in.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DisplayPicture.h"
#include "RunLcdctl.h"
#include "ScratchDirectory.h"

namespace lcd::testing {

// A 4 x 2 picture, black at (0, 0), (1, 0) and (3, 1). Contained on the display it is 32 times larger:
// every pixel a 32 x 32 block.
inline const std::string SourcePbm = "P1\n4 2\n1 1 0 0\n0 0 0 1\n";

inline Picture Blocks(const std::function<bool(int, int)>& isBlackAt) {
    Picture picture;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            if (isBlackAt(x / 32, y / 32)) {
                picture.Set(x, y);
            }
        }
    }
    return picture;
}

inline bool SourceBlack(int x, int y) {
    return (y == 0 && x <= 1) || (y == 1 && x == 3);
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

inline std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class PictureProgramFixture : public ::testing::Test {
  protected:
    ProgramResult Run(std::vector<std::string> arguments) {
        return RunLcdctl(std::move(arguments), scratch.Root());
    }
    std::string Source() const { return scratch.Write("source.pbm", Bytes(SourcePbm)); }

    ScratchDirectory scratch;
};

}  // namespace lcd::testing
