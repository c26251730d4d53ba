# Setup's removal, device, network discovery, USB port, name and TCP/IP port
# operations. The SLP attribute reader is the Wi-Fi tool's own source, the
# USB interface port lookup the driver UI's.
set(OPS_II ${CMAKE_CURRENT_SOURCE_DIR}/operations)

add_library(setup_operations_ii STATIC
  ${OPS_II}/configured_file_removal.cpp
  ${OPS_II}/device_operations.cpp
  ${OPS_II}/folder_removal.cpp
  ${OPS_II}/ipv6_address.cpp
  ${OPS_II}/local_network.cpp
  ${OPS_II}/oem_inf_removal.cpp
  ${OPS_II}/printer_discovery.cpp
  ${OPS_II}/printer_names.cpp
  ${OPS_II}/printing_parts_removal.cpp
  ${OPS_II}/regex_kit.cpp
  ${OPS_II}/registry_removal.cpp
  ${OPS_II}/tcp_port_creation.cpp
  ${OPS_II}/usb_ports.cpp
  ${PROJECT_SOURCE_DIR}/Aerobind/slp_attribute.cpp
  ${PROJECT_SOURCE_DIR}/ui/usb/usb_device_path.cpp
)
target_include_directories(setup_operations_ii PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(setup_operations_ii PRIVATE korla_warnings
  PUBLIC korla_kernel korla_registry korla_spooler korla_net korla_devices korla_user korla_shell nimbrel_core setup_operations)

korla_test(setup_operations_ii_tests
  SOURCES ${OPS_II}/discovery_test.cpp ${OPS_II}/ipv6_address_test.cpp ${OPS_II}/printer_names_test.cpp ${OPS_II}/tcp_port_creation_test.cpp
    ${PROJECT_SOURCE_DIR}/platform/user/user_test_support.cpp
  LIBS setup_operations_ii nimbrel_test_support)

korla_test(setup_removal_tests
  SOURCES ${OPS_II}/device_operations_test.cpp ${OPS_II}/folder_removal_test.cpp ${OPS_II}/oem_inf_removal_test.cpp
    ${OPS_II}/registry_removal_test.cpp ${PROJECT_SOURCE_DIR}/platform/user/user_test_support.cpp
  LIBS setup_operations_ii)

korla_test(setup_configured_removal_tests
  SOURCES ${OPS_II}/configured_removal_test.cpp ${OPS_II}/usb_ports_test.cpp ${OPS_II}/printing_parts_removal_test.cpp
  LIBS setup_operations_ii nimbrel_test_support)
target_compile_definitions(setup_configured_removal_tests PRIVATE SETUP_PACKAGE_DIR="${CMAKE_BINARY_DIR}/setup/package/tree"
  KORLA_TEST_UI_DRIVER="$<TARGET_FILE:korla_test_ui_driver>")
add_dependencies(setup_configured_removal_tests korla_test_ui_driver)

korla_test(setup_operations_ii_hosts_tests SOURCES ${OPS_II}/discovery_hosts_test.cpp
  LIBS setup_operations_ii korla_net_testing)
add_dependencies(setup_operations_ii_hosts_tests korla-snmp-agent korla-slp-responder)
target_compile_definitions(setup_operations_ii_hosts_tests PRIVATE KORLA_BIN_DIR="${CMAKE_BINARY_DIR}/bin")

korla_fuzz_target(setup_discovery_reply_fuzz SOURCES ${OPS_II}/discovery_reply_fuzz.cpp LIBS setup_operations_ii
  CORPUS ${OPS_II}/corpus/discovery_reply_fuzz)
korla_fuzz_target(setup_ipv6_address_fuzz SOURCES ${OPS_II}/ipv6_address_fuzz.cpp LIBS setup_operations_ii
  CORPUS ${OPS_II}/corpus/ipv6_address_fuzz)
