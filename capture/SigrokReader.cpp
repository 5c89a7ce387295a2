// SPDX-License-Identifier: GPL-3.0-or-later
#include "SigrokReader.h"

#include <fcntl.h>
#include <libsigrok/libsigrok.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "capture/CaptureError.h"
#include "capture/CsvGuard.h"
#include "capture/InputFormat.h"
#include "capture/SessionChunks.h"
#include "capture/VcdFilter.h"

namespace lcd {
namespace {

// Each read() takes up to 4 MiB (4 << 20 bytes). The GString that each piece is copied into is
// reserved at the same size, so no piece handed to libsigrok is larger.
constexpr std::size_t ReadChunkBytes = 4u << 20;
// These are the four bytes a zip archive's local file header starts with. A sigrok session is a
// zip archive, so its first bytes are these.
constexpr char ZipSignature[] = {'P', 'K', '\x03', '\x04'};

// The first error libsigrok logged on this thread while a capture was being read.
thread_local std::string* firstError = nullptr;

// Installed as libsigrok's log callback for the whole process, it writes only through this
// thread's firstError, so a thread with no live LogCapture keeps nothing. Only levels up to
// SR_LOG_ERR count. The first such message is kept and later ones are dropped.
int KeepFirstError(void*, int level, const char* format, va_list args) {
    if (firstError && firstError->empty() && level <= SR_LOG_ERR) {
        char text[512];
        // A longer message is cut to 511 characters plus the terminating NUL.
        std::vsnprintf(text, sizeof text, format, args);
        *firstError = text;
    }
    return SR_OK;
}

// Routes libsigrok's log to the reading on this thread for as long as it lives.
class LogCapture {
  public:
    // The callback is set once per process, by whichever thread gets there first. Each LogCapture
    // then only points its own thread's firstError at its own string.
    LogCapture() {
        static std::once_flag installed;
        std::call_once(installed, [] { sr_log_callback_set(KeepFirstError, nullptr); });
        firstError = &error_;
    }
    // Cleared so that a message logged after this object is gone is not written into its freed
    // string.
    ~LogCapture() { firstError = nullptr; }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // " (libsigrok: ...)" when libsigrok logged an error, "" otherwise.
    std::string Detail() const { return error_.empty() ? "" : " (libsigrok: " + error_ + ")"; }
    // Lets a caller notice an error that libsigrok only logged while its call still returned
    // SR_OK.
    bool Failed() const { return !error_.empty(); }

