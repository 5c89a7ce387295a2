// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// lcdctl replay, run in this process as the program runs it (cli/Run.h on a session of its own), with an
// ear on the writes it feeds the virtual module: the third reader of a trace, beside the virtual module
// that made it and the ks0108 decoder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "LatchedTransactions.h"
#include "NoPortSystemCalls.h"
#include "cli/CommandLine.h"
#include "cli/Run.h"
#include "module/TimingChecks.h"
#include "replay/Transactions.h"
#include "session/Session.h"

namespace lcd::testing {

struct LcdctlReplayResult {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<Transaction> transactions;
    TimingReport timing;  // the virtual module's, once the replay ended
};

// lcdctl with these arguments ("replay", CAPTURE, its options), on a machine with no port.
inline LcdctlReplayResult RunLcdctlReplay(const std::vector<std::string>& arguments) {
    LcdctlReplayResult result;
    cli::ParseResult parsed = cli::ParseCommandLine(arguments);
    if (!parsed.error.empty() || !parsed.plan.IsReplay()) {
        ADD_FAILURE() << "not a replay: " << parsed.error;
        return result;
    }
    std::ostringstream out;
    std::ostringstream err;
    NoPortSystemCalls noPort;
    Session session(noPort);
    LatchedTransactions latched;
    session.AttachListener(latched);
    result.status = cli::PrepareRun(parsed.plan, STDIN_FILENO, err);
    if (result.status == cli::ExitDone) {
        result.status = cli::RunPlan(parsed.plan, session, err, false, out).status;
    }
    session.DetachListener(latched);
    result.out = out.str();
    result.err = err.str();
    result.transactions = latched.Transactions();
    result.timing = session.Module().Snapshot().timing;
    return result;
}

}  // namespace lcd::testing
