#pragma once

#include <filesystem>

namespace velmora {

/** The folder of the running executable; the current folder when it cannot be told. */
std::filesystem::path ProgramFolder();

}  // namespace velmora
