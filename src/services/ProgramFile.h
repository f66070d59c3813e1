#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace services {

// The running program's own file, as the kernel knows it (/proc/self/exe): two copies of the
// same file share it wherever they lie, and a rebuilt program is told apart by its size.

// Full path of the program file; empty when the system cannot tell.
std::string ProgramFilePath();

// Size in bytes of the program file; nullopt when it cannot be found.
std::optional<std::uint64_t> ProgramFileSize();

// The program file's name without its directory ("telvaro").
std::string ProgramFileName();

// The name of the program's INI store, the one the window position lives in: the program file's
// name with ".INI" in place of any extension ("telvaro.INI"); empty when the program file cannot
// be told. A bare name, which IniFile looks for in its store directory.
std::string ProgramStoreName();

}  // namespace services
