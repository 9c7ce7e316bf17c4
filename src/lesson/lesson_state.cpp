// SPDX-License-Identifier: GPL-3.0-or-later
#include "lesson/lesson_state.h"

#include <cassert>

namespace {

// A template because catalogue entries and class texts are separate types that share these four
// field names; the slot's other fields stay as they were.
template <typename Text>
void fillSlot(TextSlot& slot, const Text& text)
{
    slot.title = text.title;
    slot.exerciseText = text.exerciseText;
    slot.correctText = text.correctText;
    slot.mistakeCount = static_cast<Number>(text.mistakeCount);
}

}  // namespace

void loadCatalogue(LessonState& state, const ClassTexts& classTexts)
{
    assert(classTexts.size() <= static_cast<std::size_t>(kClassTextSlots));
    for (int s = 1; s <= kCatalogueSize; ++s) {
        fillSlot(state.slot(s), kTextCatalogue[s - 1]);
    }
    for (int s = kCatalogueSize + 1; s <= kSlotCount; ++s) {
        // Slots count from 1 and class texts from 0: with seven catalogue texts, slot 8 takes text
        // 0.
        const auto text = static_cast<std::size_t>(s - kCatalogueSize - 1);
        if (text < classTexts.size()) {
            fillSlot(state.slot(s), classTexts[text]);
        } else {
            // Marked done, an unfilled slot still counts towards the ten done marks that end the
            // lesson.
            state.slot(s).doneMark = kDoneMark;
        }
    }
}
