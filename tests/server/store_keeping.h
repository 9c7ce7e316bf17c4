// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/score_store.h"

// Files kept as the server keeps a group: written, then synced.
inline std::vector<KeptScore> keepAll(ScoreStore& store, const std::vector<std::string>& scoreFiles)
{
    std::vector<KeptScore> kept = store.writeAll(scoreFiles);
    store.syncKept(kept);
    return kept;
}

inline KeptScore keep(ScoreStore& store, std::string_view scoreFile)
{
    return keepAll(store, {std::string(scoreFile)}).front();
}
