// The program's icon, 32 x 32 in the 16 colours of the classic palette: two
// identical record cards, the one in front crossed out in red.
#include "Doubles.h"
#include "PictureDrawing.h"

namespace {

// A card of 20 x 16 with its top-left corner at (x, y) and a shadow.
void DrawCard(TCanvas& k, int x, int y)
{
    FillBox(k, x + 1, y + 1, x + 21, y + 17, clGray);
    FillBox(k, x, y, x + 20, y + 16, clBlack);
    FillBox(k, x + 1, y + 1, x + 19, y + 15, clWhite);
    // The heading in blue, a red rule under it, then the lines of the record.
    FillBox(k, x + 3, y + 3, x + 14, y + 5, clBlue);
    DrawLine(k, x + 1, y + 6, x + 19, y + 6, clRed);
    for (int line = 0; line < 3; ++line)
        DrawLine(k, x + 3, y + 9 + 2 * line, x + 17 - 4 * (line % 2), y + 9 + 2 * line, clGray);
}

} // namespace

void DrawMainIcon(TIcon& icon)
{
    DrawIcon(icon, [](TCanvas& k) {
        DrawCard(k, 2, 3);
        DrawCard(k, 10, 13);
        // The cross over the card in front, three pixels thick, dark red on its right edge.
        for (int d = -1; d <= 1; ++d) {
            const TColor c = d == 1 ? clMaroon : clRed;
            DrawLine(k, 13 + d, 15, 27 + d, 29, c);
            DrawLine(k, 27 + d, 15, 13 + d, 29, c);
        }
    });
}
