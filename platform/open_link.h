#pragma once
// Opening links in the desktop's browser or file manager. Only web addresses
// (http and https) and existing local folders are opened; anything else is
// refused and written to the diagnostics log.
#include <functional>
#include <string>
#include <vector>

namespace plat {

// Longest address that is opened, in bytes.
constexpr size_t kMaxLinkLength = 2048;

// Opens a GBK address or folder path. false when it was refused or the
// opener could not be started.
bool OpenLink(const std::string& gbkUrl);

// Starts a program with an argument vector; the default finds "xdg-open" on
// the PATH and starts it without a shell (and starts nothing when there is
// no desktop, see IsHeadless). Tests replace it to see what would be
// launched.
using LinkLauncher =
    std::function<bool(const std::string& program, const std::vector<std::string>& args)>;
// An empty launcher restores the default.
void SetLinkLauncher(LinkLauncher launcher);

}  // namespace plat
