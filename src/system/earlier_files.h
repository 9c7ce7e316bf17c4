// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "platform/file_results.h"

// The folder beside the score files where the files they replaced are kept.
inline constexpr std::string_view kEarlierFilesFolder = "earlier";

// Keeps the score file `bytes`, once held by `name` of `folder`, in the
// folder's earlier/ (made when missing) under the name of its date and time
// ("ABARDOX 2026-12-24 10-05-27.QV7", then " (2)" and on): under the first
// such name that holds nothing, or found there already.
FileResult keepEarlierFile(const std::string& folder, const std::string& name, std::string_view bytes);

// Puts the file `temporary` of `folder` in the place of `name`, the file that
// `name` held kept in earlier/ first, so that it is never lost: a file that
// another writer put there meanwhile is kept too, where the file system can
// tell. When `name` holds nothing the file takes it as a free name (EEXIST
// when another file takes it first).
FileResult replaceKeepingEarlier(const std::string& folder, const std::string& temporary,
                                 const std::string& name);
