// What the file service tests need of the system beyond std::filesystem; one implementation per
// platform in posix/ and win32/.
#pragma once

#include <string>

namespace test_support {

// The error codes the file services report (errno on POSIX, GetLastError on Windows) for a
// read-only target and for a file standing where a folder of the path should be.
extern const int kReadOnlyError;
extern const int kFileInTheWayError;

// Makes a symbolic link at `link` whose target is `target`, taken as written (relative targets are
// relative to the link's folder). Empty on success, otherwise why this system made none.
std::string MakeSymlink(const std::string& target, const std::string& link, bool to_folder);

// Whether `path` is itself a symbolic link (not followed).
bool IsSymlink(const std::string& path);

}  // namespace test_support
