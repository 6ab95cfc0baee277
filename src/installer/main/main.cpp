// Stowline, the cursor-library installer. A package is this program followed by the package
// data; the command line is not used.

#include "installer/InstallerApp.h"

int main(int argc, char* argv[]) { return StowlineMain(argc, argv); }
