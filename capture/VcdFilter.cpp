// SPDX-License-Identifier: GPL-3.0-or-later
#include "VcdFilter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "capture/CaptureError.h"

namespace lcd {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::string_view EndDefinitions = "$enddefinitions";
constexpr std::string_view End = "$end";

// Where the header ends, just past the $end of its $enddefinitions, or npos while it has not come yet:
// libsigrok waits for the first $enddefinitions followed, after white space, by $end.
std::size_t HeaderEnd(std::string_view text) {
    // The first $enddefinitions is the only one looked at: if what follows it, past white space,
    // is not $end, this stays npos however much text comes. The skipping loop stops four bytes
    // short of the text's end, so a $end not yet fully arrived fails the comparison and is tried
    // again on the next call. Example: "$enddefinitions $end" gives found 0, at 15, then 16 after
    // the space, and returns 20.
    const std::size_t found = text.find(EndDefinitions);
    if (found == std::string_view::npos) {
        return std::string_view::npos;
    }
    std::size_t at = found + EndDefinitions.size();
    while (at + End.size() < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    return text.substr(at, End.size()) == End ? at + End.size() : std::string_view::npos;
}

// Splits on the same four separators as IsSpace and drops empty words, so empty or all-blank text
// gives no words.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsSpace(text[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < text.size() && !IsSpace(text[at])) {
            ++at;
        }
        if (at > start) {
            words.push_back(text.substr(start, at - start));
        }
    }
    return words;
}

// The header's sections as libsigrok reads them, "$name content $end" one after another, up to its
// $enddefinitions or the first text that is no section.
VcdHeader ReadHeader(std::string_view text, std::uint64_t numchannels) {
    VcdHeader header;
    std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (true) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        // Text that is no section ends the reading with wellFormed still false, so a header that
        // breaks off counts as malformed.
        if (at >= text.size() || text[at] != '$') {
            return header;
        }
        const std::size_t nameStart = ++at;
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        const std::string_view name = text.substr(nameStart, at - nameStart);
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        const std::size_t end = text.find(End, at);
        // A section whose $end is the text's last byte is not taken, because something has to
        // follow its $end. TakeHeader waits until that holds for the $enddefinitions section.
        if (name.empty() || end == std::string_view::npos || end + End.size() >= text.size()) {
            return header;
        }
        std::string_view content = text.substr(at, end - at);
        // Only trailing white space is trimmed; leading white space was already skipped after the
        // name.
        while (!content.empty() && std::isspace(static_cast<unsigned char>(content.back()))) {
            content.remove_suffix(1);
        }
        at = end + End.size();
        if (name == "enddefinitions") {
            header.wellFormed = true;
            return header;
        }
        if (name == "timescale") {
            header.timescales.emplace_back(content);
        } else if (name == "var") {
            const std::vector<std::string_view> parts = Words(content);
            // Example: "wire 1 ! clk" has four words, type wire and size 1, so it counts. "wire 8
            // # bus [7:0]" has size 8 and does not count.
            const bool oneBit = (parts.size() == 4 || parts.size() == 5) &&
                                (parts[0] == "reg" || parts[0] == "wire") &&
                                std::strtol(std::string(parts[1]).c_str(), nullptr, 10) == 1;
            // A numchannels of 0 puts no cap on the count; otherwise counting stops at
            // numchannels.
            if (oneBit && (numchannels == 0 || header.channels < numchannels)) {
                ++header.channels;
            }
        }
    }
}

}  // namespace

VcdFilter::VcdFilter(const VcdOptions& options, VcdFilterSink& sink) : options_(options), sink_(sink) {
    // A downsample of 0 is raised to 1, so Timestamp's divisions by it never divide by zero.
    options_.downsample = std::max<std::uint64_t>(options_.downsample, 1);
}

void VcdFilter::Take(std::string_view bytes) {
    if (inData_) {
        TakeData(bytes);
    } else {
        TakeHeader(bytes);
    }
}

void VcdFilter::TakeHeader(std::string_view bytes) {
    header_.append(bytes);
    // libsigrok reads a section only when something follows its $end.
    const std::size_t end = HeaderEnd(header_);
    // The header is held back both while its end is missing and while nothing follows its $end,
    // since ReadHeader needs a byte after it. The size limit is checked only while waiting, so the
    // error says 16 MB (MaxHeaderBytes >> 20).
    if (end == std::string::npos || end == header_.size()) {
        if (header_.size() > MaxHeaderBytes) {
            throw CaptureError("its header does not end ($enddefinitions $end) within its first " +
                               std::to_string(MaxHeaderBytes >> 20) + " MB");
        }
        return;
    }
    const VcdHeader header = ReadHeader(header_, options_.numchannels);
    // The sink may throw here to refuse the header; what it returns caps every later timestamp's
    // distance from sample 0.
    longest_ = sink_.Header(header);
    // At least 1, so a value change always adds work even when no channel was counted.
    channels_ = std::max<std::uint64_t>(header.channels, 1);
    inData_ = true;
    // The header up to its $end starts the output text, and the bytes already received after it go
    // through the data path. header_ is reset after the move so it is left in a known empty state.
    const std::string rest = header_.substr(end);
    header_.resize(end);
    out_ = std::move(header_);
    header_ = std::string();
    TakeData(rest);
}

