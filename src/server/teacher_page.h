// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The teacher's page, /teacher: the class report, the files and the texts,
// read with the key that the page's address carries after its "#".
extern const char kTeacherPage[];
