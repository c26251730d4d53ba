// What the installer's frame gathered for the installation: the run's
// language, the chosen model and how it is connected, and the network
// printers chosen. Fixed before the install thread starts.
#pragma once

#include <string>
#include <vector>

#include "setup/operations/printer_discovery.h"
#include "setup/program/shared/model_list.h"

enum Connection : int {
  CONNECTION_USB = 1,
  CONNECTION_NETWORK = 2,
};

struct InstallChoice {
  std::u16string language;      // the language name, such as English or Arabic
  std::u16string suffix;        // the language's suffix
  std::u16string programFiles;  // the shell's Program Files folder
  std::u16string model;         // the chosen model, which is also the driver name
  std::u16string usbPort;
  int connection = CONNECTION_USB;
  bool usbPrinterFound = false;  // a USB printer of the model is attached
  ModelList models;
  // Each chosen network printer: the name it is created under, its address,
  // and the TCP/IP port's name when the configuration asks for one.
  std::vector<setup::FoundPrinterRecord> chosenPrinters;
};
