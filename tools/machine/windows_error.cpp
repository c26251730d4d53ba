/*
 * Turns a Windows error code into a message for the tools. A small set of codes the commands meet
 * get the system's text followed by the code's number in parentheses, and any other code gets the
 * number alone.
 */
#include "tools/machine/windows_error.h"

#include <map>

#include "platform/kernel/errors.h"

namespace korla::tools {

std::string WindowsErrorText(DWORD error) {
  // The system texts of the errors these commands meet.
  static const std::map<DWORD, std::string> kTexts{
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
      {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
      {ERROR_ACCESS_DENIED, "Access is denied."},
      {ERROR_INVALID_HANDLE, "The handle is invalid."},
      {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
      {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
      {ERROR_INVALID_PRINTER_NAME, "The printer name is invalid."},
      {ERROR_PRINTER_ALREADY_EXISTS, "The printer already exists."},
      {ERROR_UNKNOWN_PORT, "The specified port is unknown."},
      {ERROR_UNKNOWN_PRINTER_DRIVER, "The printer driver is unknown."},
      {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
      {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
  };
  const auto text = kTexts.find(error);
  const std::string number = "(Windows error " + std::to_string(error) + ")";
  // A listed code gives its text, a space, then the number; an unlisted code, say 1234, gives only
  // "(Windows error 1234)".
  return text == kTexts.end() ? number : text->second + " " + number;
}

}  // namespace korla::tools
