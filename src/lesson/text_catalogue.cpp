// SPDX-License-Identifier: GPL-3.0-or-later
#include "lesson/lesson_state.h"

// Holds each built-in text twice, correct and with its mistakes, plus the number of mistakes. Both
// versions have the same length: a missing capital is a small letter and a missing sign is a
// blank, so the same position means the same character. The count is the number of positions that
// differ; the first text has 4 capitals and 6 signs, which makes 10. Signs left in both versions,
// such as the brackets in the fifth text, do not count. Rows are padded to 40 characters because
// the text is printed as one string. A change to either version needs the other and the count to
// follow.
const std::array<CatalogueText, kCatalogueSize> kTextCatalogue = {{
    {kCatalogueTitles[0],
     "This is the first paragraph. You will   "
     "have to find the mistakes and correct   "
     "them, too. I'll help you get started.   "
     "There are ten mistakes in this          "
     "paragraph.",
     "this is the first paragraph  you will   "
     "have to find the mistakes and correct   "
     "them  too  i ll help you get started    "
     "there are ten mistakes in this          "
     "paragraph ",
     10},
    {kCatalogueTitles[1],
     "For many years America had three big TV "
     "networks, NBC, CBS and ABC. Most early  "
     "shows came from New York and were in    "
     "black and white. Color shows became     "
     "common later.",
     "for many years america had three big tv "
     "networks  nbc  cbs and abc  most early  "
     "shows came from new york and were in    "
     "black and white  color shows became     "
     "common later ",
     22},
    {kCatalogueTitles[2],
     "Mr. Vorl teaches our class. He's kind,  "
     "but he won't let a mistake slip by. In  "
     "his room it's a well-known rule that I  "
     "check my work.",
     "mr  vorl teaches our class  he s kind   "
     "but he won t let a mistake slip by  in  "
     "his room it s a well known rule that i  "
     "check my work ",
     14},
    {kCatalogueTitles[3],
     "A weather map shows what the air is     "
     "doing over a wide area. Blue lines with "
     "little spikes mark cold fronts, where   "
     "cold air pushes in. Tomorrow's map can  "
     "warn you about rain or ice.",
     "a weather map shows what the air is     "
     "doing over a wide area  blue lines with "
     "little spikes mark cold fronts  where   "
     "cold air pushes in  tomorrow s map can  "
     "warn you about rain or ice ",
     8},
    {kCatalogueTitles[4],
     "Arkansas (you say ar-kan-saw) is a      "
     "southern state known for its rice and   "
     "hot springs. Its capital and largest    "
     "city is Little Rock. The Mississippi    "
     "River forms most of its eastern border.",
     "arkansas (you say ar-kan-saw) is a      "
     "southern state known for its rice and   "
     "hot springs  its capital and largest    "
     "city is little rock  the mississippi    "
     "river forms most of its eastern border ",
     10},
    {kCatalogueTitles[5],
     "Lightning is a giant electric spark in  "
     "the sky. It heats the air around it so  "
     "fast that the air bursts outward, and   "
     "that makes thunder. Light moves faster  "
     "than sound. You see the lightning first.",
     "lightning is a giant electric spark in  "
     "the sky  it heats the air around it so  "
     "fast that the air bursts outward  and   "
     "that makes thunder  light moves faster  "
     "than sound  you see the lightning first ",
     9},
    {kCatalogueTitles[6],
     "Out at sea there is no land in sight.   "
     "Long ago sailors found their way by the "
     "sun and the stars. Today a ship's crew  "
     "uses satellites, but the old skills     "
     "still matter. In a storm the waves can  "
     "grow huge. The sea is never still. ",
     "out at sea there is no land in sight    "
     "long ago sailors found their way by the "
     "sun and the stars  today a ship s crew  "
     "uses satellites  but the old skills     "
     "still matter  in a storm the waves can  "
     "grow huge  the sea is never still  ",
     12},
}};
