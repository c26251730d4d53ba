#include "tools/machine/port_dialogs_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/testing/temp_machine.h"
#include "platform/win32.h"

namespace {

class PortDialogsCommand : public korla::testing::MachineTest {};

TEST_F(PortDialogsCommand, ReportsTheErrorOfAFailedCall) {
  std::ostringstream out;
  EXPECT_EQ(korla::machine_tool::RunPortDialog({"delete-port", "NOPORT:"}, out), 1);
  EXPECT_EQ(out.str(), "delete-port: error " + std::to_string(ERROR_UNKNOWN_PORT) + "\n");
  EXPECT_EQ(korla::machine_tool::RunPortDialog({"add-port", "No Such Monitor"}, out), 1);
  EXPECT_NE(out.str().find("add-port: error " + std::to_string(ERROR_UNKNOWN_PRINT_MONITOR)), std::string::npos);
  EXPECT_EQ(korla::machine_tool::RunPortDialog({"rename-port", "A"}, out), 2);
  EXPECT_EQ(korla::machine_tool::RunPortDialog({"delete-port"}, out), 2);
}

}  // namespace
