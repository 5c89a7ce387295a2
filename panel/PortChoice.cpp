// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortChoice.h"

#include <QStringList>

#include "Dialogs.h"
#include "port/ParallelPort.h"

namespace lcd {

// A kept choice skips the listing. A failed listing, no choice needed, or a cancel returns an
// empty request and stores nothing, so the next call asks again.
PortRequest PortChoice::RequestToOpen(PortSystemCalls& calls, Dialogs& dialogs) {
    if (chosenParport_.empty()) {
        const auto ports = ListParports(calls);
        if (!ports || !ParportChoiceNeeded(*ports)) {
            return PortRequest();
        }
        QStringList items;
        for (const KnownParport& known : *ports) {
            // A negative base marks an address the kernel did not give.
            const std::string at = known.base >= 0 ? "at " + HexAddress(known.base) : "address unknown";
            items << QString::fromStdString("/dev/" + known.name + " (" + at + ")");
        }
        // items and ports share one order, so the chosen text's index picks the port; any text not
        // among items gives -1.
        const qsizetype chosen = items.indexOf(dialogs.ChooseItem(
            "StartDriver", "The kernel knows several parallel ports. Which one is the display wired to?",
            items));
        if (chosen < 0) {
            return PortRequest();
        }
        chosenParport_ = "/dev/" + (*ports)[static_cast<std::size_t>(chosen)].name;
    }
    return PortRequest{&ParportRow, chosenParport_};
}

}  // namespace lcd
