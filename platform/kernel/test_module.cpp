// A code module for the module tests. Its start-up notes each call in
// KORLA_TEST_MODULE_EVENTS and refuses the load when KORLA_TEST_MODULE_REFUSE
// is set.
#include <cstdlib>
#include <string>

#include "platform/kernel/module.h"

extern "C" KORLA_EXPORT KORLA_RESOURCE_SECTION const unsigned char korla_resource_image[] = "module image";
extern "C" KORLA_EXPORT KORLA_RESOURCE_SECTION const std::size_t korla_resource_image_size = sizeof korla_resource_image - 1;

extern "C" {

KORLA_EXPORT int TestModuleAnswer() { return 42; }

KORLA_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  const char* events = std::getenv("KORLA_TEST_MODULE_EVENTS");
  const std::string all = std::string(events ? events : "") + (reason == DLL_PROCESS_ATTACH ? "attach;" : "detach;");
  ::setenv("KORLA_TEST_MODULE_EVENTS", all.c_str(), 1);
  return reason == DLL_PROCESS_ATTACH && std::getenv("KORLA_TEST_MODULE_REFUSE") ? FALSE : TRUE;
}
}
