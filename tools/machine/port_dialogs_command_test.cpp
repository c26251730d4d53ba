/*
 * Checks that a failed port call throws a runtime_error carrying the numeric Windows error, for
 * both an unknown port and an unknown monitor. It also checks that an unknown command word or a
 * missing name throws invalid_argument. The tests run inside a temporary machine from the
 * MachineTest fixture.
 */
#include "tools/machine/port_dialogs_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "platform/testing/temp_machine.h"
#include "platform/win32.h"

namespace {

class PortDialogsCommand : public korla::testing::MachineTest {};

TEST_F(PortDialogsCommand, ReportsTheErrorOfAFailedCall) {
  using korla::machine_tool::RunPortDialog;
  std::ostringstream out;
  try {
    // Reaching ADD_FAILURE means the call did not throw at all, which fails the test without
    // stopping the checks that follow.
    RunPortDialog({"delete-port", "NOPORT:"}, out);
    ADD_FAILURE() << "deleting an unknown port succeeded";
  } catch (const std::runtime_error& e) {
    // The test depends on the "(Windows error N)" wording that the error text contains, not on the
    // wording of any hint.
    EXPECT_NE(std::string(e.what()).find("(Windows error " + std::to_string(ERROR_UNKNOWN_PORT) + ")"), std::string::npos) << e.what();
  }
  try {
    RunPortDialog({"add-port", "No Such Monitor"}, out);
    ADD_FAILURE() << "adding a port on an unknown monitor succeeded";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("(Windows error " + std::to_string(ERROR_UNKNOWN_PRINT_MONITOR) + ")"), std::string::npos)
        << e.what();
  }
  // rename-port passes the name check but matches none of the three commands; "delete-port" alone
  // fails the name count first.
  EXPECT_THROW(RunPortDialog({"rename-port", "A"}, out), std::invalid_argument);
  EXPECT_THROW(RunPortDialog({"delete-port"}, out), std::invalid_argument);
}

}  // namespace
