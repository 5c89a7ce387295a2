// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gallery/FaultGallery.h"

namespace lcd::testing {
namespace {

std::vector<WiringFault> Faults(std::initializer_list<const char*> names) {
    std::vector<WiringFault> faults;
    for (const char* name : names) {
        faults.push_back(*ParseFault(name));
    }
    return faults;
}

std::vector<std::string> Names(const std::vector<WiringFault>& faults) {
    std::vector<std::string> names;
    for (const WiringFault fault : faults) {
        names.push_back(FaultName(fault));
    }
    return names;
}

TEST(WhatTellsApart, NamesTheFirstCommandThatSeparatesEveryMember) {
    struct Row {
        std::vector<WiringFault> faults;
        std::string answer;
    };
    const Row rows[] = {
        {Faults({"d3-low"}), ""},
        // Initialize LCD's last SetLCDXY sends set page 6 (0xBE), which d7-low turns into display off.
        {Faults({"none", "d7-low"}), "Initialize LCD tells these apart"},
        // Initialize LCD and Draw Picture only ever select one half; only the wiring check selects both.
        {Faults({"cs-swapped", "cs-active-low"}), "the wiring check tells these apart"},
        {Faults({"d0-low", "e-open"}),
         "no command tells these apart: with each of them the display stays dark whatever is sent"},
        {Faults({"d0-low", "e-open", "cs-swapped"}),
         "Initialize LCD splits these into 2 pictures; no command tells them all apart"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(WhatTellsApart(row.faults), row.answer) << ::testing::PrintToString(Names(row.faults));
    }
}

class InitializeLCDGallery : public ::testing::Test {
  protected:
    const GalleryEntry& EntryWith(const char* name) const {
        const WiringFault fault = *ParseFault(name);
        for (const GalleryEntry& entry : gallery) {
            if (std::find(entry.faults.begin(), entry.faults.end(), fault) != entry.faults.end()) {
                return entry;
            }
        }
        throw std::logic_error(std::string("no entry holds ") + name);
    }

    std::vector<GalleryEntry> gallery = BuildFaultGallery(InitializeLCDTrace());
};

TEST_F(InitializeLCDGallery, HoldsEveryWiringOnceTheCorrectOneFirst) {
    ASSERT_FALSE(gallery.empty());
    EXPECT_EQ(gallery.front().faults.front(), CorrectWiring);
    std::map<std::string, int> seen;
    for (const GalleryEntry& entry : gallery) {
        for (const std::string& name : Names(entry.faults)) {
            ++seen[name];
        }
        EXPECT_EQ(entry.tellApart.empty(), entry.faults.size() < 2);
    }
    EXPECT_EQ(seen.size(), AllFaults().size() + 1);
    for (const auto& [name, count] : seen) {
        EXPECT_EQ(count, 1) << name;
    }
}

TEST_F(InitializeLCDGallery, GroupsTheFaultsThatLookAlike) {
    // Both exchange the halves of every one-half write, and Initialize LCD makes no other kind.
    const GalleryEntry& selects = EntryWith("cs-swapped");
    EXPECT_EQ(Names(selects.faults), (std::vector<std::string>{"cs-swapped", "cs-active-low"}));
    EXPECT_EQ(selects.tellApart, "the wiring check tells these apart");
    // The halves come out exchanged, page by page: what the correct wiring shows at columns 0-63 the
    // right half shows, and the left half shows what belongs at 64-127.
    const PageBuffer& correct = gallery.front().image;
    for (std::size_t page = 0; page < 8; ++page) {
        for (std::size_t column = 0; column < 64; ++column) {
            ASSERT_EQ(selects.image[page * 128 + 64 + column], correct[page * 128 + column])
                << page << " " << column;
            ASSERT_EQ(selects.image[page * 128 + column], correct[page * 128 + 64 + column])
                << page << " " << column;
        }
    }

    const GalleryEntry& dark = EntryWith("d0-low");
    EXPECT_EQ(dark.image, PageBuffer{});
    for (const char* name : {"e-open", "di-stuck-high", "d7-low", "d6-high"}) {
        EXPECT_EQ(&EntryWith(name), &dark) << name;
    }
    EXPECT_NE(&EntryWith("d3-high"), &dark);
}

}  // namespace
}  // namespace lcd::testing
