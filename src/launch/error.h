// The launcher's failures.
//
// The failures that the launcher's rules give a message of their own (a list index, the settings
// file's open, create and write) are exceptions derived from LaunchError. Its what() is the exact
// message the error report shows, before the report adds its full stop and its two lines about OK
// and Abort. A window system that cannot make the window (ui::ThrowLastError) raises a plain
// std::runtime_error naming the call and the error number; it is shown as it is.
#pragma once

#include <stdexcept>
#include <string>

namespace launch {

class LaunchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reading an item that a split text does not have: "List index (1) out of bounds".
class ListIndexError : public LaunchError {
 public:
  explicit ListIndexError(int index);
  int Index() const { return index_; }

 private:
  int index_;
};

// The settings file exists but cannot be opened or read: "Unable to open file \"%s\": %s", with the
// path and the operating system's text for the error.
class FileOpenError : public LaunchError {
 public:
  FileOpenError(const std::string& path, const std::string& system_text)
      : LaunchError("Unable to open file \"" + path + "\": " + system_text) {}
};

// The settings file cannot be created or replaced: "Unable to create file \"%s\": %s", with the path
// and the operating system's text for the cause (a folder at the path: the system's text for a
// folder where a file is wanted). FolderClosed() tells the one cause that the launcher answers
// itself: the folder takes no new file (no right to create a file in it, a read-only file system;
// the refusals sys::FolderTakesNewFile names), so that the settings can go to the player's own
// file instead (launch/settings_place.h).
class FileCreateError : public LaunchError {
 public:
  FileCreateError(const std::string& path, const std::string& system_text, bool folder_closed = false)
      : LaunchError("Unable to create file \"" + path + "\": " + system_text),
        folder_closed_(folder_closed) {}
  bool FolderClosed() const { return folder_closed_; }

 private:
  bool folder_closed_;
};

// Writing stopped short (a full disk): "Stream write error".
class StreamWriteError : public LaunchError {
 public:
  StreamWriteError() : LaunchError("Stream write error") {}
};

// The folder of the settings file is missing and cannot be created: "Could not create directory
// \"%s\": %s", with the folder part of the path and the operating system's text for the cause (a
// file standing where a folder of the path should be, no right to create it).
class CreateDirectoryError : public LaunchError {
 public:
  CreateDirectoryError(const std::string& folder, const std::string& system_text)
      : LaunchError("Could not create directory \"" + folder + "\": " + system_text) {}
};

}  // namespace launch