  private:
    std::string error_;
};

// Owns one libsigrok context from sr_init to sr_exit. A failed sr_init throws, so any Context that
// exists holds a started one.
class Context {
  public:
    Context() {
        if (const int result = sr_init(&context_); result != SR_OK) {
            throw CaptureError(std::string("libsigrok could not start: ") + sr_strerror(result));
        }
    }
    ~Context() { sr_exit(context_); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    sr_context* Get() const { return context_; }

  private:
    sr_context* context_ = nullptr;
};

// Frees the sessions that ReadWithInput makes with sr_session_new.
struct SessionDestroy {
    void operator()(sr_session* session) const { sr_session_destroy(session); }
};
using Session = std::unique_ptr<sr_session, SessionDestroy>;

// A loaded session opened its devices; closing them frees what the session loader keeps for each, which
// destroying the session leaves behind.
struct LoadedSessionDestroy {
    // The device list is a copy made for this call: g_slist_free releases its cells, not the
    // devices. The devices are closed before the session holding them is destroyed.
    void operator()(sr_session* session) const {
        GSList* devices = nullptr;
        sr_session_dev_list(session, &devices);
        for (GSList* item = devices; item; item = item->next) {
            sr_dev_close(static_cast<sr_dev_inst*>(item->data));
        }
        g_slist_free(devices);
        sr_session_destroy(session);
    }
};
using LoadedSession = std::unique_ptr<sr_session, LoadedSessionDestroy>;

struct InputFree {
    void operator()(const sr_input* input) const { sr_input_free(input); }
};
using Input = std::unique_ptr<const sr_input, InputFree>;

// A move-only owner of a descriptor. A move leaves -1 behind, so only one object closes it, which
// is what lets OpenCaptureFile return it.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

// Opens a file to read only when it is a regular one that holds something: a named pipe or a device
// could keep the reading waiting for good.
FileDescriptor OpenCaptureFile(const std::string& path) {
    // O_NONBLOCK keeps open from waiting on a named pipe with no writer. O_NOCTTY keeps a terminal
    // from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of child
    // processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        throw CaptureError(std::string("cannot be opened: ") + std::strerror(errno));
    }
    // Owned before the checks below, so each throw closes the descriptor.
    FileDescriptor file(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        throw CaptureError(std::string("cannot be read: ") + std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw CaptureError("is not a regular file");
    }
    // A regular file of zero bytes is refused here, before libsigrok is started.
    if (status.st_size == 0) {
        throw CaptureError("is empty");
    }
    return file;
}

// Reads up to size bytes; fewer only at the end of the file.
std::size_t ReadSome(const FileDescriptor& file, char* into, std::size_t size) {
    // Loops because read may return fewer bytes than asked for. EINTR retries, 0 ends the loop at
    // end of file, and any other error throws. For example, a 10-byte file read 4 bytes at a time
    // gives 4, then 4, then 2.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(file.Get(), into + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw CaptureError(std::string("cannot be read: ") + std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Reads the first four bytes and compares them; a file shorter than four bytes is no zip. The
// descriptor is rewound in every case, since ReadWithInput reads the same descriptor from its
// first byte.
bool IsZipArchive(const FileDescriptor& file) {
    char start[sizeof ZipSignature] = {};
    const bool zip = ReadSome(file, start, sizeof start) == sizeof start &&
                     std::memcmp(start, ZipSignature, sizeof start) == 0;
    if (::lseek(file.Get(), 0, SEEK_SET) != 0) {
        throw CaptureError(std::string("cannot be read: ") + std::strerror(errno));
    }
    return zip;
}

// Only logic channels with a non-negative index are kept, in the device's list order; analog
// channels are left out.
std::vector<CaptureChannel> LogicChannels(const sr_dev_inst* device) {
    std::vector<CaptureChannel> channels;
    for (const GSList* item = sr_dev_inst_channels_get(device); item; item = item->next) {
        const auto* channel = static_cast<const sr_channel*>(item->data);
        if (channel->type == SR_CHANNEL_LOGIC && channel->index >= 0) {
            channels.push_back(CaptureChannel{static_cast<unsigned>(channel->index), channel->name});
        }
    }
    return channels;
}

// Follows libsigrok's data feed: takes the samples of the one device that sends logic data, puts back the
// samples left out of idle stretches where they were, keeps the first failure and ignores everything
// after it.
class Feed {
  public:
    // sampleRateHz is the device's rate for a session and 0 for an input, where an SR_DF_META
    // packet may set it before the first logic data.
    Feed(CaptureSink& sink, std::string format, std::uint64_t sampleRateHz)
        : sink_(sink), format_(std::move(format)), sampleRateHz_(sampleRateHz) {}

    // This is the C callback libsigrok calls for each packet, with self being the Feed registered
    // alongside it. No exception may pass back through libsigrok, so the first is stored and the
    // session, if any, is asked to stop. Every later packet then returns at once.
    static void OnPacket(const sr_dev_inst* device, const sr_datafeed_packet* packet, void* self) {
        auto& feed = *static_cast<Feed*>(self);
        if (feed.failure_) {
            return;
        }
        try {
            feed.Packet(device, *packet);
        } catch (...) {
            feed.failure_ = std::current_exception();
            if (feed.session_) {
                sr_session_stop(feed.session_);
            }
        }
    }

    // A session to stop at the first failure.
    void StopOnFailure(sr_session* session) { session_ = session; }
    // Samples left out before the sample numbered idle.at, as libsigrok numbers those it sends.
    void LeftOut(const IdleLeftOut& idle) { idle_.push_back(idle); }
    // The samples left out after the last one sent.
    void Finish() {
        // Runs only when logic data arrived, since otherwise sink.Begin was never called. The
        // entries still queued lie at or after the last sample sent, such as an idle stretch that
        // ends the capture.
        if (device_) {
            for (; !idle_.empty(); idle_.pop_front()) {
                sink_.IdleSamples(idle_.front().samples);
            }
        }
    }
    // Bytes of logic data received, which ReadSession compares with the bytes the session's chunks
    // hold.
    std::uint64_t LogicBytes() const { return logicBytes_; }
    bool HasFailed() const { return failure_ != nullptr; }
    void RethrowFailure() const {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

  private:
    // Every other packet type is ignored.
    void Packet(const sr_dev_inst* device, const sr_datafeed_packet& packet) {
        if (packet.type == SR_DF_META) {
            Meta(*static_cast<const sr_datafeed_meta*>(packet.payload));
        } else if (packet.type == SR_DF_LOGIC) {
            Logic(device, *static_cast<const sr_datafeed_logic*>(packet.payload));
        }
    }

    // Before the first logic packet, each SR_DF_META sample rate replaces the one known, since
    // Begin has not reported it yet. After that packet, the same rate again is accepted and a
    // different one throws. For example, 1000000 then 2000000, both before the data, begin at
    // 2000000.
    void Meta(const sr_datafeed_meta& meta) {
        for (const GSList* item = meta.config; item; item = item->next) {
            const auto* config = static_cast<const sr_config*>(item->data);
            if (config->key != SR_CONF_SAMPLERATE) {
                continue;
            }
            const std::uint64_t rate = g_variant_get_uint64(config->data);
            if (device_ && rate != sampleRateHz_) {
                throw CaptureError("its sample rate changes midway, from " + std::to_string(sampleRateHz_) +
                                   " Hz to " + std::to_string(rate) + " Hz");
            }
            sampleRateHz_ = rate;
        }
    }

    // The first logic packet fixes the device and the bytes per sample, and begins the sink with
    // the rate known at that moment. Every later packet must match both.
    void Logic(const sr_dev_inst* device, const sr_datafeed_logic& logic) {
        if (!device_) {
            device_ = device;
            unitSize_ = logic.unitsize;
            sink_.Begin(CaptureDescription{format_, LogicChannels(device), sampleRateHz_, unitSize_});
        } else if (device != device_) {
            throw CaptureError("it holds the samples of more than one device");
        } else if (logic.unitsize != unitSize_) {
            throw CaptureError("its sample size changes midway");
        }
        const std::span bytes(static_cast<const std::uint8_t*>(logic.data), logic.length);
        // Whole samples in this packet; for example, 1024 bytes at 2 bytes each make 512.
        const std::uint64_t count = logic.length / unitSize_;
        std::uint64_t sent = 0;  // of these samples
        // Queued idle stretches are taken in queue order while their position falls before this
        // packet's end. For example, with 100 samples already sent, a packet of 50 and a stretch
        // at 120: before is 20, so the first 20 samples go out, then the stretch, then the other
        // 30 below. A stretch at exactly 150 waits for the next packet or Finish.
        for (; !idle_.empty() && idle_.front().at < sampled_ + count; idle_.pop_front()) {
            // max clamps a position already passed to the packet's start, so its stretch goes out
            // ahead of this packet's samples.
            const std::uint64_t before = std::max(idle_.front().at, sampled_) - sampled_;
            sink_.Samples(bytes.subspan(sent * unitSize_, (before - sent) * unitSize_));
            sink_.IdleSamples(idle_.front().samples);
            sent = before;
        }
        sink_.Samples(bytes.subspan(sent * unitSize_));
        sampled_ += count;
        // Raw packet lengths are summed for ReadSession's comparison with the chunk sizes.
        logicBytes_ += logic.length;
    }

    CaptureSink& sink_;
    std::string format_;
    std::uint64_t sampleRateHz_;
    const sr_dev_inst* device_ = nullptr;
    std::size_t unitSize_ = 0;
    sr_session* session_ = nullptr;
    std::exception_ptr failure_;
    std::deque<IdleLeftOut> idle_;
    std::uint64_t sampled_ = 0;  // samples libsigrok sent
    std::uint64_t logicBytes_ = 0;
};

// SessionLogicBytes reads the archive before sr_session_load, so a gap in the chunks or too many
// channels is refused first. Its total is compared at the end with what the run delivered.
void ReadSession(const Context& context, const std::string& path, CaptureSink& sink, const LogCapture& log) {
    const std::uint64_t chunkBytes = SessionLogicBytes(path);
    sr_session* loaded = nullptr;
    if (sr_session_load(context.Get(), path.c_str(), &loaded) != SR_OK) {
        throw CaptureError(
            "is a zip archive but no sigrok session libsigrok can load (cut short, damaged, or "
            "another kind of archive)" +
            log.Detail());
    }
    // From here on, the loaded session's devices are closed and the session destroyed on every
    // exit, whether thrown or returned.
    const LoadedSession session(loaded);
    GSList* devices = nullptr;
    sr_session_dev_list(session.get(), &devices);
    const guint deviceCount = g_slist_length(devices);
    // devices->data is read only when there is exactly one device, and before the list's cells are
    // freed; the device itself stays with the session.
    const auto* device = deviceCount == 1 ? static_cast<const sr_dev_inst*>(devices->data) : nullptr;
    g_slist_free(devices);
    if (!device) {
        throw CaptureError("is a sigrok session of " + std::to_string(deviceCount) +
                           " devices; only a session of one device can be replayed");
    }
    std::uint64_t sampleRateHz = 0;
    GVariant* rate = nullptr;
    // A driver that cannot report a rate leaves 0, which the feed keeps unless a META packet gives
    // one.
    if (sr_config_get(sr_dev_inst_driver_get(device), device, nullptr, SR_CONF_SAMPLERATE, &rate) == SR_OK) {
        sampleRateHz = g_variant_get_uint64(rate);
        g_variant_unref(rate);
    }
    Feed feed(sink, "sigrok session", sampleRateHz);
    // Lets the first failure in a packet stop sr_session_run rather than have it read the rest.
    feed.StopOnFailure(session.get());
    sr_session_datafeed_callback_add(session.get(), &Feed::OnPacket, &feed);
    // A failure stored by the feed says more than the failed call does, so it is thrown first.
    if (sr_session_start(session.get()) != SR_OK || sr_session_run(session.get()) != SR_OK) {
        feed.RethrowFailure();
        throw CaptureError("could not be read as a sigrok session" + log.Detail());
    }
    feed.RethrowFailure();
    // The run can return SR_OK after libsigrok logged an error, so the log is checked as well.
    if (log.Failed()) {
        throw CaptureError("could not be read to its end" + log.Detail());
    }
    // libsigrok takes a chunk it cannot read for the end, and fewer bytes read than the chunks
    // hold reveals this. For example, chunks holding 4194304 bytes in all, read as 3145728, throw
    // here.
    if (feed.LogicBytes() < chunkBytes) {
        throw CaptureError("could not be read to its end: its chunks hold " + std::to_string(chunkBytes) +
                           " bytes of samples, of which libsigrok read " + std::to_string(feed.LogicBytes()) +
                           " (a chunk it could not read)");
    }
}

// The ids of libsigrok's input modules joined with ", ", for the message shown when a named format
// is unknown.
std::string InputFormatIds() {
    std::string ids;
    for (const sr_input_module* const* module = sr_input_list(); module && *module; ++module) {
        ids += (ids.empty() ? "" : ", ") + std::string(sr_input_id_get(*module));
    }
    return ids;
}

// An option's value of the type its default has.
GVariant* OptionValue(const sr_option& option, const std::string& text) {
    // Parses text by the GVariant type of the option's default, so the default decides which text
    // is valid. The value returned is a floating reference, which NewInput sinks into its table.
    const std::string what = "the input format option '" + std::string(option.id) + "'";
    const GVariantType* type = g_variant_get_type(option.def);
    char* end = nullptr;
    // Cleared first so that a range error from strtoll or g_ascii_strtod below is not confused
    // with an errno left by earlier calls.
    errno = 0;
    if (g_variant_type_equal(type, G_VARIANT_TYPE_STRING)) {
        return g_variant_new_string(text.c_str());
    }
    if (g_variant_type_equal(type, G_VARIANT_TYPE_BOOLEAN)) {
        if (text == "true" || text == "yes" || text == "on" || text == "1") {
            return g_variant_new_boolean(TRUE);
        }
        if (text == "false" || text == "no" || text == "off" || text == "0") {
            return g_variant_new_boolean(FALSE);
        }
        throw CaptureError(what + " takes true or false, not '" + text + "'");
    }
    if (g_variant_type_equal(type, G_VARIANT_TYPE_UINT64)) {
        std::uint64_t value = 0;
        // sr_parse_sizestring takes a number with a suffix, as in 25k or 1M. An empty text is
        // refused here before it is called.
        if (text.empty() || sr_parse_sizestring(text.c_str(), &value) != SR_OK) {
            throw CaptureError(what + " takes a number (1000, 25k, 1M), not '" + text + "'");
        }
        return g_variant_new_uint64(value);
    }
    if (g_variant_type_equal(type, G_VARIANT_TYPE_UINT32) ||
        g_variant_type_equal(type, G_VARIANT_TYPE_INT32)) {
        // Parsed as long long, then range-checked for the exact type. For example, "-1" for a
        // uint32 is below 0, "4294967296" is above UINT32_MAX, and "12x" leaves end at 'x'; all
        // three throw.
        const long long value = std::strtoll(text.c_str(), &end, 10);
        const bool isUnsigned = g_variant_type_equal(type, G_VARIANT_TYPE_UINT32);
        const long long low = isUnsigned ? 0 : INT32_MIN;
        const long long high = isUnsigned ? UINT32_MAX : INT32_MAX;
        if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
            throw CaptureError(what + " takes a whole number from " + std::to_string(low) + " to " +
                               std::to_string(high) + ", not '" + text + "'");
        }
        return isUnsigned ? g_variant_new_uint32(static_cast<guint32>(value))
                          : g_variant_new_int32(static_cast<gint32>(value));
    }
    if (g_variant_type_equal(type, G_VARIANT_TYPE_DOUBLE)) {
        const double value = g_ascii_strtod(text.c_str(), &end);  // a point for the decimals in any locale
        if (text.empty() || *end != '\0' || errno != 0) {
            throw CaptureError(what + " takes a number, not '" + text + "'");
        }
        return g_variant_new_double(value);
    }
    // Any other type of default has no parse here.
    throw CaptureError(what + " cannot be set from text");
}

struct OptionsFree {
    void operator()(const sr_option** options) const { sr_input_options_free(options); }
};
struct HashTableDestroy {
    void operator()(GHashTable* table) const { g_hash_table_destroy(table); }
};

// Finds the module by the format's id, turns each option into a value of its default's type, and
// hands the whole table to sr_input_new. The table owns copies of the keys (g_free) and the values
// (g_variant_unref), so it frees all of them when it goes out of scope.
Input NewInput(const std::string& formatText, const LogCapture& log) {
    const InputFormat format = ParseInputFormat(formatText);
    std::string id = format.id;
    const sr_input_module* module = sr_input_find(id.data());
    if (!module) {
        throw CaptureError("libsigrok has no input format '" + format.id + "' (it has " + InputFormatIds() +
                           ")");
    }
    const std::unique_ptr<const sr_option*, OptionsFree> options(sr_input_options_get(module));
    const std::unique_ptr<GHashTable, HashTableDestroy> values(g_hash_table_new_full(
        g_str_hash, g_str_equal, g_free, reinterpret_cast<GDestroyNotify>(g_variant_unref)));
    for (const auto& [key, text] : format.options) {
        const sr_option* option = nullptr;
        std::string known;
        // The whole list is walked even after a match so the error can name every option. An
        // option without a default counts as absent, since OptionValue needs the default's type.
        for (const sr_option** each = options.get(); each && *each; ++each) {
            known += (known.empty() ? "" : ", ") + std::string((*each)->id);
            if (key == (*each)->id && (*each)->def) {
                option = *each;
            }
        }
        if (!option) {
            throw CaptureError("the input format '" + format.id + "' has no option '" + key + "'" +
                               (known.empty() ? " (it has none)" : " (it has " + known + ")"));
        }
        // g_variant_ref_sink turns OptionValue's floating reference into the one the table
        // releases.
        g_hash_table_insert(values.get(), g_strdup(key.c_str()),
                            g_variant_ref_sink(OptionValue(*option, text)));
    }
    // libsigrok can still refuse the options as a whole; the reason it logged is appended.
    const sr_input* input = sr_input_new(module, values.get());
    if (!input) {
        throw CaptureError("libsigrok's input format '" + format.id + "' refused its options" + log.Detail());
    }
    return Input(input);
}

// The options of libsigrok's VCD reader given with the format, checked already by NewInput.
VcdOptions VcdOptionsOf(const std::string& inputFormat) {
    // An empty format, as for a scanned VCD, keeps VcdOptions' defaults. Here downsample below 1
    // becomes 1 and a negative numchannels becomes 0. Keys other than the four below are ignored
    // here.
    VcdOptions options;
    if (inputFormat.empty()) {
        return options;
    }
    for (const auto& [key, text] : ParseInputFormat(inputFormat).options) {
        const long long value = std::strtoll(text.c_str(), nullptr, 10);
        if (key == "downsample") {
            options.downsample = value < 1 ? 1 : static_cast<std::uint64_t>(value);
        } else if (key == "skip") {
            options.skip = value;
        } else if (key == "numchannels") {
            options.numchannels = value < 0 ? 0 : static_cast<std::uint64_t>(value);
        } else if (key == "compress" && value != 0) {
            throw CaptureError(
                "the input format option 'compress' would drop the time of idle stretches; the replay "
                "shortens them itself and keeps their time");
        }
    }
    return options;
}

// A dump's header is checked here before libsigrok sees it, for what libsigrok would divide by.
class VcdToLibsigrok : public VcdFilterSink {
  public:
    static constexpr std::size_t MaxChannels = 4096;

    VcdToLibsigrok(std::function<void(std::string_view)> send, Feed& feed)
        : send_(std::move(send)), feed_(feed) {}

    // Takes the rate from the last $timescale that sr_parse_period accepts. A step of p/q seconds
    // gives q/p steps per second, rounded down, so a step of 10/1000000 s gives 100000 Hz. It
    // returns the largest time, in the dump's steps, whose nanoseconds still fit a signed 64-bit
    // count.
    std::uint64_t Header(const VcdHeader& header) override {
        std::uint64_t rateHz = 0;
        for (const std::string& timescale : header.timescales) {
            std::uint64_t p = 0;
            std::uint64_t q = 0;
            if (sr_parse_period(timescale.c_str(), &p, &q) == SR_OK) {
                if (p == 0) {
                    throw CaptureError("its $timescale '" + timescale + "' is no time step");
                }
                // Integer division: a step longer than a second gives 0, which is handled below
                // like no rate at all.
                rateHz = q / p;
            }
        }
        // Only a header the filter judged well formed is required to have a channel.
        if (header.wellFormed && header.channels == 0) {
            throw CaptureError("has no $var libsigrok reads: it takes one-bit wires and regs");
        }
        if (header.channels > MaxChannels) {
            throw CaptureError("has " + std::to_string(header.channels) +
                               " one-bit $vars; a replay reads at most " + std::to_string(MaxChannels) +
                               " (libsigrok looks for each change's channel among all of them)");
        }
        // A time is a signed 64-bit count of nanoseconds; without a rate, a sample's time is its number.
        constexpr std::uint64_t longestNs = std::numeric_limits<std::int64_t>::max() - 1;
        if (rateHz == 0) {
            return longestNs;
        }
        __extension__ typedef unsigned __int128 Wide;
        // The 128-bit product cannot overflow. For example, at 1000000000 Hz the limit equals
        // longestNs, while at a rate 1000 times higher it passes 64 bits and is capped below.
        const Wide units = Wide{longestNs} * rateHz / 1'000'000'000u;
        return units > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                                 : static_cast<std::uint64_t>(units);
    }
    void Text(std::string_view text) override { send_(text); }
    // Idle stretches the filter leaves out are queued in the feed, which puts them back among the
    // samples.
    void IdleLeftOut(const lcd::IdleLeftOut& idle) override { feed_.LeftOut(idle); }

  private:
    std::function<void(std::string_view)> send_;
    Feed& feed_;
};

// The separator of a CSV capture's columns, as given with the format or libsigrok's default.
std::string CsvSeparator(const std::string& inputFormat) {
    // The first non-empty column_separator wins; an empty one is passed over.
    if (!inputFormat.empty()) {
        for (const auto& [key, text] : ParseInputFormat(inputFormat).options) {
            if (key == "column_separator" && !text.empty()) {
                return text;
            }
        }
    }
    return ",";
}

// Streams the file to a libsigrok input in chunks, in a fixed order. First the first chunk is read
// and, for CSV, checked before any input exists. Then the input is found by scanning or made from
// the named format, and a session and feed are set up. Finally every chunk goes through send,
// which checks the feed for a failure after each call.
void ReadWithInput(const Context& context, const std::string& path, const FileDescriptor& file,
                   const std::string& inputFormat, CaptureSink& sink, const LogCapture& log) {
    std::string chunk(ReadChunkBytes, '\0');
    const auto next = [&] {
        return std::string_view(chunk.data(), ReadSome(file, chunk.data(), chunk.size()));
    };
    std::string_view piece = next();
    // libsigrok's CSV input leaks what it set up when it is freed before it has read a line, so the first
    // chunk is judged before that input exists: most CSV files a replay refuses are refused right there.
    std::optional<CsvGuard> csvGuard;
    if (!inputFormat.empty() && ParseInputFormat(inputFormat).id == "csv") {
        csvGuard.emplace(CsvSeparator(inputFormat));
        csvGuard->Check(piece);
    }
    Input input;
    if (inputFormat.empty()) {
        const sr_input* found = nullptr;
        // sr_input_scan_file opens the path by name and reads its start itself, apart from this
        // descriptor.
        if (sr_input_scan_file(path.c_str(), &found) != SR_OK || !found) {
            throw CaptureError(
                "is no capture libsigrok knows by its content: neither a sigrok session nor a format such as "
                "VCD (name the format of a csv or binary capture)" +
                log.Detail());
        }
        input.reset(found);
    } else {
        input = NewInput(inputFormat, log);
    }
    // The id comes from the module in use, so a scanned capture is named and routed (vcd or not)
    // just like a named one.
    const std::string format = sr_input_id_get(sr_input_module_get(input.get()));
    sr_session* created = nullptr;
    if (sr_session_new(context.Get(), &created) != SR_OK) {
        throw CaptureError("libsigrok could not make a session" + log.Detail());
    }
    const Session session(created);
    // No session is given for stopping: the input sends its packets during sr_input_send, and send
    // rethrows the first failure right after that call.
    Feed feed(sink, format, 0);
    sr_session_datafeed_callback_add(session.get(), &Feed::OnPacket, &feed);

    // One buffer is reused for every send, emptied and refilled each time.
    GString* buffer = g_string_sized_new(ReadChunkBytes);
    const std::unique_ptr<GString, void (*)(GString*)> bufferOwner(
        buffer, [](GString* b) { g_string_free(b, TRUE); });
    bool deviceAdded = false;
    const auto send = [&](std::string_view text) {
        // The sink is told before each piece goes to libsigrok, and once more before the end.
        sink.Between();
        g_string_truncate(buffer, 0);
        g_string_append_len(buffer, text.data(), static_cast<gssize>(text.size()));
        if (sr_input_send(input.get(), buffer) != SR_OK) {
            feed.RethrowFailure();
            throw CaptureError("could not be read as " + format + log.Detail());
        }
        // The input may have no device until it has read enough, so the device is looked for after
        // every send and added to the session only once.
        if (const sr_dev_inst* device = sr_input_dev_inst_get(input.get()); device && !deviceAdded) {
            sr_session_dev_add(session.get(), const_cast<sr_dev_inst*>(device));
            deviceAdded = true;
        }
        feed.RethrowFailure();
    };
    // A VCD goes through VcdFilter, which sends its text through send and reports the idle
    // stretches it leaves out to the feed.
    if (format == "vcd") {
        VcdToLibsigrok toLibsigrok(send, feed);
        VcdFilter filter(VcdOptionsOf(inputFormat), toLibsigrok);
        for (; !piece.empty(); piece = next()) {
            filter.Take(piece);
        }
        filter.Finish();
    } else {
        // checked starts true because the first piece was checked before the input was made; every
        // later piece is checked before it is sent.
        for (bool checked = true; !piece.empty(); piece = next(), checked = false) {
            if (csvGuard && !checked) {
                csvGuard->Check(piece);
            }
            send(piece);
        }
    }
    sink.Between();
    // The end can still fail, or make the feed fail; the feed's failure is thrown first.
    if (sr_input_end(input.get()) != SR_OK) {
        feed.RethrowFailure();
        throw CaptureError("could not be read to its end as " + format + log.Detail());
    }
    feed.RethrowFailure();
    // Catches an error that libsigrok only logged while its calls returned SR_OK.
    if (log.Failed()) {
        throw CaptureError("could not be read as " + format + log.Detail());
    }
    // Called last, once nothing has failed, so the idle stretches after the final sample reach the
    // sink.
    feed.Finish();
}

}  // namespace

// The file is opened and checked before libsigrok starts, so a bad path fails early. Only an
// unnamed format is tested for a zip archive; a named format always goes through an input, even
// for a session file. The LogCapture is made before the Context, so it is in place while libsigrok
// starts and is destroyed only after libsigrok stops.
void ReadCapture(const std::string& path, const std::string& inputFormat, CaptureSink& sink) {
    const FileDescriptor file = OpenCaptureFile(path);
    const LogCapture log;
    const Context context;
    if (inputFormat.empty() && IsZipArchive(file)) {
        ReadSession(context, path, sink, log);
    } else {
        ReadWithInput(context, path, file, inputFormat, sink, log);
    }
}

}  // namespace lcd
