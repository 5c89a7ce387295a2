// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A sigrok session file (.sr) made by hand, as PulseView and sigrok-cli save one: a zip archive holding
// "version" (2), "metadata" (the channels, the sample rate, the bytes a sample) and the samples in
// "logic-1-1". The entries are stored, not compressed, which libsigrok reads all the same.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lcd::testing {

// The module's twelve signals, one bit each of a two-byte sample: D0-D7 bits 0-7, E 8, DI 9, CS1 10,
// CS2 11.
inline constexpr std::uint16_t SampleE = 1u << 8;
inline constexpr std::uint16_t SampleDI = 1u << 9;
inline constexpr std::uint16_t SampleCS1 = 1u << 10;
inline constexpr std::uint16_t SampleCS2 = 1u << 11;

class StoredZip {
  public:
    // With encrypted the entry says it is (it is not), which a reader without the password cannot open.
    void Add(const std::string& name, const std::string& content, bool encrypted = false) {
        const std::uint32_t flags = encrypted ? 1 : 0;
        const std::uint32_t crc = Crc32(content);
        const auto size = static_cast<std::uint32_t>(content.size());
        const auto offset = static_cast<std::uint32_t>(bytes_.size());
        Header(bytes_, 0x04034b50, false, name, flags, crc, size, 0);
        bytes_ += content;
        Header(directory_, 0x02014b50, true, name, flags, crc, size, offset);
        ++entries_;
    }

    std::string Bytes() const {
        std::string out = bytes_ + directory_;
        Put32(out, 0x06054b50);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, entries_);
        Put16(out, entries_);
        Put32(out, static_cast<std::uint32_t>(directory_.size()));
        Put32(out, static_cast<std::uint32_t>(bytes_.size()));
        Put16(out, 0);
        return out;
    }

  private:
    static void Put16(std::string& out, std::uint32_t value) {
        out.push_back(static_cast<char>(value & 0xFF));
        out.push_back(static_cast<char>((value >> 8) & 0xFF));
    }
    static void Put32(std::string& out, std::uint32_t value) {
        Put16(out, value & 0xFFFF);
        Put16(out, value >> 16);
    }
    // A local header, or with central the directory's entry: version 2.0, stored, 1 January 1980.
    static void Header(std::string& out, std::uint32_t signature, bool central, const std::string& name,
                       std::uint32_t flags, std::uint32_t crc, std::uint32_t size, std::uint32_t offset) {
        Put32(out, signature);
        if (central) {
            Put16(out, 20);
        }
        Put16(out, 20);
        Put16(out, flags);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0x21);
        Put32(out, crc);
        Put32(out, size);
        Put32(out, size);
        Put16(out, static_cast<std::uint32_t>(name.size()));
        Put16(out, 0);
        if (central) {
            Put16(out, 0);
            Put16(out, 0);
            Put16(out, 0);
            Put32(out, 0);
            Put32(out, offset);
        }
        out += name;
    }
    static std::uint32_t Crc32(const std::string& data) {
        std::uint32_t crc = 0xFFFFFFFF;
        for (const char c : data) {
            crc ^= static_cast<std::uint8_t>(c);
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return ~crc;
    }

    std::string bytes_;
    std::string directory_;
    std::uint32_t entries_ = 0;
};

// A session of two-byte samples at the given rate ("1 MHz"; none when empty), its twelve channels named
// D0-D7, E, DI, CS1, CS2 unless named otherwise.
inline std::string SessionMetadata(const std::string& rate = "1 MHz",
                                   const std::array<std::string, 12>& names = {"D0", "D1", "D2", "D3", "D4",
                                                                               "D5", "D6", "D7", "E", "DI",
                                                                               "CS1", "CS2"}) {
    std::string metadata =
        "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\ntotal probes=12\n";
    if (!rate.empty()) {
        metadata += "samplerate=" + rate + "\n";
    }
    metadata += "total analog=0\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        metadata += "probe" + std::to_string(i + 1) + "=" + names[i] + "\n";
    }
    return metadata + "unitsize=2\n";
}

inline std::string SigrokSession(const std::string& rate, const std::vector<std::uint16_t>& samples,
                                 const std::array<std::string, 12>& names = {"D0", "D1", "D2", "D3", "D4",
                                                                             "D5", "D6", "D7", "E", "DI",
                                                                             "CS1", "CS2"}) {
    std::string logic;
    for (const std::uint16_t sample : samples) {
        logic.push_back(static_cast<char>(sample & 0xFF));
        logic.push_back(static_cast<char>(sample >> 8));
    }
    StoredZip zip;
    zip.Add("version", "2");
    zip.Add("metadata", SessionMetadata(rate, names));
    zip.Add("logic-1-1", logic);
    return zip.Bytes();
}

}  // namespace lcd::testing
