// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionChunks.h"

#include <glib.h>
#include <zip.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "capture/CaptureError.h"

namespace lcd {
namespace {

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct KeyFileFree {
    void operator()(GKeyFile* keys) const { g_key_file_free(keys); }
};

// libsigrok's session loader appends each channel to the end of a list it walks every time, so a session
// of 100,000 channels takes many minutes to load, in one call no stop reaches.
constexpr std::uint64_t MaxChannels = 256;

constexpr zip_uint64_t MaxMetadataBytes = 1 << 20;

// The session's metadata file, or "" when it has none that can be read (libsigrok then refuses it).
std::string Metadata(zip_t* archive) {
    zip_stat_t status;
    zip_stat_init(&status);
    if (zip_stat(archive, "metadata", 0, &status) != 0 || !(status.valid & ZIP_STAT_SIZE)) {
        return "";
    }
    if (status.size > MaxMetadataBytes) {
        throw CaptureError("its metadata is " + std::to_string(status.size) +
                           " bytes; a replay reads at most " + std::to_string(MaxMetadataBytes >> 10) +
                           " KB of it (no more than " + std::to_string(MaxChannels) + " channels)");
    }
    const std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen(archive, "metadata", 0));
    std::string text(status.size, '\0');
    if (!file || zip_fread(file.get(), text.data(), status.size) != static_cast<zip_int64_t>(status.size)) {
        return "";
    }
    return text;
}

// The channels a count makes: libsigrok makes every logic channel the count says before it looks at the
// analog count, so a negative count makes none here rather than taking from the other.
std::uint64_t Count(GKeyFile* keys, const gchar* group, const gchar* key) {
    GError* error = nullptr;
    const gint64 count = g_key_file_get_int64(keys, group, key, &error);
    if (error) {
        g_error_free(error);
        return 0;  // absent or no number: libsigrok says what it makes of it
    }
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

// The name each device's logic chunks are named after ("logic-1"); throws CaptureError for a device, or
// devices in all, of more channels than a replay reads (libsigrok makes every device's channels before the
// replay can refuse a session of more than one).
std::vector<std::string> CaptureFiles(const std::string& metadata) {
    const std::unique_ptr<GKeyFile, KeyFileFree> keys(g_key_file_new());
    std::vector<std::string> names;
    if (!g_key_file_load_from_data(keys.get(), metadata.data(), metadata.size(), G_KEY_FILE_NONE, nullptr)) {
        return names;
    }
    gchar** groups = g_key_file_get_groups(keys.get(), nullptr);
    const std::unique_ptr<gchar*, void (*)(gchar**)> groupsOwner(groups, g_strfreev);
    std::uint64_t inAll = 0;
    for (gchar** group = groups; group && *group; ++group) {
        const std::uint64_t channels =
            Count(keys.get(), *group, "total probes") + Count(keys.get(), *group, "total analog");
        if (channels > MaxChannels) {
            throw CaptureError("its [" + std::string(*group) + "] has " + std::to_string(channels) +
                               " channels; a replay reads at most " + std::to_string(MaxChannels));
        }
        inAll += channels;
        if (gchar* name = g_key_file_get_string(keys.get(), *group, "capturefile", nullptr)) {
            names.emplace_back(name);
            g_free(name);
        }
    }
    if (inAll > MaxChannels) {
        throw CaptureError("its devices have " + std::to_string(inAll) +
                           " channels in all; a replay reads at most " + std::to_string(MaxChannels));
    }
    return names;
}

// n when name is base followed by "-n", 0 otherwise.
std::uint64_t ChunkNumber(std::string_view name, const std::string& base) {
    if (!name.starts_with(base + "-") || name.size() == base.size() + 1 || name.size() > base.size() + 10) {
        return 0;
    }
    std::uint64_t number = 0;
    for (const char c : name.substr(base.size() + 1)) {
        if (c < '0' || c > '9') {
            return 0;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return number;
}

}  // namespace

std::uint64_t SessionLogicBytes(const std::string& path) {
    int error = 0;
    const std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
        return 0;  // libsigrok says why it cannot load it
    }
    const std::vector<std::string> captureFiles = CaptureFiles(Metadata(archive.get()));
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    std::uint64_t bytes = 0;
    for (const std::string& base : captureFiles) {
        std::map<std::uint64_t, std::uint64_t> chunks;  // number: bytes
        for (zip_int64_t i = 0; i < entries; ++i) {
            zip_stat_t status;
            if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &status) != 0 ||
                !(status.valid & ZIP_STAT_NAME) || !(status.valid & ZIP_STAT_SIZE)) {
                continue;
            }
            if (status.name == base) {
                bytes += status.size;
            } else if (const std::uint64_t number = ChunkNumber(status.name, base); number != 0) {
                chunks[number] = status.size;
            }
        }
        std::uint64_t expected = 1;
        for (const auto& [number, size] : chunks) {
            if (number != expected) {
                throw CaptureError("lacks " + base + "-" + std::to_string(expected) +
                                   ", one of its chunks of samples (it holds " +
                                   std::to_string(chunks.size()) + " of the " +
                                   std::to_string(chunks.rbegin()->first) + " up to " + base + "-" +
                                   std::to_string(chunks.rbegin()->first) + ")");
            }
            bytes += size;
            ++expected;
        }
    }
    return bytes;
}

}  // namespace lcd
