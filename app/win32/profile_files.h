#pragma once
// The profile's file operations on real Win32 files. Failures carry the
// run-time error numbers and texts a person knows from file errors of old
// BASIC programs ("Path not found", "Permission denied", ...).

#include <memory>

#include "app/profile.h"

namespace dravin {

std::unique_ptr<ProfileFiles> makeWin32ProfileFiles();

}  // namespace dravin
