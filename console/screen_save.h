// The cursor shape and the screen save.
//
// There is one colour text screen, the console's cells; the adapter facts only feed the cursor's
// shape. SaveScreen/RestoreScreen copy the cells and the cursor position, and also put the user's
// own terminal screen aside and back.
#pragma once

#include <cstdint>

namespace vz {

enum class VideoAdapter : uint8_t { Monochrome = 0, Colour = 1, EgaMonochrome = 2, EgaColour = 3 };

VideoAdapter DetectVideoAdapter();
int CharacterHeight();           // scan lines per character cell
uint16_t TextScreenSegment();    // B800h: the console's cells

void CursorOff();
void CursorOn();                 // an underline on the cell's last two scan lines

void SaveScreen();
void RestoreScreen();

}  // namespace vz
