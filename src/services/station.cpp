/*
 * Builds the station on its folder, with SteadyClock or WidgetDialogs standing in for a null clock
 * or dialogs argument.
 */
#include "services/station.h"

Station::Station(const QString& folder, std::unique_ptr<Clock> clock,
                 std::unique_ptr<DialogSeam> dialogs)
    : files(folder),
      settings(folder),
      clock_(clock ? std::move(clock) : std::make_unique<SteadyClock>()),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<WidgetDialogs>()) {}
