// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// The Content-Security-Policy of a page of ours: nothing but its own inline
// scripts and style sheets, each allowed by its SHA-256, and requests to its
// own server; `alsoStylesOf` is a page shown inside it (srcdoc), whose style
// sheets it allows too.
std::string pagePolicy(std::string_view page, std::string_view alsoStylesOf = {});
