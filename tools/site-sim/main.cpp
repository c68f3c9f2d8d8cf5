/*
 * Passes the arguments after the program name to RunSiteSimulatorMain and returns its exit code.
 */
#include <string>
#include <vector>

#include "site-sim/command_line.h"

int main(int argc, char** argv) {
    return velmora::site_sim::RunSiteSimulatorMain(std::vector<std::string>(argv + 1, argv + argc));
}
