#pragma once

#include <string>

namespace app {

// The directory of the running program file, with its trailing "/".
std::string ExecutableDirectory();

// Where the files that ship with the program lie (skins, logos, the test card, the copies the
// user's files are seeded from), with its trailing "/". Beside the program when it runs from
// the build tree or a copy of it (its folder holds the skins); for an installed program in
// <prefix>/lib/telvaro/, the platform's folder of architecture-independent data,
// <prefix>/share/telvaro/. A program found in neither keeps to its own folder.
std::string ShippedDataDirectory(const std::string& programDir);

// Where the message catalogs lie (<dir>/<language>/LC_MESSAGES/telvaro.mo), with its trailing
// "/": in the shipped data directory of the build tree, <prefix>/share/locale/ beside the
// installed <prefix>/share/telvaro/.
std::string MessageCatalogDirectory(const std::string& shippedDir);

}  // namespace app
