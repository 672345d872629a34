// Replacing a file so that a reader sees either the old content or the whole new one, never a
// part: a temporary file in the same folder, written and flushed, then renamed over the target.
#pragma once

#include <string>
#include <string_view>

// The temporary file's name starts with a dot and ends in random letters, so readers that pick
// files by their ending (node_exporter's textfile collector takes "*.prom") never take it. The
// new file is readable by everyone (mode 0644): the reader usually runs as another user. On
// failure the target stays as it was, no temporary file is left and `error` says why.
bool ReplaceFile(const std::string& path, std::string_view content, std::string& error);
