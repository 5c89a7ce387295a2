// SPDX-License-Identifier: GPL-3.0-or-later
#include "Transports.h"

#include <array>

#include "port/BridgeTransport.h"
#include "port/ParallelPort.h"

namespace lcd {
namespace {

// Having no check, opener or advice makes OpensNothing true for it. The final false keeps "auto"
// from trying it.
const TransportRow NoneRow{
    "none", "none", "no port: only the virtual module is driven", nullptr, nullptr, nullptr, false,
};

// The rows "auto" tries come first, in the order it tries them.
const std::array<const TransportRow*, 4> Rows{&ParportRow, &DirectRow, &BridgeRow, &NoneRow};

// "parport[:DEVICE]" -> "parport, parport:DEVICE"
std::string Spelled(std::string_view form) {
    // For "parport[:DEVICE]" the "[:" is at 7, so name is "parport" and the argument is substr(9,
    // 16 - 7 - 3 = 6), "DEVICE", without the closing "]". This assumes the form ends in "]".
    const std::size_t optional = form.find("[:");
    if (optional == std::string_view::npos) {
        return std::string(form);
    }
    const std::string name(form.substr(0, optional));
    const std::string_view argument = form.substr(optional + 2, form.size() - optional - 3);
    return name + ", " + name + ":" + std::string(argument);
}

}  // namespace

const TransportRow& NoTransportRow() {
    return NoneRow;
}

std::span<const TransportRow* const> TransportTable() {
    return Rows;
}

std::optional<PortRequest> ParsePortRequest(std::string_view text, std::string& error) {
    const std::string wrong = "--port takes " + PortRequestForms() + ", not '" + std::string(text) + "'";
    if (text == "auto") {
        return PortRequest{};
    }
    // With no colon, find gives npos and the name is the whole text.
    const std::size_t colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    for (const TransportRow* row : Rows) {
        if (row->name != name) {
            continue;
        }
        if (colon == std::string_view::npos) {
            return PortRequest{row, {}};
        }
        const std::string_view argument = text.substr(colon + 1);
        // "name:" with nothing after it is refused, and so is a row with neither check nor opener
        // ("none:x"), which takes no argument.
        if (argument.empty() || (!row->check && row->open == nullptr)) {
            error = wrong;
            return std::nullopt;
        }
        if (row->check) {
            // The check's own message is returned in place of the general one.
            if (error = row->check(argument); !error.empty()) {
                return std::nullopt;
            }
        }
        return PortRequest{row, std::string(argument)};
    }
    // No row has this name ("serial", say).
    error = wrong;
    return std::nullopt;
}

std::string PortRequestForms() {
    std::string forms = "auto";
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        // Each row's forms follow a comma, and the last row's follow " or ", giving "auto, ... or
        // none".
        forms += (i + 1 == Rows.size() ? " or " : ", ") + Spelled(Rows[i]->form);
    }
    return forms;
}

std::string PortAdvice(const PortRequest& wanted) {
    std::string advice;
    for (const TransportRow* row : Rows) {
        // The rows are chosen as OpenDriver chooses them, so the advice covers exactly the rows
        // that were attempted.
        const bool tried = wanted.Automatic() ? row->tried : row == wanted.row;
        if (tried && row->advice) {
            advice += (advice.empty() ? "What can help: " : "; or ") + row->advice();
        }
    }
    // The closing period is added only when some row gave advice, so an empty result stays empty.
    return advice.empty() ? advice : advice + ".";
}

}  // namespace lcd
