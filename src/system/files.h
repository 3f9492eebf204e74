// File services for the settings file and the game's executable. Paths are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sys {

// The existence test: whether `path` names a file. A folder does not count; a symbolic link is
// followed once and counts when its target is a file that is not a folder (not following links
// again). On Windows, a reparse point that is a link counts through the target of its symbolic
// link or mount point only (other links do not count); one that is no link (a compressed,
// deduplicated or cloud file) counts as the file it is; attributes that cannot be read for any
// reason but a missing name are settled by a directory search. Never throws but bad_alloc.
bool FileExists(const std::string& path);

// The whole content of the file at `path`, or nullopt when FileExists says there is none. Others
// may read the file meanwhile (on Windows nobody may write it). On Windows another program's hold
// is waited out as ReplaceFile waits it out (below). Throws launch::FileOpenError ("Unable to open
// file \"%s\": %s") when the file is there but cannot be opened or read.
std::optional<std::string> ReadFileIfExists(const std::string& path);

// Whether the folder of the file `path` takes a new file, as ReplaceFile would find it (a symbolic
// link at `path` followed to its target's folder): false only where creating a file there is refused
// for want of a right or by a read-only medium, the refusals of FileCreateError::FolderClosed. Each
// platform names those refusals once, beside the store (ClosedFolderError). POSIX asks the system
// (faccessat for the effective user: its rights, a read-only mount); Windows, which has no such
// question for a folder's rights, creates ReplaceFile's temporary file there and lets it go at once.
// Never throws but bad_alloc.
bool FolderTakesNewFile(const std::string& path);

// Replaces the file at `path` by exactly `bytes`, so that the file is at every moment either whole
// as before or whole as after, even across a crash: missing folders of the path are created (POSIX:
// mode 0700, only the user may enter them, as the XDG base directory rules want of a folder made
// for the user's settings; Windows: they inherit the parent's access list), the
// bytes go to a temporary file beside the target (the target's name followed by ".tmp"; one left
// by an interrupted store is replaced), are flushed to disk, and the temporary file then takes the
// target's place in one step, with the target's permission bits (POSIX) or attributes (Windows).
// A symbolic link at `path` is followed and stays a link. A read-only target, a folder at `path`
// or, on Windows, a target that another handle holds open cannot be replaced. On Windows a refusal
// that another program's handle causes (a virus scanner, the indexer or a sync client reading the
// file just written) is asked again with growing pauses for 2 s in all, counted over the whole
// store; other refusals answer at once. (A POSIX rename is not refused for open handles.)
// Throws, leaving the target as it was and no temporary file behind (on Windows, but one whose
// delete another program still refuses when the 2 s are spent; the next store deletes it first):
// - launch::CreateDirectoryError ("Could not create directory \"%s\": %s", the folder part of
//   `path` and the system's text for the cause: POSIX "Not a directory", Windows "The file
//   exists." where a file stands in the way) when a missing folder cannot be created;
// - launch::FileCreateError ("Unable to create file \"%s\": %s") when the target is read-only, a
//   folder ("Is a directory", the C run time's text on Windows too) or held
//   open, or the temporary file cannot be created or put in its place; with FolderClosed() true
//   when the folder takes no new file (creating the temporary file is refused as ClosedFolderError
//   says), which the temporary file, created before the target is looked at, tells apart from a
//   read-only or forbidden target in a folder that takes new files;
// - launch::StreamWriteError ("Stream write error") when writing or flushing the bytes fails
//   (a full disk).
// <windows.h> defines ReplaceFile as a macro: a Windows file that calls this one #undefs it first.
void ReplaceFile(const std::string& path, std::string_view bytes);

// The operating system's text for an error code (errno on POSIX, GetLastError on Windows), without
// a line end; "Unknown error N" for a code the system has no text for. Never throws but bad_alloc.
std::string SystemErrorText(int code);

}  // namespace sys
