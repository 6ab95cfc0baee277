// Stowline, the cursor-library installer. A package is this program followed by the package
// data; the command line is not used.

#include "installer/InstallerApp.h"
#include "platform/core/FileSizeLimit.h"

int main(int argc, char* argv[]) {
    LetOversizeWritesFail();
    return StowlineMain(argc, argv);
}
