#pragma once

#include <string>

// What a program may ask of the system it runs on, the same on every platform; each backend
// folder answers it in its system's own way.

// The folder where the user keeps documents: on Linux the XDG documents folder where it is set
// and exists, else the home folder; on Windows the user's Documents folder. Empty where the
// system names none.
std::string DocumentsFolder();

// `file` within `folder`, joined with the system's separator.
std::string PathIn(const std::string& folder, const std::string& file);

// The computer's name on its network, empty where the system gives none.
std::string HostName();

// The user's full name where the system knows it, else the login name; empty where neither.
std::string UserRealName();

// Writes `text` (UTF-8, lines ending in "\n") to the file at `path`, in the line endings and
// encoding that the system's own text editor reads, replacing the file whole: a reader sees the
// old file or the new one, never half of either. Returns the system's error text, empty once
// the file holds the text.
std::string WriteTextFile(const std::string& path, const std::string& text);

// Puts `text` on the clipboard; returns false where the system refused it.
bool CopyToClipboard(const std::string& text);
