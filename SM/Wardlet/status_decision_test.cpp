/*
 * Runs a table of status events through the decision and checks the change flag, the pop-up action
 * and the alert icon of each, with the case label naming any failure.
 */
#include "SM/Wardlet/status_decision.h"

#include <gtest/gtest.h>

namespace {

using korla::wardlet::DecideStatus;
using korla::wardlet::PopupAction;
using korla::wardlet::StatusFacts;

TEST(DecideStatus, PopUpMessagesStartsAndAlertIcon) {
  // One event: its label, its facts in field order, and the three expected results.
  struct Case {
    const char* what;
    StatusFacts facts;
    bool changed;
    PopupAction popup;
    bool alert;
  };
  // previous status/detail, status/detail, mayOpen, popupOpen, showDlgAgain, tonerLow, tonerStatusChange
  const Case cases[] = {
      {"new paper jam starts the pop-up", {0, 0, 2, 1, 1, false, false, false, false}, true, PopupAction::kStart, true},
      {"same status, dismissed: nothing", {2, 1, 2, 1, 1, false, true, false, false}, false, PopupAction::kNothing, false},
      {"same status, not dismissed: starts again", {2, 1, 2, 1, 1, false, false, false, false}, false,
       PopupAction::kStart, false},
      {"dismissed, then another status", {2, 1, 4, 1, 1, false, true, false, false}, true, PopupAction::kStart, true},
      {"toner class without TonerLow", {0, 0, 128, 132, 0, false, false, false, false}, true, PopupAction::kNothing,
       false},
      {"toner class with TonerLow", {0, 0, 128, 132, 1, false, false, true, false}, true, PopupAction::kStart, false},
      {"class 0 marks RunMode only", {2, 1, 0, 0, 1, false, false, false, false}, true, PopupAction::kMarkAutomatic,
       true},
      {"open pop-up, may not open: close", {2, 1, 128, 132, 0, true, false, false, false}, true, PopupAction::kClose,
       false},
      {"open pop-up, changed: refresh", {2, 1, 4, 2, 1, true, false, false, false}, true, PopupAction::kRefreshStatus,
       true},
      {"open pop-up, toner moved", {2, 1, 2, 1, 1, true, false, false, true}, false, PopupAction::kRefreshToner, false},
      {"open pop-up, nothing moved", {2, 1, 2, 1, 1, true, false, false, false}, false, PopupAction::kNothing, false},
      {"unlinked class changes no icon", {2, 1, 126, 0, 1, true, false, false, false}, true,
       PopupAction::kRefreshStatus, false},
  };
  // For example, a toner-class status without TonerLow and with mayOpen 0 starts nothing and shows
  // no alert although the status changed. Class 0 only marks automatic mode. An open pop-up with
  // mayOpen 0 closes even though the status changed.
  for (const Case& c : cases) {
    // The label appears in every failing expectation of this case.
    SCOPED_TRACE(c.what);
    // Each call starts from its own facts, since the decision reads nothing else.
    const auto decision = DecideStatus(c.facts);
    EXPECT_EQ(decision.changed, c.changed);
    EXPECT_EQ(decision.popup, c.popup);
    EXPECT_EQ(decision.alertIcon, c.alert);
  }
}

}  // namespace