// Token characters collect in token_ and are handled only once a separator follows, so a token cut
// by a piece boundary waits for the next Take or for Finish. Each separator is copied unchanged,
// so the text keeps its layout.
void VcdFilter::TakeData(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t start = at;
        while (at < bytes.size() && !IsSpace(bytes[at])) {
            ++at;
        }
        token_.append(bytes.substr(start, at - start));
        if (at == bytes.size()) {
            break;
        }
        if (!token_.empty()) {
            Token(token_);
            token_.clear();
        }
        const char space = bytes[at++];
        out_ += space;
        if (space == '\n') {
            EndOfLine();
        }
    }
    Send();
}

void VcdFilter::Finish() {
    // A header that never ended goes to the sink unchanged, and Header is never called.
    if (!inData_) {
        sink_.Text(header_);
        return;
    }
    if (!token_.empty()) {
        Token(token_);
        token_.clear();
    }
    Send();
}

void VcdFilter::Token(std::string_view token) {
    // next_ goes back to Any for every token. After a lone value or a real value, the next token
    // is copied verbatim even when it looks like "#5", because it is an identifier there.
    const Next next = std::exchange(next_, Next::Any);
    if (next != Next::Any) {
        out_ += token;
        return;
    }
    const char first = token.front();
    if (first == '#' && token.size() > 1 && IsDigit(token[1])) {
        Timestamp(token);
    } else {
        out_ += token;
        if (first == 'r' || first == 'R') {
            next_ = Next::Skipped;
        } else if ((first == 'b' || first == 'B') && token.size() == 2) {
            next_ = Next::Identifier;
            lineWork_ += channels_;
        } else if (std::strchr("01xXzZ", first) != nullptr) {
            next_ = token.size() == 1 ? Next::Identifier : Next::Any;
            lineWork_ += channels_;
        }
    }
    // When one line's work reaches WorkPerPiece, a line end is inserted so the text can be cut
    // there. This is done only when no identifier is pending, so a value never loses its
    // identifier.
    if (next_ == Next::Any && lineWork_ >= WorkPerPiece) {
        out_ += '\n';
        EndOfLine();
    }
}

void VcdFilter::Timestamp(std::string_view token) {
    const std::string_view digits = token.substr(1);
    std::uint64_t raw = 0;
    for (const char digit : digits) {
        if (!IsDigit(digit)) {
            throw CaptureError("the timestamp '" + std::string(token) + "' is no whole number");
        }
        const auto value = static_cast<std::uint64_t>(digit - '0');
        // The check keeps raw * 10 + value at or below the uint64 maximum.
        if (raw > (std::numeric_limits<std::uint64_t>::max() - value) / 10) {
            throw CaptureError("the timestamp '" + std::string(token) + "' lies beyond any time");
        }
        raw = raw * 10 + value;
    }
    // An equal timestamp is allowed; only a smaller one is refused.
    if (started_ && raw < raw_) {
        throw CaptureError("the timestamp '" + std::string(token) + "' comes after #" + std::to_string(raw_) +
                           ": a dump's time only goes forward");
    }
    const std::uint64_t downsample = options_.downsample;
    const std::uint64_t units = raw / downsample;
    // Example: raw 1000 and downsample 10 give units 100. A skip of 25 gives 2, and a negative
    // skip counts as 0.
    const std::int64_t skip = options_.skip < 0 ? 0 : options_.skip / static_cast<std::int64_t>(downsample);
    if (!started_) {
        started_ = true;
        // The first timestamp fixes sample 0: with a negative skip it is that timestamp itself,
        // otherwise it is the skip point.
        base_ = options_.skip < 0 ? units : static_cast<std::uint64_t>(skip);
        previous_ = options_.skip < 0 ? units : 0;
    }
    raw_ = raw;
    if (units >= base_ && (units - base_) * downsample > longest_) {
        throw CaptureError("the timestamp '" + std::string(token) +
                           "' lies beyond the 292 years a time in nanoseconds can reach");
    }
    // Timestamps before the skip point are copied unchanged. previous_ is pinned to the skip
    // point, so the first measured stretch starts there.
    if (skip > 0 && units < static_cast<std::uint64_t>(skip)) {
        previous_ = static_cast<std::uint64_t>(skip);
        out_ += token;
        return;
    }
    std::uint64_t handed = units - leftOut_;
    // Example: previous_ 100 and handed 5000 give cut 3876, so handed becomes 1124. The sink
    // learns of the cut before the text that holds it is sent.
    if (handed > previous_ + MaxIdleSamples) {
        const std::uint64_t cut = handed - previous_ - MaxIdleSamples;
        leftOut_ += cut;
        handed -= cut;
        sink_.IdleLeftOut(lcd::IdleLeftOut{handed - base_, cut});
    }
    if (handed > previous_) {
        // Each sample libsigrok will make up to this timestamp counts as one unit of work.
        lineWork_ += handed - previous_;
        previous_ = handed;
    }
    out_ += '#';
    // The timestamp is rewritten in the dump's units. Example: with downsample 10 and leftOut_
    // 3876, raw 50000 becomes 11240, and a remainder below downsample is kept.
    out_ += std::to_string(raw - leftOut_ * downsample);
}

void VcdFilter::EndOfLine() {
    // A line's work counts toward a send only once its line ends.
    unsentWork_ += std::exchange(lineWork_, 0);
    if (unsentWork_ >= WorkPerPiece) {
        Send();
    }
}

void VcdFilter::Send() {
    // What lies before the last line end is libsigrok's work in this call; the rest waits for its line.
    unsentWork_ = 0;
    if (!out_.empty()) {
        sink_.Text(out_);
        out_.clear();
    }
}

}  // namespace lcd
