// The window commands of korla-machine, over the automation interface:
//   korla-machine windows [--controls]   top-level windows of every process
//   korla-machine picture HWND FILE.png  a picture of a window
#pragma once

namespace korla::machine_tool {

int ListWindows(int argc, char** argv);
int SavePicture(int argc, char** argv);

}  // namespace korla::machine_tool
