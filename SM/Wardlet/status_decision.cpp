/*
 * An open pop-up is closed, refreshed for a status or toner change, or left alone. A closed one
 * starts only on low toner or a mayOpen of exactly 1, unless it was dismissed for an unchanged
 * status.
 */
#include "SM/Wardlet/status_decision.h"

#include "SM/Wardlet/status_record.h"

namespace korla::wardlet {

StatusDecision DecideStatus(const StatusFacts& facts) {
  StatusDecision decision;
  decision.changed = facts.status != facts.previousStatus || facts.valueCode != facts.previousValueCode;
  if (facts.popupOpen) {
    // Closing wins over any change when the event may not open the pop-up.
    if (facts.mayOpen == 0) decision.popup = PopupAction::kClose;
    else if (decision.changed) decision.popup = PopupAction::kRefreshStatus;
    else if (facts.tonerStatusChange) decision.popup = PopupAction::kRefreshToner;
  } else {
    const bool dismissed = facts.showDlgAgain && !decision.changed;
    if ((facts.tonerLow || facts.mayOpen == 1) && !dismissed)
      decision.popup = facts.status != 0 ? PopupAction::kStart : PopupAction::kMarkAutomatic;
  }
  // The toner and not-linked classes change the status without turning the icon to its alert form.
  decision.alertIcon = decision.changed && facts.status != kStatusToner && facts.status != kStatusNotLinked;
  return decision;
}

}  // namespace korla::wardlet
