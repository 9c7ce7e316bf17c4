#include "lesson/lesson_state.h"

void loadCatalogue(LessonState& state)
{
    for (int s = 1; s <= kCatalogueSize; ++s) {
        const CatalogueText& text = kTextCatalogue[s - 1];
        TextSlot& slot = state.slot(s);
        slot.title = text.title;
        slot.exerciseText = text.exerciseText;
        slot.correctText = text.correctText;
        slot.mistakeCount = static_cast<Number>(text.mistakeCount);
    }
    for (int s = kCatalogueSize + 1; s <= kSlotCount; ++s) {
        state.slot(s).doneMark = kDoneMark;
    }
}
