#include "util/Version.h"

#include <cstring>
#include <iostream>

// Until the runtime core exists the program only answers "-version" and says what it is.
int main(int argc, char** argv)
{
    const char* version = VEXO_FULL_NAME;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "-version") == 0 || std::strcmp(argv[i], "/version") == 0)
        {
            std::cout << version << std::endl;
            return 0;
        }
    }
    std::cout << version << ": the foundation libraries are built; the window and the "
              << "simulation are not there yet." << std::endl;
    return 0;
}
