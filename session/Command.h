// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every command of the session is made of. A command is one type: the request a face fills in (the
// window from its controls, lcdctl from its arguments), with its row of the table as members:
//
//   static constexpr CommandInfo Info;                          its names and lcdctl's help for it
//   static std::span<const OptionRow<X>> Options();             lcdctl's options for it (may be empty)
//   std::string Parse(Arguments arguments);                     the rest of lcdctl's arguments after
//                                                               the options; returns what is wrong
//   std::uint64_t ExpectedPortWrites() const;                   for a progress bar; 0 when unknown
//   void Run(CommandContext& context) const;                    its body
// and, where it has them:
//   void Prepare(Preparation& preparation);                     what it reads before anything is
//                                                               written (a file, its lines)
//   static std::string Progress(const CommandState& state);     how far it is, while it runs
//
// session/CommandRequest.h lists them: adding a command is its own file and one entry there.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "session/Arguments.h"

namespace lcd {

class CaptureTarget;
struct GrayPicture;
struct PictureFileBytes;
struct PictureGeometry;
struct PictureOptions;
class CommandEvents;
class DisplayBus;
class ModuleModel;
class StopSignal;
class Transport;
struct CommandState;
struct RunReport;

// The names a command goes by, and what lcdctl's help says of it.
struct CommandInfo {
    std::string_view name;      // what a person knows it by: "Initialize LCD"
    std::string_view word;      // lcdctl's name for it: "init"
    std::string_view synopsis;  // lcdctl's arguments for it: "text [--small] [LINE...]"
    std::string_view summary;   // what it does, for lcdctl's help, one or more lines
    // lcdctl runs it on its own, never chained with + (it touches no port, or replays a capture).
    bool standsAlone = false;
    // What its other arguments are, for the completion: how many files it takes, or lines of text.
    unsigned files = 0;
    bool lines = false;
    bool moreFiles = false;  // takes more than `files` files: each further word may be one too
};

// What a face offers a command that reads ahead of sending: lcdctl reads lines from its standard input
// and warns on its standard error.
class Preparation {
  public:
    virtual ~Preparation() = default;
    // The lines a text command with none takes from the face's input.
    virtual std::vector<std::string> InputLines() = 0;
    // A warning a person should see, without "warning: " before it.
    virtual void Warn(const std::string& text) = 0;
    // The picture laid on the display as the converter lays it (LoadGrayPicture): a face without a window
    // first makes what a picture such as SVG needs to be drawn.
    virtual GrayPicture DecodePicture(const std::string& path, const PictureGeometry& geometry) = 0;
    // A moving picture read whole and every frame of it decoded as the options lay it out, so that a file
    // that cannot be played is refused before anything is written.
    virtual std::shared_ptr<const PictureFileBytes> ReadPictureToPlay(const std::string& path,
                                                                      const PictureOptions& options) = 0;
};

// What a command's body is handed when it runs.
struct CommandContext {
    DisplayBus& bus;
    const StopSignal& stop;
    CommandEvents& events;
    CommandState& state;
    // Where a capture's replayed levels go, and the module that shows them.
    CaptureTarget& capture;
    const ModuleModel& module;
    RunReport& report;
    // The open transport, null when the virtual module is driven alone.
    const Transport* transport;
};

}  // namespace lcd
