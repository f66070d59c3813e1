#pragma once

#include <string>
#include <string_view>

namespace skin {

// The skin directory with its relative forms resolved against the program directory (which
// ends in a separator): "..\x" or "../x" goes up one level, ".\x" or "./x" stays in it, a
// name with neither ":" nor "\\" is taken inside it (our absolute paths start with "/" and
// are kept). No separator is added at the end.
std::string ResolveSkinDirectory(std::string_view directory, std::string_view programDirectory);

// The directory as a prefix for a file name: a trailing "/" stays (our separator), a missing
// one is added, and a one-letter drive gets ":\" as it always did.
std::string SkinDirectoryPrefix(std::string_view directory);

// "name.tsr" in any letter case loses its extension; shorter names stay as they are.
std::string StripPackedExtension(std::string_view name);

// The folder the program runs from, with a trailing "/"; empty when it cannot be told.
std::string ExecutableDirectory();

}  // namespace skin
