// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "port/Transport.h"

namespace lcd {

class PortSystemCalls;

// What a row's opener is handed: the system behind it (tests hand in a fake), and whether the row is
// being tried in turn because the person named no transport ("auto").
struct OpenContext {
    PortSystemCalls& calls;
    bool automatic = false;
};

// A row's opener's answer: the transport, or why there is none and what a person can do about it.
struct OpenAttempt {
    std::unique_ptr<Transport> transport;
    std::string reason;
    // A port text that would open what was meant, with a placeholder a person fills in, when only a person
    // can say which device: "parport:/dev/parportN".
    std::string nameIt;
};

// One way of reaching the module: one row of the table below. Adding a transport is a file of its own
// and one row.
struct TransportRow {
    std::string_view name;     // what a port text starts with: "parport", "direct", "none"
    std::string_view form;     // the row's port texts, for a usage: "parport[:DEVICE]"
    std::string_view summary;  // what it drives, for a usage, one line
    // Checks the text after "name:", when there is one; returns what is wrong, or empty. Null: any
    // text that is not empty will do.
    std::string (*check)(std::string_view argument);
    // Opens it; null for "none", which opens nothing: the virtual module alone.
    OpenAttempt (*open)(const OpenContext& context, std::string_view argument);
    // What can help when it cannot be opened, as a clause: "join the lp group (...)"; null for none.
    std::string (*advice)();
    bool tried = false;  // tried in turn when no transport is named
};

// "none": the virtual module alone, no transport opened.
const TransportRow& NoTransportRow();

// The transports in the order "auto" tries them, then the rest.
std::span<const TransportRow* const> TransportTable();

// A port text taken apart: the row it names and the text after "name:". "auto" names no row.
struct PortRequest {
    const TransportRow* row = nullptr;  // null: auto, every row tried in turn
    std::string argument;

    bool Automatic() const { return row == nullptr; }
    bool OpensNothing() const { return row != nullptr && row->open == nullptr; }
};

// Parses "auto", "parport", "parport:/dev/parport1", "direct:0x278", "none", ...; nullopt with `error`
// set for any other text.
std::optional<PortRequest> ParsePortRequest(std::string_view text, std::string& error);

// "auto, parport, parport:DEVICE, direct, direct:0xADDR or none": every port text, for messages.
std::string PortRequestForms();

// What can help when no transport opened: the advice of each row that was tried.
std::string PortAdvice(const PortRequest& wanted);

}  // namespace lcd
